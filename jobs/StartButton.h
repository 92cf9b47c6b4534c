#pragma once
// The start button of the control bar: with no job running, the first Manual
// job becomes Auto unless some job is Auto already (the start tick sends
// it); while a job runs and is paused, the machine resumes.
#include <cstdint>
#include <vector>

class CJobList;

struct StartDecision {
    enum Kind { Nothing, MakeAuto, Resume } kind = Nothing;
    int jobIndex = -1;  // MakeAuto: the job to turn Auto
};

StartDecision DecideStart(bool jobRunning, uint8_t status, const std::vector<int32_t>& jobStates);

// The decision carried out: the job made Auto through the list, or the
// resume code queued for the link thread.
StartDecision PressStart(CJobList& list, bool jobRunning, uint8_t status);
