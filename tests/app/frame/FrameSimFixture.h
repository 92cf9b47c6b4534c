// Guards frame tests on the simulated machine against a link, a job thread or a fault left over from the test before.
#pragma once
// The frame against the simulated machine in this process over loopback TCP,
// with short link time-outs.
#include <netinet/in.h>

#include <cstdio>
#include <cstdlib>

#include "link/MyEth.h"
#include "tests/app/frame/FrameFixture.h"
#include "tests/support/SimLink.h"
#include "tools/machine-sim/MachineSim.h"

namespace appfix {

class FrameSimFixture : public FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        testsupport::LinkToSim(sim, faults, frame->Service().jobLink, linkLostMs);
    }
    void TearDown() override
    {
        answer = true;
        // A handle still set would make the close end the process at once
        // (with status 0, whatever failed): the thread is let finish first,
        // within a bound. A failed test may leave it waiting on a paused
        // machine for ever: it is cancelled on the machine instead.
        if (g_pSendJobThread) {
            // Its last report may run meanwhile and clear the handle.
            const auto ended = [] { return g_pSendJobThread == nullptr || g_pSendJobThread->Done(); };
            if (!HasFailure() && !PumpUntil(ended, 20000))
                ADD_FAILURE() << "the job still ran 20 s after the test ended; it is cancelled";
            if (!ended())
                frame->Service().CancelJobForClose([] { QApplication::processEvents(QEventLoop::AllEvents, 10); });
            if (!ended()) {
                std::fprintf(stderr, "FATAL: the job thread would not end, even cancelled; stopping here, not hanging\n");
                std::fflush(nullptr);
                std::_Exit(1);
            }
            if (g_pSendJobThread) g_pSendJobThread->Join();
            g_pSendJobThread.reset();
        }
        frame->close();  // stops the clocks, joins the link thread
        FrameFixture::TearDown();
        testsupport::UnlinkFromSim(sim);
    }

    // Set before SetUp: the simulator's fault, and how long the link waits
    // on a silent machine before it counts as lost.
    std::string faults;
    int linkLostMs = 500;
    CMachineSim sim;
};

}  // namespace appfix
