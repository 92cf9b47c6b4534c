#pragma once
// The job service: the job list with its door and its rule (save, then act),
// the watched folders, the job run and the machine link, driven by calls on
// one thread (the program's UI thread, a tool's or a test's own): the clocks'
// ticks, Drain when woken, and the commands. It tells its observer what
// changed and never shows anything itself.
#include <functional>
#include <string>

#include "jobs/JobList.h"
#include "jobs/JobRunner.h"
#include "jobs/JobServiceObserver.h"
#include "jobs/MachineLink.h"
#include "jobs/PollCycle.h"
#include "jobs/WatchedFolders.h"

class CJobService {
public:
    // The clocks that drive the service: the start tick, and the look that
    // tries a list that could not be written again.
    static constexpr int kStartTickMs = 500;
    static constexpr int kKeepMs = 1000;

    // beforeWrite: see CLastTaskWriter (tests hold the writer with it).
    explicit CJobService(std::function<void(KeepTicket)> beforeWrite = {});
    ~CJobService();
    CJobService(const CJobService&) = delete;
    CJobService& operator=(const CJobService&) = delete;

    // The parts.
    CJobList& List() { return m_list; }
    const CJobList& List() const { return m_list; }
    CWatchedFolders& Folders() { return m_folders; }
    CJobRunner& Runner() { return m_runner; }
    const COrlatCenterDoc& Doc() const { return m_list.Doc(); }
    CLastTaskKeeper& Keeper() { return m_list.Keeper(); }
    CDataDirScanner& Scanner() { return m_folders.Scanner(); }
    JobLink& jobLink = m_runner.jobLink;

    // Whoever shows the work (null: nobody).
    void SetObserver(CJobServiceObserver* observer);
    // How the service's thread is asked, from any thread, to call Drain soon
    // (a report of the sending thread, a list written). Set before the first
    // job and the first list; unset, Drain runs only from the clocks.
    void SetWake(std::function<void()> wake) { m_wake = std::move(wake); }
    // The sending thread's reports and the effects whose list is now kept.
    void Drain();

    // --- The clocks ----------------------------------------------------------
    // Before the first poll: Quitting and the close cleared, the keeper looks for the file.
    void Begin();
    // One step of the poll cycle (the last task once, then the two folders
    // and the deletion of Done jobs); returns the pause before the next.
    int PollTick();
    // The start of the next Auto job, while none is being sent.
    void StartTick();
    // A list that could not be written, tried again at the keeper's pace.
    void KeepTick();

    // --- Commands --------------------------------------------------------------
    // A plot file added by hand (HP-GL in 0.0254 mm units with mil): it joins
    // the list as read, and what went wrong is said in a box; a file that
    // holds no drawing is said once in the status bar. The file stays.
    // Returns the new job (0: none).
    JobId AddPrintFile(const std::u16string& path, bool mil);
    void LoadLastTask();
    void ScanDataDir(int unitFlag) { m_folders.Scan(unitFlag); }
    void DeleteDoneJobs();
    // Runs effect on the service's thread once the job list as it stands now
    // is on disk (kept = true); while that save fails the effect waits (the
    // keeper retries and the status bar says why). If the service goes first,
    // effect runs with kept = false.
    void AfterSave(std::function<void(bool kept)> effect);

    bool JobRunning() const { return m_runner.Running(); }

    // --- The link thread and the close ------------------------------------
    void StartLinkThread() { m_link.Start(); }
    // Quitting must be set; pump keeps the caller's window painting.
    void JoinLinkThread(const std::function<void()>& pump) { m_link.Join(pump); }
    // From the start of a close until it is refused: no job starts and no
    // watched file is taken, and the sending thread's messages are notes,
    // not boxes (a close never waits on one).
    void SetClosing(bool closing);
    bool Closing() const { return m_closing; }
    // The close during a job, before its save (see CJobRunner::CancelForClose).
    bool CancelJobForClose(const std::function<void()>& pump) { return m_runner.CancelForClose(m_closing, pump); }
    // The list as a close keeps it (a last-task file not read yet joins it
    // first), on disk when this returns Written; pump runs while it is written.
    KeepOutcome SaveForClose(const std::function<void()>& pump);
    // Quitting is set: reports are dropped and what waits for a save is told
    // it will not happen.
    void Quit();

private:
    void Wake() const;

    // Declared in this order: the list outlives the parts that use it.
    CJobList m_list;
    CWatchedFolders m_folders{m_list};
    std::function<void()> m_wake;  // set on the service's thread before any other thread starts
    CJobRunner m_runner{m_list, [this] { Wake(); }};
    CMachineLink m_link;
    CPollCycle m_pollCycle;
    CJobServiceObserver* m_observer = nullptr;
    bool m_closing = false;  // the service's thread only
};
