#pragma once
// What a click on a control-bar button does, decided at the click from the
// machine state of that moment (the enabling may be a tick old).
#include <cstdint>
#include <optional>
#include <vector>

// The code a click queues, or none where the button does not act. For the
// toggles (206, 207) `checked` is the check state the click has just set.
// Start (301) is the job list's (jobs/StartButton).
std::optional<uint8_t> ClickCode(int controlId, uint8_t status, bool checked);
