/*
 * Opens handed-over files one at a time from the event loop, batch by batch, in the order given.
 * Add queues a batch and schedules a single Drain. The two flags keep a second Drain from starting
 * while one is queued or running inside a dialog that it opened. Finish reports each batch to its
 * caller.
 */
#include "app/shell/HandedFiles.h"

#include <utility>

#include "app/frame/FileCommands.h"
#include "app/shell/StartOptions.h"
#include "model/Settings.h"
#include "widgets/EventGuard.h"

namespace ir = instancerequest;

CHandedFiles::CHandedFiles(Opener open, QObject* parent) : QObject(parent), m_open(std::move(open)) {}

CHandedFiles::~CHandedFiles()
{
    // The queue is taken out first, and every batch still pending is reported with its remaining
    // files as Closing.
    for (Batch& b : std::exchange(m_queue, {})) Finish(b, ir::Reason::Closing);
}

void CHandedFiles::Add(const QStringList& files, Done done, std::function<bool()> wanted)
{
    m_queue.push_back(Batch{files, {}, {}, std::move(done), std::move(wanted)});
    // When a Drain is queued or running, even nested in a box it opened, that Drain will reach the
    // new batch.
    if (m_scheduled || m_draining) return;
    m_scheduled = true;
    QMetaObject::invokeMethod(this, [this] {
        m_scheduled = false;
        Drain();
    }, Qt::QueuedConnection);
}

qsizetype CHandedFiles::Waiting() const
{
    qsizetype n = 0;
    for (const Batch& b : m_queue) n += b.files.size();
    return n;
}

void CHandedFiles::Finish(Batch& b, ir::Reason rest)
{
    // Files never tried are reported with the given reason, after those already tried.
    for (const QString& f : std::exchange(b.files, {})) b.notTaken.append({NameBytes(f), rest});
    if (b.done) b.done(b.taken, b.notTaken);
}

void CHandedFiles::Drain()
{
    m_draining = true;
    while (!m_queue.empty()) {
        Batch& b = m_queue.front();
        // A close under way opens nothing more; an asker gone wants nothing.
        const bool closing = theSettings.Get(Slot::Quitting) != 0;
        // When the program is quitting, or the asker no longer wants the batch, the rest of the
        // batch is finished unopened.
        if (!b.files.isEmpty() && !closing && (!b.wanted || b.wanted())) {
            const QString path = b.files.takeFirst();
            bool taken = false;
            GuardEvent("open", [&] { taken = m_open(path); });
            // The batch is still the front one: batches added meanwhile queue behind it.
            Batch& same = m_queue.front();
            if (taken) same.taken << path;
            else same.notTaken.append({NameBytes(path), ir::Reason::Unopened});
            continue;
        }
        // The batch is moved out and popped before Finish, so the done callback runs on a local
        // copy.
        Batch done = std::move(b);
        m_queue.pop_front();
        Finish(done, ir::Reason::Closing);
    }
    m_draining = false;
}

bool CHandedFiles::Open(CFileCommands& files, const QString& path)
{
    if (IsPlotFileName(path)) return files.AddPrintFile(path);
    return files.OpenTaskFile(path);
}
