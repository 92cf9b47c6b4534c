// Guards the watched files' road through the job service: a file deleted before the list holding its job is on disk, a file taken twice after a kill or when it cannot be deleted, a file taken while the list cannot be saved (and nothing said why), or one folder for both data directories scanned at two units.
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <filesystem>
#include <fstream>
#include <initializer_list>

#include "jobs/TakenSourcesFile.h"
#include "jobs/WatchedClaim.h"
#include "tests/jobs/ServiceFixture.h"
#include "tests/support/DroppedCaps.h"

using namespace servicefix;
using namespace JobState;
namespace fs = std::filesystem;

namespace {

constexpr int64_t kSecond = 1000000000;

class WatchedTake : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        service.Scanner().nowNs = [this] { return clock; };
    }
    void TearDown() override
    {
        ::chmod(program.Path().c_str(), 0755);
        ServiceTest::TearDown();
    }

    std::string Mm() const { return ToUtf8(theSettings.DataDirMm); }
    std::string Record() const { return program.File(kTakenSourcesName); }
    std::string LastTask() const { return ToUtf8(theSettings.Path(Slot::LastTaskPath)); }
    // A whole marker, written long ago and closed.
    void Put(const std::string& name, int side) const
    {
        std::ofstream(Mm() + name) << Square(side);
        const struct utimbuf old {1000000000, 1000000000};
        ::utime((Mm() + name).c_str(), &old);
    }
    // Poll steps of s as the clocks run them; between two the writer has
    // long written the list it was handed (a day's list takes some 40 ms).
    void Polls(CJobService& s, int n)
    {
        for (int i = 0; i < n; ++i) {
            clock += 4 * kSecond / 10;
            s.PollTick();
            s.Keeper().Flush();
        }
    }
    // Names of the jobs the next start loads (their last part).
    std::vector<std::string> NamesOnDisk() const
    {
        PageList pages;
        std::vector<std::string> names;
        if (!fs::exists(LastTask())) return names;
        EXPECT_EQ(LoadTaskFile(FromUtf8(LastTask()), pages), TaskFileStatus::Ok);
        for (const auto& p : pages) {
            const std::string n = ToUtf8(p->m_strFileName);
            names.push_back(n.substr(n.rfind('/') + 1));
        }
        return names;
    }
    std::vector<TakenSource> RecordOnDisk() const
    {
        TakenRead r = ReadTakenSources(Record());
        EXPECT_EQ(r.status, TakenRead::Ok);
        return r.sources;
    }
    int Notes(const std::string& part) const
    {
        int n = 0;
        for (const JobNote& note : told.notes) n += ToUtf8(note.text).find(part) != std::string::npos;
        return n;
    }

    int64_t clock = 1000 * kSecond;
};

}  // namespace

TEST_F(WatchedTake, TheFileGoesOnlyOnceTheListHoldingItsJobIsOnDiskAndTheRecordNamedItFirst)
{
    Put("a.plt", 400);
    int deletes = 0;
    service.Scanner().removeFile = [&](const std::string& path) {
        ++deletes;
        EXPECT_EQ(NamesOnDisk(), (std::vector<std::string>{"a.plt"})) << "deleted before its list was on disk";
        // The claim goes, once the record says its job is safe.
        const std::vector<TakenSource> record = RecordOnDisk();
        EXPECT_TRUE(record.size() == 1 && record[0].claim == path && record[0].path == Mm() + "a.plt" &&
                    record[0].kind == TakenKind::Durable);
        EXPECT_FALSE(fs::exists(Mm() + "a.plt")) << "claimed under its own name";
        return ::unlink(path.c_str()) == 0;
    };
    Polls(service, 3);
    ASSERT_EQ(doc.m_pages.size(), 1u);
    EXPECT_EQ(deletes, 1);
    EXPECT_FALSE(fs::exists(Mm() + "a.plt"));
    EXPECT_TRUE(RecordOnDisk().empty());
    EXPECT_TRUE(told.notes.empty()) << told.LastNote();
}

