#pragma once
// Files the desktop gives the program, on its own command line or handed
// over by a second start: each opened as its menu command opens it (a
// marker as File > Add Print File adds it, a task file as the open command
// opens it, with their questions and boxes), one after the other in the
// order given. A question or a box runs an event loop in which more files
// may arrive: they wait their turn instead of opening over it.
//
// Files come in batches (one per start); once a batch is through, its
// caller learns which files joined the list and which did not, and why.
#include <deque>
#include <functional>

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "app/shell/InstanceRequest.h"

class CFileCommands;

class CHandedFiles : public QObject {
    Q_OBJECT
public:
    // Opens one file: true when it joined the list (or, a task file, became it).
    using Opener = std::function<bool(const QString& path)>;
    // A batch is through: the files opened, and those not, with why.
    using Done = std::function<void(const QStringList& taken, const QList<instancerequest::NotTaken>& notTaken)>;
    explicit CHandedFiles(Opener open, QObject* parent = nullptr);
    // Batches not through yet are told their files were not opened (Closing).
    ~CHandedFiles() override;

    // Opened from the event loop, after those given before. wanted, when
    // set, says whether the batch is still wanted (its asker waits): the
    // rest of one that is not is left unopened.
    void Add(const QStringList& files, Done done = {}, std::function<bool()> wanted = {});
    // Given and not yet opened.
    qsizetype Waiting() const;

    // How one file opens: by its name, a marker or a task file.
    static bool Open(CFileCommands& files, const QString& path);

private:
    struct Batch {
        QStringList files;    // not yet opened
        QStringList taken;
        QList<instancerequest::NotTaken> notTaken;
        Done done;
        std::function<bool()> wanted;
    };
    void Drain();
    static void Finish(Batch& b, instancerequest::Reason rest);

    Opener m_open;
    std::deque<Batch> m_queue;  // UI thread only, as everything here
    bool m_scheduled = false;   // a Drain is queued
    bool m_draining = false;    // a Drain runs (perhaps inside a box it opened)
};
