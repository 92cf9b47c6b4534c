// Guards: list and preview on screen mirrored, shifted, blank or unlike their rendering, rows without text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QSplitter>
#include <QTest>
#include <filesystem>

#include "app/joblist/JobListView.h"
#include "jobs/JobList.h"
#include "jobs/OrlatCenterDoc.h"
#include "app/preview/PreviewView.h"
#include "app/shell/Translations.h"
#include "model/DispSet.h"
#include "model/Settings.h"
#include "tests/app/support/ScreenMatch.h"
#include "tests/app/support/XvfbChild.h"
#include "tests/support/PageBuilder.h"

using testsupport::AddCurve;

namespace {

// Indexed by the language number the child reads from ORLAT_VIEW_SHOT_LANG, so each language's
// shot gets its own file name; the parent runs languages 0, 1 and 2, one for each entry.
const char* const kLanguageNames[] = {"zh", "en", "tr"};

std::filesystem::path ShotDir() { return std::filesystem::path(ORLAT_BINARY_DIR) / "test-output" / "views"; }

// Whether any pixel of the 5x5 square around p (in the preview's picture
// coordinates) has colour c in the shot of the preview.
bool Near(const QImage& shot, QPoint p, QColor c)
{
    // Checks a 5x5 square rather than one pixel, so a line drawn a pixel or two off its exact
    // position still counts as found.
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const QPoint q = p + QPoint(dx, dy);
            if (shot.rect().contains(q) && shot.pixelColor(q) == c) return true;
        }
    return false;
}

QPoint At(int x, int y)
{
    // Converts a plot coordinate with PlotToView, giving the point in the preview's picture where
    // the checks below look.
    const ViewPoint v = PlotToView(x, y);
    return {v.x, v.y};
}

}  // namespace

