// Guards: a control bar that enables, sends or stops jogs other than the machine state says, or drops a stop.
#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "app/controlbar/BarControls.h"
#include "app/controlbar/BarIcons.h"
#include "app/controlbar/ControlBar.h"
#include "jobs/JobList.h"
#include "jobs/StartButton.h"
#include "link/LinkState.h"
#include "model/Page.h"
#include "tests/support/ListChanges.h"
#include "tests/app/controlbar/BarFixture.h"
#include "widgets/ButtonNolt.h"

namespace {

using Codes = std::vector<int>;

class ControlBarTest : public ::testing::Test {
protected:
    // Builds a bar over a fresh machine moment and an empty job list that is watched by told. The
    // set-up then stops the bar's timer, so only Tick makes the bar look at the machine.
    void SetUp() override
    {
        KeyQueueClear();
        moment.Apply();
        bar = std::make_unique<CMyDlgBar>();
        list.SetObserver(&told);
        // As the frame wires it: the press goes to the job list's start.
        bar->SetStartWork([this] { PressStart(list, jobRunning, MachineStatus.load()); });
        bar->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
        bar->activateWindow();
        bar->Timer()->stop();  // the tests say when the bar looks again
        bar->Refresh();
        // The queue is cleared again after showing and the first Refresh, so DrainKeyQueue in a
        // test returns only codes that the test caused.
        KeyQueueClear();
    }
    void TearDown() override
    {
        bar.reset();
        KeyQueueClear();
        BarMoment().Apply();
    }

    // A new machine moment, seen by the bar at its next tick.
    void Tick(const BarMoment& m)
    {
        // The fixture keeps the moment, so With can change one field of the last one.
        moment = m;
        moment.Apply();
        bar->Refresh();
    }
    // Returns a copy of the last moment with only the status changed.
    BarMoment With(uint8_t status) const
    {
        BarMoment m = moment;
        m.status = status;
        return m;
    }

    CButtonNolt* B(int id) const { return bar->Button(id); }
    // Press, Release and Click all hit the button's centre.
    void Press(int id) { QTest::mousePress(B(id), Qt::LeftButton, {}, B(id)->rect().center()); }
    void Release(int id) { QTest::mouseRelease(B(id), Qt::LeftButton, {}, B(id)->rect().center()); }
    void Click(int id) { QTest::mouseClick(B(id), Qt::LeftButton, {}, B(id)->rect().center()); }

    void AddJob(int32_t state)
    {
        auto job = std::make_unique<COnePage>();
        job->m_state = state;
        list.Add(std::move(job));
    }
    int32_t State(int i) const { return list.At(i)->m_state; }

