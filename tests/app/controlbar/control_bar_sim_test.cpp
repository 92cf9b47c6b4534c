// Guards: control bar codes that do not reach the simulated machine, or reach it twice, through the real link thread.
#include <gtest/gtest.h>

#include <netinet/in.h>

#include <memory>
#include <thread>

#include <QLabel>
#include <QTest>

#include "app/controlbar/BarControls.h"
#include "app/controlbar/ControlBar.h"
#include "link/CommPoll.h"
#include "link/MyEth.h"
#include "tests/app/controlbar/BarFixture.h"
#include "tools/machine-sim/MachineSim.h"
#include "widgets/ButtonNolt.h"

namespace {

class ControlBarOnSim : public ::testing::Test {
protected:
    // Points the link options at the simulator over loopback with short timeouts. It then starts
    // the real link thread and waits for the bar's ready text, so each test begins with a
    // connected, idle machine.
    void SetUp() override
    {
        sim.SetLogToStderr(false);
        ASSERT_GT(sim.Start(0), 0);
        theEthOptions.port = sim.Port();
        theEthOptions.addressOverride = INADDR_LOOPBACK;
        theEthOptions.connectTimeoutMs = 300;
        theEthOptions.replyTimeoutMs = 300;
        // The shared machine state starts offline, so the ready text waited for below shows that
        // the link reached the simulator.
        BarMoment offline;
        offline.status = 0;
        offline.link = 0;
        offline.Apply();
        // Quitting must be clear before the thread starts, since TearDown raises it to end that
        // thread.
        theSettings.Set(Slot::ConnectViaEth, 1);
        theSettings.Set(Slot::Quitting, 0);
        KeyQueueClear();
        linkThread = std::thread([] { CommPollThread(); });
        bar = std::make_unique<CMyDlgBar>();
        bar->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
        ASSERT_TRUE(WaitText(QStringLiteral("准备就绪"))) << bar->StateField()->text().toStdString();
    }
    void TearDown() override
    {
        // The bar goes first. Raising Quitting then ends the link thread, and the join waits for
        // it before the simulator stops. After that, Quitting is lowered, Ethernet is switched
        // off, the link options are reset and the state is made offline, so later tests do not use
        // the stopped simulator.
        bar.reset();
        theSettings.Set(Slot::Quitting, 1);
        if (linkThread.joinable()) linkThread.join();
        sim.Stop();
        theSettings.Set(Slot::Quitting, 0);
        theSettings.Set(Slot::ConnectViaEth, 0);
        theEthOptions.port = 5188;
        theEthOptions.addressOverride = 0;
        theEthOptions.connectTimeoutMs = 1000;
        theEthOptions.replyTimeoutMs = 2000;
        KeyQueueClear();
        BarMoment().Apply();
    }

    // The bar's own timer refreshes it; this only waits.
    bool WaitText(const QString& start, int ms = 5000)
    {
        // qWaitFor keeps processing events, so the bar's own timer keeps refreshing the field
        // while this polls.
        return QTest::qWaitFor([&] { return bar->StateField()->text().startsWith(start); }, ms);
    }
    template <class F>
    bool WaitSim(F f, int ms = 5000)
    {
        return QTest::qWaitFor([&] { return sim.WithMachine(f); }, ms);
    }
    // The control codes the machine received, in order.
    std::vector<int> ControlCodes()
    {
        std::vector<int> codes;
        // A control unit is any non-chunk unit of at least two bytes whose second byte is at most
        // 13; that byte is taken as the code.
        for (const SimUnit& u : sim.Received())
            if (!u.chunk && u.bytes.size() >= 2 && u.bytes[1] <= 13) codes.push_back(u.bytes[1]);
        return codes;
    }
    CButtonNolt* B(int id) const { return bar->Button(id); }
    QPoint Mid(int id) const { return B(id)->rect().center(); }

