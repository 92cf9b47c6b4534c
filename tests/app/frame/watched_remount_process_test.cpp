// Guards the real program against a watched file taken again or lost where its identity shifts: a read-only folder
// mounted again through another device between runs, a drop folder named relative to the program folder (and
// killed between the record and the delete), and the same marker dropped again while its list is still unwritten.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/loop.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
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

using Listed = testsupport::KeptJob;

// A loop device bound to an image file; detached when it goes.
class LoopDevice {
public:
    LoopDevice() = default;
    ~LoopDevice() { Detach(); }
    LoopDevice(const LoopDevice&) = delete;
    LoopDevice& operator=(const LoopDevice&) = delete;

    // Binds a free loop device to image; an empty string, or why not.
    std::string Attach(const fs::path& image)
    {
        const int ctl = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
        if (ctl < 0) return std::string("/dev/loop-control: ") + std::strerror(errno);
        const int file = ::open(image.c_str(), O_RDWR | O_CLOEXEC);
        std::string why = "no free loop device";
        // Another process may bind the free device first: ask again.
        for (int tries = 0; file >= 0 && tries < 20 && m_fd < 0; ++tries) {
            const int n = ::ioctl(ctl, LOOP_CTL_GET_FREE);
            if (n < 0) {
                why = std::string("LOOP_CTL_GET_FREE: ") + std::strerror(errno);
                break;
            }
            const std::string dev = "/dev/loop" + std::to_string(n);
            const int fd = ::open(dev.c_str(), O_RDWR | O_CLOEXEC);
            if (fd < 0) {
                why = dev + ": " + std::strerror(errno);
                break;
            }
            if (::ioctl(fd, LOOP_SET_FD, file) == 0) {
                m_fd = fd;
                m_path = dev;
                // Gone by itself once unmounted and closed, should the test die.
                loop_info64 info {};
                info.lo_flags = LO_FLAGS_AUTOCLEAR;
                ::ioctl(fd, LOOP_SET_STATUS64, &info);
            } else {
                why = dev + ": LOOP_SET_FD: " + std::strerror(errno);
                ::close(fd);
                if (errno != EBUSY) break;
            }
        }
        if (file < 0) why = image.string() + ": " + std::strerror(errno);
        else ::close(file);
        ::close(ctl);
        return m_fd >= 0 ? std::string() : why;
    }
    void Detach()
    {
        if (m_fd < 0) return;
        ::ioctl(m_fd, LOOP_CLR_FD, 0);
        ::close(m_fd);
        m_fd = -1;
        m_path.clear();
    }
    const std::string& Path() const { return m_path; }

private:
    int m_fd = -1;
    std::string m_path;
};

class RemountProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(kProgram)) GTEST_SKIP() << "the program is not built";
        root = fs::path(ORLAT_BINARY_DIR) / ("watched_remount_" + std::to_string(::getpid()));
        fs::remove_all(root);
        testsupport::MakeRuntimeFolder(root / "rt");
        fs::create_directories(Prog());
        data = root / "data";
        fs::create_directories(data);
        sim.SetLogToStderr(false);
        ASSERT_GT(sim.Start(0), 0);
    }
    void TearDown() override
    {
        program.Kill();
        sim.Stop();
        // Whatever happened: nothing left mounted, no device left bound.
        Unmount();
        for (LoopDevice& l : loops) l.Detach();
        if (!HasFailure() && !root.empty()) {
            std::error_code ec;
            fs::remove_all(root, ec);
        }
    }

    fs::path Prog() const { return root / "prog"; }
    fs::path LastTask() const { return Prog() / "last2107.orlattask"; }
    fs::path Record() const { return Prog() / kTakenSourcesName; }
    fs::path Ini() const { return Prog() / "OrlatV2.ini"; }

    // dataDirMm as it stands in the settings file.
    void WriteIni(const std::string& dataDirMm)
    {
        std::ofstream(Ini()) << "[Para]\nConnectViaEth=1\nMachineIP=16777343\nAutoAddToList=1\nAutoDelFinish=0\n"
                                "AutoRotate=0\nUnitNoHintNextTime=1\nAutoStart=1\nDataDirMm="
                             << dataDirMm << "\nDataDirMil=" << (root / "mil").string() << "/\n";
    }
    void Start(const std::string& stopAt = {}, const fs::path& workDir = {}, bool holdWrites = false)
    {
        testsupport::Launch l = testsupport::Offscreen(
            root / "rt", {"--program-dir", Prog().string(), "--machine-port", std::to_string(sim.Port())});
        if (!stopAt.empty()) l.set.push_back("ORLAT_STOP_AT=" + stopAt);
        if (holdWrites) {
            l.set.push_back("ORLAT_HOLD_AT=last-task-write");
            l.set.push_back("ORLAT_HOLD_FILE=" + Hold().string());
        }
        l.dir = workDir;
        l.err = root / "stderr.txt";
        ASSERT_TRUE(program.Start(kProgram, l)) << program.Error();
    }
    fs::path Hold() const { return root / "hold"; }

    // A marker of a square `side` units wide, renamed into dir whole (the
    // temporary is hidden, so no scan takes it half written).
    static void DropInto(const fs::path& dir, const std::string& name, int side,
                         std::optional<fs::file_time_type> mtime = std::nullopt)
    {
        const std::string s = std::to_string(side);
        const fs::path tmp = dir / ".drop.tmp";
        std::ofstream(tmp) << "IN;SP1;PU0,0;PD" << s << ",0," << s << "," << s << ",0," << s << ",0,0;PU;";
        if (mtime) fs::last_write_time(tmp, *mtime);
        fs::rename(tmp, dir / name);
    }
    void Drop(const std::string& name, int side, std::optional<fs::file_time_type> mtime = std::nullopt)
    {
        DropInto(data, name, side, mtime);
    }
    bool InFolder(const std::string& name) const { return fs::exists(data / name); }

    // The list the next start loads, read as the program reads it.
    std::vector<Listed> Kept() const { return testsupport::KeptJobs(LastTask()); }
    std::multiset<std::string> KeptNames() const { return testsupport::KeptJobNames(LastTask()); }
    bool AllDone(size_t jobs) const { return testsupport::AllKeptDone(LastTask(), jobs); }
    // The record names name (in the watched folder) as kind.
    bool Recorded(const std::string& name, TakenKind kind) const
    {
        const TakenRead r = ReadTakenSources(Record().string());
        return std::any_of(r.sources.begin(), r.sources.end(), [&](const TakenSource& s) {
            return s.kind == kind && fs::path(s.path).lexically_normal() == (data / name).lexically_normal();
        });
    }
    // The job starts the machine logged, by the job's length.
    std::vector<int32_t> JobStarts() { return testsupport::SimJobStarts(sim); }

    void Unmount()
    {
        if (mounted) ::umount2(data.c_str(), MNT_DETACH);
        mounted = false;
    }
    // The image through loop at the data folder; errno, or 0.
    int Mount(const LoopDevice& loop, bool readOnly)
    {
        if (::mount(loop.Path().c_str(), data.c_str(), "ext4", readOnly ? MS_RDONLY : 0, nullptr) != 0) return errno;
        mounted = true;
        return 0;
    }
    // Unmounted and mounted read-only again, the same device.
    void ReadOnlyAgain(const LoopDevice& loop)
    {
        ASSERT_EQ(::umount2(data.c_str(), 0), 0) << std::strerror(errno);
        mounted = false;
        ASSERT_EQ(Mount(loop, true), 0);
    }

    fs::path root, data;
    bool mounted = false;
    LoopDevice loops[2];
    testsupport::ChildProcess program;
    CMachineSim sim;
};

struct stat StatOf(const fs::path& p)
{
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st;
}

}  // namespace

