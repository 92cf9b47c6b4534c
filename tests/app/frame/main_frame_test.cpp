// Guards: a frame that loses the list height, hub reports from threads, or jobs on clean-up, import or close.
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <QDockWidget>
#include <QRegularExpression>
#include <QSplitter>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QToolBar>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/frame/FrameHub.h"
#include "app/joblist/JobListView.h"
#include "app/preview/PreviewView.h"
#include "tests/app/frame/FrameFixture.h"

using namespace appfix;
using namespace JobState;

namespace {
// A report made the way the sending thread makes it: from another thread,
// waiting until the UI thread has run the handler.
void ReportFromThread(const std::function<void()>& report)
{
    // The flag is atomic because the worker thread writes it while the UI thread reads it inside
    // the pump.
    std::atomic<bool> done{false};
    std::thread t([&] {
        report();
        done = true;
    });
    // Pumping events instead of joining at once is what lets a report that blocks until the UI
    // thread runs its handler finish. A bare join would hold the UI thread and the report would
    // never return. After 5000 ms the pump gives up and the join still waits for the thread.
    PumpUntil([&] { return done.load(); }, 5000);
    t.join();
}
}  // namespace

TEST_F(FrameFixture, LayoutListKeepsItsHeightAndStatusShowsPosition)
{
    frame->show();
    // A condition that is never true pumps events for the whole 50 ms, so the window's pending
    // layout has settled before anything is measured.
    PumpUntil([] { return false; }, 50);
    // The list over the preview, as wide as it; a bigger window goes to the preview.
    auto at = [this](QWidget* w) { return QRect(w->mapTo(frame.get(), QPoint(0, 0)), w->size()); };
    // Both rectangles are mapped to the frame's coordinates, so the list and the preview can be
    // compared even though they have different parents.
    const QRect list = at(frame->ListView()), preview = at(frame->PreviewView());
    EXPECT_LE(list.bottom(), preview.top());
    EXPECT_EQ(list.left(), preview.left());
    EXPECT_EQ(list.width(), preview.width());
    EXPECT_GT(list.height(), 100);
    // After the resize the list must keep its old height and the preview must take the extra
    // space.
    frame->resize(1400, 1000);
    PumpUntil([] { return false; }, 50);
    EXPECT_EQ(at(frame->ListView()).height(), list.height());
    EXPECT_GT(at(frame->PreviewView()).height(), preview.height() + 200);
    // The span from the list's top to the preview's bottom, minus both heights, leaves only the
    // gap between them. It must equal the splitter handle, so no other widget sits there.
    EXPECT_EQ(at(frame->PreviewView()).bottom() - at(frame->ListView()).top() + 1 -
                  at(frame->ListView()).height() - at(frame->PreviewView()).height(),
              frame->Splitter()->handleWidth())
        << "nothing else between them";

    // With no dock features the control dock cannot be moved, floated or closed, and it stays on
    // the right.
    EXPECT_EQ(frame->ControlDock()->features(), QDockWidget::NoDockWidgetFeatures);
    EXPECT_EQ(frame->dockWidgetArea(frame->ControlDock()), Qt::RightDockWidgetArea);

    // The expected texts show the position is cut toward zero, not rounded: -39 gives 0mm, 79
    // gives 1mm and 80 gives 2mm. Setting Language to 0 switches the label to the Chinese text.
    frame->ShowCursorPos(-39, 79);
    EXPECT_EQ(frame->StatusText(), QStringLiteral("Pos:(0mm,1mm)"));
    theSettings.Set(Slot::Language, 0);
    frame->ShowCursorPos(80, -80);
    EXPECT_EQ(frame->StatusText(), QStringLiteral("位置:(2mm,-2mm)"));
}

