// Guards: list rows, sorting, selection and edits that show or change another job than the operator chose.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <cstdlib>
#include <ctime>
#include <limits>

#include "app/commands/ContextMenus.h"
#include "app/joblist/JobListCells.h"
#include "app/joblist/JobListView.h"
#include "jobs/JobList.h"
#include "jobs/JobSort.h"
#include "jobs/OrlatCenterDoc.h"
#include "model/Settings.h"

namespace {

// Holds the language slot of theSettings at a chosen value for the guard's lifetime and puts the
// earlier value back on destruction, so one test's language never leaks into the next.
struct LanguageGuard {
    explicit LanguageGuard(int lang) : saved(theSettings.Get(Slot::Language)) { theSettings.Set(Slot::Language, lang); }
    ~LanguageGuard() { theSettings.Set(Slot::Language, saved); }
    int saved;
};

// Pins TZ to UTC and calls tzset so formatted times come out the same on any machine; the
// destructor restores the earlier TZ, or unsets it if there was none.
struct UtcGuard {
    UtcGuard()
    {
        // `had` tells an unset TZ apart from one that was set, so the destructor knows whether to
        // restore or unset.
        if (const char* tz = std::getenv("TZ")) saved = tz, had = true;
        setenv("TZ", "UTC", 1);
        tzset();
    }
    ~UtcGuard()
    {
        if (had) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
        tzset();
    }
    std::string saved;
    bool had = false;
};

// A Manual job whose extent is 40000 by 20000 units; at 40 units per millimetre, as the size cells
// show, it is 1000 mm long, which the start position check in CopiesAndStartPosition relies on.
std::unique_ptr<COnePage> NewJob(const char16_t* name, int64_t time, int32_t startPos = 0)
{
    auto p = std::make_unique<COnePage>();
    p->m_strFileName = name;
    p->m_time = time;
    p->m_state = JobState::Manual;
    p->m_startPos = startPos;
    p->m_maxX = 40000;
    p->m_maxY = 20000;
    return p;
}

void AddJob(PageList& pages, const char16_t* name, int64_t time) { pages.push_back(NewJob(name, time)); }

std::vector<std::u16string> Names(const PageList& pages)
{
    std::vector<std::u16string> n;
    for (const auto& p : pages) n.push_back(p->m_strFileName);
    return n;
}
std::vector<std::u16string> Names(const COrlatCenterDoc& doc) { return Names(doc.m_pages); }

// Reads the cell text through the view's model, so it sees what the rows show rather than the job
// data itself.
QString Cell(const QTableView& v, int row, int col) { return v.model()->index(row, col).data().toString(); }

}  // namespace

