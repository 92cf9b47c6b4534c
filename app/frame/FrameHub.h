#pragma once
// Wakes the job service on the UI thread: the sending thread's reports and
// the writer's finished lists ask for it from their own threads, and the
// service drains what waits there. Wakes that come while one is queued are
// one. It lives to the end of the process: a thread may still be waking it
// while the program closes.
#include <QObject>
#include <atomic>

class CJobService;

class CFrameHub : public QObject {
    Q_OBJECT
public:
    // The one hub, made on first use (the UI thread, before any job).
    static CFrameHub& Instance();

    // Set by the job run when it exists, cleared when it goes (UI thread).
    void SetService(CJobService* service) { m_service = service; }
    void ForgetService(const CJobService* service)
    {
        if (m_service == service) m_service = nullptr;
    }
    // Any thread: the service's Drain runs soon on the UI thread.
    void Wake();

private:
    CFrameHub() = default;

    // Read and written on the UI thread only.
    CJobService* m_service = nullptr;
    // A wake is queued and has not run: set by any thread, cleared by the UI thread.
    std::atomic<bool> m_queued{false};
};