TEST_F(WatchedTake, AStartDeletesWhatAKeptListHoldsTakesWhatNeverReachedItAndLeavesWhatItCannotTell)
{
    const std::string a = Mm() + "a.plt";
    const std::string key = ClaimKey(program.Path());
    const std::string claim = Mm() + ".a.plt." + key + "-1.claim";
    const std::string foreign = Mm() + ".a.plt.00000000deadbeef-1.claim";
    const auto saveList = [&](bool withA) {
        PageList pages;
        pages.push_back(Job(Manual));
        pages.back()->m_strFileName = u"/elsewhere/other.plt";
        if (withA) {
            pages.push_back(Job(Auto));
            pages.back()->m_strFileName = FromUtf8(a);
            pages.back()->m_time = 1000000000;
        }
        ASSERT_EQ(SaveTaskFile(FromUtf8(LastTask()), pages), TaskFileStatus::Ok);
    };
    // The file as the last run left it: under its name, or claimed.
    const auto entry = [&](TakenKind kind, bool claimed) {
        if (claimed) fs::rename(a, claim);
        TakenSource s;
        s.kind = kind;
        s.path = a;
        if (claimed) s.claim = claim;
        s.stamp = *StampOfPath(s.Location());
        s.stamp.dev = 0;
        s.jobTime = 1000000000;
        s.jobName = a;
        return s;
    };
    const auto record = [&](std::vector<TakenSource> sources) { ASSERT_EQ(WriteTakenSources(Record(), sources), 0); };
    const auto damage = [&](const std::string& how) {
        TakenSource s = entry(TakenKind::Pending, false);
        s.claim = claim;
        const std::string good = EncodeTakenSources({s});
        if (how == "zero-filled") std::ofstream(Record()) << std::string(good.size(), '\0');
        if (how == "emptied") std::ofstream(Record(), std::ios::trunc).flush();
        if (how == "cut at a line end") std::ofstream(Record()) << good.substr(0, good.find("\nend ") + 1);
    };
    enum class Lies { Gone, Own, Claimed, Foreign };
    const struct Case {
        const char* what;
        std::function<void()> lastRun;  // leaves a.plt, the list and the record as a kill would
        std::vector<std::string> listed;
        Lies lies;
        size_t recordAfter;
        const char* note;  // a note that must be said ("": none at all)
    } cases[] = {
        {"killed between the durable mark and the delete of its claim",
         [&] {
             saveList(true);
             record({entry(TakenKind::Durable, true)});
         },
         {"other.plt", "a.plt"}, Lies::Gone, 0, ""},
        {"killed between the record and the list's save",
         [&] {
             saveList(false);
             record({entry(TakenKind::Pending, true)});
         },
         {"other.plt", "a.plt"}, Lies::Gone, 0, ""},
        {"killed between the claim and the record",
         [&] {
             saveList(false);
             entry(TakenKind::Pending, true);
             record({});
         },
         {"other.plt", "a.plt"}, Lies::Gone, 0, ""},
        // Its own job, or an equal one of a list written before it landed.
        {"pending, and the list holds an equal job",
         [&] {
             saveList(true);
             record({entry(TakenKind::Pending, true)});
         },
         {"other.plt", "a.plt"}, Lies::Own, 1, "may already be in the list"},
        {"a kept file of an earlier run, its job long done",
         [&] {
             saveList(false);
             record({entry(TakenKind::Kept, false)});
         },
         {"other.plt"}, Lies::Own, 1, ""},
        {"a kept file written again since",
         [&] {
             saveList(false);
             TakenSource s = entry(TakenKind::Kept, false);
             s.stamp.mtimeNs -= 1;
             record({s});
         },
         {"other.plt", "a.plt"}, Lies::Gone, 0, ""},
        {"another program folder's claim",
         [&] {
             saveList(false);
             fs::rename(a, foreign);
             record({});
         },
         {"other.plt"}, Lies::Foreign, 0, ""},
    };
    const auto run = [&](const Case& c) {
        SCOPED_TRACE(c.what);
        Put("a.plt", 400);
        c.lastRun();
        Told seen;
        {
            CJobService next;
            next.SetObserver(&seen);
            next.Scanner().nowNs = [this] { return clock; };
            next.Begin();
            Polls(next, 6);
            next.List().Keep();
            next.Keeper().Flush();
            EXPECT_EQ(NamesOnDisk(), c.listed);
            EXPECT_EQ(next.Doc().m_pages.size(), c.listed.size());
        }
        EXPECT_EQ(fs::exists(a), c.lies == Lies::Own);
        EXPECT_EQ(fs::exists(claim), c.lies == Lies::Claimed);
        EXPECT_EQ(fs::exists(foreign), c.lies == Lies::Foreign);
        EXPECT_EQ(RecordOnDisk().size(), c.recordAfter);
        if (*c.note == 0) EXPECT_TRUE(seen.notes.empty()) << seen.LastNote();
        else EXPECT_NE(seen.LastNote().find(c.note), std::string::npos) << seen.LastNote();
        for (const std::string& f : {a, claim, foreign}) fs::remove(f);
        fs::remove(LastTask());
        fs::remove(Record());
    };
    for (const Case& c : cases) run(c);

    // A record that cannot be trusted: a file whose job is listed stays and
    // is named; one whose job is not is taken.
    for (const std::string how : {"zero-filled", "emptied", "cut at a line end"}) {
        for (const bool listed : {true, false}) {
            for (const bool claimed : {true, false}) {
                const std::string what = how + (listed ? ", its job listed" : ", its job not listed") +
                                         (claimed ? ", claimed" : ", under its name");
                run(Case{what.c_str(),
                         [&] {
                             saveList(listed);
                             damage(how);
                             if (claimed) fs::rename(a, claim);
                         },
                         {"other.plt", "a.plt"}, listed ? Lies::Own : Lies::Gone, listed ? 1u : 0u,
                         listed ? "may already be in the list" : "damaged"});
            }
        }
    }
}

