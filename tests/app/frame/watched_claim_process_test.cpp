// Guards the real program against a watched file taken twice or lost: two programs (two program folders) on one
// drop folder, a claim left by a kill, and a record of taken files zero-filled, emptied or cut at a line end.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "jobs/TakenSourcesFile.h"
#include "model/Page.h"
#include "model/TaskFile.h"
#include "model/Text.h"
#include "tests/app/support/KeptJobs.h"
#include "tests/app/support/ProgramProcess.h"
#include "tests/app/support/SimJobStarts.h"
#include "tools/machine-sim/MachineSim.h"

namespace fs = std::filesystem;
using testsupport::WaitFor;

namespace {

const fs::path kProgram = testsupport::BuiltProgram();
constexpr int kLong = 40000;

// One program folder with its own runtime folder and machine.
struct Cutter {
    // prog holds the settings file, the kept list and the record of taken files; rt is the runtime
    // folder given to the launch.
    fs::path prog, rt;
    testsupport::ChildProcess program;
    // Each program drives its own simulated machine, so job starts and ends are counted per
    // program.
    CMachineSim sim;

    fs::path LastTask() const { return prog / "last2107.orlattask"; }
    // A multiset, so a name kept twice shows up twice.
    std::multiset<std::string> KeptNames() const { return testsupport::KeptJobNames(LastTask()); }
};

class WatchedClaims : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(kProgram)) GTEST_SKIP() << "the program is not built";
        // The pid in the name keeps concurrent runs apart; remove_all clears anything left from an
        // earlier run with the same pid.
        root = fs::path(ORLAT_BINARY_DIR) / ("watched_claims_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(Data());
        for (int i = 0; i < 2; ++i) {
            Cutter& c = cutters[i];
            c.prog = root / ("prog" + std::to_string(i));
            c.rt = root / ("rt" + std::to_string(i));
            testsupport::MakeRuntimeFolder(c.rt);
            c.sim.SetLogToStderr(false);
            // Start must return a positive value; each program is later launched with the port
            // from Port().
            ASSERT_GT(c.sim.Start(0), 0);
        }
    }
    void TearDown() override
    {
        // Programs are killed before their machines stop.
        for (Cutter& c : cutters) {
            c.program.Kill();
            c.sim.Stop();
        }
        // The folder is removed only when no check failed; otherwise it stays as it is.
        if (!HasFailure() && !root.empty()) {
            std::error_code ec;
            fs::remove_all(root, ec);
        }
    }

    fs::path Data() const { return root / "shared"; }
    // Both programs name the same shared folder as DataDirMm but their own DataMil as DataDirMil.
    // autoStart is written as the AutoStart setting.
    void Fresh(Cutter& c, int autoStart)
    {
        fs::remove_all(c.prog);
        fs::create_directories(c.prog);
        std::ofstream(c.prog / "OrlatV2.ini")
            << "[Para]\nConnectViaEth=1\nMachineIP=16777343\nAutoAddToList=1\nAutoDelFinish=0\nAutoRotate=0\n"
               "UnitNoHintNextTime=1\nAutoStart="
            << autoStart << "\nDataDirMm=" << Data().string() << "/\nDataDirMil=" << (c.prog / "DataMil").string()
            << "/\n";
    }
    void Start(Cutter& c, const std::string& stopAt = {})
    {
        testsupport::Launch l = testsupport::Offscreen(
            c.rt, {"--program-dir", c.prog.string(), "--machine-port", std::to_string(c.sim.Port())});
        if (!stopAt.empty()) l.set.push_back("ORLAT_STOP_AT=" + stopAt);
        // Written beside the program folder, so the remove_all in Fresh does not delete it.
        l.err = c.prog.parent_path() / (c.prog.filename().string() + "-stderr.txt");
        ASSERT_TRUE(c.program.Start(kProgram, l)) << c.program.Error();
    }
    void Drop(const std::string& name, int side)
    {
        const std::string s = std::to_string(side);
        // The file is written outside the watched folder and then renamed in, so a scan never sees
        // it half written. Each side gives the job a different length, which is how JobStarts
        // tells the jobs apart.
        std::ofstream(root / "drop.tmp") << "IN;SP1;PU0,0;PD" << s << ",0," << s << "," << s << ",0," << s << ",0,0;PU;";
        fs::rename(root / "drop.tmp", Data() / name);
    }
    // Entries of the shared folder: markers, and claims (hidden).
    size_t Entries(bool hidden) const
    {
        size_t n = 0;
        for (const auto& e : fs::directory_iterator(Data()))
            n += (e.path().filename().string()[0] == '.') == hidden;
        return n;
    }

    // The job starts a machine logged, by the job's length.
    static std::vector<int32_t> JobStarts(CMachineSim& sim) { return testsupport::SimJobStarts(sim); }

    fs::path root;
    Cutter cutters[2];
};

}  // namespace

