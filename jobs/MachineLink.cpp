#include "jobs/MachineLink.h"

#include <chrono>

#include "link/CommPoll.h"

CMachineLink::~CMachineLink()
{
    if (m_thread.joinable()) m_thread.join();
}

void CMachineLink::Start()
{
    if (!m_thread.joinable()) m_thread = std::thread([] { CommPollThread(); });
}

void CMachineLink::Join(const std::function<void()>& pump)
{
    if (!m_thread.joinable()) return;
    // The link thread ends at its next pass; the caller keeps painting meanwhile.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (g_commPollThreadRunning.load() && std::chrono::steady_clock::now() < until) pump();
    m_thread.join();
}
