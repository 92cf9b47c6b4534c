#pragma once
// A wake-up for a service's thread that has no event loop of its own (a
// tool's or a test's): any thread asks, the service's thread waits for it a
// few milliseconds at most between its rounds.
#include <chrono>
#include <condition_variable>
#include <mutex>

class CThreadWake {
public:
    void Wake()
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_woken = true;
        }
        m_cv.notify_all();
    }
    void WaitMs(int ms)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_woken; });
        m_woken = false;
    }

private:
    // Guards m_woken: set by any thread, cleared by the waiting one.
    std::mutex m_lock;
    std::condition_variable m_cv;
    bool m_woken = false;
};
