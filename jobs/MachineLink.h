#pragma once
// The machine link as the service runs it: the link thread that polls the
// machine and sends the operator's codes while no job is sent.
#include <functional>
#include <thread>

class CMachineLink {
public:
    CMachineLink() = default;
    ~CMachineLink();
    CMachineLink(const CMachineLink&) = delete;
    CMachineLink& operator=(const CMachineLink&) = delete;

    void Start();
    // Quitting must be set; pump keeps the caller's window painting.
    void Join(const std::function<void()>& pump);

private:
    // The link thread (CommPollThread): started and joined on the service's thread.
    std::thread m_thread;
};
