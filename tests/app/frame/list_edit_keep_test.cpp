// Guards a list edit the last-task file misses or lags: each command of the
// preview, the job list, the control bar and the File menu, run through the
// real window, must have handed the list to the writer when it returns (no
// clock of the keeper in between), read back through the task-file reader.
// An edit of curves in place that nobody counts keeps the old list on disk,
// and a kill then brings it back.
#include <QHeaderView>
#include <QMenu>
#include <QTest>
#include <functional>
#include <sstream>
#include <type_traits>

#include "app/commands/ContextMenus.h"
#include "app/commands/FrameCommands.h"
#include "app/controlbar/BarControls.h"
#include "app/controlbar/ControlBar.h"
#include "app/frame/FileCommands.h"
#include "app/joblist/JobListView.h"
#include "app/preview/PreviewView.h"
#include "model/DispSet.h"
#include "tests/app/frame/FrameFixture.h"
#include "widgets/ButtonNolt.h"

using namespace appfix;
using namespace JobState;

namespace {

// The list as the task file holds it: every field it stores, in order.
std::string Stored(const PageList& pages)
{
    std::ostringstream s;
    for (const auto& p : pages) {
        s << "job " << (p->m_state > Done ? Manual : p->m_state) << ' ' << p->m_copies << ' '
          << ToUtf8(p->m_strFileName) << ' ' << p->m_time << ' ' << p->m_minX << ',' << p->m_minY << ','
          << p->m_maxX << ',' << p->m_maxY << ' ' << p->m_inkMaxX << ',' << p->m_inkMaxY << ' ' << p->m_cutMaxX
          << ',' << p->m_cutMaxY << '\n';
        for (const auto& c : p->m_curves) {
            s << "  curve " << c->m_kind << ' ' << c->m_lineType << ' ' << c->m_minX << ',' << c->m_minY << ','
              << c->m_maxX << ',' << c->m_maxY << ':';
            for (const PlotPoint& q : c->m_points) s << ' ' << q.x << ',' << q.y;
            s << '\n';
        }
    }
    return s.str();
}

std::unique_ptr<CCurve> Curve(std::vector<PlotPoint> pts, int32_t kind)
{
    auto c = std::make_unique<CCurve>();
    c->m_points = std::move(pts);
    c->m_kind = kind;
    c->CalcBoundRect();
    return c;
}

class ListEditKeep : public FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        theSettings.Set(Slot::AutoAddToList, 0);
        theSettings.Set(Slot::AutoOffline, 0);
        theSettings.Set(Slot::AutoStart, 0);
        frame->PreviewView()->SetRunMenu([this](QMenu&, const QPoint&) { return menuAnswer; });
        frame->PreviewView()->SetAskNumber([this](QWidget*, const QString&, double) { return numberAnswer; });
        frame->ListView()->SetRunMenu([this](QMenu&, const QPoint&) { return menuAnswer; });
        frame->ListView()->SetAskNumber([this](QWidget*, const QString&, double) { return numberAnswer; });
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        // No file yet: the path is the keeper's.
        frame->Service().Begin();
    }

    // Three jobs: a marker off the corner (a closed printed square, a cut
    // line, 300 mm across the paper), a small Manual job and a Done one, in
    // neither name nor time order.
    void FillList()
    {
        list.DeleteAll();
        auto marker = std::make_unique<COnePage>();
        marker->m_state = Manual;
        marker->m_strFileName = u"/m/m.plt";
        marker->m_time = 300;
        marker->m_curves.push_back(Curve({{4000, 4000}, {5600, 4000}, {5600, 5600}, {4000, 5600}, {4000, 4000}},
                                         CurveKind::Plot));
        marker->m_curves.push_back(Curve({{8000, 2000}, {8000, 12000}}, CurveKind::Cut));
        marker->CalcPageBounds();
        marker->CalcInkExtents();
        marker->CalcCutExtents();
        list.Add(std::move(marker));
        auto small = Job(Manual);
        small->m_strFileName = u"/m/z.plt";
        small->m_time = 100;
        list.Add(std::move(small));
        auto done = Job(Done, 0);
        done->m_strFileName = u"/m/d.plt";
        done->m_time = 200;
        list.Add(std::move(done));
        frame->ListView()->RefreshJobList();
        frame->PreviewView()->SetCurrentPage(0);
    }
    CCurve& MarkerCurve(int i) { return *doc.m_pages[0]->m_curves[static_cast<size_t>(i)]; }

    // The keeper writes on its own thread: the list it was last given, on disk.
    bool OnDiskNow()
    {
        CLastTaskKeeper& k = frame->Service().Keeper();
        return k.WaitDurable(k.Ticket(), std::chrono::seconds(10));
    }
    std::string OnDisk() const
    {
        PageList pages;
        const TaskFileStatus s = LoadTaskFile(theSettings.Path(Slot::LastTaskPath), pages);
        if (s != TaskFileStatus::Ok) return std::string("unreadable: ") + TaskFileStatusName(s);
        return Stored(pages);
    }

    // The preview's context menu, opened by a right click in the preview.
    void PreviewMenu(int id)
    {
        menuAnswer = id;
        QWidget* view = frame->PreviewView();
        const QPoint at = view->rect().center();
        QTest::mousePress(view, Qt::RightButton, {}, at);
        QTest::mouseRelease(view, Qt::RightButton, {}, at);
    }
    QPoint RowPoint(int row) const
    {
        CMyListView* list = frame->ListView();
        return list->visualRect(list->model()->index(row, 1)).center();
    }
    // The job list's menu, opened by a right click on a row.
    void ListMenu(int row, int id)
    {
        menuAnswer = id;
        QWidget* rows = frame->ListView()->viewport();
        QTest::mousePress(rows, Qt::RightButton, {}, RowPoint(row));
        QTest::mouseRelease(rows, Qt::RightButton, {}, RowPoint(row));
    }
    void SelectRows(std::initializer_list<int> rows)
    {
        CMyListView* list = frame->ListView();
        list->clearSelection();
        for (int r : rows)
            list->selectionModel()->select(list->model()->index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    void ClickHeader(int column)
    {
        QHeaderView* header = frame->ListView()->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }

    int menuAnswer = 0;
    std::optional<double> numberAnswer;
};

}  // namespace