TEST_F(WatchedClaims, TwoProgramsOnOneFolderTakeEachMarkerOnceBetweenThem)
{
    constexpr int kMarkers = 40;
    // The second program starts as the first has taken this many: the two
    // scan at other instants of their cycles each round.
    for (const int head : {0, 3}) {
        SCOPED_TRACE(head);
        std::multiset<std::string> dropped;
        for (int i = 0; i < kMarkers; ++i) {
            const std::string name = "m" + std::to_string(100 + i) + ".plt";
            // The sides run 1000, 1010, … 1390, so no two markers make jobs of the same length.
            Drop(name, 1000 + 10 * i);
            dropped.insert(name);
        }
        // Each round rewrites both program folders, so the kept lists of the previous round are
        // gone.
        for (Cutter& c : cutters) Fresh(c, 0);
        Start(cutters[0]);
        ASSERT_TRUE(WaitFor([&] { return Entries(false) <= static_cast<size_t>(kMarkers - head); }, kLong));
        Start(cutters[1]);
        // Waits until no markers or claims remain and the two lists hold at least 40 names between
        // them; the limit is 40·1600 + 40000 = 104000.
        ASSERT_TRUE(WaitFor(
            [&] {
                return Entries(false) == 0 && Entries(true) == 0 &&
                       cutters[0].KeptNames().size() + cutters[1].KeptNames().size() >= kMarkers;
            },
            kMarkers * 1600 + kLong))
            << Entries(false) << " markers and " << Entries(true) << " claims left";
        for (Cutter& c : cutters) EXPECT_EQ(c.program.Signal(SIGTERM), 0);
        const std::multiset<std::string> a = cutters[0].KeptNames(), b = cutters[1].KeptNames();
        std::multiset<std::string> both;
        // set_intersection needs sorted ranges, which multisets already are.
        std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::inserter(both, both.begin()));
        // gtest streams the message only when the check fails, so *both.begin() is read only when
        // both is not empty.
        EXPECT_TRUE(both.empty()) << both.size() << " markers taken by both, " << *both.begin();
        std::multiset<std::string> all = a;
        all.insert(b.begin(), b.end());
        // Comparing multisets also catches a name kept twice by one program, or kept by neither.
        EXPECT_EQ(all, dropped) << "a marker taken twice by one, or by neither";
        EXPECT_GT(b.size(), 0u) << "the second program took nothing: the test shows no race";
    }
}

TEST_F(WatchedClaims, ADamagedRecordAfterAKillAtTheDeleteLeavesTheFileUnderItsNameAndItsJobPrintedOnce)
{
    Cutter& c = cutters[0];
    const fs::path record = c.prog / kTakenSourcesName;
    // The lambdas capture nothing, so each converts to the plain function pointer in damage.
    const struct {
        const char* what;
        void (*damage)(const fs::path&);
    } cases[] = {
        {"zero-filled",
         [](const fs::path& r) {
             const auto size = fs::file_size(r);
             // Keeps the file's size but makes every byte zero.
             std::ofstream(r, std::ios::trunc) << std::string(size, '\0');
         }},
        {"emptied", [](const fs::path& r) { std::ofstream(r, std::ios::trunc).flush(); }},
        {"cut at a line end",
         [](const fs::path& r) {
             const std::string text = testsupport::ReadFile(r);
             // Keeps the text up to and including the newline before the first "\nend ". If no
             // such line exists, npos + 1 wraps to 0 and the file ends up empty.
             std::ofstream(r, std::ios::trunc) << text.substr(0, text.find("\nend ") + 1);
         }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // Each case starts with an empty shared folder, so no marker or claim from the last case
        // remains.
        fs::remove_all(Data());
        fs::create_directories(Data());
        Fresh(c, 1);
        c.sim.ClearReceived();
        // Jobs ended so far; the wait below looks for two more than this.
        const int endedBefore = c.sim.JobsEnded();
        // ORLAT_STOP_AT makes the program stop at the point named "source-unlink".
        Start(c, "source-unlink");
        Drop("m.plt", 2000);
        ASSERT_TRUE(c.program.WaitStopped()) << c.program.Error();
        // Its list is on disk, its claim not deleted yet.
        EXPECT_EQ(c.KeptNames(), (std::multiset<std::string>{"m.plt"}));
        // The one hidden entry is the claim not yet deleted when the program stopped.
        EXPECT_EQ(Entries(true), 1u);
        c.program.Kill();
        // Nothing reached the machine before the kill.
        EXPECT_TRUE(JobStarts(c.sim).empty());
        k.damage(record);

        Start(c);
        // A marker after it in name order: once it has printed, the scan has passed m.plt.
        Drop("z.plt", 1500);
        ASSERT_TRUE(WaitFor(
            [&] {
                // Requires two more ended jobs, z.plt gone from the folder and two names in the
                // kept list.
                return c.sim.JobsEnded() >= endedBefore + 2 && !fs::exists(Data() / "z.plt") &&
                       c.KeptNames().size() == 2;
            },
            kLong));
        EXPECT_EQ(c.program.Signal(SIGTERM), 0);
        EXPECT_TRUE(fs::exists(Data() / "m.plt")) << "the file whose job may be listed was not left under its name";
        EXPECT_EQ(Entries(true), 0u) << "a claim was left";
        EXPECT_EQ(c.KeptNames(), (std::multiset<std::string>{"m.plt", "z.plt"}));
        const std::vector<int32_t> starts = JobStarts(c.sim);
        EXPECT_EQ(starts.size(), 2u) << "a marker printed twice or not at all";
        // After the restart, the record must read back Ok, holding a single kept entry that names
        // m.plt in the shared folder.
        const TakenRead r = ReadTakenSources(record.string());
        ASSERT_EQ(r.status, TakenRead::Ok) << "the record was not written whole again";
        ASSERT_EQ(r.sources.size(), 1u);
        EXPECT_TRUE(r.sources[0].Kept());
        EXPECT_EQ(r.sources[0].path, (Data() / "m.plt").string());
    }
}
