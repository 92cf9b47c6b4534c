#pragma once
// The close's steps, decided without a window: the question while a job
// runs, the job cancelled on the machine, the list saved (the exit waits for
// that save), and the question when it cannot be saved. A signal that comes
// while a question is open answers it with OK.
#include <QString>
#include <functional>

class CJobService;
struct KeepOutcome;

struct CloseHooks {
    // The operator's answer to a question (title, text).
    std::function<bool(const QString& title, const QString& text)> ask;
    // A signal asked for the close (read again after each question).
    std::function<bool()> forced;
    // The job cancelled and its last report taken; the list saved; each with
    // the window painting meanwhile.
    std::function<void()> cancelJob;
    std::function<KeepOutcome()> save;
    // The clocks stopped and the link thread joined (Quitting set before).
    std::function<void()> stopWorkers;
    std::function<void()> saveSettings;
};

struct CloseResult {
    bool close = false;   // the window may go
    QString failure;      // what could not be saved (the exit status is 1)
    bool quickExit = false;  // the sending thread still runs: end the process now
};

CloseResult RunCloseSteps(CJobService& service, const CloseHooks& hooks);