TEST_F(ListEditKeep, EveryEditCommandHandsTheListToTheWriterWithinTheCommand)
{
    using F = std::remove_pointer_t<decltype(this)>;  // the test itself: its fixture's members are in reach
    struct Case {
        const char* name;
        std::function<void(F&)> run;
        bool stored = true;  // the change is in the task file (else only the list's signature)
    };
    const Case cases[] = {
        // The preview's menu 151 on job 0 (selection is not stored: set here).
        {"outlines", [](F& f) { f.PreviewMenu(3200); }},
        {"to printing",
         [](F& f) {
             f.MarkerCurve(1).m_bSelected = 1;
             f.PreviewMenu(1003);
         }},
        {"to cutting",
         [](F& f) {
             f.MarkerCurve(0).m_bSelected = 1;
             f.PreviewMenu(1004);
         }},
        {"to printing, Ctrl+1",
         [](F& f) {
             f.MarkerCurve(1).m_bSelected = 1;
             f.frame->PreviewView()->setFocus();
             QTest::keyClick(f.frame->PreviewView(), Qt::Key_1, Qt::ControlModifier);
         }},
        {"rotate", [](F& f) { f.PreviewMenu(1009); }},
        {"split",
         [](F& f) {
             f.numberAnswer = 100;
             f.PreviewMenu(1010);
         }},
        {"to the corner", [](F& f) { f.PreviewMenu(1011); }},
        {"delete ink data", [](F& f) { f.PreviewMenu(1007); }},
        {"delete cut data", [](F& f) { f.PreviewMenu(1008); }},
        {"delete selected curves",
         [](F& f) {
             f.MarkerCurve(0).m_bSelected = 1;
             f.PreviewMenu(1005);
         }},
        {"Delete key in the preview",
         [](F& f) {
             f.MarkerCurve(1).m_bSelected = 1;
             f.frame->PreviewView()->setFocus();
             QTest::keyClick(f.frame->PreviewView(), Qt::Key_Delete);
         }},
        // The job list's menu 150.
        {"state Auto", [](F& f) { f.ListMenu(0, JobCmd::StateAuto); }},
        {"state Manual", [](F& f) { f.ListMenu(2, JobCmd::StateManual); }},
        {"state Done", [](F& f) { f.ListMenu(1, JobCmd::StateDone); }},
        {"copies",
         [](F& f) {
             f.numberAnswer = 3;
             f.ListMenu(1, JobCmd::ChangeCopies);
         }},
        {"to the front", [](F& f) { f.ListMenu(2, JobCmd::MoveToFront); }},
        // Not in the task file, but a change of the list all the same.
        {"start position",
         [](F& f) {
             f.numberAnswer = 50;
             f.ListMenu(1, JobCmd::ChangeStartPos);
         },
         false},
        {"delete Done jobs", [](F& f) { f.ListMenu(0, JobCmd::DeleteDone); }},
        {"delete rows", [](F& f) { f.ListMenu(1, JobCmd::DeleteSelected); }},
        {"Delete key in the list",
         [](F& f) {
             f.SelectRows({0, 2});
             f.frame->ListView()->setFocus();
             QTest::keyClick(f.frame->ListView(), Qt::Key_Delete);
         }},
        {"sort by name", [](F& f) { f.ClickHeader(6); }},
        {"sort by time", [](F& f) { f.ClickHeader(5); }},
        // The control bar's start: the first Manual job turns Auto.
        {"start button",
         [](F& f) {
             theSettings.Set(Slot::AutoOffline, 1);  // enabled without a machine; no clock runs to start it
             CMyDlgBar* bar = f.frame->ControlBar();
             bar->UpdateControls();
             CButtonNolt* start = bar->Button(BarControl::Start);
             ASSERT_TRUE(start->isEnabled());
             QTest::mouseClick(start, Qt::LeftButton, {}, start->rect().center());
             theSettings.Set(Slot::AutoOffline, 0);
         }},
        // The File menu.
        {"add print file",
         [](F& f) {
             f.program.Write("sq.plt", Square(800));
             f.chosenFile = QString::fromStdString(f.program.File("sq.plt"));
             f.frame->Action(framecmd::kAddPrintFile)->trigger();
         }},
        {"open task file",
         [](F& f) {
             PageList other;
             other.push_back(Job(Manual, 2));
             other.back()->m_strFileName = u"/m/other.plt";
             const std::string path = f.program.File("other.orlattask");
             ASSERT_EQ(SaveTaskFile(FromUtf8(path), other), TaskFileStatus::Ok);
             f.chosenFile = QString::fromStdString(path);
             f.frame->Action(framecmd::kOpenTaskFile)->trigger();
         }},
    };
    CLastTaskKeeper& keeper = frame->Service().Keeper();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FillList();
        ASSERT_TRUE(OnDiskNow()) << "the file before the edit";
        ASSERT_EQ(OnDisk(), Stored(doc.m_pages)) << "the file before the edit";
        const std::string before = Stored(doc.m_pages);
        const KeepTicket handed = keeper.Ticket();
        c.run(*this);
        if (HasFatalFailure()) return;
        // No clock and no event in between: the command itself handed the
        // list to the writer.
        if (c.stored) {
            ASSERT_NE(Stored(doc.m_pages), before) << "the command changed nothing the file holds";
        }
        EXPECT_NE(keeper.Ticket(), handed) << "the command did not hand the list to the writer";
        ASSERT_TRUE(OnDiskNow());
        EXPECT_EQ(OnDisk(), Stored(doc.m_pages));
        numberAnswer.reset();
        list.Check({});
    }
}