TEST_F(RemountProcess, AReadOnlyFolderMountedAgainThroughAnotherDeviceIsNotTakenAgain)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to bind loop devices and mount";
    if (!fs::exists("/dev/loop-control")) GTEST_SKIP() << "no /dev/loop-control here";
    fs::path mkfs;
    for (const char* p : {"/usr/sbin/mkfs.ext4", "/sbin/mkfs.ext4"})
        if (fs::exists(p)) mkfs = p;
    if (mkfs.empty()) GTEST_SKIP() << "no mkfs.ext4 (e2fsprogs)";
    const fs::path image = root / "fs.img";
    std::ofstream(image).close();
    fs::resize_file(image, 16 << 20);
    const std::string make = mkfs.string() + " -q -F " + image.string() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    if (const std::string why = loops[0].Attach(image); !why.empty()) GTEST_SKIP() << "no loop device: " << why;
    if (const int e = Mount(loops[0], false); e != 0) GTEST_SKIP() << "cannot mount ext4 here: " << std::strerror(e);
    Drop("a.plt", 1000);
    ReadOnlyAgain(loops[0]);
    const struct stat first = StatOf(data / "a.plt");
    WriteIni(data.string() + "/");

    Start();
    ASSERT_TRUE(WaitFor([&] { return AllDone(1) && Recorded("a.plt", TakenKind::Kept); }, kLong))
        << "the first run did not take a.plt";
    EXPECT_EQ(program.Signal(SIGTERM), 0);
    EXPECT_TRUE(InFolder("a.plt"));

    // The other device, while the first is still bound: it cannot get the
    // first one's number back. A marker after a.plt in name order: once it
    // is kept, the scan has passed a.plt.
    Unmount();
    if (const std::string why = loops[1].Attach(image); !why.empty()) GTEST_SKIP() << "no second loop device: " << why;
    ASSERT_EQ(Mount(loops[1], false), 0);
    Drop("b.plt", 1400);
    ReadOnlyAgain(loops[1]);
    const struct stat second = StatOf(data / "a.plt");
    ASSERT_NE(second.st_dev, first.st_dev) << "the device number did not change: the test shows nothing";
    ASSERT_EQ(second.st_ino, first.st_ino);
    ASSERT_EQ(second.st_size, first.st_size);
    ASSERT_EQ(second.st_mtim.tv_sec, first.st_mtim.tv_sec);
    ASSERT_EQ(second.st_mtim.tv_nsec, first.st_mtim.tv_nsec);

    Start();
    ASSERT_TRUE(WaitFor([&] { return AllDone(2) && Recorded("b.plt", TakenKind::Kept); }, kLong))
        << "the second run did not take b.plt";
    EXPECT_EQ(program.Signal(SIGTERM), 0);
    EXPECT_EQ(KeptNames(), (std::multiset<std::string>{"a.plt", "b.plt"})) << "a.plt was taken again";
    const std::vector<int32_t> starts = JobStarts();
    EXPECT_EQ(starts.size(), 2u) << "a.plt was printed again";
    EXPECT_TRUE(Recorded("a.plt", TakenKind::Kept)) << "a.plt is no longer remembered";
}

TEST_F(RemountProcess, ARelativeDropFolderIsTheProgramFoldersAndAKillBetweenRecordAndDeleteTakesItOnce)
{
    // Started from another folder that has a folder of the same name: its
    // marker must never be taken.
    const fs::path elsewhere = root / "elsewhere";
    fs::create_directories(elsewhere / "plots");
    DropInto(elsewhere / "plots", "decoy.plt", 1200);
    data = Prog() / "plots";
    for (const std::string point : {"source-recorded", "source-unlink"}) {
        SCOPED_TRACE(point);
        fs::remove_all(Prog());
        fs::create_directories(data);
        sim.ClearReceived();
        const int endedBefore = sim.JobsEnded();
        WriteIni("plots");
        Start(point, elsewhere);
        Drop("m.plt", 2000);
        ASSERT_TRUE(program.WaitStopped()) << program.Error();
        EXPECT_TRUE(Recorded("m.plt", point == "source-unlink" ? TakenKind::Durable : TakenKind::Pending))
            << "the record does not name the file in the program folder's plots";
        program.Kill();
        EXPECT_TRUE(JobStarts().empty());

        Start({}, elsewhere);
        ASSERT_TRUE(WaitFor([&] { return sim.JobsEnded() > endedBefore && AllDone(1) && fs::is_empty(data); }, kLong));
        EXPECT_EQ(program.Signal(SIGTERM), 0);
        EXPECT_EQ(KeptNames(), (std::multiset<std::string>{"m.plt"}));
        EXPECT_EQ(JobStarts().size(), 1u) << "m.plt printed twice";
        EXPECT_TRUE(ReadTakenSources(Record().string()).sources.empty());
        EXPECT_TRUE(fs::exists(elsewhere / "plots" / "decoy.plt")) << "the working folder's plots was watched";
        // The close wrote its settings back as the user put them, not resolved.
        const std::string ini = testsupport::ReadFile(Ini());
        EXPECT_NE(ini.find("\nDataDirMm=plots\n"), std::string::npos) << ini;
    }
}

