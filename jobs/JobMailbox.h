#pragma once
// The sending thread's reports, on their way to the service's thread. The
// sending thread posts each report here and goes on (a band's report costs it
// no wait); the service's thread drains them, in order, when woken. Two
// reports wait for their handling, as the thread needs what it decides: a
// message (the operator has seen it) and the last step (the copy is counted
// and the ticket of its list known).
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include "link/job/JobObserver.h"

class CJobMailbox final : public CJobObserver {
public:
    // wake: asks the service's thread to call Drain soon; any thread.
    explicit CJobMailbox(std::function<void()> wake) : m_wake(std::move(wake)) {}

    // The sending thread's side.
    void BandSent(int32_t band, int result, int32_t bytes) override;
    void CutPassSent(int32_t pass, int32_t records, int result) override;
    void LastStepSent() override;
    void Message(const char* key, const std::u16string& text) override;
    void JobFinished(int result) override;

    // The service's thread: hands every report posted so far to to, in order.
    // A report whose handler runs an event loop (a box) holds the rest until
    // it returns; a Drain from inside it does nothing.
    void Drain(CJobObserver& to);
    // The program goes: waiting reports return at once from now on, and
    // nothing more is handed on.
    void Close();

private:
    enum class Kind { Band, CutPass, LastStep, Message, Finished };
    struct Report {
        Kind kind = Kind::Band;
        int32_t a = 0, b = 0;
        int c = 0;
        std::string key;  // as text: the sender's plan may be gone when it is handled
        std::u16string text;
        uint64_t seq = 0;
    };
    static Report Make(Kind kind, int32_t a = 0, int32_t b = 0, int c = 0);
    // Posts r; with wait, returns once the service's thread has handled it
    // (or the mailbox is closed).
    void Post(Report r, bool wait);

    const std::function<void()> m_wake;
    // Guards the queue and the counters; the sending thread posts, the
    // service's thread drains and closes.
    std::mutex m_lock;
    std::condition_variable m_handled;  // a waited report was handled, or closed
    std::deque<Report> m_queue;
    uint64_t m_posted = 0;   // sequence of the last report posted
    uint64_t m_done = 0;     // sequence of the last report handled
    bool m_closed = false;
    // The service's thread only.
    bool m_draining = false;
};
