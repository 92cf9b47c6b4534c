/*
 * Keeps one hub for the whole process and folds wakes from any thread into a single queued call
 * that drains the job service on the UI thread.
 */
#include "app/frame/FrameHub.h"

#include "jobs/JobService.h"
#include "model/Settings.h"
#include "widgets/EventGuard.h"

CFrameHub& CFrameHub::Instance()
{
    static CFrameHub* hub = [] {
        static CFrameHub h;
        return &h;
    }();
    return *hub;
}

void CFrameHub::Wake()
{
    // exchange returns the previous flag: true means a call is already queued, so this wake joins
    // it.
    if (m_queued.exchange(true)) return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_queued.store(false);
            // No exception leaves the handler into Qt's event loop.
            GuardEvent("job report", [this] {
                // Skipped once quitting is set or the service is forgotten, so no drain reaches a
                // service being torn down.
                if (m_service != nullptr && theSettings.Get(Slot::Quitting) == 0) m_service->Drain();
            });
        },
        Qt::QueuedConnection);
}
