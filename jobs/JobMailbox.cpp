/*
 * Turns each observer call from the sending thread into a queued report, numbered in posting
 * order, and replays the queue on the service's thread through Drain. A waiting Post blocks until
 * m_done reaches its report's number or Close runs; Drain advances m_done after each handler and
 * then notifies.
 */
#include "jobs/JobMailbox.h"

void CJobMailbox::Post(Report r, bool wait)
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (m_closed) return;
    // Numbers start at 1, so an m_done of 0 means nothing has been handled yet.
    r.seq = ++m_posted;
    const uint64_t seq = r.seq;
    m_queue.push_back(std::move(r));
    // Woken under the lock: the report cannot be handled, nor the mailbox
    // closed, while the wake is still on its way (the service may go as soon
    // as the last report is handled).
    m_wake();
    if (!wait) return;
    // Reports are handled in order, so once m_done reaches seq, every earlier report has been
    // handled too.
    m_handled.wait(lock, [&] { return m_closed || m_done >= seq; });
}

CJobMailbox::Report CJobMailbox::Make(Kind kind, int32_t a, int32_t b, int c)
{
    Report r;
    r.kind = kind;
    r.a = a;
    r.b = b;
    r.c = c;
    return r;
}

void CJobMailbox::BandSent(int32_t band, int result, int32_t bytes) { Post(Make(Kind::Band, band, bytes, result), false); }

void CJobMailbox::CutPassSent(int32_t pass, int32_t records, int result)
{
    Post(Make(Kind::CutPass, pass, records, result), false);
}

void CJobMailbox::LastStepSent() { Post(Make(Kind::LastStep), true); }

void CJobMailbox::Message(const char* key, const std::u16string& text)
{
    Report r = Make(Kind::Message);
    r.key = key != nullptr ? key : "";
    r.text = text;
    Post(std::move(r), true);
}

void CJobMailbox::JobFinished(int result) { Post(Make(Kind::Finished, 0, 0, result), false); }

void CJobMailbox::Drain(CJobObserver& to)
{
    // A handler that runs a nested event loop may call Drain again; returning here keeps reports
    // from being handled out of order.
    if (m_draining) return;
    m_draining = true;
    struct Clear {
        bool& b;
        ~Clear() { b = false; }
    } clear{m_draining};
    for (;;) {
        Report r;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (m_closed || m_queue.empty()) return;
            r = std::move(m_queue.front());
            m_queue.pop_front();
        }
        switch (r.kind) {
        // A Band report keeps bytes in b and the result in c, so the arguments are swapped back
        // here.
        case Kind::Band: to.BandSent(r.a, r.c, r.b); break;
        case Kind::CutPass: to.CutPassSent(r.a, r.b, r.c); break;
        case Kind::LastStep: to.LastStepSent(); break;
        case Kind::Message: to.Message(r.key.c_str(), r.text); break;
        case Kind::Finished: to.JobFinished(r.c); break;
        }
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_done = r.seq;
        }
        m_handled.notify_all();
    }
}

void CJobMailbox::Close()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_closed = true;
        // Dropped reports never advance m_done; any waiter leaves through m_closed instead.
        m_queue.clear();
    }
    m_handled.notify_all();
}