TEST_F(RemountProcess, TheSameMarkerDroppedAgainWhileItsListIsUnwrittenIsNeitherLostNorDoubledByAKill)
{
    WriteIni(data.string() + "/");
    // Both drops: one name, one content, one time to the nanosecond.
    const fs::file_time_type when =
        std::chrono::time_point_cast<std::chrono::seconds>(fs::file_time_type::clock::now()) - std::chrono::hours(1);
    Start({}, {}, true);
    Drop("m.plt", 2000, when);
    ASSERT_TRUE(WaitFor([&] { return !InFolder("m.plt") && AllDone(1) && sim.JobsEnded() >= 1; }, kLong))
        << "the first drop was not taken";
    ASSERT_TRUE(WaitFor([&] { return ReadTakenSources(Record().string()).sources.empty(); }, kLong));
    const std::vector<int32_t> first = JobStarts();
    ASSERT_EQ(first.size(), 1u);

    // From here the writer waits before each list; the rest runs on.
    std::ofstream(Hold()).close();
    Drop("m.plt", 2000, when);
    ASSERT_TRUE(WaitFor([&] { return fs::exists(fs::path(Hold().string() + ".held")) && Recorded("m.plt", TakenKind::Pending); },
                        kLong))
        << "the second drop was not taken, or the writer not held";
    EXPECT_FALSE(InFolder("m.plt")) << "claimed while it is taken";
    EXPECT_EQ(KeptNames(), (std::multiset<std::string>{"m.plt"})) << "a list was written past the hold";
    program.Kill();
    fs::remove(Hold());

    Start();
    // A marker after it in name order: once it has printed, the scan has passed m.plt.
    Drop("z.plt", 1500);
    ASSERT_TRUE(WaitFor(
        [&] {
            const std::vector<Listed> l = Kept();
            return !InFolder("z.plt") && std::any_of(l.begin(), l.end(), [](const Listed& j) {
                       return j.name == "z.plt" && j.state == JobState::Done;
                   });
        },
        kLong))
        << "z.plt was not printed";
    ASSERT_TRUE(WaitFor([&] { return AllDone(Kept().size()); }, kLong));
    EXPECT_EQ(program.Signal(SIGTERM), 0);
    // Each drop is in the list once or, where the start cannot tell it from
    // the first drop's job, left in the folder under its own name.
    const size_t listed = KeptNames().count("m.plt");
    const size_t left = InFolder("m.plt") ? 1 : 0;
    EXPECT_GE(listed, 1u) << "the first drop's job was lost";
    EXPECT_EQ(listed + left, 2u) << "the second drop was " << (listed + left < 2 ? "deleted" : "taken twice");
    // The machine printed each listed job once, z.plt included.
    const std::vector<int32_t> starts = JobStarts();
    EXPECT_EQ(static_cast<size_t>(std::count(starts.begin(), starts.end(), first[0])), listed);
    EXPECT_EQ(starts.size(), listed + 1);
    EXPECT_TRUE(fs::is_empty(data) || (left == 1 && std::distance(fs::directory_iterator(data), {}) == 1))
        << "a claim was left";
}
