#include "jobs/JobRunner.h"

#include <cstring>
#include <new>
#include <thread>

#include "jobs/AutoJobStart.h"
#include "jobs/CloseCancel.h"
#include "jobs/JobEnd.h"
#include "jobs/JobList.h"
#include "jobs/Texts.h"
#include "link/KeyQueue.h"
#include "link/LinkState.h"
#include "link/job/JobStart.h"
#include "model/Settings.h"
#include "model/Text.h"

namespace {
// Set while StartTick runs: dialogs and menus run nested event loops, in
// which the next tick must not start a second job. The service's thread only.
bool g_inStartTick = false;
}  // namespace

CJobRunner::CJobRunner(CJobList& list, std::function<void()> wake) : m_list(list), m_mailbox(std::move(wake)) {}

CJobRunner::~CJobRunner()
{
    m_mailbox.Close();
    if (g_pSendJobThread != nullptr && m_cancel != nullptr) {
        m_cancel->store(true);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!g_pSendJobThread->Done() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (g_pSendJobThread->Done()) {
            g_pSendJobThread->Join();
            g_pSendJobThread.reset();
        }
    }
}

bool CJobRunner::Running() const { return g_pSendJobThread != nullptr; }

void CJobRunner::StartTick(bool closing)
{
    if (theSettings.Get(Slot::Quitting) != 0 || closing || g_pSendJobThread != nullptr || g_inStartTick) return;
    // Nothing of this run is on disk before the last run's list is ours.
    if (!m_list.Keeper().Owned()) return;
    g_inStartTick = true;
    struct Clear {
        ~Clear() { g_inStartTick = false; }
    } clear;
    try {
        AutoStartLink link = RealAutoStartLink(m_mailbox, jobLink);
        link.startPlot = [this](const COnePage& job) { return Start(job); };
        m_list.Change([&](PageList& pages) -> std::optional<int> {
            const AutoStartResult r = StartNextAutoJob(pages, link);
            if (r.started >= 0) return r.started;
            if (r.removed) return CJobList::kKeepShown;
            return std::nullopt;
        });
    } catch (const std::bad_alloc&) {
        m_list.Note(Tr(u"内存不足，任务无法开始", u"Out of memory: the job cannot start"), 10000);
    }
}

int CJobRunner::Start(const COnePage& job)
{
    // The job is Printing (kept as Manual): that list goes to the disk now,
    // and the sending thread waits for it before the machine hears of the job.
    m_stepTicket.store(m_list.KeepWithin());
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    m_counted = false;
    m_sending = job.m_jobId;
    m_end = {};
    JobLink link = jobLink;
    link.cancel = m_cancel;
    // The thread ends before the runner: the close waits for it, or ends
    // the process without destructors.
    const CSaveRule& rule = m_list.Rule();
    std::shared_ptr<const std::atomic<bool>> cancel = m_cancel;
    link.waitDurable = [this, &rule, cancel] {
        return rule.WaitStart(m_stepTicket.load(), cancel.get(), kKeptWaitLimit);
    };
    link.waitCounted = [this, &rule, cancel] {
        m_holding.store(true);
        const bool kept = rule.WaitHeld(m_stepTicket.load(), cancel.get());
        m_holding.store(false);
        return kept;
    };
    const int r = StartPlot(job, m_mailbox, link);
    if (r != 0) m_sending = 0;
    return r;
}

void CJobRunner::HoldTick()
{
    if (!m_holding.load() || m_list.Rule().Kept(m_stepTicket.load())) return;
    m_list.Keep();
    if (!m_list.Keeper().Failing()) return;
    const auto now = std::chrono::steady_clock::now();
    if (m_heldNoteAt != std::chrono::steady_clock::time_point{} && now - m_heldNoteAt < kHeldNoteEvery) return;
    m_heldNoteAt = now;
    const int error = m_list.KeepError();
    const std::u16string reason = error != 0 ? FromUtf8(std::strerror(error)) : u"?";
    m_list.Note(Tr(u"任务列表无法保存到 ", u"The job list cannot be saved in ") + theSettings.Path(Slot::ProgramDir) +
                    Tr(u"（", u" (") + reason + Tr(u"）", u")") +
                    Tr(u"：这一份已完成，结束命令等到列表保存后再发送",
                       u": the copy is made; its end command waits until the list is saved"),
                0);
}

