// Guards: wrong check marks, a toolbar unlike the table, keys in the wrong view, zoom past its limits.
#include <QDialog>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "app/controlbar/ControlBar.h"
#include "app/commands/CommandTable.h"
#include "app/commands/FrameCommands.h"
#include "app/joblist/JobListView.h"
#include "app/preview/PreviewView.h"
#include "link/KeyQueue.h"
#include "widgets/ButtonNolt.h"
#include "widgets/EventGuard.h"
#include "model/DispSet.h"
#include "tests/app/frame/FrameFixture.h"

using namespace appfix;
using namespace framecmd;

// Each case is checked against every id in all, so a stray mark fails just as a missing one does.
TEST(FrameCommandRules, CheckMarksFollowTheSettings)
{
    // language and eth are raw setting values, bar is whether the control bar shows, and checked
    // lists the ids that must carry a mark.
    struct Case {
        int language, eth;
        bool bar;
        std::vector<uint16_t> checked;
    };
    // Language 0, 1 and 2 mark Chinese, English and Turkish; eth 0 marks USB, while any nonzero
    // value (1 or 7 here) marks Ethernet.
    const Case cases[] = {
        {0, 0, true, {kLangChinese, kLinkUsb, kToggleControlBar}},
        {1, 1, false, {kLangEnglish, kLinkEthernet}},
        {2, 7, true, {kLangTurkish, kLinkEthernet, kToggleControlBar}},
        {3, 0, false, {kLinkUsb}},  // no language mark for other values
    };
    // kMachineParams and kZoomIn are in no case's checked list, so they must read unchecked under
    // every setting.
    const uint16_t all[] = {kLangChinese, kLangEnglish, kLangTurkish, kLinkUsb, kLinkEthernet, kToggleControlBar,
                            kMachineParams, kZoomIn};
    for (const Case& c : cases) {
        for (uint16_t id : all) {
            const bool want = std::find(c.checked.begin(), c.checked.end(), id) != c.checked.end();
            // The braced triple passes the settings in the order language, eth, bar.
            EXPECT_EQ(IsChecked(id, {c.language, c.eth, c.bar}), want) << "language " << c.language << " id " << id;
        }
    }
    // IsCheckable is separate from IsChecked: a plain command is never checkable, while the
    // control bar toggle is.
    EXPECT_FALSE(IsCheckable(kMachineParams));
    EXPECT_TRUE(IsCheckable(kToggleControlBar));
}

TEST(FrameCommandRules, LanguageChangeAndCursorText)
{
    // Choosing the language already in use (English while the setting is 1) yields no action.
    EXPECT_FALSE(DecideLanguage(kLangEnglish, 1).act);
    // The chosen id maps to its setting value, Chinese to 0, and carries the notice shown after
    // the change.
    const LanguageChange zh = DecideLanguage(kLangChinese, 1);
    EXPECT_TRUE(zh.act);
    EXPECT_EQ(zh.language, 0);
    EXPECT_EQ(zh.notice, u"语言设置改变，重启程序生效");
    // The notice belongs to the command, not to the language in use.
    const LanguageChange tr = DecideLanguage(kLangTurkish, 0);
    // Turkish maps to 2; its notice is the English text even though the current setting is 0
    // (Chinese).
    EXPECT_EQ(tr.language, 2);
    EXPECT_EQ(tr.notice, u"You Changed the language settings,please restart the Application");
    // An id that is not a language command never acts.
    EXPECT_FALSE(DecideLanguage(kZoomIn, 0).act);

    // The expectations fit integer division by 40 truncated toward zero: -39 gives 0, 79 gives 1,
    // -40 gives -1 and 119 gives 2. The third argument picks the label, 1 giving Pos and 0 giving
    // the Chinese label.
    EXPECT_EQ(CursorText(-39, 79, 1), u"Pos:(0mm,1mm)");
    EXPECT_EQ(CursorText(-40, 119, 0), u"位置:(-1mm,2mm)");
}

