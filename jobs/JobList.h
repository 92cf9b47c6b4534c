#pragma once
// The job list's one door. Every change the program makes to its jobs, from
// the window, the watched folders, a second start or the job run, is a
// command here: it applies the change, hands the list to the keeper (the
// last-task file follows within the command) and tells the window. Nobody
// else writes a job or edits a page; views read through Pages().
//
// The list also holds the rule every effect outside the program obeys
// (Rule(): save, then act), since the list is what each effect's save keeps.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "jobs/JobId.h"
#include "jobs/JobServiceObserver.h"
#include "jobs/LastTaskKeeper.h"
#include "jobs/OrlatCenterDoc.h"
#include "jobs/PageList.h"
#include "jobs/SaveRule.h"

class CJobList {
public:
    static constexpr int kKeepShown = CJobServiceObserver::kKeepShown;

    // beforeWrite: see CLastTaskWriter (tests hold the writer with it).
    explicit CJobList(std::function<void(KeepTicket)> beforeWrite = {});
    CJobList(const CJobList&) = delete;
    CJobList& operator=(const CJobList&) = delete;

    // --- Reading (the service's thread) -------------------------------------
    const PageList& Pages() const { return m_doc.m_pages; }
    const COrlatCenterDoc& Doc() const { return m_doc; }
    int Count() const { return m_doc.PageCount(); }
    const COnePage* At(int index) const { return m_doc.Page(index); }
    JobId IdAt(int index) const { return JobIdAt(m_doc.m_pages, index); }
    int IndexOf(JobId id) const { return IndexOfJob(m_doc.m_pages, id); }
    const COnePage* Find(JobId id) const { return At(IndexOf(id)); }

    // Who shows the list and its notes (null: nobody).
    void SetObserver(CJobServiceObserver* observer) { m_observer = observer; }
    void Note(std::u16string text, int ms, bool box = false) const;

    // --- Commands: false when the job has left the list or the change is not
    // allowed. show: the job the preview shows afterwards (kKeepShown: what
    // it shows). --------------------------------------------------------------
    JobId Add(std::unique_ptr<COnePage> job, int show = 0);
    bool SetCopies(JobId id, int32_t copies);
    bool SetStartPos(JobId id, int32_t startPos);
    // Manual, Auto or Done; the Printing job is the job run's, never changed
    // here (nor deleted). Manual and Auto with no copies left get one.
    bool SetState(JobId id, int32_t state);
    bool MoveToFront(JobId id);
    void Sort(int mode);
    bool Delete(JobId id);
    // Deletes these jobs where they are still in the list, except the Printing one.
    void Delete(const std::vector<JobId>& ids);
    // Every job, the Printing one too (a job run is ended by its own means).
    void DeleteAll();
    // The checked flags (the rows a list command acts on): exactly these jobs checked.
    void Check(const std::vector<JobId>& ids);
    // Every checked job but the Printing one to state, or deleted.
    void SetCheckedState(int32_t state);
    void DeleteChecked();
    // A task file replaces the jobs asked (the list the operator saw when he
    // chose it); jobs that came in meanwhile follow the file's, or stay where
    // they were when it cannot be read.
    TaskFileStatus Replace(const std::u16string& path, const std::vector<JobId>& asked);
    // Every job now in the list (what a question about "the list" asks of).
    std::vector<JobId> Ids() const;

    // An edit of one job's page (rotate, split, move, convert, delete or
    // select curves, outlines): edit runs on the page and says whether it
    // changed anything; then the list is kept and the window told.
    bool Edit(JobId id, const std::function<bool(COnePage&)>& edit, int show = kKeepShown);
    // The job run's and the clean-up's rules over the whole list; change
    // returns the job to show (kKeepShown), or nullopt when nothing changed.
    void Change(const std::function<std::optional<int>(PageList&)>& change);

    // The list handed again, changed or not (a folder writable again is
    // found at the caller's pace, not the keeper's); returns its ticket.
    KeepTicket KeepAgain() { return KeepWithin(); }
    // Inside a Change: the list as it stands goes to the disk now (a job start
    // must not wait for the change's end); returns its ticket.
    KeepTicket KeepWithin();

    // --- Keeping --------------------------------------------------------------
    // The last run's list joins this one (the first poll pass).
    LastTaskLoad LoadLastTask();
    // Hands the list to the disk if it changed since it was last handed (or a
    // failed write is due again), and says a failure once; returns the
    // ticket of the list as it stands.
    KeepTicket Keep();
    // The ticket of the list as last handed (no hand).
    KeepTicket Ticket() const { return m_keeper.Ticket(); }
    int KeepError() const { return m_keepError; }
    CLastTaskKeeper& Keeper() { return m_keeper; }
    const CLastTaskKeeper& Keeper() const { return m_keeper; }
    CSaveRule& Rule() { return m_rule; }
    const CSaveRule& Rule() const { return m_rule; }
    // The task file by command (not a change: the list stays as it is).
    TaskFileStatus SaveTaskFile(const std::u16string& path) { return m_doc.SaveTaskFile(path); }

private:
    // After every change: new jobs get their numbers, the list is kept and
    // the window told.
    void Changed(int show);

    // The service's thread only.
    COrlatCenterDoc m_doc;
    CLastTaskKeeper m_keeper;
    CSaveRule m_rule{m_keeper};
    CJobServiceObserver* m_observer = nullptr;
    JobId m_lastId = 0;
    int m_keepError = 0;  // errno of the list's last failed write
};
