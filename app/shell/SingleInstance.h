#pragma once
// One running instance per instance key. A kernel lock on the lock file says
// who runs (CInstanceLock); a local socket beside it lets a second start ask
// the first to come forward or hand it files. Both live in a folder only this
// user can write in (RuntimeFolder), and the socket takes only this user's
// connections, so no other account can take the names handed over or keep
// the program from starting.
//
// The listener is bounded: so many connections at once (a new one pushes
// out the oldest that has not finished its request), so many bytes per
// request and in all, and so long to finish one. It makes its socket again
// when the file is lost.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "app/shell/InstanceLock.h"
#include "app/shell/InstanceRequest.h"

class QSocketNotifier;
class QTimer;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        First,      // this process runs; raiseRequested and filesHanded tell of later starts
        Forwarded,  // another instance runs and has done what was asked: came forward, every file kept
        NotTaken,   // another instance runs and named files it did not take: NotTakenFiles()
        NoAnswer,   // another holds the lock but did not answer: Refusal() says how
        Failed,     // no lock to be had here (FailureText()): the program runs alone
    };
    // How long a second start waits for a sign of the running instance (it
    // may still be starting, or busy with a large import for a while).
    static constexpr int kHandOverTimeoutMs = 10000;
    // And how long in all while it keeps saying it is at work (a box waits
    // for its user, the list cannot be saved).
    static constexpr int kHandOverLimitMs = 10 * 60 * 1000;
    // The listener's bounds.
    static constexpr int kMaxConnections = 32;
    static constexpr int kRequestTimeMs = 5000;          // from the connection to the request's end
    static constexpr qsizetype kMaxBufferedBytes = 8 * 1024 * 1024;  // of all unfinished requests
    static constexpr int kWaitEveryMs = 1000;            // "wait" to an asker while its files are opened
    static constexpr int kSweepMs = 250;                 // the look at ages, waits and the socket file

    // How a running instance did not take a request.
    enum class Refused {
        Silent,   // no sign of it in time (it may be hung, stopped or still starting)
        Closed,   // it closed the connection without answering (not a request it knows)
        Garbled,  // it answered something else
        Working,  // it still worked on them when the limit came
    };

    // The lock and socket live in folder (RuntimeFolder() by default; none:
    // the program runs alone).
    explicit SingleInstance(const QString& key, const QString& folder = QString(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // Without files: a running instance is asked to come forward.
    Outcome Acquire(int answerTimeoutMs = 1000) { return Acquire(QStringList(), answerTimeoutMs); }
    // With files (absolute names, as FromFileName reads the system's bytes): a
    // running instance is handed them and comes forward; Forwarded only once
    // it has said every one is in a list on disk.
    Outcome Acquire(const QStringList& files, int answerTimeoutMs);
    Refused Refusal() const { return m_refused; }
    const QList<instancerequest::NotTaken>& NotTakenFiles() const { return m_notTaken; }
    QString FailureText() const { return m_failure; }
    QString SocketPath() const { return m_socketPath; }
    QString LockPath() const { return m_lockPath; }

    // Whether files handed over can still be opened (not once the program
    // closes): when it says no, they are refused as Closing. Unset: always.
    std::function<bool()> takingFiles;
    // The answer to a request of filesHanded: every file not named here is in
    // a list on disk. Once per request; a request whose asker has gone is
    // forgotten.
    void Answer(quint64 request, const QList<instancerequest::NotTaken>& notTaken);
    // Whether the asker of request still waits for its answer.
    bool AskerWaiting(quint64 request) const;
    // Connections open now (tests).
    int Connections() const { return int(m_conns.size()); }

signals:
    // A second start asked this instance to come forward.
    void raiseRequested();
    // A second start handed these files over (absolute names, in its order);
    // Answer(request, ...) once they are opened and their list is kept.
    void filesHanded(quint64 request, const QStringList& files);

private:
    struct Connection;
    bool Listen();
    void StopListening();
    void Accept();
    void ReadFrom(quint64 id);
    void Take(Connection& c);
    void Send(Connection& c, const QByteArray& bytes, bool last);
    void Flush(quint64 id);
    void Drop(quint64 id);
    void Sweep();
    Outcome AskRunningInstance(const QByteArray& request, int timeoutMs);

    QString m_folder;
    QString m_lockPath;
    QString m_socketPath;
    QString m_failure;
    Refused m_refused = Refused::Silent;
    QList<instancerequest::NotTaken> m_notTaken;
    // The listener and its connections: the UI thread only.
    std::unique_ptr<CInstanceLock> m_lock = std::make_unique<CInstanceLock>();
    int m_listenFd = -1;
    uint64_t m_socketIno = 0;  // the socket file this listener made
    QSocketNotifier* m_listenNotifier = nullptr;
    QTimer* m_sweep = nullptr;
    quint64 m_nextId = 1;
    std::map<quint64, std::unique_ptr<Connection>> m_conns;
};