namespace {
// Stubs out dialogs and settings writes so commands run without modal windows or disk, and records
// what they asked for.
class FrameCommands : public FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        // Records the class name of each dialog run and answers with dialogAnswer, so a test
        // chooses OK (true) or Cancel (false).
        frame->runDialog = [this](QDialog& d) {
            dialogs << d.metaObject()->className();
            return dialogAnswer;
        };
        // Counts saves and reports success; the error string is left alone.
        frame->writeSettings = [this](std::string*) {
            ++saves;
            return true;
        };
        // Focus, visibility and clicks need a mapped window, so each test starts with the frame
        // exposed.
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    }
    // Returns null when the toolbar is not found, or when its widget for the action is missing or
    // is not a QToolButton.
    QToolButton* ToolButton(uint16_t id)
    {
        auto* bar = frame->findChild<QToolBar*>(QStringLiteral("ToolBar128"));
        return bar ? qobject_cast<QToolButton*>(bar->widgetForAction(frame->Action(id))) : nullptr;
    }
    QStringList dialogs;
    // True stands for the dialog being accepted.
    bool dialogAnswer = true;
    int saves = 0;
};
}  // namespace

// Four top-level menus are expected in the menu bar.
TEST_F(FrameCommands, MenusAndToolbarComeFromTheTable)
{
    ASSERT_EQ(frame->menuBar()->actions().size(), 4);
    EXPECT_EQ(frame->MainMenu(1)->title(), QStringLiteral("Language(&L)"));
    // One action per id: the toolbar's 309 is the menu's.
    EXPECT_EQ(frame->MainMenu(0)->actions().first(), frame->Action(309));
    // Status tips and tool tips come with each action; 316 shows that a command may have no tool
    // tip.
    EXPECT_EQ(frame->Action(315)->statusTip(), QStringLiteral("设置机器参数"));
    EXPECT_EQ(frame->Action(310)->toolTip(), QStringLiteral("导出为plt"));
    EXPECT_TRUE(frame->Action(316)->toolTip().isEmpty());

    auto* bar = frame->findChild<QToolBar*>(QStringLiteral("ToolBar128"));
    ASSERT_NE(bar, nullptr);
    // The bar is fixed in place.
    EXPECT_FALSE(bar->isMovable());
    // The bar holds the table's buttons in its order, each the command's one action.
    const QList<QAction*> shown = bar->actions();
    // In the table's list a 0 stands for a separator.
    const auto buttons = commandtable::ToolbarButtons();
    // Equal sizes make an extra or missing toolbar entry fail before the per-item checks run.
    ASSERT_EQ(shown.size(), static_cast<qsizetype>(buttons.size()));
    for (size_t i = 0; i < buttons.size(); ++i) {
        QAction* a = shown[static_cast<qsizetype>(i)];
        if (buttons[i] == 0) {
            EXPECT_TRUE(a->isSeparator()) << i;
            continue;
        }
        // The comparison is by pointer, so a second action with the same text would still fail.
        EXPECT_EQ(a, frame->Action(buttons[i])) << i;
        // Every non-separator button must carry an icon.
        EXPECT_FALSE(ToolButton(buttons[i])->icon().isNull()) << buttons[i];
    }
    // The icon size is checked on 314 alone.
    EXPECT_EQ(ToolButton(314)->iconSize(), QSize(32, 32));
    EXPECT_FALSE(ToolButton(314)->icon().isNull());
}

TEST_F(FrameCommands, PageKeysZoomWithinTheLimitsWhereverTheFocusIs)
{
    // processEvents lets the focus change land before the key is sent, so the zoom is proven to
    // work away from the preview.
    frame->ListView()->setFocus();
    QApplication::processEvents();
    theDispSet.m_scale = 1;
    theDispSet.m_scrollX = 7;
    theDispSet.m_scrollY = -5;
    QTest::keyClick(frame->ListView(), Qt::Key_PageUp);
    // Zooming in doubles the scale, 1 to 2.
    EXPECT_DOUBLE_EQ(theDispSet.m_scale, 2);
    EXPECT_EQ(theDispSet.m_scrollX, 7);  // zoom in leaves the offsets
    // Zooming out halves the scale and each offset: 7 becomes 3 and -5 becomes -2.
    QTest::keyClick(frame->ListView(), Qt::Key_PageDown);
    EXPECT_DOUBLE_EQ(theDispSet.m_scale, 1);
    EXPECT_EQ(theDispSet.m_scrollX, 3);  // odd offsets lose one toward zero
    EXPECT_EQ(theDispSet.m_scrollY, -2);

    // From 64, one zoom in would give 128 but is held at 100, and the second leaves 100.
    theDispSet.m_scale = 64;
    frame->OnCommand(kZoomIn);
    frame->OnCommand(kZoomIn);
    EXPECT_DOUBLE_EQ(theDispSet.m_scale, 100);  // the ceiling, never infinity

    // At 0.001 a zoom out is refused whole: the offsets are not halved either, so 9 stays 9.
    theDispSet.m_scale = 0.001;
    theDispSet.m_scrollX = 9;
    frame->OnCommand(kZoomOut);
    EXPECT_DOUBLE_EQ(theDispSet.m_scale, 0.001);  // the floor: nothing
    EXPECT_EQ(theDispSet.m_scrollX, 9);
}