TEST_F(FrameFixture, JobFinishedCountsCopies)
{
    list.Add(Job(Manual));
    list.Add(Job(Printing, 2));
    list.Add(Job(Auto));
    // The work page holds the Printing job's copy, as it would while the job is being sent. The
    // finish must clear it.
    WorkPage.CopyPageFrom(*doc.m_pages[1]);
    CJobRunner& runner = frame->Service().Runner();
    // Finishing with 1 counts one of the two copies: the job goes back to Auto with 1 copy left,
    // so it is queued again.
    runner.JobFinished(1);
    EXPECT_EQ(States(doc.m_pages), (std::vector<int32_t>{Manual, Auto, Auto}));
    EXPECT_EQ(doc.m_pages[1]->m_copies, 1);
    EXPECT_TRUE(WorkPage.m_curves.empty());

    // The change marks page 1 Printing again and asks the list to keep its shown page.
    const auto printing = [](PageList& pages) -> std::optional<int> {
        pages[1]->m_state = Printing;
        return CJobList::kKeepShown;
    };
    list.Change(printing);
    // Finishing with 2 turns every job Manual, the Printing one and the Auto job behind it.
    runner.JobFinished(2);
    EXPECT_EQ(States(doc.m_pages), (std::vector<int32_t>{Manual, Manual, Manual}));

    // Once Quitting is set a wake from another thread changes nothing.
    list.Change(printing);
    theSettings.Set(Slot::Quitting, 1);
    // The wake comes from another thread, as the sender's would. With Quitting set, the Printing
    // job must stay as it is.
    ReportFromThread([] { CFrameHub::Instance().Wake(); });
    EXPECT_EQ(doc.m_pages[1]->m_state, Printing);
}

TEST_F(FrameFixture, JobMessageIsABoxOfTheWindow)
{
    // Only the text reaches the box; the first argument does not appear among the captured
    // messages.
    frame->Service().Runner().Message("k", u"machine says no");
    EXPECT_EQ(messages, QStringList{QStringLiteral("machine says no")});
}

TEST_F(FrameFixture, DeleteDoneShowsThePrintingJob)
{
    for (int32_t s : {Done, Manual, Done, Printing, Done}) list.Add(Job(s));
    // The three Done jobs go, and the preview moves to the Printing job, which is now at index 1.
    frame->Service().DeleteDoneJobs();
    EXPECT_EQ(States(doc.m_pages), (std::vector<int32_t>{Manual, Printing}));
    EXPECT_EQ(frame->PreviewView()->CurrentPage(), 1);
    // While quitting, deleting Done jobs is refused, so the new Done job stays and three pages
    // remain.
    theSettings.Set(Slot::Quitting, 1);
    list.Add(Job(Done));
    frame->Service().DeleteDoneJobs();
    EXPECT_EQ(doc.m_pages.size(), 3u);
}