// Every language gives seven columns; only language 0 gets Chinese titles, left alignment and a
// 120 wide state column, while 7 and -1 are expected to fall back to the same titles as 1.
TEST(JobListCells, ColumnsByLanguage)
{
    struct Case {
        int language;
        const char16_t* state;
        const char16_t* size;
        int stateWidth;
        Qt::Alignment align;
    } cases[] = {
        {0, u"状态", u"Xmm*Ymm", 120, Qt::AlignLeft | Qt::AlignVCenter},
        {1, u"State", u"Size(X*Y)mm", 80, Qt::AlignCenter},
        {2, u"State", u"Ebat (X*Y)mm", 80, Qt::AlignCenter},
        {7, u"State", u"Size(X*Y)mm", 80, Qt::AlignCenter},
        {-1, u"State", u"Size(X*Y)mm", 80, Qt::AlignCenter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        const auto cols = JobListColumnsFor(c.language);
        ASSERT_EQ(cols.size(), 7u);
        EXPECT_EQ(cols[1].title, QString::fromUtf16(c.state));
        EXPECT_EQ(cols[2].title, QString::fromUtf16(c.size));
        EXPECT_EQ(cols[1].width, c.stateWidth);
        EXPECT_EQ(cols[6].width, 500);
        for (const auto& col : cols) EXPECT_EQ(col.alignment, c.align);
    }
}

// JobCellText takes the job, its row index, the column and the language; row index 0 shows as
// "001", and 1233 shows as "1234" with no cut to three digits.
TEST(JobListCells, CellsAsTheListShowsThem)
{
    UtcGuard utc;
    COnePage p;
    p.m_strFileName = u"/data/马克 1.plt";
    p.m_minX = -40;
    // The width is (maxX - minX) / 40: (49399 + 40) / 40 = 1235.97, shown as 1235.
    p.m_maxX = 40 * 1234 + 39;  // 1235 mm less a fraction: truncated
    p.m_minY = 0;
    p.m_maxY = 40 * 1500;
    p.m_copies = -1;
    p.m_startPos = 12;
    // 365 days of 86400 s past the epoch, plus 3661 s = 1 h 1 min 1 s.
    p.m_time = 86400 * 365 + 3661;  // 1971-01-01 01:01:01 UTC
    p.m_state = JobState::Printing;

    EXPECT_EQ(JobCellText(p, 0, 0, 0), "001");
    EXPECT_EQ(JobCellText(p, 1233, 0, 0), "1234");
    EXPECT_EQ(JobCellText(p, 0, 1, 0), QStringLiteral("打印中"));
    EXPECT_EQ(JobCellText(p, 0, 1, 1), "Printing");
    EXPECT_EQ(JobCellText(p, 0, 1, 2), "Printing");
    EXPECT_EQ(JobCellText(p, 0, 2, 0), "1235 * 1500 ");
    EXPECT_EQ(JobCellText(p, 0, 3, 0), "-1");
    EXPECT_EQ(JobCellText(p, 0, 4, 0), "12mm");
    EXPECT_EQ(JobCellText(p, 0, 5, 0), "1971-01-01 01:01:01");
    EXPECT_EQ(JobCellText(p, 0, 6, 0), QStringLiteral("/data/马克 1.plt"));

    const char16_t* zh[] = {u"手动开始", u"自动开始", u"已完成"};
    const char* en[] = {"Manual", "Auto", "Done"};
    for (int s = 0; s < 3; ++s) {
        p.m_state = s;
        EXPECT_EQ(JobCellText(p, 0, 1, 0), QString::fromUtf16(zh[s]));
        EXPECT_EQ(JobCellText(p, 0, 1, 1), en[s]);
    }
    // A state value outside the known ones gives an empty cell.
    p.m_state = 9;
    EXPECT_TRUE(JobCellText(p, 0, 1, 0).isEmpty());

    // The whole int32 range: the size is formed in 64 bits.
    p.m_minX = std::numeric_limits<int32_t>::min();
    // max - min = 4294967295, which does not fit in int32; 4294967295 / 40 = 107374182.375,
    // truncated to 107374182.
    p.m_maxX = std::numeric_limits<int32_t>::max();
    EXPECT_EQ(JobCellText(p, 0, 2, 0), "107374182 * 1500 ");
    // A time local time cannot show is left empty.
    p.m_time = std::numeric_limits<int64_t>::max();
    EXPECT_TRUE(JobCellText(p, 0, 5, 0).isEmpty());
}

// NextSortMode returns nothing for columns that do not sort, and then the mode stays: from None,
// column 5 gives 3, 4, then 3 again, column 6 gives 1 then 2, and columns 0 and 4 leave 2.
TEST(JobSort, HeaderClicksCycle)
{
    int mode = SortMode::None;
    std::vector<int> seen;
    for (int col : {5, 5, 5, 6, 6, 0, 4}) {
        if (auto next = NextSortMode(mode, col)) mode = *next;
        seen.push_back(mode);
    }
    EXPECT_EQ(seen, (std::vector<int>{3, 4, 3, 1, 2, 2, 2}));
}

TEST(JobSort, StableByCodeUnitAndSignedTime)
{
    PageList pages;
    AddJob(pages, u"b", 5);
    AddJob(pages, u"B", -7);
    AddJob(pages, u"a", 5);
    AddJob(pages, u"b", 1);
    AddJob(pages, u"\u00e9", 3);

    SortJobs(pages, SortMode::NameUp);
    EXPECT_EQ(Names(pages), (std::vector<std::u16string>{u"B", u"a", u"b", u"b", u"\u00e9"}));
    EXPECT_EQ(pages[2]->m_time, 5);  // equal names keep their order
    SortJobs(pages, SortMode::NameDown);
    EXPECT_EQ(Names(pages), (std::vector<std::u16string>{u"\u00e9", u"b", u"b", u"a", u"B"}));
    EXPECT_EQ(pages[1]->m_time, 5);

    SortJobs(pages, SortMode::TimeUp);
    std::vector<int64_t> times;
    for (const auto& p : pages) times.push_back(p->m_time);
    EXPECT_EQ(times, (std::vector<int64_t>{-7, 1, 3, 5, 5}));
    EXPECT_EQ(pages[3]->m_strFileName, u"b");  // the two 5s in their order before
    // Descending keeps ties in their earlier order: TimeUp left b(5) before a(5), and TimeDown
    // keeps b first rather than reversing them.
    SortJobs(pages, SortMode::TimeDown);
    EXPECT_EQ(pages[0]->m_strFileName, u"b");
    EXPECT_EQ(pages[1]->m_strFileName, u"a");
}

// Three jobs in the order c, a, b, so both name and time sorts reorder them. A Rebuilds observer
// turns list changes into row rebuilds, and both dialogs are replaced: messages and prompts are
// recorded, the number dialog returns `answer`, and `duringDialog` runs inside it to change the
// list while a dialog is open.
class JobListView : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (auto [name, time] : {std::pair{u"c.plt", 30}, std::pair{u"a.plt", 10}, std::pair{u"b.plt", 20}})
            list.Add(NewJob(name, time));
        view = std::make_unique<CMyListView>(list);
        // As the window does: the list's change rebuilds the rows.
        told.view = view.get();
        list.SetObserver(&told);
        view->resize(800, 300);
        view->show();
        view->SetShowMessage([this](QWidget*, const QString& text) { messages << text; });
        // An empty `answer` is how a test models Cancel; `initial` keeps the value each dialog
        // opened with.
        view->SetAskNumber([this](QWidget*, const QString& prompt, double value) -> std::optional<double> {
            prompts << prompt;
            initial.push_back(value);
            if (duringDialog) duringDialog();
            return answer;
        });
    }
    // Selects whole rows through the selection model after clearing, so only the named rows end up
    // selected.
    void Select(std::initializer_list<int> rows)
    {
        view->clearSelection();
        for (int r : rows)
            view->selectionModel()->select(view->model()->index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // The centre of a row's column 1 cell, a point that clicks land on.
    QPoint RowPoint(int row) { return view->visualRect(view->model()->index(row, 1)).center(); }

    // Detaches the observer before the members are destroyed, so the list keeps no pointer to
    // `told` during teardown.
    void TearDown() override { list.SetObserver(nullptr); }
    // Runs a whole-list change as the job run's rules do.
    void Change(const std::function<void(PageList&)>& change)
    {
        list.Change([&](PageList& pages) -> std::optional<int> {
            change(pages);
            return CJobList::kKeepShown;
        });
    }

    // Only ListChanged does anything; clearing `rebuild` lets a test leave the rows showing an
    // older order than the list.
    struct Rebuilds : CJobServiceObserver {
        CMyListView* view = nullptr;
        bool rebuild = true;
        void ListChanged(int) override
        {
            if (rebuild && view != nullptr) view->RefreshJobList();
        }
        void JobProgress(int) override {}
        void MachineChanged() override {}
        void Noted(const JobNote&) override {}
    } told;
    LanguageGuard lang{0};
    CJobList list;
    // Bound after `list` is constructed, because members initialise in declaration order; moving
    // this above `list` would bind to an unbuilt object.
    const COrlatCenterDoc& doc = list.Doc();
    std::unique_ptr<CMyListView> view;
    QStringList messages, prompts;
    std::vector<double> initial;
    std::optional<double> answer;
    std::function<void()> duringDialog;
};

TEST_F(JobListView, RowsColoursAndResetWithoutSelection)
{
    ASSERT_EQ(view->model()->rowCount(), 3);
    // Rows follow insertion order, so row 1 is a.plt, numbered "002".
    EXPECT_EQ(Cell(*view, 1, 0), "002");
    EXPECT_EQ(Cell(*view, 1, 6), "a.plt");
    // What the rows show: each text in the list's text colour on its ground,
    // every file name whole in its cell.
    view->resize(1400, 300);
    QApplication::processEvents();
    const QImage shot = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Anti-aliased strokes: near the text colour, far from the ground.
    auto inTextColour = [](const QColor& p) {
        // Each channel within 90 of the text colour counts, which lets anti-aliased edge pixels
        // count as text.
        return std::abs(p.red() - kJobListText.red()) < 90 && std::abs(p.green() - kJobListText.green()) < 90 &&
               std::abs(p.blue() - kJobListText.blue()) < 90;
    };
    for (int row = 0; row < 3; ++row) {
        for (int col : {0, 6}) {
            const QRect cell = view->visualRect(view->model()->index(row, col));
            int text = 0;
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                for (int x = cell.left(); x <= cell.right(); ++x) text += inTextColour(shot.pixelColor(x, y));
            EXPECT_GT(text, 5) << "row " << row << " column " << col;
            if (view->currentIndex() != view->model()->index(row, col)) {  // the current cell has its own face
                // A pixel 2 px inside the right edge, at mid height, must be plain background, so
                // no text runs to the cell's edge.
                EXPECT_EQ(shot.pixelColor(cell.right() - 2, cell.center().y()), kJobListBackground) << row << " " << col;
            }
        }
        const QRect name = view->visualRect(view->model()->index(row, 6));
        // The name column must be at least 8 px wider than the name's drawn width, so no name is
        // clipped.
        EXPECT_GE(name.width(), view->fontMetrics().horizontalAdvance(Cell(*view, row, 6)) + 8) << row;
    }
    Select({0, 2});
    // A rebuild drops the selection, because row numbers may no longer name the same jobs.
    view->RefreshJobList();
    EXPECT_TRUE(view->SelectedRows().empty());
}

TEST_F(JobListView, HeaderClicksSortTheDocument)
{
    QSignalSpy shown(view.get(), &CMyListView::jobClicked);
    QHeaderView* h = view->horizontalHeader();
    auto click = [&](int col) {
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(col) + 5, 5));
    };
    // Column 5 sorts by time, so the first click orders a(10), b(20), c(30) and the second
    // reverses them.
    click(5);
    EXPECT_EQ(Names(doc), (std::vector<std::u16string>{u"a.plt", u"b.plt", u"c.plt"}));
    click(5);
    EXPECT_EQ(Names(doc), (std::vector<std::u16string>{u"c.plt", u"b.plt", u"a.plt"}));
    click(5);
    EXPECT_EQ(view->SortMode(), SortMode::TimeUp);
    click(6);
    EXPECT_EQ(view->SortMode(), SortMode::NameUp);
    click(6);
    EXPECT_EQ(Names(doc), (std::vector<std::u16string>{u"c.plt", u"b.plt", u"a.plt"}));
    EXPECT_EQ(Cell(*view, 0, 6), "c.plt");
    click(3);  // copies: no sort
    EXPECT_EQ(view->SortMode(), SortMode::NameDown);
    // Five of the six clicks sort and five signals are expected, the last for row 0; the click on
    // column 3 adds none.
    ASSERT_EQ(shown.count(), 5);
    EXPECT_EQ(shown.back().at(0).toInt(), 0);
}