TEST_F(FrameCommands, ArrowsPanThePreviewOnlyWhileItHasTheFocus)
{
    list.Add(Job(JobState::Manual));
    list.Add(Job(JobState::Manual));
    frame->ListView()->RefreshJobList();
    // Offsets start at zero so any pan shows as a nonzero value.
    theDispSet.m_scrollX = 0;
    theDispSet.m_scrollY = 0;

    QTest::mouseClick(frame->PreviewView(), Qt::LeftButton, {}, QPoint(10, 10));
    // The click must have given the preview focus, or the pan checks would prove nothing.
    ASSERT_TRUE(frame->PreviewView()->hasFocus());
    QTest::keyClick(frame->PreviewView(), Qt::Key_Left);
    QTest::keyClick(frame->PreviewView(), Qt::Key_Up);
    // Only movement is checked, not its direction or step.
    EXPECT_NE(theDispSet.m_scrollX, 0);
    EXPECT_NE(theDispSet.m_scrollY, 0);

    theDispSet.m_scrollX = 0;
    theDispSet.m_scrollY = 0;
    // With the offsets reset and focus on the list, the same arrow keys must leave both at zero.
    frame->ListView()->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(frame->ListView()->hasFocus());
    QTest::keyClick(frame->ListView(), Qt::Key_Left);
    QTest::keyClick(frame->ListView(), Qt::Key_Down);
    EXPECT_EQ(theDispSet.m_scrollX, 0);
    EXPECT_EQ(theDispSet.m_scrollY, 0);
}

TEST_F(FrameCommands, LanguageAlreadySetDoesNothing)
{
    frame->Action(kLangEnglish)->trigger();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->Action(kLangEnglish)->isChecked());
}

TEST_F(FrameCommands, ConnectionMarksFollowTheChoice)
{
    // Starts from USB, so the trigger is a real change of the setting to 1.
    theSettings.Set(Slot::ConnectViaEth, 0);
    frame->Action(kLinkEthernet)->trigger();
    EXPECT_EQ(theSettings.Get(Slot::ConnectViaEth), 1);
    EXPECT_TRUE(frame->Action(kLinkEthernet)->isChecked());
    EXPECT_FALSE(frame->Action(kLinkUsb)->isChecked());
    // Clicking the item already marked keeps its mark.
    frame->Action(kLinkEthernet)->trigger();
    EXPECT_TRUE(frame->Action(kLinkEthernet)->isChecked());
    // A change made elsewhere shows when the menu opens.
    theSettings.Set(Slot::ConnectViaEth, 0);
    // Emitting aboutToShow directly stands in for opening the menu, where marks are reread from
    // the settings.
    emit frame->MainMenu(2)->aboutToShow();
    EXPECT_TRUE(frame->Action(kLinkUsb)->isChecked());
    EXPECT_FALSE(frame->Action(kLinkEthernet)->isChecked());
}

TEST_F(FrameCommands, ParametersOfflineShowTheNoticeSaveOnOkAndAlwaysFit)
{
    // Offline and Cancel: the offline notice appears once, the parameter dialog runs, nothing is
    // saved, and the view is refitted.
    LinkConnected = 0;
    theDispSet.m_scale = 50;
    dialogAnswer = false;
    frame->OnCommand(kMachineParams);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Offline!Show default parameter")});
    EXPECT_EQ(dialogs, QStringList{QStringLiteral("CDlgPara")});
    EXPECT_EQ(saves, 0);
    EXPECT_NE(theDispSet.m_scale, 50);  // fitted even on Cancel

    // Online and OK: no new message appears (the count stays 1) and one save happens.
    LinkConnected = 1;
    dialogAnswer = true;
    frame->OnCommand(kMachineParams);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(saves, 1);
    LinkConnected = 0;

    // The unit command saves only when askPltUnit returns true, so the count stays at 1 and then
    // reaches 2.
    bool unitOk = false;
    frame->askPltUnit = [&] { return unitOk; };
    frame->OnCommand(kPlotUnit);
    EXPECT_EQ(saves, 1);
    unitOk = true;
    frame->OnCommand(kPlotUnit);
    EXPECT_EQ(saves, 2);

    // A failing write fills the error string, and it must reach the second message.
    frame->writeSettings = [](std::string* e) {
        *e = "disk full";
        return false;
    };
    frame->OnCommand(kPlotUnit);
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[1].contains(QStringLiteral("disk full")));

    // The dialog is identified by its class name.
    frame->OnCommand(kAbout);
    EXPECT_EQ(dialogs.last(), QStringLiteral("CDlgAboutBrelt"));
}