// The DISABLED_ prefix keeps gtest from running this in a normal pass. ListAndPreviewUnderXvfb
// runs it by name in a child under Xvfb, and it skips anywhere else.
TEST(ViewScreenshot, DISABLED_Child)
{
    if (!InXvfbChild()) GTEST_SKIP() << "run by ViewScreenshot.ListAndPreviewUnderXvfb";
    // qEnvironmentVariableIntValue gives 0 when the variable is unset or not a number, so a
    // missing variable means language 0, for which no catalogue is installed.
    const int language = qEnvironmentVariableIntValue("ORLAT_VIEW_SHOT_LANG");
    theSettings.Set(Slot::Language, language);
    theSettings.Set(Slot::PaperLenMm, 2000);
    Translations translations;
    if (language != 0) {
        ASSERT_TRUE(translations.Install(language, QStringLiteral(ORLAT_TEST_QM_DIR)));
    }

    CJobList jobs;
    for (int i = 0; i < 3; ++i) {
        auto p = std::make_unique<COnePage>();
        // A non-ASCII path, so the file-name cell shows text outside Latin script; the last
        // character runs '1', '2', '3' over the three rows.
        p->m_strFileName = u"/数据/马克" + std::u16string(1, char16_t(u'1' + i)) + u".plt";
        p->m_state = i;
        // The times are an hour apart, and the states run 0, 1, 2, so each row differs in those
        // columns too.
        p->m_time = 1700000000 + i * 3600;
        AddCurve(*p, {{0, 0}, {40000, 0}, {40000, 60000}, {0, 60000}, {0, 0}});
        // The diagonal from (4000,4000) to (36000,56000) passes x = 4000 + 32000·13000/52000 =
        // 12000 at y = 17000, the point checked below.
        AddCurve(*p, {{4000, 4000}, {36000, 56000}});
        // The cut line runs along y = 2000. Flipped top to bottom within the 60000-high page, it
        // would lie at y = 58000.
        AddCurve(*p, {{2000, 2000}, {38000, 2000}}, CurveKind::Cut);
        p->CalcPageBounds();
        jobs.Add(std::move(p));
    }
    QSplitter splitter(Qt::Vertical);
    // Both views are parented to the splitter, so Qt deletes them with it.
    auto* list = new CMyListView(jobs, &splitter);
    auto* preview = new COrlatCenterView(jobs, &splitter);
    QObject::connect(list, &CMyListView::jobClicked, preview, &COrlatCenterView::SetCurrentPage);
    splitter.setGeometry(0, 0, 1000, 700);
    splitter.setSizes({200, 500});
    // Frameless, so nothing the window manager draws lies inside the area compared with the views'
    // own rendering.
    splitter.setWindowFlags(Qt::FramelessWindowHint);
    splitter.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&splitter));
    splitter.move(0, 0);
    preview->SetCurrentPage(0);
    list->RefreshJobList();
    EXPECT_TRUE(WholeOnScreen(&splitter));

    // What reaches the screen is what the views render.
    const QImage own = OwnImageOf(&splitter);
    QImage shot;
    // Polls up to 40 times at 25 ms, about one second, because drawing may reach the screen later
    // than show returns.
    for (int attempt = 0; attempt < 40; ++attempt) {
        QTest::qWait(25);
        shot = ScreenImageOf(&splitter);
        if (DifferingPixels(shot, own) == 0) break;
    }
    ASSERT_EQ(shot.size(), own.size());
    // Allows under 1% differing pixels; for a 1000 by 700 splitter that is 7000.
    EXPECT_LT(DifferingPixels(shot, own), own.width() * own.height() / 100);
    // The parent sees only the exit status and this file, so the file is written only after the
    // size check has passed.
    const std::string png = (ShotDir() / ("views-" + std::string(kLanguageNames[language]) + ".png")).string();
    ASSERT_TRUE(shot.save(QString::fromStdString(png)));

    // The preview's picture at its place: the printed diagonal a quarter of
    // the way up, the cut line near the bottom, no curve where none runs
    // (a mirrored or flipped picture puts them elsewhere).
    const QImage pic = shot.copy(QRect(preview->mapTo(&splitter, QPoint(0, 0)), preview->size()));
    EXPECT_TRUE(Near(pic, At(12000, 17000), Qt::white)) << "the printed line";
    EXPECT_FALSE(Near(pic, At(28000, 17000), Qt::white)) << "the printed line mirrored";
    EXPECT_TRUE(Near(pic, At(10000, 2000), Qt::red)) << "the cut line";
    EXPECT_FALSE(Near(pic, At(10000, 58000), Qt::red)) << "the cut line upside down";
    EXPECT_EQ(pic.pixelColor(At(30000, 45000)), QColor(Qt::black)) << "the ground inside the page";

    // Each row's file-name cell holds its text.
    for (int row = 0; row < 3; ++row) {
        // Column 6 is the file-name cell.
        const QModelIndex cell = list->model()->index(row, 6);
        // visualRect is in viewport coordinates, so it is mapped through the viewport into the
        // splitter's coordinates, which the shot uses.
        const QRect r(list->viewport()->mapTo(&splitter, list->visualRect(cell).topLeft()), list->visualRect(cell).size());
        EXPECT_GT(InkPixels(shot, r, 200), 20) << "row " << row;
    }
}

TEST(ViewScreenshot, ListAndPreviewUnderXvfb)
{
    // Without this skip, the child would launch children of its own.
    if (InXvfbChild()) GTEST_SKIP();
    std::filesystem::create_directories(ShotDir());
    for (int language : {0, 1, 2}) {
        SCOPED_TRACE(language);
        // Removes the earlier run's shot, so a stale file cannot satisfy the existence check.
        std::filesystem::remove(ShotDir() / ("views-" + std::string(kLanguageNames[language]) + ".png"));
        const XvfbRun run =
            RunSelfUnderXvfb("ViewScreenshot.DISABLED_Child", {"ORLAT_VIEW_SHOT_LANG=" + std::to_string(language)});
        // GTEST_SKIP leaves the whole test, so no later language runs once Xvfb is missing.
        if (run.missing) GTEST_SKIP() << run.error;
        EXPECT_EQ(run.status, 0) << run.error;
        EXPECT_TRUE(std::filesystem::exists(ShotDir() / ("views-" + std::string(kLanguageNames[language]) + ".png")));
    }
}