TEST_F(JobListView, ClickAndArrowKeysShowTheJob)
{
    QSignalSpy shown(view.get(), &CMyListView::jobClicked);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, RowPoint(1));
    ASSERT_EQ(shown.count(), 1);
    EXPECT_EQ(shown.at(0).at(0).toInt(), 1);
    view->setFocus();
    QTest::keyClick(view.get(), Qt::Key_Down);
    ASSERT_EQ(shown.count(), 2);
    EXPECT_EQ(shown.at(1).at(0).toInt(), 2);
    // A held key's repeats show nothing until it is released.
    QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(view.get(), &repeat);
    EXPECT_EQ(shown.count(), 2);
}

TEST_F(JobListView, HomeAndEndGoToTheFirstAndLastRow)
{
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, RowPoint(1));
    view->setFocus();
    QTest::keyClick(view.get(), Qt::Key_End);
    EXPECT_EQ(view->SelectedRows(), (std::vector<int>{2}));
    QTest::keyClick(view.get(), Qt::Key_Home);
    EXPECT_EQ(view->SelectedRows(), (std::vector<int>{0}));
    // With Shift the selection reaches from the row it was on.
    QTest::keyClick(view.get(), Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(view->SelectedRows(), (std::vector<int>{0, 1, 2}));
    // An empty list: nothing to go to.
    list.DeleteAll();
    view->RefreshJobList();
    QTest::keyClick(view.get(), Qt::Key_End);
    EXPECT_TRUE(view->SelectedRows().empty());
}

