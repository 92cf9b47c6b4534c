/*
 * Turns a start press into at most one action. DecideStart works on plain job states, so it can be
 * tested without a list. PressStart gathers the list's states, asks DecideStart, then carries out
 * the answer.
 */
#include "jobs/StartButton.h"

#include "jobs/JobList.h"
#include "link/KeyQueue.h"
#include "link/LinkCommand.h"
#include "link/LinkState.h"

StartDecision DecideStart(bool jobRunning, uint8_t status, const std::vector<int32_t>& jobStates)
{
    StartDecision d;
    if (jobRunning) {
        if (MachineStateOf(status) == MachineState::Paused) d.kind = StartDecision::Resume;
        return d;
    }
    for (int32_t st : jobStates)
        if (st == JobState::Auto) return d;
    // Example: states Manual, Manual give MakeAuto with jobIndex 0; only the first Manual job
    // changes per press.
    for (size_t i = 0; i < jobStates.size(); ++i) {
        if (jobStates[i] == JobState::Manual) {
            d.kind = StartDecision::MakeAuto;
            d.jobIndex = int(i);
            return d;
        }
    }
    return d;
}

StartDecision PressStart(CJobList& list, bool jobRunning, uint8_t status)
{
    std::vector<int32_t> states;
    states.reserve(list.Pages().size());
    for (const auto& p : list.Pages()) states.push_back(p->m_state);
    const StartDecision d = DecideStart(jobRunning, status, states);
    if (d.kind == StartDecision::Resume) KeyQueuePush(LinkCommand::Resume);
    else if (d.kind == StartDecision::MakeAuto) list.SetState(list.IdAt(d.jobIndex), JobState::Auto);
    return d;
}