TEST_F(WatchedTake, AFileInAFolderThatCannotBeChangedIsTakenOnceOverThreeRuns)
{
    // Root honours the folder's permissions only without the overrides.
    testsupport::DroppedCaps asUser({CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER});
    if (::geteuid() == 0 && !asUser.ok()) GTEST_SKIP() << "cannot give up the permission overrides";
    Put("a.plt", 400);
    ::chmod(Mm().c_str(), 0555);
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        Told seen;
        CJobService s;
        s.SetObserver(&seen);
        s.Scanner().nowNs = [this] { return clock; };
        s.Begin();
        Polls(s, 9);
        EXPECT_EQ(s.Doc().m_pages.size(), 1u);
        EXPECT_EQ(NamesOnDisk(), (std::vector<std::string>{"a.plt"}));
        const std::vector<TakenSource> record = RecordOnDisk();
        ASSERT_EQ(record.size(), 1u);
        EXPECT_TRUE(record[0].Kept());
        EXPECT_TRUE(record[0].claim.empty()) << "read where it lies";
        // Said when it could not be deleted, not at every start.
        EXPECT_EQ(seen.notes.size(), run == 1 ? 1u : 0u);
    }
    // Written anew under its name: a new job.
    ::chmod(Mm().c_str(), 0755);
    Put("a.plt", 800);
    const struct utimbuf later {1000000100, 1000000100};
    ::utime((Mm() + "a.plt").c_str(), &later);
    CJobService s;
    s.Scanner().nowNs = [this] { return clock; };
    s.Begin();
    Polls(s, 6);
    EXPECT_EQ(NamesOnDisk(), (std::vector<std::string>{"a.plt", "a.plt"}));
    EXPECT_FALSE(fs::exists(Mm() + "a.plt"));
    EXPECT_TRUE(RecordOnDisk().empty());
}