TEST_F(JobListView, StatesDeleteAndMoveToFront)
{
    Change([](PageList& pages) { pages[1]->m_copies = -1; });
    Select({1});
    // Setting Auto on a job with -1 copies also sets its copies to 1.
    view->OnCommand(JobCmd::StateAuto);
    EXPECT_EQ(doc.m_pages[1]->m_state, JobState::Auto);
    EXPECT_EQ(doc.m_pages[1]->m_copies, 1);
    EXPECT_EQ(Cell(*view, 1, 1), QStringLiteral("自动开始"));

    Change([](PageList& pages) { pages[0]->m_state = JobState::Printing; });
    Select({0, 2});
    // The Printing job keeps its state; only the other selected row becomes Done.
    view->OnCommand(JobCmd::StateDone);
    EXPECT_EQ(doc.m_pages[0]->m_state, JobState::Printing);
    EXPECT_EQ(doc.m_pages[2]->m_state, JobState::Done);

    // Delete (key released) with the Printing job among the rows keeps it.
    Select({0, 1});
    // Rows 0 and 1 are c.plt (Printing) and a.plt; only a.plt goes.
    QTest::keyClick(view.get(), Qt::Key_Delete);
    EXPECT_EQ(Names(doc), (std::vector<std::u16string>{u"c.plt", u"b.plt"}));
    EXPECT_EQ(view->model()->rowCount(), 2);

    Select({1});
    view->OnCommand(JobCmd::MoveToFront);
    EXPECT_EQ(Names(doc), (std::vector<std::u16string>{u"b.plt", u"c.plt"}));

    QSignalSpy done(view.get(), &CMyListView::deleteDoneRequested);
    view->OnCommand(JobCmd::DeleteDone);
    EXPECT_EQ(done.count(), 1);
}

