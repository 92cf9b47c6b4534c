// Guards the machine hearing of a job start or a copy's end before the kept list accounts for it, a job sent
// although its list cannot be kept, a copy counted twice or kept when its job failed, and a close that saves
// the list before the sending thread's last report has told what the machine did.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "link/LinkCommand.h"
#include "tests/jobs/ServiceFixture.h"

using namespace servicefix;
using namespace JobState;

namespace {

struct Kept {
    int32_t state;
    int32_t copies;
    bool operator==(const Kept&) const = default;
};
void PrintTo(const Kept& k, std::ostream* os) { *os << "state " << k.state << ", copies " << k.copies; }

class ServiceKept : public ServiceTest {
protected:
    // The first job as the kept file holds it.
    std::vector<Kept> FirstOnDisk(const std::vector<std::vector<uint8_t>>& files)
    {
        std::vector<Kept> out;
        for (const auto& bytes : files) {
            PageList pages;
            if (LoadTaskBytes(bytes, pages) != TaskFileStatus::Ok || pages.empty()) out.push_back({-1, -1});
            else out.push_back({pages[0]->m_state, pages[0]->m_copies});
        }
        return out;
    }
    bool ThreadGone() const { return g_pSendJobThread == nullptr; }
    // The list as it stands is on disk (the keeper may write it on a worker).
    bool OnDisk() { return service.Keeper().WaitDurable(service.Keeper().Ticket(), std::chrono::seconds(20)); }
    // The machine has received a command with this code.
    bool Received(int code)
    {
        for (const SimUnit& u : sim.Received())
            if (!u.chunk && u.bytes.size() >= 2 && u.bytes[1] == code) return true;
        return false;
    }
    // Runs the service's thread, its keeper's look included, until the
    // sending thread holds the end command of a counted copy whose list
    // cannot be saved (the status bar says so).
    bool RunHeld()
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (told.LastNote().find("its end command waits") == std::string::npos) {
            if (std::chrono::steady_clock::now() > until) return false;
            service.StartTick();
            service.Drain();
            service.KeepTick();
            wake.WaitMs(20);
        }
        return true;
    }
};

}  // namespace

TEST_F(ServiceKept, TheDiskHoldsEachStartAndEachMadeCopyBeforeTheMachineHearsOfIt)
{
    StartMachine();
    // The kept file as it is when the machine gets a job start or an end
    // command, read there (serving thread), parsed here.
    std::mutex lock;
    std::vector<std::vector<uint8_t>> atStart, atEnd;
    const std::string path = ToUtf8(theSettings.Path(Slot::LastTaskPath));
    sim.SetUnitHook([&](const SimUnit& u) {
        if (u.chunk || u.bytes.size() < 2) return;
        if (u.bytes[1] != LinkCommand::JobStart && u.bytes[1] != LinkCommand::JobFinished) return;
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::lock_guard<std::mutex> l(lock);
        (u.bytes[1] == LinkCommand::JobStart ? atStart : atEnd).push_back(std::move(bytes));
    });
    list.Add(SquareJob(Auto, 4000, u"/m/two.plt", 2));
    ASSERT_TRUE(RunUntil([&] { return doc.m_pages[0]->m_state == Done && ThreadGone(); }));
    sim.SetUnitHook({});
    // A started job is kept as Manual: a kill never sends it again by itself.
    EXPECT_EQ(FirstOnDisk(atStart), (std::vector<Kept>{{Manual, 2}, {Manual, 1}}));
    // Each copy the machine made is off the list before its end command.
    EXPECT_EQ(FirstOnDisk(atEnd), (std::vector<Kept>{{Manual, 1}, {Done, 0}}));
    EXPECT_EQ(sim.JobsEnded(), 2);
    EXPECT_EQ(doc.m_pages[0]->m_copies, 0) << "a copy counted twice";
}

