// Guards: main menus empty, clipped, off the 1024x768 screen, unlike their rendering or glyphless, in three languages.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSet>
#include <QStandardPaths>
#include <QTest>

#include "app/commands/CommandTable.h"
#include "app/controlbar/ControlBar.h"
#include "app/joblist/JobListView.h"
#include "app/shell/Translations.h"
#include "tests/app/frame/FrameFixture.h"
#include "tests/app/support/Glyphs.h"
#include "tests/app/support/ScreenMatch.h"
#include "tests/app/support/XvfbChild.h"

using namespace appfix;

namespace {

// Number of top-level menus opened and shot in each language.
constexpr int kMenus = 4;
// Indexed by the Slot::Language values 0, 1 and 2 used in the loops.
const char* const kLanguageNames[] = {"zh", "en", "tr"};

QString ShotDir() { return QStringLiteral(ORLAT_BINARY_DIR "/test-output/frame-menus"); }
// Menu index first, then language code: menu 2 in English is /frame-menu2-en.png.
QString ShotName(int language, int menu)
{
    return QStringLiteral("/frame-menu%1-%2.png").arg(menu).arg(kLanguageNames[language]);
}

// A menu item's shown text: the mnemonic marks gone, the tab a gap.
QString Shown(const QString& text)
{
    // A doubled ampersand is parked as \x01 while single mnemonic marks are removed, then
    // restored, so "Save && Exit" reads "Save & Exit" and "&File" reads "File".
    QString s = text;
    s.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    s.remove(QLatin1Char('&'));
    s.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    // Four spaces stand in for the tab's gap before a shortcut in the width check.
    s.replace(QLatin1Char('\t'), QStringLiteral("    "));
    return s;
}

// Every item's text drawn and wide enough; on screen (when shown) the menu
// as it renders itself, each item with ink in its own row.
void CheckMenu(QMenu* menu)
{
    EXPECT_FALSE(menu->actions().isEmpty()) << menu->title().toStdString();
    QImage shown;
    // The pixel checks run only on a menu that is visible; hidden submenus get only the glyph and
    // width checks.
    if (menu->isVisible()) {
        EXPECT_TRUE(WholeOnScreen(menu)) << menu->title().toStdString();
        const QImage own = OwnImageOf(menu);
        // Polls up to 40 times, 25 ms apart, until the screen grab matches the menu's own
        // rendering.
        for (int attempt = 0; attempt < 40; ++attempt) {
            QTest::qWait(25);
            shown = ScreenImageOf(menu);
            if (DifferingPixels(shown, own) == 0) break;
        }
        const int differ = DifferingPixels(shown, own);
        EXPECT_GE(differ, 0);
        // Fewer than 1% of the menu's pixels may differ.
        EXPECT_LT(differ, own.width() * own.height() / 100) << menu->title().toStdString();
    }
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) continue;
        const QString text = Shown(a->text());
        EXPECT_EQ(MissingGlyphs(text, menu->font()), QString()) << text.toStdString();
        EXPECT_GE(menu->width(), menu->fontMetrics().horizontalAdvance(text)) << text.toStdString();
        if (!shown.isNull()) {
            // More than 15 ink pixels must fall inside the item's own row.
            EXPECT_GT(InkPixels(shown, menu->actionGeometry(a)), 15) << "no text in the row of " << text.toStdString();
        }
        if (a->menu()) CheckMenu(a->menu());
    }
}

class FrameMenuShot : public FrameFixture {};

// The child: the frame in each language, each main menu opened in turn.
TEST_F(FrameMenuShot, DISABLED_Child)
{
    // Runs only inside the Xvfb child started by FrameMenuShots.AllLanguages.
    if (!InXvfbChild()) GTEST_SKIP() << "runs under FrameMenuShots.AllLanguages";
    const QString dir = ShotDir();
    // The frame is dropped so each language's frame is built after its translations are installed.
    frame.reset();
    for (int language : {0, 1, 2}) {
        SCOPED_TRACE(language);
        theSettings.Set(Slot::Language, language);
        Translations translations;
        // Language 0 needs no translation file.
        if (language != 0) {
            ASSERT_TRUE(translations.Install(language, QStringLiteral(ORLAT_TEST_QM_DIR)));
        }
        list.DeleteAll();
        list.Add(Job(JobState::Manual));
        frame = std::make_unique<CMainFrame>(service);
        // At the origin and 1000x680, the frame fits a 1024x768 screen.
        frame->move(0, 0);
        frame->resize(1000, 680);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        frame->ListView()->RefreshJobList();
        // Cursor text, the job list and the control bar are filled so the label checks see real
        // text.
        frame->ShowCursorPos(1234, -560);
        frame->ControlBar()->Refresh();
        QTest::qWait(200);

        for (QLabel* l : frame->findChildren<QLabel*>()) {
            // Hidden, empty and word-wrapped labels are skipped; the others are checked line by
            // line.
            if (!l->isVisible() || l->text().isEmpty() || l->wordWrap()) continue;
            for (const QString& line : l->text().split(QLatin1Char('\n'))) {
                EXPECT_EQ(MissingGlyphs(line, l->font()), QString()) << line.toStdString();
                EXPECT_GE(l->contentsRect().width(), l->fontMetrics().horizontalAdvance(line)) << line.toStdString();
            }
        }
        for (int i = 0; i < kMenus; ++i) {
            QMenu* menu = frame->MainMenu(i);
            ASSERT_NE(menu, nullptr);
            EXPECT_EQ(MissingGlyphs(Shown(menu->title()), frame->menuBar()->font()), QString());
            const QRect at = frame->menuBar()->actionGeometry(menu->menuAction());
            // Opens the menu below its item in the menu bar, in global coordinates.
            menu->popup(frame->menuBar()->mapToGlobal(at.bottomLeft()));
            ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
            QTest::qWait(250);
            CheckMenu(menu);
            // grabWindow(0) grabs the whole screen.
            const QPixmap shot = frame->screen()->grabWindow(0);
            EXPECT_TRUE(shot.save(dir + ShotName(language, i))) << ShotName(language, i).toStdString();
            menu->hide();
            QTest::qWait(50);
        }
        frame->close();
        frame.reset();
    }
}

TEST(FrameMenuShots, AllLanguages)
{
    if (InXvfbChild()) GTEST_SKIP();
    QDir().mkpath(ShotDir());
    for (int language : {0, 1, 2})
        for (int i = 0; i < kMenus; ++i) QFile::remove(ShotDir() + ShotName(language, i));
    const XvfbRun run = RunSelfUnderXvfb("FrameMenuShot.DISABLED_Child");
    // The test is skipped when Xvfb is missing, rather than failed.
    if (run.missing) GTEST_SKIP() << run.error;
    ASSERT_EQ(run.status, 0) << run.error;

    for (int i = 0; i < kMenus; ++i) {
        QImage shots[3];
        for (int language : {0, 1, 2}) {
            const QString path = ShotDir() + ShotName(language, i);
            ASSERT_TRUE(shots[language].load(path)) << path.toStdString();
        }
        // Each menu's Chinese shot must differ from its English and Turkish shots.
        EXPECT_NE(shots[0], shots[1]) << "menu " << i << ": Chinese and English look the same";
        EXPECT_NE(shots[0], shots[2]) << "menu " << i << ": Chinese and Turkish look the same";
    }
}

}  // namespace
