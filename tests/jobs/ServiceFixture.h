// Guards job-service tests against a link, a sending thread, a watched folder or settings left over from the test before.
#pragma once
// The job service without a window: a recording observer, the service's
// thread played by the test's (woken as the window's hub wakes the UI
// thread), and the simulated machine over loopback TCP.
#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jobs/JobService.h"
#include "jobs/ThreadWake.h"
#include "link/LinkState.h"
#include "link/MyEth.h"
#include "link/job/JobStart.h"
#include "model/MachineParams.h"
#include "tests/app/support/AppFixture.h"
#include "tests/support/SimLink.h"
#include "tools/machine-sim/MachineSim.h"

namespace servicefix {

using namespace appfix;

// What the service told, in order.
struct Told : CJobServiceObserver {
    std::vector<std::string> events;
    std::vector<JobNote> notes;
    void ListChanged(int showIndex) override { events.push_back("list " + std::to_string(showIndex)); }
    void JobProgress(int index) override { events.push_back("progress " + std::to_string(index)); }
    void MachineChanged() override { events.push_back("machine"); }
    void Noted(const JobNote& note) override
    {
        events.push_back(note.box ? "box" : "note");
        notes.push_back(note);
    }
    int Count(const std::string& what) const { return static_cast<int>(std::count(events.begin(), events.end(), what)); }
    std::string LastNote() const { return notes.empty() ? std::string() : ToUtf8(notes.back().text); }
};



class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseProgramFolder(program);
        listPath = ToUtf8(theSettings.Path(Slot::LastTaskPath));
        SetDefaultMachineParams();
        service.SetObserver(&told);
        service.SetWake([this] { wake.Wake(); });
        service.Begin();
    }
    void TearDown() override
    {
        service.Runner().Close();
        if (g_pSendJobThread) {
            g_pSendJobThread->Join();
            g_pSendJobThread.reset();
        }
        WorkPage.DeleteAllCurves();
        StopMachine();
        theSettings.DataDirMm.clear();
        theSettings.DataDirMil.clear();
    }

    // The simulated machine, linked as the program links it (short time-outs).
    void StartMachine(const std::string& faults = {})
    {
        testsupport::LinkToSim(sim, faults, service.jobLink);
        if (HasFatalFailure()) return;
        service.StartLinkThread();
        machine = true;
    }
    void StopMachine()
    {
        if (!machine) return;
        theSettings.Set(Slot::Quitting, 1);
        service.JoinLinkThread([] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); });
        testsupport::UnlinkFromSim(sim);
        machine = false;
    }
    // From the write after ticket on the list cannot be written (a folder
    // stands in its place: refused as a full disk or a read-only folder
    // would, to root as well); Writable() ends it. The writing thread looks
    // before each write.
    void FailWritesAfter(KeepTicket ticket) { failAfter.store(ticket); }
    void Writable() { failAfter.store(kNever); }

    // Ticks and delivers the reports until done() or ms have passed.
    bool RunUntil(const std::function<bool()>& done, int ms = 20000)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            service.StartTick();
            service.Drain();
            wake.WaitMs(20);
        }
        return true;
    }
    // The list as kept, once the keeper's writer has put it on disk.
    std::vector<int32_t> StatesOnDisk()
    {
        const CLastTaskKeeper& keeper = service.Keeper();
        if (!keeper.WaitDurable(keeper.Ticket(), std::chrono::seconds(10))) return {-2};
        PageList pages;
        if (LoadTaskFile(theSettings.Path(Slot::LastTaskPath), pages) != TaskFileStatus::Ok) return {-1};
        return States(pages);
    }

    SettingsGuard guard;
    TempDir program;
    CThreadWake wake;
    static constexpr KeepTicket kNever = ~KeepTicket{0};
    // Set before the first write (SetUp), read by the writing thread.
    std::string listPath;
    std::atomic<KeepTicket> failAfter{kNever};
    CJobService service{[this](KeepTicket t) {
        std::error_code ec;
        if (t > failAfter.load()) {
            if (!std::filesystem::is_directory(listPath, ec)) std::filesystem::remove(listPath, ec);
            std::filesystem::create_directories(listPath + "/in-the-way", ec);
        }
        else if (std::filesystem::is_directory(listPath + "/in-the-way", ec)) std::filesystem::remove_all(listPath, ec);
    }};
    const COrlatCenterDoc& doc = service.Doc();
    CJobList& list = service.List();
    Told told;
    CMachineSim sim;
    bool machine = false;
};

}  // namespace servicefix
