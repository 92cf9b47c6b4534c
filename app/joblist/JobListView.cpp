/*
 * A table view over the job list that shows a text model rebuilt on RefreshJobList and turns
 * header clicks, mouse releases, keys and menu choices into commands on the list. Selected rows
 * are turned into job identities before a command runs, and the state, delete, copies and start
 * position commands look those jobs up again, since menus and dialogs run nested event loops
 * during which the list may change. Row clicks and arrow keys emit jobClicked with the list index
 * of the first selected job. The number dialog, message box and menu runner are stored function
 * objects that the setters replace.
 */
#include "app/joblist/JobListView.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <algorithm>

#include "app/commands/ContextMenus.h"
#include "app/text/JobInput.h"
#include "app/joblist/JobListCells.h"
#include "app/joblist/JobListModel.h"
#include "jobs/JobList.h"
#include "jobs/JobSort.h"
#include "app/dialogs/ViewDialogs.h"
#include "widgets/EventGuard.h"
#include "model/Page.h"
#include "model/Settings.h"

namespace {

// Read at each call, so cell texts and prompts follow the current setting while the columns stay
// as built.
int Language() { return theSettings.Get(Slot::Language); }

}  // namespace

CMyListView::CMyListView(CJobList& list, QWidget* parent)
    : QTableView(parent),
      m_list(list),
      m_askNumber(AskNumberByDialog),
      m_showMessage(ShowMessageBox),
      m_runMenu(RunPopupMenu)
{
    // Widths are set from the same vector the model receives, so each width lands on its own
    // column.
    const std::vector<JobListColumn> columns = JobListColumnsFor(Language());
    // The model is parented to the view, so Qt deletes it with the view and the destructor can
    // stay defaulted.
    m_model = new JobListModel(columns, this);
    setModel(m_model);
    for (size_t c = 0; c < columns.size(); ++c) setColumnWidth(static_cast<int>(c), columns[c].width);

    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setWordWrap(false);
    verticalHeader()->hide();
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    // The menu opens on the right release, as the list always did; Qt's
    // menu event on the press would reach the frame otherwise.
    setContextMenuPolicy(Qt::PreventContextMenu);

    QPalette pal = palette();
    pal.setColor(QPalette::Base, kJobListBackground);
    pal.setColor(QPalette::AlternateBase, kJobListBackground);
    pal.setColor(QPalette::Text, kJobListText);
    setPalette(pal);

    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) { OnColumnClick(column); });
    // Rows are filled at construction, so the view is not empty before the frame's first refresh.
    RefreshJobList();
}

CMyListView::~CMyListView() = default;

void CMyListView::RefreshJobList()
{
    m_model->Rebuild(m_list.Pages(), Language());
}

std::vector<int> CMyListView::SelectedRows() const
{
    std::vector<int> rows;
    if (selectionModel() == nullptr) return rows;
    for (const QModelIndex& i : selectionModel()->selectedRows()) rows.push_back(i.row());
    // selectedRows follows the order of selection; sorting puts the topmost row first, which
    // FirstSelectedJob and the single-job commands rely on.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The rows show the list as it was at the last rebuild: each row's job is
// found again by identity, so a change not yet shown never redirects a
// command to another job.
std::vector<JobId> CMyListView::SelectedJobs() const
{
    std::vector<JobId> jobs;
    for (int row : SelectedRows()) jobs.push_back(m_model->JobAt(row));
    return jobs;
}


int CMyListView::FirstSelectedJob() const
{
    const std::vector<int> rows = SelectedRows();
    // The row's job is looked up in the list by identity, so a job removed since the last rebuild
    // gives IndexOf's result rather than a stale row number.
    return rows.empty() ? -1 : m_list.IndexOf(m_model->JobAt(rows.front()));
}

void CMyListView::OnColumnClick(int column)
{
    GuardEvent("CMyListView::OnColumnClick", [&] {
        const std::optional<int> mode = NextSortMode(m_sortMode, column);
        // When NextSortMode gives no mode, the click leaves the sort mode, the indicator and the
        // list untouched.
        if (!mode) return;
        m_sortMode = *mode;
        horizontalHeader()->setSortIndicatorShown(true);
        // Odd modes are the ascending ones, so mode 3 shows an ascending arrow and mode 4 a
        // descending one.
        horizontalHeader()->setSortIndicator(column, m_sortMode % 2 == 1 ? Qt::AscendingOrder : Qt::DescendingOrder);
        m_list.Sort(m_sortMode);
        // After sorting, index 0, the first job in the new order, is sent to the preview.
        emit jobClicked(0);
    });
}

void CMyListView::ShowSelectedJob()
{
    emit jobClicked(FirstSelectedJob());
    // Focus is taken back, so later arrow keys keep reaching this view.
    setFocus(Qt::OtherFocusReason);
}

void CMyListView::mouseReleaseEvent(QMouseEvent* e)
{
    GuardEvent("CMyListView::mouseReleaseEvent", [&] {
        // The base handler runs first, so the selection already reflects the click when
        // FirstSelectedJob reads it.
        QTableView::mouseReleaseEvent(e);
        if (e->button() == Qt::LeftButton) {
            emit jobClicked(FirstSelectedJob());
        } else if (e->button() == Qt::RightButton) {
            ShowJobMenu(e->globalPosition().toPoint());
        }
    });
}

void CMyListView::keyReleaseEvent(QKeyEvent* e)
{
    GuardEvent("CMyListView::keyReleaseEvent", [&] {
        // Auto-repeated releases are skipped: holding an arrow key moves the selection, and only
        // the final release shows the job.
        if (!e->isAutoRepeat()) {
            if (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) {
                ShowSelectedJob();
            } else if (e->key() == Qt::Key_Delete) {
                OnDeleteSelected();
            }
        }
        QTableView::keyReleaseEvent(e);
    });
}

QModelIndex CMyListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // Only with rows; an empty model falls through to the base behaviour. The column is kept: with
    // column 2 current, End moves to the last row's column 2.
    if ((action == MoveHome || action == MoveEnd) && m_model->rowCount() > 0) {
        const int column = currentIndex().isValid() ? currentIndex().column() : 0;
        return m_model->index(action == MoveHome ? 0 : m_model->rowCount() - 1, column);
    }
    return QTableView::moveCursor(action, modifiers);
}

