#pragma once
// Save, then act: every effect outside the program (a watched file deleted,
// a job's start and end sent, the close's cancel and exit, the answer to a
// second start) waits here for the kept list that accounts for it. One test
// decides for all of them, Kept(); while the save fails the effect waits and
// the keeper tries the list again; nothing goes ahead on a failed save.
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>

#include "jobs/LastTaskWriter.h"

class CLastTaskKeeper;

class CSaveRule {
public:
    explicit CSaveRule(CLastTaskKeeper& keeper) : m_keeper(keeper) {}
    // Whatever still waits is told it will not happen.
    ~CSaveRule() { Abandon(); }
    CSaveRule(const CSaveRule&) = delete;
    CSaveRule& operator=(const CSaveRule&) = delete;

    // The list of ticket, or a later one, is on disk in the keeper's own file
    // (a file the keeper does not own yet keeps nothing). Any thread.
    bool Kept(KeepTicket ticket) const;

    // The service's thread: effect runs from Run() once ticket is kept
    // (kept = true), in the order asked; or from Abandon() when the program
    // goes first (kept = false).
    void After(KeepTicket ticket, std::function<void(bool kept)> effect);
    // Runs the effects whose list is kept. An effect that opens a box runs
    // an event loop: a Run() from inside it returns at once, the outer one
    // goes on after it.
    void Run();
    void Abandon();
    size_t Waiting() const { return m_effects.size(); }

    // The sending thread, before the job start: true once ticket is kept;
    // false when cancelled, when the write failed with nothing later on its
    // way, or after limit.
    bool WaitStart(KeepTicket ticket, const std::atomic<bool>* cancel, std::chrono::milliseconds limit) const;
    // The sending thread, before the end command: waits until ticket is
    // kept, through failed writes (the service's thread hands the list
    // again), until cancel; false when cancelled first.
    bool WaitHeld(KeepTicket ticket, const std::atomic<bool>* cancel) const;

private:
    struct Effect {
        KeepTicket ticket;
        std::function<void(bool)> run;
    };
    CLastTaskKeeper& m_keeper;
    // The service's thread only.
    std::deque<Effect> m_effects;
    bool m_running = false;
};