TEST_F(JobListView, CopiesAndStartPosition)
{
    Select({2});
    // 2.7 is stored as 2 copies, and later 12.9 as a 12 mm start: fractions are dropped.
    answer = 2.7;
    view->OnCommand(JobCmd::ChangeCopies);
    EXPECT_EQ(prompts.back(), QStringLiteral("请输入份数:"));
    EXPECT_EQ(doc.m_pages[2]->m_copies, 2);
    EXPECT_EQ(Cell(*view, 2, 3), "2");

    Select({2});
    answer = 12.9;
    view->OnCommand(JobCmd::ChangeStartPos);
    EXPECT_EQ(prompts.back(), QStringLiteral("输入起始位置(mm):"));
    EXPECT_EQ(doc.m_pages[2]->m_startPos, 12);
    EXPECT_TRUE(messages.isEmpty());

    Select({2});
    // 1000 mm equals the job's length (40000 / 40), so it is refused, and the start position
    // becomes 0 rather than keeping 12.
    answer = 1000;  // the job is 1000 mm long: refused
    view->OnCommand(JobCmd::ChangeStartPos);
    EXPECT_EQ(initial.back(), 12);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("输入的起始点超过图形长度！"));
    EXPECT_EQ(doc.m_pages[2]->m_startPos, 0);

    Select({2});
    answer.reset();  // Cancel
    view->OnCommand(JobCmd::ChangeCopies);
    EXPECT_EQ(doc.m_pages[2]->m_copies, 2);
    view->clearSelection();
    const int asked = prompts.size();
    // With nothing selected, no dialog opens at all.
    view->OnCommand(JobCmd::ChangeCopies);
    EXPECT_EQ(prompts.size(), asked);
}