// The menu runs a nested event loop: the list may be rebuilt under it. The
// chosen command acts on the jobs that were selected when it opened, found
// again by identity; jobs gone meanwhile are left out.
void CMyListView::ShowJobMenu(const QPoint& globalPos)
{
    // Taken before the menu opens, since the selection may be lost if the list is rebuilt during
    // the menu's loop.
    const std::vector<JobId> jobs = SelectedJobs();
    QMenu menu(this);
    BuildJobMenu(menu);
    // The runner gives 0 when nothing is chosen, and then no command runs.
    const int id = m_runMenu(menu, globalPos);
    if (id != 0) RunCommand(id, jobs);
}

void CMyListView::OnCommand(int id)
{
    GuardEvent("CMyListView::OnCommand", [&] { RunCommand(id, SelectedJobs()); });
}

void CMyListView::OnStateAuto() { OnCommand(JobCmd::StateAuto); }
void CMyListView::OnStateManual() { OnCommand(JobCmd::StateManual); }
void CMyListView::OnStateDone() { OnCommand(JobCmd::StateDone); }
void CMyListView::OnChangeCopies() { OnCommand(JobCmd::ChangeCopies); }
void CMyListView::OnChangeStartPos() { OnCommand(JobCmd::ChangeStartPos); }
void CMyListView::OnMoveToFront() { OnCommand(JobCmd::MoveToFront); }
void CMyListView::OnDeleteDone() { OnCommand(JobCmd::DeleteDone); }
void CMyListView::OnDeleteSelected() { OnCommand(JobCmd::DeleteSelected); }

void CMyListView::RunCommand(int id, const std::vector<JobId>& jobs)
{
    switch (id) {
    case JobCmd::StateAuto: SetJobsState(jobs, JobState::Auto); break;
    case JobCmd::StateManual: SetJobsState(jobs, JobState::Manual); break;
    case JobCmd::StateDone: SetJobsState(jobs, JobState::Done); break;
    // The single-job commands use the topmost selected row; with no selection they receive 0.
    case JobCmd::ChangeCopies: ChangeCopies(jobs.empty() ? 0 : jobs.front()); break;
    case JobCmd::ChangeStartPos: ChangeStartPos(jobs.empty() ? 0 : jobs.front()); break;
    case JobCmd::MoveToFront: MoveToFront(jobs.empty() ? 0 : jobs.front()); break;
    // Deleting the Done jobs is left to whatever is connected to this signal.
    case JobCmd::DeleteDone: emit deleteDoneRequested(); break;
    case JobCmd::DeleteSelected: DeleteJobs(jobs); break;
    default: break;
    }
}

// The rows chosen become the checked jobs (the task file keeps the flags),
// then the command acts on the checked jobs.
void CMyListView::SetJobsState(const std::vector<JobId>& jobs, int state)
{
    // Nothing is checked or changed when none of the jobs is still in the list; otherwise Check
    // receives the whole vector, including any job already gone.
    if (std::none_of(jobs.begin(), jobs.end(), [&](JobId id) { return m_list.IndexOf(id) >= 0; })) return;
    m_list.Check(jobs);
    // Check must come first: the state is applied to whatever the list holds as checked.
    m_list.SetCheckedState(state);
}

void CMyListView::DeleteJobs(const std::vector<JobId>& jobs)
{
    if (std::none_of(jobs.begin(), jobs.end(), [&](JobId id) { return m_list.IndexOf(id) >= 0; })) return;
    m_list.Check(jobs);
    m_list.DeleteChecked();
    // After deleting, the preview is pointed at index 0.
    emit jobClicked(0);
}

void CMyListView::MoveToFront(JobId job) { m_list.MoveToFront(job); }

void CMyListView::ChangeCopies(JobId job)
{
    const COnePage* before = m_list.Find(job);
    if (before == nullptr) return;
    // The dialog opens with the current copies; Cancel gives nullopt and leaves the job unchanged.
    const std::optional<double> value = m_askNumber(this, CopiesPrompt(), before->m_copies);
    if (!value) return;
    m_list.SetCopies(job, CopiesFromInput(*value));
}

void CMyListView::ChangeStartPos(JobId job)
{
    const COnePage* before = m_list.Find(job);
    if (before == nullptr) return;
    const int language = Language();
    const std::optional<double> value = m_askNumber(this, StartPosPrompt(language), before->m_startPos);
    if (!value) return;
    // The job may have gone, or changed, while the dialog was open.
    const COnePage* now = m_list.Find(job);
    if (now == nullptr) return;
    // The limit is read from the job as found after the dialog. A refused input still sets the
    // start position, to the value StartPosFromInput returned, after the message.
    const StartPosResult r = StartPosFromInput(*value, now->m_maxX);
    if (r.refused) m_showMessage(this, StartPosRefusal(language));
    m_list.SetStartPos(job, r.startPos);
}