// --- The reports --------------------------------------------------------------

void CJobRunner::BandSent(int32_t band, int result, int32_t bytes)
{
    ++m_reports;
    // The bar's progress and enabling after every band, the job's progress only while plotting.
    if (m_observer == nullptr) return;
    m_observer->BandSent(band, result, bytes);
    m_observer->MachineChanged();
    const int plotting = PlottingJob(MachineStatus.load(), m_list.Pages());
    if (plotting >= 0) m_observer->JobProgress(plotting);
}

void CJobRunner::CutPassSent(int32_t pass, int32_t records, int result)
{
    ++m_reports;
    if (result != 0) m_end.cutPassFailed = true;
    if (m_observer != nullptr) m_observer->CutPassSent(pass, records, result);
}

void CJobRunner::LastStepSent()
{
    ++m_reports;
    m_heldNoteAt = {};
    // Counted in the list, which goes to the disk before the end command.
    m_list.Change([this](PageList& pages) -> std::optional<int> {
        if (CountFinishedCopy(pages) < 0) return std::nullopt;
        m_counted = true;
        return CJobList::kKeepShown;
    });
    m_stepTicket.store(m_list.Keep());
}

void CJobRunner::Message(const char* key, const std::u16string& text)
{
    ++m_reports;
    m_end.messageKey = key != nullptr ? key : "";
    m_end.messageText = text;
    if (m_observer != nullptr) m_observer->JobMessage(key, text);
    m_list.Note(text, m_closing ? 10000 : 0, !m_closing);
}

void CJobRunner::JobFinished(int result)
{
    // Once the views have been told the job has ended, whatever they do: a
    // handle left set would keep every later job from starting.
    struct EndOfJob {
        CJobRunner& r;
        ~EndOfJob()
        {
            r.m_end = {};
            r.m_sending = 0;
            r.m_counted = false;
            g_pSendJobThread.reset();
        }
    } endOfJob{*this};
    ++m_reports;
    m_end.result = result;
    m_end.machineStatus = MachineStatus.load();
    m_end.jobName = WorkPage.m_strFileName;
    m_list.Change([&](PageList& pages) -> std::optional<int> {
        std::optional<int> counted;
        // The counted copy is the job sent's, or the Printing one's when
        // this run did not start it (its end still comes here).
        if (m_counted) counted = m_sending != 0 ? IndexOfJob(pages, m_sending) : FirstInState(pages, JobState::Printing);
        const int printing = ApplyJobEnd(pages, result, counted, m_closing);
        if (printing >= 0) m_end.jobName = pages[static_cast<size_t>(printing)]->m_strFileName;
        WorkPage.DeleteAllCurves();
        // Said once, before the views (which may fail); a close's own cancel
        // needs no word (and leaves the waiting jobs as they were).
        const std::u16string note = m_closing ? std::u16string() : JobStopNote(m_end);
        if (!note.empty()) m_list.Note(note, 10000);
        return 0;
    });
    if (m_observer != nullptr) m_observer->MachineChanged();
}

bool CJobRunner::CancelForClose(bool closing, const std::function<void()>& pump)
{
    m_closing = closing;
    if (g_pSendJobThread == nullptr) return true;
    CloseCancelHooks h;
    h.cancel = [this] {
        // Codes the operator queued are moot now.
        KeyQueueClear();
        if (m_cancel) m_cancel->store(true);
    };
    h.ended = [] { return g_pSendJobThread == nullptr || g_pSendJobThread->Done(); };
    h.progress = [this] { return m_reports; };
    h.saving = [this] {
        const KeepTicket t = m_stepTicket.load();
        return !m_list.Rule().Kept(t) && !m_list.Keeper().Failing();
    };
    h.pump = [this, &pump] {
        DrainReports();
        pump();
    };
    const bool ended = ::CancelJobForClose(h, kCloseCancelLimit);
    DrainReports();
    if (ended && g_pSendJobThread != nullptr) {
        // Its last report did not come here (nobody took it): the list keeps
        // the job as Printing, which is kept as Manual.
        g_pSendJobThread->Join();
        g_pSendJobThread.reset();
        m_sending = 0;
        WorkPage.DeleteAllCurves();
    }
    return ended;
}