TEST_F(JobListView, DialogWhoseJobIsDeletedMeanwhile)
{
    // The job itself goes while the dialog is open: nothing changes.
    Select({1});
    answer = 5;
    // Deleting a.plt, the job the dialog is for, leaves every job's copies at 1.
    duringDialog = [&] { list.Delete(list.IdAt(1)); };
    view->OnCommand(JobCmd::ChangeCopies);
    for (const auto& p : doc.m_pages) EXPECT_EQ(p->m_copies, 1);

    // A job before it goes: the value reaches the job the dialog was for.
    Select({1});
    // The list is now c, b; deleting c moves b to index 0, yet the 5 still reaches b.
    duringDialog = [&] { list.Delete(list.IdAt(0)); };
    view->OnCommand(JobCmd::ChangeStartPos);
    ASSERT_EQ(doc.m_pages.size(), 1u);
    EXPECT_EQ(doc.m_pages[0]->m_strFileName, u"b.plt");
    EXPECT_EQ(doc.m_pages[0]->m_startPos, 5);

    // Gone while the refusal message is shown.
    list.Add(NewJob(u"d.plt", 40, 7));
    Select({1});
    answer = 5000;
    duringDialog = nullptr;
    // d.plt's refusal message deletes d.plt; b.plt, now alone, keeps its start of 5.
    view->SetShowMessage([&](QWidget*, const QString&) { list.Delete(list.IdAt(1)); });
    view->OnCommand(JobCmd::ChangeStartPos);
    ASSERT_EQ(doc.m_pages.size(), 1u);
    EXPECT_EQ(doc.m_pages[0]->m_startPos, 5);
}

TEST_F(JobListView, MenuOnRightReleaseActsOnTheJobsItOpenedFor)
{
    std::vector<int> ids;
    // Replaces showing the menu: records each command id in menu order, with submenu entries after
    // their parent, deletes the first job as if something ran during the menu, then answers
    // StateAuto.
    view->SetRunMenu([&](QMenu& menu, const QPoint&) {
        for (QAction* a : menu.actions()) {
            ids.push_back(CommandOfAction(a));
            if (a->menu())
                for (QAction* s : a->menu()->actions()) ids.push_back(CommandOfAction(s));
        }
        list.Delete(list.IdAt(0));  // an import or a deletion in the menu's loop
        return int(JobCmd::StateAuto);
    });
    QTest::mousePress(view->viewport(), Qt::RightButton, {}, RowPoint(2));
    EXPECT_TRUE(ids.empty());  // not on the press
    QTest::mouseRelease(view->viewport(), Qt::RightButton, {}, RowPoint(2));
    // The menu is built only on the right button's release, never on the press.
    EXPECT_EQ(ids, (std::vector<int>{0, 3021, 3022, 3023, 3024, 3025, 3020, 3011, 3010}));
    ASSERT_EQ(doc.m_pages.size(), 2u);
    EXPECT_EQ(doc.m_pages[0]->m_state, JobState::Manual);
    // The menu opened on row 2, b.plt; after c.plt is gone b.plt sits at index 1 and is the only
    // job set to Auto.
    EXPECT_EQ(doc.m_pages[1]->m_strFileName, u"b.plt");
    EXPECT_EQ(doc.m_pages[1]->m_state, JobState::Auto);
}

TEST_F(JobListView, RowsNameTheirJobsUntilTheNextRebuild)
{
    // A job enters at the front and the list is not rebuilt yet: row 1 still
    // shows a.plt, and a command on it reaches a.plt.
    told.rebuild = false;
    Select({1});
    list.MoveToFront(list.Add(NewJob(u"new.plt", 0)));
    // new.plt now sits at index 0, so the row that still shows a.plt maps to job index 2.
    EXPECT_EQ(view->FirstSelectedJob(), 2);
    view->OnCommand(JobCmd::StateDone);
    EXPECT_EQ(doc.m_pages[0]->m_state, JobState::Manual);
    EXPECT_EQ(doc.m_pages[2]->m_strFileName, u"a.plt");
    EXPECT_EQ(doc.m_pages[2]->m_state, JobState::Done);

    // A job gone without a rebuild is left out: rows new.plt and c.plt
    // selected, c.plt deleted meanwhile, a.plt moves up into its row.
    view->RefreshJobList();
    Select({0, 1});
    list.Delete(list.IdAt(1));
    // Of the two selected rows only new.plt still exists; a.plt, now at index 1, is not deleted.
    view->OnCommand(JobCmd::DeleteSelected);
    EXPECT_EQ(Names(doc), (std::vector<std::u16string>{u"a.plt", u"b.plt"}));
}
