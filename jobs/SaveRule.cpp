/*
 * Holds outside effects back until the keeper's list for their ticket is durable. After queues an
 * effect and calls Run, which runs queued effects front first and stops at the first one not yet
 * kept, so effects never overtake each other. Abandon reports everything left as not kept. The
 * Wait methods poll the keeper in 50 ms slices for the sending thread.
 */
#include "jobs/SaveRule.h"

#include <thread>

#include "jobs/LastTaskKeeper.h"

bool CSaveRule::Kept(KeepTicket ticket) const { return m_keeper.Owned() && m_keeper.Durable(ticket); }

void CSaveRule::After(KeepTicket ticket, std::function<void(bool kept)> effect)
{
    m_effects.push_back({ticket, std::move(effect)});
    Run();
}

void CSaveRule::Run()
{
    if (m_running) return;
    m_running = true;
    // The guard clears m_running on every exit, including an effect that throws, so a later Run is
    // not shut out.
    struct Clear {
        bool& b;
        ~Clear() { b = false; }
    } clear{m_running};
    while (!m_effects.empty() && Kept(m_effects.front().ticket)) {
        Effect e = std::move(m_effects.front());
        m_effects.pop_front();
        e.run(true);
    }
}

void CSaveRule::Abandon()
{
    while (!m_effects.empty()) {
        Effect e = std::move(m_effects.front());
        m_effects.pop_front();
        e.run(false);
    }
}

namespace {
bool IsSet(const std::atomic<bool>* flag) { return flag != nullptr && flag->load(); }
constexpr std::chrono::milliseconds kSlice{50};
}  // namespace

bool CSaveRule::WaitStart(KeepTicket ticket, const std::atomic<bool>* cancel, std::chrono::milliseconds limit) const
{
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (IsSet(cancel)) return false;
        if (!m_keeper.Owned()) {
            // Nothing of this run can be kept yet: no job goes out meanwhile.
            if (std::chrono::steady_clock::now() >= until) return false;
            std::this_thread::sleep_for(kSlice);
            continue;
        }
        if (m_keeper.WaitDurable(ticket, kSlice)) return true;
        // Either way the answer is Kept(ticket), so a later list that was written meanwhile still
        // counts.
        if (m_keeper.FailedFinally(ticket) || std::chrono::steady_clock::now() >= until) return Kept(ticket);
    }
}

bool CSaveRule::WaitHeld(KeepTicket ticket, const std::atomic<bool>* cancel) const
{
    while (!IsSet(cancel)) {
        if (m_keeper.Owned() && m_keeper.WaitDurable(ticket, kSlice)) return true;
        if (!m_keeper.Owned() || m_keeper.FailedFinally(ticket)) std::this_thread::sleep_for(kSlice);
    }
    return false;
}