TEST_F(FrameFixture, LastTaskComesFirstAndStaysUntilClose)
{
    {
        PageList saved;
        saved.push_back(Job(Done, 0));
        saved.back()->m_strFileName = u"last";
        ASSERT_EQ(SaveTaskFile(theSettings.Path(Slot::LastTaskPath), saved), TaskFileStatus::Ok);
    }
    auto given = Job(Auto, 2);
    given->m_strFileName = u"command line";
    list.Add(std::move(given));
    // The saved job is put before the job already in the list. The file stays on disk until the
    // close decides what to do with it.
    frame->Service().LoadLastTask();
    ASSERT_EQ(doc.m_pages.size(), 2u);
    EXPECT_EQ(doc.m_pages[0]->m_strFileName, u"last");
    EXPECT_EQ(doc.m_pages[1]->m_strFileName, u"command line");
    EXPECT_TRUE(std::filesystem::exists(LastTaskPath()));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(FrameFixture, BadLastTaskIsKeptAsideWithAMessage)
{
    // The content is not a readable task file. The load must rename it with .bad, leave the list
    // alone and name the renamed file in one message.
    program.Write("last2107.orlattask", "\x05\x00garbage");
    list.Add(Job(Manual));
    frame->Service().LoadLastTask();
    EXPECT_EQ(doc.m_pages.size(), 1u);
    EXPECT_TRUE(program.Exists("last2107.orlattask.bad"));
    EXPECT_FALSE(program.Exists("last2107.orlattask"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("last2107.orlattask.bad")));
}

TEST_F(FrameFixture, HandImports)
{
    program.Write("sq.plt", Square(400));
    program.Write("empty.plt", "IN;SP1;PU;");
    // A file added by hand comes in as Auto.
    frame->Files().AddPrintFile(QString::fromStdString(program.File("sq.plt")));
    ASSERT_EQ(doc.m_pages.size(), 1u);
    EXPECT_EQ(doc.m_pages[0]->m_state, Auto);
    frame->Files().AddPrintFile(QString::fromStdString(program.File("missing.dxf")));
    frame->Files().AddPrintFile(QString::fromStdString(program.File("missing.plt")));
    // Each missing file, whatever its extension, gives one "Open File Failed!" box.
    EXPECT_EQ(messages, (QStringList{QStringLiteral("Open File Failed!"), QStringLiteral("Open File Failed!")}));
    // A file with no drawing adds no job and opens no box. It is reported only in the status bar.
    frame->Files().AddPrintFile(QString::fromStdString(program.File("empty.plt")));  // no job, no box
    EXPECT_EQ(doc.m_pages.size(), 1u);
    EXPECT_EQ(messages.size(), 2);
    EXPECT_TRUE(frame->StatusText().contains(QStringLiteral("holds no drawing"))) << frame->StatusText().toStdString();

    // The unit question, cancelled: nothing.
    UnitNoHintNextTime = 0;
    // With the hint turned on the unit question is asked, and cancelling it adds nothing.
    frame->askPltUnit = [] { return false; };
    frame->Files().AddPrintFile(QString::fromStdString(program.File("sq.plt")));
    EXPECT_EQ(doc.m_pages.size(), 1u);
}

TEST_F(FrameFixture, TestFileAsksBeforeEmptyingTheList)
{
    std::filesystem::create_directories(program.File("TestPlt"));
    program.Write("TestPlt/20x20.plt", Square(8000));
    list.Add(Job(Manual));
    list.Add(Job(Manual));
    answer = false;
    // Refusing the question keeps both jobs. Agreeing replaces them with the single 8000-wide test
    // square.
    frame->Files().OnTestPlt(1);
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(doc.m_pages.size(), 2u);
    answer = true;
    frame->Files().OnTestPlt(1);
    ASSERT_EQ(doc.m_pages.size(), 1u);
    EXPECT_EQ(doc.m_pages[0]->m_maxX - doc.m_pages[0]->m_minX, 8000);
}

TEST_F(FrameFixture, ExportAsksBeforeReplacingAnAppendedName)
{
    list.Add(Job(Manual));
    program.Write("out.plt", "old");
    // The chosen name has no extension, so the export appends .plt and runs into the existing
    // out.plt, which triggers the question.
    chosenFile = QString::fromStdString(program.File("out"));
    answer = false;
    frame->Files().OnExportListAsPlt();
    ASSERT_EQ(questions.size(), 1);
    std::ifstream kept(program.File("out.plt"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "old");
    answer = true;
    frame->Files().OnExportListAsPlt();
    std::ifstream fresh(program.File("out.plt"));
    // Only after the replace is agreed is the file rewritten, and it then starts with the exported
    // commands.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(fresh), {}).substr(0, 4), "SP1;");
}

TEST_F(FrameFixture, ScanAddsAJobAndReportsRefusalsInTheStatusBar)
{
    const std::string mm = ToUtf8(theSettings.DataDirMm);
    TempDir unused;
    std::ofstream(mm + "a.plt") << "IN;";
    std::ofstream(mm + "b.plt") << Square(400);
    // Both files are back-dated before the scan.
    const struct utimbuf old {1000000000, 1000000000};
    ::utime((mm + "a.plt").c_str(), &old);
    ::utime((mm + "b.plt").c_str(), &old);
    frame->Service().Begin();  // the list is the keeper's: files may be taken
    // The first scan refuses a.plt, which holds no drawing, reports it in the status bar without a
    // box, and adds nothing. Only the second scan adds b.plt's job.
    frame->Service().ScanDataDir(0);
    EXPECT_TRUE(doc.m_pages.empty());
    EXPECT_TRUE(frame->StatusText().contains(QStringLiteral("Rejected")));
    EXPECT_TRUE(messages.isEmpty());
    frame->Service().ScanDataDir(0);
    EXPECT_EQ(doc.m_pages.size(), 1u);
    theSettings.Set(Slot::AutoAddToList, 0);
    std::ofstream(mm + "c.plt") << Square(400);
    ::utime((mm + "c.plt").c_str(), &old);
    // With AutoAddToList off, a new back-dated file is not taken into the list.
    frame->Service().ScanDataDir(0);
    EXPECT_EQ(doc.m_pages.size(), 1u);
}

TEST_F(FrameFixture, HideWithoutATrayMinimises)
{
    frame->show();
    frame->OnHideToTray();
    // The skip comes after the call, so the hide runs in both cases; only the check depends on a
    // tray being absent.
    if (QSystemTrayIcon::isSystemTrayAvailable()) GTEST_SKIP() << "a tray is there";
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->isMinimized());
}

TEST_F(FrameFixture, CloseSavesTheListOrDeletesTheLastTask)
{
    frame->Run().StartTimers();
    frame->show();
    list.Add(Job(Auto));
    // The close sets Quitting, stops the clocks and writes the one job to the last-task file.
    EXPECT_TRUE(frame->close());
    EXPECT_EQ(theSettings.Get(Slot::Quitting), 1);
    EXPECT_FALSE(frame->Run().TimersActive());
    PageList back;
    ASSERT_EQ(LoadTaskFile(theSettings.Path(Slot::LastTaskPath), back), TaskFileStatus::Ok);
    EXPECT_EQ(back.size(), 1u);

    // A second frame that loaded the file and emptied its list removes it.
    theSettings.Set(Slot::Quitting, 0);
    // The second frame has a service of its own, so its empty list does not touch the first
    // frame's document. Closing it with an empty list removes the file.
    CJobService empty;
    CMainFrame second(empty);
    second.Service().LoadLastTask();
    ASSERT_EQ(empty.Doc().m_pages.size(), 1u);
    empty.List().DeleteAll();
    second.show();
    EXPECT_TRUE(second.close());
    EXPECT_FALSE(std::filesystem::exists(LastTaskPath()));
}

TEST(AddFileFilters, AllFilesMatchEveryNameAndExtensionsAnyCase)
{
    // The filter string is split on ";;" into its three entries.
    const QStringList filters = CFileCommands::AddFileFilters().split(QStringLiteral(";;"));
    ASSERT_EQ(filters.size(), 3);
    auto matches = [&](int filter, const QString& name) {
        const QString f = filters[filter];
        // The patterns are whatever lies between the last '(' and the final character. Each
        // space-separated pattern is tried as a wildcard on the name.
        const QString patterns = f.mid(f.lastIndexOf(QLatin1Char('(')) + 1).chopped(1);
        for (const QString& p : patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            if (QRegularExpression(QRegularExpression::wildcardToRegularExpression(p)).match(name).hasMatch())
                return true;
        return false;
    };
    EXPECT_TRUE(filters[0].startsWith(QStringLiteral("All file(*.*)")));
    for (const char* name : {"marker", "A.PLT", "b.dxf.bak", ".x"}) EXPECT_TRUE(matches(0, QLatin1String(name)));
    for (const char* name : {"a.plt", "A.PLT", "a.Plt"}) EXPECT_TRUE(matches(1, QLatin1String(name)));
    EXPECT_FALSE(matches(1, QStringLiteral("a.dxf")));
    for (const char* name : {"a.dxf", "A.DXF"}) EXPECT_TRUE(matches(2, QLatin1String(name)));
}

TEST_F(FrameFixture, ALastTaskThatCannotBeSavedLetsTheOperatorStay)
{
    // The last-task path lies in a folder that is not there: the save fails.
    theSettings.SetPath(Slot::LastTaskPath, FromUtf8(program.Path() + "gone/last2107.orlattask"));
    frame->show();
    list.Add(Job(Manual));
    answer = false;
    // The failed save is asked about first. Refusing keeps the window open and Quitting clear;
    // agreeing then closes without a save.
    EXPECT_FALSE(frame->close());
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains(QStringLiteral("cannot be saved")));
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(theSettings.Get(Slot::Quitting), 0);
    answer = true;
    EXPECT_TRUE(frame->close());
}

TEST_F(FrameFixture, TheClocksLoadTheLastTaskThenWatchTheFolders)
{
    {
        PageList saved;
        saved.push_back(Job(Manual));
        saved.back()->m_strFileName = u"last";
        ASSERT_EQ(SaveTaskFile(theSettings.Path(Slot::LastTaskPath), saved), TaskFileStatus::Ok);
    }
    const std::string mil = ToUtf8(theSettings.DataDirMil);
    std::ofstream(mil + "m.plt") << Square(1000);
    const struct utimbuf old {1000000000, 1000000000};
    ::utime((mil + "m.plt").c_str(), &old);
    // With AutoStart off the imported job is not started, so no machine is needed.
    theSettings.Set(Slot::AutoStart, 0);  // nothing to start: no machine here
    frame->Run().StartTimers();
    // Both jobs must arrive, the last task first and the folder's file after it, with the width
    // 1016 that the test expects.
    ASSERT_TRUE(PumpUntil([&] { return doc.m_pages.size() == 2; }, 5000));
    EXPECT_EQ(doc.m_pages[0]->m_strFileName, u"last");
    EXPECT_EQ(doc.m_pages[1]->m_maxX - doc.m_pages[1]->m_minX, 1016);
    // Deleted at a later look, once the list holding its job is on disk.
    EXPECT_TRUE(PumpUntil([&] { return !std::filesystem::exists(mil + "m.plt"); }, 5000));
    // Deleting the source file does not stop the clocks.
    EXPECT_TRUE(frame->Run().TimersActive());
}
