#pragma once
// The job run: the start of the next Auto job, the sending thread that sends
// it (working on its own copy, the work page), and the end of each copy and
// of the job. The thread's reports come through the mailbox and are handled
// on the service's thread; what they change in the list goes through the
// list's door, and each step the machine hears of waits for its kept list.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "jobs/JobId.h"
#include "jobs/JobMailbox.h"
#include "jobs/JobStopNote.h"
#include "jobs/LastTaskWriter.h"
#include "link/job/JobObserver.h"
#include "link/job/JobSender.h"

class CJobList;
class CJobServiceObserver;

class CJobRunner final : public CJobObserver {
public:
    // wake: see CJobMailbox.
    CJobRunner(CJobList& list, std::function<void()> wake);
    // A job still sending is cancelled and waited for (its waits use the
    // list's keeper); its reports are dropped by then.
    ~CJobRunner() override;
    CJobRunner(const CJobRunner&) = delete;
    CJobRunner& operator=(const CJobRunner&) = delete;

    // How long the sending thread waits for the list that starts its job;
    // a start still waiting then is refused.
    static constexpr std::chrono::seconds kKeptWaitLimit{60};
    // How often a held end command's note is said again.
    static constexpr std::chrono::seconds kHeldNoteEvery{10};

    // How jobs reach the machine (tests shorten the time-outs).
    JobLink jobLink;
    // Where the service's observer learns of progress (null: nobody).
    void SetObserver(CJobServiceObserver* observer) { m_observer = observer; }

    // The next Auto job, while none is sent, the list is the keeper's and
    // nothing closes.
    void StartTick(bool closing);
    // The thread's reports posted so far, handled here (the service's thread).
    void DrainReports() { m_mailbox.Drain(*this); }
    // While the end command waits for a list that cannot be written: the
    // list tried again (at the keeper's pace) and the reason said.
    void HoldTick();
    bool Running() const;
    // The job being sent (0: none).
    JobId Sending() const { return m_sending; }

    // The close during a job: the job cancelled on the machine and the
    // thread's last report handled (pump brings the reports in and keeps the
    // window painting), a few seconds after its last sign of life at most
    // (false: the machine would not let it go).
    bool CancelForClose(bool closing, const std::function<void()>& pump);
    // The program goes: reports are dropped and nothing waits on them.
    void Close() { m_mailbox.Close(); }

    // The reports, on the service's thread.
    void BandSent(int32_t band, int result, int32_t bytes) override;
    void CutPassSent(int32_t pass, int32_t records, int result) override;
    void LastStepSent() override;
    void Message(const char* key, const std::u16string& text) override;
    void JobFinished(int result) override;

    void SetClosing(bool closing) { m_closing = closing; }

private:
    // StartPlot for the job just made Printing, once its list is handed.
    int Start(const COnePage& job);

    CJobList& m_list;
    CJobMailbox m_mailbox;
    CJobServiceObserver* m_observer = nullptr;
    // The service's thread only, below but the atomics.
    bool m_closing = false;
    JobId m_sending = 0;          // the job whose thread runs
    bool m_counted = false;       // LastStepSent counted its copy
    JobEndFacts m_end;            // what its reports told so far
    uint64_t m_reports = 0;       // reports handled (the close's sign of life)
    std::chrono::steady_clock::time_point m_heldNoteAt{};
    // The running job's cancel: made at its start, set by the close and by
    // the destructor; read by the sending thread.
    std::shared_ptr<std::atomic<bool>> m_cancel;
    // The ticket of the list the sending thread waits for before its next
    // step: written here at the start and at the copy's count (before the
    // step's report returns), read by the sending thread.
    std::atomic<KeepTicket> m_stepTicket{0};
    // The sending thread holds its end command for that list (written by the
    // sending thread, read here).
    std::atomic<bool> m_holding{false};
};
