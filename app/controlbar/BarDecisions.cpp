/*
 * Maps a click on a control-bar button to the link code it queues: each button has one machine
 * state in which it acts, and `ClickCode` returns no code in any other state or for an unknown
 * control.
 */
#include "app/controlbar/BarDecisions.h"

#include "app/controlbar/BarControls.h"
#include "link/LinkCommand.h"
#include "link/LinkState.h"
#include "model/Page.h"

std::optional<uint8_t> ClickCode(int controlId, uint8_t status, bool checked)
{
    // The state is taken once, so every case below tests the same value.
    const uint8_t s = MachineStateOf(status);
    switch (controlId) {
    case BarControl::Knife:
        if (s != MachineState::Ready) return std::nullopt;
        return checked ? LinkCommand::KnifeOn : LinkCommand::KnifeOff;
    case BarControl::Fan:
        if (s != MachineState::Ready) return std::nullopt;
        return checked ? LinkCommand::FanOn : LinkCommand::FanOff;
    case BarControl::Clean:
        if (s != MachineState::Ready) return std::nullopt;
        return LinkCommand::Clean;
    case BarControl::Delete:
        // Delete acts only while Paused, so a plotting job has to be paused before it can be
        // aborted.
        if (s != MachineState::Paused) return std::nullopt;
        return LinkCommand::JobAbort;
    case BarControl::Pause:
        if (s != MachineState::Plotting) return std::nullopt;
        return LinkCommand::Pause;
    default:
        return std::nullopt;
    }
}