    CMachineSim sim;
    std::thread linkThread;
    std::unique_ptr<CMyDlgBar> bar;
};

TEST_F(ControlBarOnSim, HoldingJogRightMovesTheHeadUntilReleased)
{
    const int32_t start = sim.WithMachine([](CSimMachine& m) { return m.headPosition; });
    QTest::mousePress(B(BarControl::JogRight), Qt::LeftButton, {}, Mid(BarControl::JogRight));
    // The machine must both report jog 4 and show the head moved from its starting position.
    ASSERT_TRUE(WaitSim([&](CSimMachine& m) { return m.jog == 4 && m.headPosition != start; }));
    const QString moving = bar->StateField()->text();
    QTest::mouseRelease(B(BarControl::JogRight), Qt::LeftButton, {}, Mid(BarControl::JogRight));
    ASSERT_TRUE(WaitSim([](CSimMachine& m) { return m.jog == 0; }));
    const int32_t stopped = sim.WithMachine([](CSimMachine& m) { return m.headPosition; });
    // The head must not move during the 600 ms after the stop, which proves the stop halted it.
    QTest::qWait(600);
    EXPECT_EQ(sim.WithMachine([](CSimMachine& m) { return m.headPosition; }), stopped);
    // Exactly one press code and one stop reached the machine.
    EXPECT_EQ(ControlCodes(), (std::vector<int>{4, 0}));
    // The bar shows where the head stopped.
    ASSERT_TRUE(QTest::qWaitFor([&] { return HeadPosition.load() == stopped; }, 3000));
    ASSERT_TRUE(WaitText(QStringLiteral("准备就绪  位置")));
    // The expected text has a minus sign right after the position label, so the head is expected
    // to stop at a negative position.
    EXPECT_TRUE(bar->StateField()->text().startsWith(QStringLiteral("准备就绪  位置-")))
        << bar->StateField()->text().toStdString() << " (was " << moving.toStdString() << ")";
}

TEST_F(ControlBarOnSim, FanAndKnifeSwitch)
{
    QTest::mouseClick(B(BarControl::Fan), Qt::LeftButton, {}, Mid(BarControl::Fan));
    EXPECT_TRUE(WaitSim([](CSimMachine& m) { return m.fanOn; }));
    QTest::mouseClick(B(BarControl::Knife), Qt::LeftButton, {}, Mid(BarControl::Knife));
    EXPECT_TRUE(WaitSim([](CSimMachine& m) { return m.knifeOn; }));
    QTest::mouseClick(B(BarControl::Fan), Qt::LeftButton, {}, Mid(BarControl::Fan));
    EXPECT_TRUE(WaitSim([](CSimMachine& m) { return !m.fanOn; }));
    EXPECT_TRUE(B(BarControl::Knife)->GetCheckValue());
    EXPECT_FALSE(B(BarControl::Fan)->GetCheckValue());
    // Each click puts its release's stop 0 before its code: Fan on is 5, Knife on is 8, Fan off is
    // 6.
    EXPECT_EQ(ControlCodes(), (std::vector<int>{0, 5, 0, 8, 0, 6}));
}

TEST_F(ControlBarOnSim, CleaningShowsThenReturnsToReady)
{
    // The run lasts until the test has seen it, however slowly the bar
    // gets to show it, and then ends at once.
    sim.WithMachine([](CSimMachine& m) { return m.cleanMs = 600000; });
    QTest::mouseClick(B(BarControl::Clean), Qt::LeftButton, {}, Mid(BarControl::Clean));
    ASSERT_TRUE(WaitText(QStringLiteral("清洗喷头...")));
    // Clean stays disabled while the machine cleans, and the test checks below that it is enabled
    // again once ready.
    EXPECT_FALSE(B(BarControl::Clean)->isEnabled());
    sim.WithMachine([](CSimMachine& m) { return m.cleanUntilMs = 0; });
    ASSERT_TRUE(WaitText(QStringLiteral("准备就绪")));
    EXPECT_TRUE(B(BarControl::Clean)->isEnabled());
}

}  // namespace