    // How often the list told its window it changed.
    testsupport::ListChanges told;
    CJobList list;
    BarMoment moment;
    std::unique_ptr<CMyDlgBar> bar;
    bool jobRunning = false;
};

TEST_F(ControlBarTest, ShowsTheMachineAndEnablesByState)
{
    BarMoment m;
    m.status = 3;
    m.count = 8;
    m.stepped = 2;
    m.headSelect = 1;
    Tick(m);
    // Here 2 of 8 stepped gives 25.0%.
    EXPECT_EQ(bar->StateField()->text(), QStringLiteral("工作中...完成25.0%\n"));
    // headSelect 1 brings the warning, marked with a yellow (255, 255, 0) background.
    EXPECT_EQ(bar->WarningField()->text(), QStringLiteral("警告：只有一个墨盒被选中"));
    EXPECT_TRUE(bar->WarningMarked());
    EXPECT_EQ(bar->WarningField()->palette().color(QPalette::Window), QColor(255, 255, 0));
    EXPECT_TRUE(B(BarControl::Pause)->isEnabled());
    for (int id : {BarControl::Start, BarControl::Delete, BarControl::Clean, BarControl::Knife, BarControl::Fan,
                   BarControl::JogUp, BarControl::JogLeft})
        EXPECT_FALSE(B(id)->isEnabled()) << id;
    // The automatic offline box stays enabled while the machine works.
    EXPECT_TRUE(bar->AutoOfflineBox()->isEnabled());

    // The job is over: the warning stays, its yellow goes.
    m.status = 1;
    m.position = 800;
    m.language = 1;
    Tick(m);
    // With language 1 the text is English, and position 800 shows as 20.00 mm, which is 40 units
    // to a millimetre.
    EXPECT_EQ(bar->StateField()->text(), QStringLiteral("Ready  Pos:20.00mm"));
    EXPECT_EQ(bar->WarningField()->text(), QStringLiteral("警告：只有一个墨盒被选中"));
    EXPECT_FALSE(bar->WarningMarked());
    EXPECT_NE(bar->WarningField()->palette().color(QPalette::Window), QColor(255, 255, 0));
    for (int id : {BarControl::Start, BarControl::Clean, BarControl::Knife, BarControl::Fan, BarControl::JogUp})
        EXPECT_TRUE(B(id)->isEnabled()) << id;
    EXPECT_FALSE(B(BarControl::Pause)->isEnabled());

    // Automatic offline, link down: start stays, the rest follow the state.
    m.status = 0;
    m.link = 0;
    m.autoOffline = 1;
    Tick(m);
    EXPECT_EQ(bar->StateField()->text(), QStringLiteral("Offline"));
    // Offline with automatic offline on: Start stays enabled, while jogs and Clean follow status
    // 0.
    EXPECT_TRUE(B(BarControl::Start)->isEnabled());
    EXPECT_FALSE(B(BarControl::JogUp)->isEnabled());
    EXPECT_FALSE(B(BarControl::Clean)->isEnabled());
}

TEST_F(ControlBarTest, TimerAndAutoOffline)
{
    // A bar built without the fixture's timer stop has its refresh timer running.
    EXPECT_TRUE(CMyDlgBar(nullptr).Timer()->isActive());
    EXPECT_EQ(bar->Timer()->interval(), 500);
    theSettings.Set(Slot::AutoOffline, 1);
    EXPECT_TRUE(CMyDlgBar(nullptr).AutoOfflineBox()->isChecked()) << "taken from the setting at set-up";
    theSettings.Set(Slot::AutoOffline, 0);
    // x = 6 lands on the check indicator, so the click toggles the box.
    const QPoint box(6, bar->AutoOfflineBox()->height() / 2);  // on the indicator
    QTest::mouseClick(bar->AutoOfflineBox(), Qt::LeftButton, {}, box);
    EXPECT_EQ(theSettings.Get(Slot::AutoOffline), 1);
    QTest::mouseClick(bar->AutoOfflineBox(), Qt::LeftButton, {}, box);
    EXPECT_EQ(theSettings.Get(Slot::AutoOffline), 0);
    // Toggling the box changes only the setting and queues no code.
    EXPECT_TRUE(DrainKeyQueue().empty());
}

TEST_F(ControlBarTest, HoldSequences)
{
    Press(BarControl::JogUp);
    // A jog press queues its code at once, not at the next tick.
    EXPECT_EQ(DrainKeyQueue(), (Codes{1})) << "queued at once";
    Release(BarControl::JogUp);
    EXPECT_EQ(DrainKeyQueue(), (Codes{0}));

    Press(BarControl::Start);
    // Start queues nothing on the press, yet its release still queues the stop 0.
    EXPECT_TRUE(DrainKeyQueue().empty());
    Release(BarControl::Start);
    EXPECT_EQ(DrainKeyQueue(), (Codes{0}));

    // A double click: press, release, the double-click press, release.
    Click(BarControl::JogRight);
    // The double-click press counts as a second hold, so each of the two presses gives its 4 and
    // its 0.
    QTest::mouseDClick(B(BarControl::JogRight), Qt::LeftButton, {}, B(BarControl::JogRight)->rect().center());
    Release(BarControl::JogRight);
    EXPECT_EQ(DrainKeyQueue(), (Codes{4, 0, 4, 0}));

    Tick(With(3));
    Click(BarControl::Pause);
    EXPECT_EQ(DrainKeyQueue(), (Codes{0, 13})) << "the release's stop comes before the click's code";
}

TEST_F(ControlBarTest, EachWayAHoldEndsGivesOneStop)
{
    // Disabled by the enable rules: the state changed mid-jog.
    Press(BarControl::JogRight);
    // Status 3 disables the jog button while it is held, and the disabling alone must stop the
    // jog.
    Tick(With(3));
    EXPECT_FALSE(B(BarControl::JogRight)->isEnabled());
    EXPECT_EQ(DrainKeyQueue(), (Codes{4, 0})) << "stopped before the release";
    Release(BarControl::JogRight);
    EXPECT_TRUE(DrainKeyQueue().empty());
    // Back to status 1, so the next jog is allowed.
    Tick(With(1));

    // The bar hidden.
    Press(BarControl::JogLeft);
    // Hiding the bar while JogLeft is held must end the hold.
    bar->hide();
    EXPECT_EQ(DrainKeyQueue(), (Codes{3, 0})) << "stopped before the release";
    Release(BarControl::JogLeft);
    EXPECT_TRUE(DrainKeyQueue().empty());
    bar->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
    bar->activateWindow();
    // The bar is made active again, so the next case starts from an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(bar.get()));

    // A modal box opened while the button is held.
    Press(BarControl::JogDown);
    {
        QDialog box;
        // A modal box shown while JogDown is held must end the hold.
        box.setModal(true);
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        QApplication::processEvents();
        box.hide();
    }
    EXPECT_EQ(DrainKeyQueue(), (Codes{2, 0})) << "stopped before the release";
    Release(BarControl::JogDown);
    EXPECT_TRUE(DrainKeyQueue().empty());
    bar->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(bar.get()));