TEST_F(FrameCommands, AFailingHandlerLeavesTheFrameRunning)
{
    std::vector<QString> reported;
    // The reporter receives where a failure occurred; only those names are kept.
    SetEventFailureReporter([&](const QString& where, const QString&) { reported.push_back(where); });
    // Every dialog throws, so the parameters handler fails inside its dialog.
    frame->runDialog = [](QDialog&) -> bool { throw std::runtime_error("broken dialog"); };
    theDispSet.m_scale = 50;
    frame->Action(kMachineParams)->trigger();
    // The reporter is cleared before the checks, so later tests cannot push into this test's
    // vector.
    SetEventFailureReporter({});
    EXPECT_EQ(reported.size(), 1u);
    // The fit happens even though the dialog threw, and exactly one failure was reported.
    EXPECT_NE(theDispSet.m_scale, 50);  // the view was still fitted
    EXPECT_TRUE(frame->isVisible());
}

TEST_F(FrameCommands, ToolbarTogglesTheBarTwice)
{
    QToolButton* b = ToolButton(kToggleControlBar);
    ASSERT_NE(b, nullptr);
    // The bar starts shown, so its button starts checked, and each click flips dock, bar and
    // button together.
    EXPECT_TRUE(b->isChecked());
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_FALSE(frame->ControlDock()->isVisible());
    EXPECT_FALSE(frame->ControlBarVisible());
    EXPECT_FALSE(b->isChecked());
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_TRUE(frame->ControlDock()->isVisible());
    EXPECT_TRUE(frame->ControlBar()->isVisible());
    EXPECT_TRUE(b->isChecked());
}

TEST_F(FrameCommands, HidingTheBarMidJogSendsOneStop)
{
    // The queue is emptied first, so only this test's codes are read back.
    KeyQueueClear();
    // Ready and connected, so Refresh leaves the jog button 307 enabled.
    MachineStatus = MachineState::Ready;
    LinkConnected = 1;
    frame->ControlBar()->Refresh();
    CButtonNolt* jog = frame->ControlBar()->Button(307);
    ASSERT_NE(jog, nullptr);
    ASSERT_TRUE(jog->isEnabled());
    QTest::mousePress(jog, Qt::LeftButton);
    // The bar is hidden while the button is still pressed, before the release.
    frame->OnCommand(kToggleControlBar);
    QTest::mouseRelease(jog, Qt::LeftButton);
    std::vector<int> codes;
    // Pops until a negative value marks the queue empty.
    for (int c = KeyQueuePop(); c >= 0; c = KeyQueuePop()) codes.push_back(c);
    // Exactly two codes, 4 then 0: the release after hiding adds no further code.
    EXPECT_EQ(codes, (std::vector<int>{4, 0}));
    // The shared globals are reset for later tests.
    MachineStatus = 0;
    LinkConnected = 0;
}

TEST_F(FrameCommands, StatusPaneShowsPromptsThenReadyAndFitsItsText)
{
    frame->ShowCursorPos(-39, 79);
    EXPECT_EQ(frame->StatusText(), QStringLiteral("Pos:(0mm,1mm)"));
    // A status tip shown as a temporary message replaces the cursor text, and clearing it leaves
    // the ready text.
    frame->statusBar()->showMessage(frame->Action(315)->statusTip());
    EXPECT_EQ(frame->StatusText(), QStringLiteral("设置机器参数"));
    frame->statusBar()->clearMessage();
    EXPECT_EQ(frame->StatusText(), QStringLiteral("就绪"));

    // A 30-point font and very large coordinates give a long text; the pane's minimum width must
    // still cover its advance.
    QFont big = frame->font();
    big.setPointSize(30);
    auto* pane = frame->statusBar()->findChild<QLabel*>(QStringLiteral("statusPane0"));
    ASSERT_NE(pane, nullptr);
    pane->setFont(big);
    frame->ShowCursorPos(-4000000, 4000000);
    EXPECT_GE(pane->minimumWidth(), pane->fontMetrics().horizontalAdvance(pane->text()));
}
