/*
 * Keeps the job list and routes every change through Changed, which numbers new jobs, marks the
 * document changed, keeps it through the keeper and then tells the observer. Jobs are named by
 * JobId and looked up on each call, so an id that has left the list makes an edit return false.
 */
#include "jobs/JobList.h"

#include <algorithm>

#include "jobs/AskedJobs.h"
#include "jobs/JobSort.h"
#include "jobs/TaskFileReason.h"
#include "model/Settings.h"

CJobList::CJobList(std::function<void(KeepTicket)> beforeWrite) : m_keeper(m_doc, std::move(beforeWrite)) {}

void CJobList::Note(std::u16string text, int ms, bool box) const
{
    if (m_observer != nullptr) m_observer->Noted(JobNote{std::move(text), ms, box});
}

void CJobList::Changed(int show)
{
    KeepWithin();
    if (m_observer != nullptr) m_observer->ListChanged(show);
}

KeepTicket CJobList::KeepWithin()
{
    // Id 0 marks a job not yet numbered; with m_lastId 7, two new jobs get 8 and 9.
    for (auto& p : m_doc.m_pages)
        if (p->m_jobId == 0) p->m_jobId = ++m_lastId;
    m_doc.NoteChange();
    return Keep();
}

KeepTicket CJobList::Keep()
{
    // While quitting, nothing is kept and the rule does not run; the keeper's present ticket is
    // returned.
    if (theSettings.Get(Slot::Quitting) != 0) return m_keeper.Ticket();
    const KeepOutcome o = m_keeper.Keep();
    if (o.kind == KeepOutcome::Failed) {
        m_keepError = o.error;
        // Every failure is stored, but it is shown only when the outcome asks for a report, and
        // then for 30 s.
        if (o.report) Note(TaskFileSaveText(theSettings.Path(Slot::LastTaskPath), o.status), 30000);
    }
    m_rule.Run();
    return m_keeper.Ticket();
}

JobId CJobList::Add(std::unique_ptr<COnePage> job, int show)
{
    if (!job) return 0;
    // The id is cleared so Changed numbers the job; page is bound before the move empties job.
    job->m_jobId = 0;
    COnePage& page = *job;
    m_doc.m_pages.push_back(std::move(job));
    Changed(show);
    return page.m_jobId;
}

bool CJobList::SetCopies(JobId id, int32_t copies)
{
    return Edit(id, [copies](COnePage& p) { return p.m_copies = copies, true; });
}

bool CJobList::SetStartPos(JobId id, int32_t startPos)
{
    return Edit(id, [startPos](COnePage& p) { return p.m_startPos = startPos, true; });
}

bool CJobList::SetState(JobId id, int32_t state)
{
    COnePage* p = m_doc.Page(IndexOf(id));
    if (p == nullptr || p->m_state == JobState::Printing || state == JobState::Printing) return false;
    // A Done job with copies 0 set to Auto gets copies 1.
    if ((state == JobState::Manual || state == JobState::Auto) && p->m_copies <= 0) p->m_copies = 1;
    p->m_state = state;
    Changed(kKeepShown);
    return true;
}

bool CJobList::MoveToFront(JobId id)
{
    const int index = IndexOf(id);
    // Index 0 is already first and -1 is gone: both return false. The rotate keeps the other jobs
    // in order.
    if (index <= 0) return false;
    auto& pages = m_doc.m_pages;
    std::rotate(pages.begin(), pages.begin() + index, pages.begin() + index + 1);
    Changed(kKeepShown);
    return true;
}

void CJobList::Sort(int mode)
{
    SortJobs(m_doc.m_pages, mode);
    Changed(kKeepShown);
}

bool CJobList::Delete(JobId id)
{
    const int index = IndexOf(id);
    // Printing jobs refuse deletion here and in the list form below.
    if (index < 0 || m_doc.m_pages[static_cast<size_t>(index)]->m_state == JobState::Printing) return false;
    m_doc.DeletePage(index);
    Changed(0);
    return true;
}

void CJobList::Delete(const std::vector<JobId>& ids)
{
    const size_t before = m_doc.m_pages.size();
    std::erase_if(m_doc.m_pages, [&](const std::unique_ptr<COnePage>& p) {
        return p->m_state != JobState::Printing && std::find(ids.begin(), ids.end(), p->m_jobId) != ids.end();
    });
    if (m_doc.m_pages.size() != before) Changed(0);
}

void CJobList::DeleteAll()
{
    m_doc.DeleteAllPages();
    Changed(0);
}

void CJobList::Check(const std::vector<JobId>& ids)
{
    bool changed = false;
    for (auto& p : m_doc.m_pages) {
        const int32_t checked = std::find(ids.begin(), ids.end(), p->m_jobId) != ids.end() ? 1 : 0;
        // Jobs not named are unchecked; Changed runs only when some flag differs.
        changed = changed || p->m_checked != checked;
        p->m_checked = checked;
    }
    if (changed) Changed(kKeepShown);
}

void CJobList::SetCheckedState(int32_t state)
{
    m_doc.SetCheckedPagesState(state);
    Changed(kKeepShown);
}

void CJobList::DeleteChecked()
{
    m_doc.DeleteCheckedPages();
    Changed(0);
}

std::vector<JobId> CJobList::Ids() const
{
    std::vector<JobId> ids;
    ids.reserve(m_doc.m_pages.size());
    for (const auto& p : m_doc.m_pages) ids.push_back(p->m_jobId);
    return ids;
}

TaskFileStatus CJobList::Replace(const std::u16string& path, const std::vector<JobId>& asked)
{
    const CAskedJobs was(asked);
    // Newcomers are taken out before the task file replaces the list and put back after, also when
    // opening throws.
    CAskedJobs::Newcomers newcomers = was.TakeNewcomers(m_doc.m_pages);
    TaskFileStatus s = TaskFileStatus::Ok;
    try {
        s = m_doc.OpenTaskFile(path);
    } catch (...) {
        CAskedJobs::PutBack(m_doc.m_pages, std::move(newcomers), false);
        Changed(0);
        throw;
    }
    CAskedJobs::PutBack(m_doc.m_pages, std::move(newcomers), s == TaskFileStatus::Ok);
    Changed(0);
    return s;
}

bool CJobList::Edit(JobId id, const std::function<bool(COnePage&)>& edit, int show)
{
    COnePage* p = m_doc.Page(IndexOf(id));
    if (p == nullptr) return false;
    // A false edit leaves the list as it is and skips Changed.
    if (!edit(*p)) return false;
    Changed(show);
    return true;
}

void CJobList::Change(const std::function<std::optional<int>(PageList&)>& change)
{
    const std::optional<int> show = change(m_doc.m_pages);
    if (show) Changed(*show);
}

LastTaskLoad CJobList::LoadLastTask()
{
    // Changed after the load numbers any loaded job with id 0.
    const LastTaskLoad r = m_keeper.Load();
    Changed(0);
    return r;
}