    // Another window taking the activation.
    Press(BarControl::JogUp);
    {
        QWidget other;
        other.show();
        other.activateWindow();
        // Another window becoming active must end the JogUp hold.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    }
    EXPECT_EQ(DrainKeyQueue(), (Codes{1, 0})) << "stopped before the release";
    Release(BarControl::JogUp);
    EXPECT_TRUE(DrainKeyQueue().empty());
}

TEST_F(ControlBarTest, AFullQueueStillTakesTheStop)
{
    Press(BarControl::JogUp);
    // The press took one slot and four more codes leave KeyQueueFree at 0, so the queue holds
    // five.
    for (int i = 0; i < 4; ++i) KeyQueuePush(7);
    EXPECT_EQ(KeyQueueFree(), 0);
    Release(BarControl::JogUp);
    // The stop is still taken after the four 7s, beyond that capacity.
    EXPECT_EQ(DrainKeyQueue(), (Codes{1, 7, 7, 7, 7, 0}));
}

TEST_F(ControlBarTest, TogglesShowOnlyWhatWasSent)
{
    Click(BarControl::Knife);
    EXPECT_TRUE(B(BarControl::Knife)->GetCheckValue());
    Click(BarControl::Knife);
    EXPECT_FALSE(B(BarControl::Knife)->GetCheckValue());
    EXPECT_EQ(DrainKeyQueue(), (Codes{0, 8, 0, 9}));
    Click(BarControl::Fan);
    EXPECT_TRUE(B(BarControl::Fan)->GetCheckValue());
    EXPECT_EQ(DrainKeyQueue(), (Codes{0, 5}));

    // The state changed after the last tick: the click does not act.
    moment.status = 3;
    moment.Apply();
    // The status was applied without Refresh, so Fan still shows enabled, yet the click reads
    // status 3 and sends no off.
    ASSERT_TRUE(B(BarControl::Fan)->isEnabled());
    Click(BarControl::Fan);
    EXPECT_TRUE(B(BarControl::Fan)->GetCheckValue()) << "back to on: no off was sent";
    EXPECT_EQ(DrainKeyQueue(), (Codes{0}));

    // A full queue refuses the code.
    Tick(With(1));
    // Five 7s fill the emptied queue. Knife's 8 is refused and the button stays unchecked, while
    // the release's stop still gets in.
    for (int i = 0; i < 5; ++i) KeyQueuePush(7);
    Click(BarControl::Knife);
    EXPECT_FALSE(B(BarControl::Knife)->GetCheckValue());
    EXPECT_EQ(DrainKeyQueue(), (Codes{7, 7, 7, 7, 7, 0}));
}

TEST_F(ControlBarTest, ButtonsActOnlyInTheirState)
{
    // The set-up moment lets Clean act (7), and at status 4 Delete sends 11.
    Click(BarControl::Clean);
    Tick(With(4));
    Click(BarControl::Delete);
    EXPECT_EQ(DrainKeyQueue(), (Codes{0, 7, 0, 11}));
    // Enabled a tick ago, but the machine has moved on.
    moment.status = 1;
    moment.Apply();
    // Delete is still enabled from the last tick, but it reads status 1 and sends nothing; only
    // the release's stop is queued.
    Click(BarControl::Delete);
    EXPECT_EQ(DrainKeyQueue(), (Codes{0}));
}

TEST_F(ControlBarTest, StartTurnsTheFirstManualJobAuto)
{
    // With Done, Manual, Manual, the first click makes index 1 Auto and tells the list's observer
    // once.
    for (int32_t st : {JobState::Done, JobState::Manual, JobState::Manual}) AddJob(st);
    told.count = 0;
    Click(BarControl::Start);
    EXPECT_EQ(State(0), JobState::Done);
    EXPECT_EQ(State(1), JobState::Auto);
    EXPECT_EQ(State(2), JobState::Manual);
    EXPECT_EQ(told.count, 1);
    // The second click finds the Auto job still waiting and changes nothing, so the count stays 1.
    Click(BarControl::Start);
    EXPECT_EQ(State(2), JobState::Manual);
    EXPECT_EQ(told.count, 1);
    // Both clicks queue only their releases' stops; making a job Auto sends no code.
    EXPECT_EQ(DrainKeyQueue(), (Codes{0, 0}));
}

TEST_F(ControlBarTest, StartResumesAPausedJob)
{
    AddJob(JobState::Printing);
    AddJob(JobState::Manual);
    // With a job running, the machine is seen at 3 and then at 4, where DecideStart resumes.
    jobRunning = true;
    Tick(With(3));
    Tick(With(4));
    Click(BarControl::Start);
    // 12 follows the release's stop, and the Manual job is left alone.
    EXPECT_EQ(DrainKeyQueue(), (Codes{0, 12}));
    EXPECT_EQ(State(1), JobState::Manual);
}

}  // namespace

namespace {

TEST(BarIcons, EveryIdHasItsOwnPicture)
{
    // Twelve ids, 180 to 187 and 191 to 194; each picture is compared with every earlier one.
    const int ids[] = {180, 181, 182, 183, 184, 185, 186, 187, 191, 192, 193, 194};
    std::vector<QImage> seen;
    for (int id : ids) {
        const QPixmap pm = BarIcon(id);
        ASSERT_FALSE(pm.isNull()) << id;
        const QImage img = pm.toImage();
        for (const QImage& other : seen) EXPECT_NE(img, other) << id;
        seen.push_back(img);
    }
    // Id 188 gives a null pixmap.
    EXPECT_TRUE(BarIcon(188).isNull());
}

}  // namespace