TEST_F(ServiceKept, AListThatCannotBeSavedRefusesTheJobBeforeTheMachineHearsOfIt)
{
    StartMachine();
    theSettings.SetPath(Slot::LastTaskPath, FromUtf8(program.Path() + "gone/last2107.orlattask"));
    list.Add(SquareJob(Auto, 4000, u"/m/refused.plt"));
    list.Add(SquareJob(Auto, 4000, u"/m/waits.plt"));
    ASSERT_TRUE(RunUntil([&] { return doc.m_pages[0]->m_state == Manual && ThreadGone(); }));
    EXPECT_EQ(sim.WithMachine([](CSimMachine& m) { return m.jobs; }), 0);
    EXPECT_EQ(States(doc.m_pages), (std::vector<int32_t>{Manual, Manual}));
    bool boxed = false;
    for (const JobNote& n : told.notes)
        if (n.box && ToUtf8(n.text).find("job list cannot be saved") != std::string::npos) boxed = true;
    EXPECT_TRUE(boxed) << told.LastNote();
}

TEST_F(ServiceKept, ACountedCopyIsNotCountedAgainAtItsEndAndAFailedEndGivesItBack)
{
    struct Case {
        const char* end;
        bool cancelWhileHeld;  // the end is held (the list cannot be saved) and a close cancels the job
        Kept inList, onDisk;
    };
    const Case cases[] = {
        {"the end command goes out", false, {Auto, 1}, {Auto, 1}},
        {"a close cancels while the end is held", true, {Manual, 2}, {Manual, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end);
        told = {};
        StartMachine();
        list.Add(SquareJob(Auto, 4000, u"/m/two.plt", 2));
        ASSERT_TRUE(RunUntil([&] { return service.Runner().Sending() != 0; }));
        if (c.cancelWhileHeld) {
            FailWritesAfter(service.Keeper().Ticket());
            ASSERT_TRUE(RunHeld()) << told.LastNote();
            EXPECT_EQ(doc.m_pages[0]->m_copies, 1) << "the copy is counted before its end";
            service.SetClosing(true);
            EXPECT_TRUE(service.CancelJobForClose([&] { service.Drain(); wake.WaitMs(5); }));
            Writable();
            EXPECT_EQ(service.SaveForClose([&] { service.Drain(); wake.WaitMs(5); }).kind, KeepOutcome::Written);
        } else {
            // The job's reports only: no tick starts its next copy.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!ThreadGone() && std::chrono::steady_clock::now() < until) {
                service.Drain();
                wake.WaitMs(20);
            }
            ASSERT_TRUE(ThreadGone());
        }
        EXPECT_EQ((Kept{doc.m_pages[0]->m_state, doc.m_pages[0]->m_copies}), c.inList);
        ASSERT_TRUE(OnDisk());
        PageList pages;
        ASSERT_EQ(LoadTaskFile(theSettings.Path(Slot::LastTaskPath), pages), TaskFileStatus::Ok);
        EXPECT_EQ((Kept{pages[0]->m_state, pages[0]->m_copies}), c.onDisk);
        StopMachine();
        list.DeleteAll();
        service.Begin();
    }
}