TEST_F(WatchedTake, WhileTheListCannotBeSavedNoFileIsTakenAndTheStatusBarSaysWhyUntilItCan)
{
    // Root honours the folder's permissions only without the overrides.
    testsupport::DroppedCaps asUser({CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER});
    if (::geteuid() == 0 && !asUser.ok()) GTEST_SKIP() << "cannot give up the permission overrides";
    const std::string folder = program.Path();
    const auto editList = [&](const char16_t* name) {
        auto job = Job(Manual);
        job->m_strFileName = name;
        list.Add(std::move(job));
        service.Keeper().Flush();  // the writer's failure is known once it has tried
    };
    const struct Case {
        const char* what;
        int error;
        std::function<void()> block, unblock;
        std::vector<std::string> listedAfter;
    } cases[] = {
        // Nothing to save: the record's write is what fails.
        {"a read-only folder, an empty list", EACCES, [&] { ::chmod(folder.c_str(), 0555); },
         [&] { ::chmod(folder.c_str(), 0755); }, {"a.plt"}},
        // The list changes while the folder is read-only: its save fails first.
        {"a read-only folder, a list whose save failed", EACCES,
         [&] {
             ::chmod(folder.c_str(), 0555);
             editList(u"/elsewhere/edited.plt");
         },
         [&] { ::chmod(folder.c_str(), 0755); }, {"a.plt", "edited.plt", "a.plt"}},
        // The record could be written, the list not: still none taken.
        {"a folder in the list's place", EISDIR,
         [&] {
             fs::remove(LastTask());
             fs::create_directory(LastTask());
             editList(u"/elsewhere/second.plt");
         },
         [&] { fs::remove(LastTask()); }, {"a.plt", "edited.plt", "a.plt", "second.plt", "a.plt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string why = std::strerror(c.error);
        told.notes.clear();
        c.block();
        ASSERT_TRUE(service.Keeper().Failing() || doc.m_pages.empty());
        const size_t jobs = doc.m_pages.size();
        Put("a.plt", 400);
        Polls(service, 6);
        EXPECT_TRUE(fs::exists(Mm() + "a.plt")) << "taken while the list cannot be saved";
        EXPECT_EQ(doc.m_pages.size(), jobs);
        EXPECT_EQ(Notes(why), 1) << told.LastNote();
        EXPECT_NE(told.LastNote().find(folder), std::string::npos) << told.LastNote();
        // Said again while it lasts, once nothing else has been said for a while.
        Polls(service, 25);
        EXPECT_GE(Notes(why), 2);
        EXPECT_TRUE(fs::exists(Mm() + "a.plt"));

        c.unblock();
        Polls(service, 12);
        EXPECT_FALSE(fs::exists(Mm() + "a.plt"));
        EXPECT_EQ(NamesOnDisk(), c.listedAfter);
        EXPECT_EQ(Notes("saved again"), 1) << told.LastNote();
        EXPECT_TRUE(RecordOnDisk().empty());
    }
}

TEST_F(WatchedTake, OneFolderForBothDataDirectoriesIsScannedOnceAtTheFirstOnesUnit)
{
    theSettings.DataDirMil = FromUtf8(Mm() + "./");
    for (const char* name : {"a.plt", "b.plt", "c.plt"}) Put(name, 1000);
    Polls(service, 12);
    ASSERT_EQ(doc.m_pages.size(), 3u);
    for (const auto& p : doc.m_pages) EXPECT_EQ(p->m_maxX - p->m_minX, 1000) << "scaled as mil";
    EXPECT_EQ(NamesOnDisk(), (std::vector<std::string>{"a.plt", "b.plt", "c.plt"}));
    EXPECT_EQ(Notes("same folder"), 1) << told.LastNote();
}

// The record names a taken file before any list holding its job reaches the
// writer: a kill between the two finds the file in the record, never a job
// whose file nobody will delete.
TEST_F(WatchedTake, TheListHoldingATakenFilesJobIsHandedOnlyOnceTheRecordNamesTheFile)
{
    Put("a.plt", 400);
    const std::string source = Mm() + "a.plt";
    const auto named = [this, source] {
        for (const TakenSource& t : ReadTakenSources(Record()).sources)
            if (t.path == source) return true;
        return false;
    };
    // Whether the record named the file at each write (writing thread), and
    // when the list first held the job (the service's thread).
    std::mutex lock;
    std::vector<std::pair<KeepTicket, bool>> atWrite;
    struct Seen : Told {
        std::function<void()> onList;
        void ListChanged(int show) override
        {
            Told::ListChanged(show);
            if (onList) onList();
        }
    } seen;
    CJobService s([&](KeepTicket t) {
        const bool n = named();
        std::lock_guard<std::mutex> l(lock);
        atWrite.emplace_back(t, n);
    });
    KeepTicket holding = 0;
    bool namedWhenHanded = false;
    seen.onList = [&] {
        if (holding != 0 || s.List().Count() == 0) return;
        holding = s.List().Ticket();
        namedWhenHanded = named();
    };
    s.SetObserver(&seen);
    s.Scanner().nowNs = [this] { return clock; };
    s.Begin();
    Polls(s, 6);
    ASSERT_EQ(s.Doc().m_pages.size(), 1u);
    ASSERT_NE(holding, 0u);
    EXPECT_TRUE(namedWhenHanded) << "the list went to the writer before the record named its file";
    std::lock_guard<std::mutex> l(lock);
    const auto first = std::find_if(atWrite.begin(), atWrite.end(), [&](const auto& w) { return w.first >= holding; });
    ASSERT_NE(first, atWrite.end());
    EXPECT_TRUE(first->second) << "the list holding the job was written before the record named its file";
    EXPECT_FALSE(fs::exists(source));
}

// A record that cannot be written keeps the file where it is and is tried
// again at the retry's pace of the scanner's clock, not at every poll step
// (each try creates a temporary file beside it, seen here).
TEST_F(WatchedTake, ARecordThatCannotBeWrittenIsTriedAgainAtTheRetrysPace)
{
    fs::create_directories(Record() + "/in-the-way");  // refused to root as well
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, program.Path().c_str(), IN_CREATE), 0);
    const auto tries = [&] {
        int n = 0;
        alignas(inotify_event) char buf[8192];
        for (;;) {
            const ssize_t got = ::read(watch, buf, sizeof buf);
            if (got <= 0) return n;
            for (ssize_t at = 0; at < got;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
                if (e->len > 0 && std::string(e->name).starts_with(std::string(kTakenSourcesName) + ".tmp")) ++n;
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
    };
    Put("a.plt", 400);
    const int64_t start = clock;
    Polls(service, 40);
    const int64_t elapsed = clock - start;
    const int n = tries();
    EXPECT_TRUE(fs::exists(Mm() + "a.plt"));
    EXPECT_TRUE(doc.m_pages.empty());
    EXPECT_GE(n, 2) << "never tried again";
    EXPECT_LE(n, elapsed / CWatchedFolders::kRetryNs + 2) << "tried at every poll step";
    EXPECT_GE(Notes(std::strerror(EISDIR)), 1) << told.LastNote();

    // Writable again: taken within one retry's pace.
    fs::remove_all(Record());
    Polls(service, static_cast<int>(CWatchedFolders::kRetryNs / (4 * kSecond / 10)) + 4);
    EXPECT_FALSE(fs::exists(Mm() + "a.plt"));
    EXPECT_EQ(doc.m_pages.size(), 1u);
    ::close(watch);
}