// The machine made the copy and the list that counts it cannot be saved: the
// end command waits for that save (a kill meanwhile finds the copy still
// asked for, and the machine has not been told it is done), goes out once
// the list is on disk, and a cancel meanwhile aborts the job instead.
TEST_F(ServiceKept, WhileTheCountedListCannotBeSavedTheEndCommandWaitsForIt)
{
    struct Case {
        const char* then;
        bool cancel;
    };
    for (const Case& c : {Case{"the save succeeds", false}, Case{"a close cancels", true}}) {
        SCOPED_TRACE(c.then);
        told = {};
        sim.ClearReceived();
        StartMachine();
        // The kept file as it is when the end command arrives (serving thread).
        std::mutex lock;
        std::vector<std::vector<uint8_t>> atEnd;
        sim.SetUnitHook([&](const SimUnit& u) {
            if (u.chunk || u.bytes.size() < 2 || u.bytes[1] != LinkCommand::JobFinished) return;
            std::ifstream in(listPath, std::ios::binary);
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::lock_guard<std::mutex> l(lock);
            atEnd.push_back(std::move(bytes));
        });
        list.Add(SquareJob(Auto, 4000, u"/m/one.plt"));
        ASSERT_TRUE(RunUntil([&] { return service.Runner().Sending() != 0; }));
        FailWritesAfter(service.Keeper().Ticket());
        ASSERT_TRUE(RunHeld()) << told.LastNote();
        EXPECT_EQ(doc.m_pages[0]->m_copies, 0);
        EXPECT_EQ(StoredState(*doc.m_pages[0]), Done);
        EXPECT_FALSE(ThreadGone());
        EXPECT_FALSE(Received(LinkCommand::JobFinished)) << "the end command went out before its list was saved";
        EXPECT_FALSE(Received(LinkCommand::JobAbort));
        EXPECT_FALSE(sim.WithMachine([](CSimMachine& m) { return m.job.finished || m.job.aborted; }));

        if (c.cancel) {
            service.SetClosing(true);
            EXPECT_TRUE(service.CancelJobForClose([&] { service.Drain(); wake.WaitMs(5); }));
            EXPECT_TRUE(ThreadGone());
            EXPECT_FALSE(Received(LinkCommand::JobFinished));
            EXPECT_TRUE(sim.WithMachine([](CSimMachine& m) { return m.job.aborted && !m.InJob(); }));
            // The copy the list could not keep as made is asked for again.
            EXPECT_EQ((Kept{doc.m_pages[0]->m_state, doc.m_pages[0]->m_copies}), (Kept{Manual, 1}));
        } else {
            Writable();
            // The operator's next edit saves the list (as the keeper's own retry would).
            list.Add(SquareJob(Manual, 4000, u"/m/next.plt"));
            ASSERT_TRUE(RunUntil([&] { return ThreadGone(); }));
            EXPECT_TRUE(sim.WithMachine([](CSimMachine& m) { return m.job.finished && !m.InJob(); }));
            EXPECT_EQ(States(doc.m_pages), (std::vector<int32_t>{Done, Manual}));
            std::lock_guard<std::mutex> l(lock);
            EXPECT_EQ(FirstOnDisk(atEnd), (std::vector<Kept>{{Done, 0}}));
        }
        sim.SetUnitHook({});
        Writable();
        StopMachine();
        list.DeleteAll();
        service.Begin();
    }
}

TEST_F(ServiceKept, TheCloseTakesTheThreadsLastReportBeforeItSaves)
{
    struct Case {
        const char* moment;
        bool copyMade;  // the close comes once the machine has made the copy
        Kept job;
    };
    const Case cases[] = {{"in the middle of the job, paused", false, {Manual, 1}},
                          {"once its copy is made", true, {Done, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moment);
        StartMachine();
        list.DeleteAll();
        list.Add(SquareJob(Auto, c.copyMade ? 4000 : 40000, u"/m/job.plt"));
        list.Add(SquareJob(Auto, 4000, u"/m/waits.plt"));
        if (c.copyMade) {
            ASSERT_TRUE(RunUntil([&] { return doc.m_pages[0]->m_state == Done; }));
        } else {
            ASSERT_TRUE(RunUntil(
                [&] { return sim.WithMachine([](CSimMachine& m) { return m.InJob() && !m.job.bands.empty(); }); }));
            sim.WithMachine([](CSimMachine& m) { m.state = MachineState::Paused; });
        }
        service.SetClosing(true);
        EXPECT_TRUE(service.CancelJobForClose([&] { service.Drain(); wake.WaitMs(5); }));
        EXPECT_TRUE(ThreadGone());
        EXPECT_EQ(service.SaveForClose([&] { service.Drain(); wake.WaitMs(5); }).kind, KeepOutcome::Written);
        const SimJob rec = sim.WithMachine([](CSimMachine& m) { return m.job; });
        EXPECT_EQ(rec.finished, c.copyMade);
        EXPECT_EQ(rec.aborted, !c.copyMade);
        EXPECT_FALSE(sim.WithMachine([](CSimMachine& m) { return m.InJob(); }));
        PageList pages;
        ASSERT_EQ(LoadTaskFile(theSettings.Path(Slot::LastTaskPath), pages), TaskFileStatus::Ok);
        ASSERT_EQ(pages.size(), 2u);
        EXPECT_EQ((Kept{pages[0]->m_state, pages[0]->m_copies}), c.job);
        // The close's own cancel leaves the waiting job as it found it.
        EXPECT_EQ(pages[1]->m_state, Auto);
        StopMachine();
        service.Begin();
    }
}
