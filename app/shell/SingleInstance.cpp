#include "app/shell/SingleInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include "app/shell/RuntimeFolder.h"
#include "model/Text.h"
#include "widgets/EventGuard.h"

namespace ir = instancerequest;

namespace {

std::string Bytes(const QString& s) { return ToUtf8(s.toStdU16String()); }

qint64 NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A socket address for path. A path longer than an address holds (a deep
// home folder) is reached through the folder's descriptor, which lives as
// long as the address.
class Address {
public:
    explicit Address(const std::string& path)
    {
        std::string use = path;
        if (use.size() >= sizeof m_sa.sun_path) {
            const size_t slash = path.rfind('/');
            if (slash == std::string::npos) return;
            m_dir = ::open(path.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (m_dir < 0) return;
            use = "/proc/self/fd/" + std::to_string(m_dir) + path.substr(slash);
            if (use.size() >= sizeof m_sa.sun_path) return;
        }
        m_sa.sun_family = AF_UNIX;
        std::memcpy(m_sa.sun_path, use.c_str(), use.size() + 1);
        m_ok = true;
    }
    ~Address()
    {
        if (m_dir >= 0) ::close(m_dir);
    }
    Address(const Address&) = delete;
    Address& operator=(const Address&) = delete;
    bool Ok() const { return m_ok; }
    const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&m_sa); }
    socklen_t Size() const { return sizeof m_sa; }

private:
    sockaddr_un m_sa{};
    int m_dir = -1;
    bool m_ok = false;
};

uint64_t InodeOf(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return 0;
    return st.st_ino;
}

// The peer has closed its end altogether (it gave up waiting).
bool Hung(int fd)
{
    pollfd p{fd, 0, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR)) != 0;
}

}  // namespace

// One connection to the listener. The UI thread only.
struct SingleInstance::Connection {
    int fd = -1;
    quint64 id = 0;
    std::unique_ptr<QSocketNotifier> read, write;
    ir::RequestReader reader;
    qint64 since = 0;        // accepted (steady ms)
    bool serving = false;    // the request is whole, its files are being opened: not pushed out
    bool answered = false;   // the last bytes are queued: closed once written
    qint64 lastWait = 0;     // the last "wait" sent
    QList<ir::NotTaken> refused;  // names refused on arrival (relative ones)
    QByteArray out;          // bytes not yet taken by the socket
    ~Connection()
    {
        read.reset();
        write.reset();
        if (fd >= 0) ::close(fd);
    }
};

SingleInstance::SingleInstance(const QString& key, const QString& folder, QObject* parent) : QObject(parent)
{
    m_folder = folder.isEmpty() ? RuntimeFolder() : folder;
    if (m_folder.isEmpty()) return;
    m_lockPath = m_folder + QLatin1Char('/') + key + QStringLiteral(".lock");
    m_socketPath = m_folder + QLatin1Char('/') + key + QStringLiteral(".sock");
}

SingleInstance::~SingleInstance()
{
    // Answers still queued go out before the socket closes; the socket file
    // goes with the listener, before the lock.
    for (auto& [id, c] : m_conns) {
        if (c->out.isEmpty()) continue;
        const int flags = ::fcntl(c->fd, F_GETFL);
        if (flags >= 0) ::fcntl(c->fd, F_SETFL, flags & ~O_NONBLOCK);
        timeval limit{1, 0};
        ::setsockopt(c->fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        qsizetype at = 0;
        while (at < c->out.size()) {
            const ssize_t n = ::send(c->fd, c->out.constData() + at, size_t(c->out.size() - at), MSG_NOSIGNAL);
            if (n <= 0) break;
            at += n;
        }
    }
    m_conns.clear();
    StopListening();
}

SingleInstance::Outcome SingleInstance::Acquire(const QStringList& files, int answerTimeoutMs)
{
    m_notTaken.clear();
    if (m_folder.isEmpty()) {
        m_failure = QStringLiteral("no private folder for the instance lock (neither XDG_RUNTIME_DIR nor the cache folder)");
        return Outcome::Failed;
    }
    ::mkdir(Bytes(m_folder).c_str(), 0700);  // a folder given by name, made when missing
    switch (m_lock->TryLock(m_lockPath)) {
    case CInstanceLock::Result::Held:
        if (Listen()) return Outcome::First;
        m_failure = QStringLiteral("cannot listen on %1: %2").arg(m_socketPath, QString::fromLocal8Bit(std::strerror(errno)));
        return Outcome::Failed;
    case CInstanceLock::Result::Failed:
        m_failure = QStringLiteral("cannot lock %1: %2").arg(m_lockPath, QString::fromLocal8Bit(std::strerror(m_lock->Error())));
        return Outcome::Failed;
    case CInstanceLock::Result::Busy: break;
    }
    QList<QByteArray> names;
    for (const QString& f : files) names << QByteArray::fromStdString(Bytes(f));
    const QByteArray request = ir::Encode(names);
    if (request.size() > ir::kMaxBytes) {
        for (const QByteArray& n : names) m_notTaken.append({n, ir::Reason::Unopened});
        m_refused = Refused::Garbled;
        return Outcome::NoAnswer;
    }
    return AskRunningInstance(request, answerTimeoutMs);
}

// --- The listener ------------------------------------------------------------------

bool SingleInstance::Listen()
{
    StopListening();
    const std::string path = Bytes(m_socketPath);
    // The lock is ours: whatever is at the socket's name was left by a
    // process gone, or is nobody's.
    ::unlink(path.c_str());
    const Address address(path);
    if (!address.Ok()) {
        errno = ENAMETOOLONG;
        return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    if (::bind(fd, address.Get(), address.Size()) != 0 || ::chmod(path.c_str(), 0600) != 0 ||
        ::listen(fd, kMaxConnections) != 0) {
        const int e = errno;
        ::close(fd);
        errno = e;
        return false;
    }
    m_listenFd = fd;
    m_socketIno = InodeOf(path);
    m_listenNotifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
    connect(m_listenNotifier, &QSocketNotifier::activated, this, [this] { GuardEvent("instance socket", [this] { Accept(); }); });
    if (!m_sweep) {
        m_sweep = new QTimer(this);
        m_sweep->setInterval(kSweepMs);
        connect(m_sweep, &QTimer::timeout, this, [this] { GuardEvent("instance socket", [this] { Sweep(); }); });
        m_sweep->start();
    }
    return true;
}

void SingleInstance::StopListening()
{
    delete m_listenNotifier;
    m_listenNotifier = nullptr;
    if (m_listenFd < 0) return;
    ::close(m_listenFd);
    m_listenFd = -1;
    // Only the file this listener made.
    const std::string path = Bytes(m_socketPath);
    if (m_socketIno != 0 && InodeOf(path) == m_socketIno) ::unlink(path.c_str());
    m_socketIno = 0;
}

void SingleInstance::Accept()
{
    for (int i = 0; i < kMaxConnections && m_listenFd >= 0; ++i) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            // Out of descriptors: looked at again at the next sweep, not in a busy loop.
            if (errno != EAGAIN && m_listenNotifier) m_listenNotifier->setEnabled(false);
            return;
        }
        ucred cred{};
        socklen_t len = sizeof cred;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::geteuid()) {
            ::close(fd);
            continue;
        }
        if (int(m_conns.size()) >= kMaxConnections) {
            // The oldest that has not finished its request makes room; while
            // every one is an asker waiting for its files, the newcomer goes.
            quint64 oldest = 0;
            for (const auto& [id, c] : m_conns)
                if (!c->serving && !c->answered) {
                    oldest = id;
                    break;
                }
            if (oldest == 0) {
                ::close(fd);
                continue;
            }
            Drop(oldest);
        }
        auto c = std::make_unique<Connection>();
        c->fd = fd;
        c->id = m_nextId++;
        c->since = NowMs();
        const quint64 id = c->id;
        c->read = std::make_unique<QSocketNotifier>(qintptr(fd), QSocketNotifier::Read);
        connect(c->read.get(), &QSocketNotifier::activated, this, [this, id] { GuardEvent("instance socket", [&] { ReadFrom(id); }); });
        c->write = std::make_unique<QSocketNotifier>(qintptr(fd), QSocketNotifier::Write);
        c->write->setEnabled(false);
        connect(c->write.get(), &QSocketNotifier::activated, this, [this, id] { GuardEvent("instance socket", [&] { Flush(id); }); });
        m_conns.emplace(id, std::move(c));
    }
}

void SingleInstance::ReadFrom(quint64 id)
{
    auto it = m_conns.find(id);
    if (it == m_conns.end()) return;
    Connection& c = *it->second;
    char buf[64 * 1024];
    // A few reads at a time: one busy asker does not starve the others.
    for (int i = 0; i < 16; ++i) {
        const ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
        if (n > 0) {
            c.reader.Feed(buf, n);
            if (c.reader.Read().state == ir::Request::State::Bad) return Drop(id);
            continue;
        }
        if (n == 0) {
            c.read->setEnabled(false);
            c.reader.End();
            return Take(c);
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN) break;
        return Drop(id);
    }
    // All unfinished requests together stay within their bound: the oldest go first.
    qsizetype buffered = 0;
    for (const auto& [k, o] : m_conns)
        if (!o->reader.Done()) buffered += o->reader.Bytes();
    while (buffered > kMaxBufferedBytes) {
        auto oldest = m_conns.end();
        for (auto o = m_conns.begin(); o != m_conns.end(); ++o)
            if (!o->second->reader.Done()) {
                oldest = o;
                break;
            }
        if (oldest == m_conns.end()) break;
        buffered -= oldest->second->reader.Bytes();
        Drop(oldest->first);
    }
}

void SingleInstance::Take(Connection& c)
{
    const ir::Request& r = c.reader.Read();
    if (r.state == ir::Request::State::Raise) {
        Send(c, ir::kAnswer, true);
        emit raiseRequested();
        return;
    }
    if (r.state != ir::Request::State::Open) return Drop(c.id);
    QStringList files;
    QList<QByteArray> absolute;
    for (const QByteArray& name : r.files) {
        // A relative name means a folder only the asker knew.
        if (!name.startsWith('/')) c.refused.append({name, ir::Reason::Relative});
        else absolute << name;
    }
    const bool taking = !takingFiles || takingFiles();
    if (absolute.isEmpty() || !taking) {
        for (const QByteArray& name : absolute) c.refused.append({name, ir::Reason::Closing});
        Send(c, ir::EncodeRefusal(c.refused), true);
        emit raiseRequested();
        return;
    }
    for (const QByteArray& name : absolute) files << QString::fromStdU16String(FromFileName(name.toStdString()));
    c.serving = true;
    c.lastWait = NowMs();
    const quint64 id = c.id;
    Send(c, ir::kWait, false);
    // An asker already gone (the "wait" could not be sent) wants nothing.
    if (m_conns.count(id) == 0) return;
    // c may be gone once a handler has run.
    emit filesHanded(id, files);
    emit raiseRequested();
}

void SingleInstance::Answer(quint64 request, const QList<ir::NotTaken>& notTaken)
{
    auto it = m_conns.find(request);
    if (it == m_conns.end() || !it->second->serving || it->second->answered) return;
    Connection& c = *it->second;
    c.serving = false;
    Send(c, ir::EncodeRefusal(c.refused + notTaken), true);
}

bool SingleInstance::AskerWaiting(quint64 request) const
{
    auto it = m_conns.find(request);
    return it != m_conns.end() && it->second->serving && !Hung(it->second->fd);
}

void SingleInstance::Send(Connection& c, const QByteArray& bytes, bool last)
{
    c.out += bytes;
    if (last) c.answered = true;
    Flush(c.id);
}

void SingleInstance::Flush(quint64 id)
{
    auto it = m_conns.find(id);
    if (it == m_conns.end()) return;
    Connection& c = *it->second;
    while (!c.out.isEmpty()) {
        const ssize_t n = ::send(c.fd, c.out.constData(), size_t(c.out.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            c.out.remove(0, n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            c.write->setEnabled(true);
            return;
        }
        return Drop(id);
    }
    c.write->setEnabled(false);
    if (c.answered) Drop(id);
}

void SingleInstance::Drop(quint64 id) { m_conns.erase(id); }

void SingleInstance::Sweep()
{
    const qint64 now = NowMs();
    std::vector<quint64> gone;
    for (auto& [id, c] : m_conns) {
        if (c->answered) continue;
        if (!c->serving) {
            if (now - c->since > kRequestTimeMs) gone.push_back(id);
        } else if (now - c->lastWait >= kWaitEveryMs) {
            c->lastWait = now;
            // An asker that gave up is forgotten: its files are not answered for.
            if (Hung(c->fd)) gone.push_back(id);
            else c->out += ir::kWait;
        }
    }
    for (quint64 id : gone) Drop(id);
    for (auto& [id, c] : m_conns)
        if (!c->out.isEmpty() && !c->write->isEnabled()) c->write->setEnabled(true);
    if (m_listenNotifier && !m_listenNotifier->isEnabled()) m_listenNotifier->setEnabled(true);

    // The socket file removed or replaced (a clean-up of the folder): made
    // again while the lock file is still the one held; a lock file replaced
    // is locked anew, and one that another process holds now ends the hand-over.
    if (!m_lock->Held()) return;
    if (m_listenFd >= 0 && InodeOf(Bytes(m_socketPath)) == m_socketIno) return;
    ::mkdir(Bytes(m_folder).c_str(), 0700);
    if (!m_lock->Names(m_lockPath)) {
        auto fresh = std::make_unique<CInstanceLock>();
        if (fresh->TryLock(m_lockPath) != CInstanceLock::Result::Held) {
            StopListening();
            m_sweep->stop();
            return;
        }
        m_lock = std::move(fresh);
    }
    Listen();
}

// --- The asker ---------------------------------------------------------------------

SingleInstance::Outcome SingleInstance::AskRunningInstance(const QByteArray& request, int timeoutMs)
{
    // Driven by the event loop: the answer may come from this very thread
    // (tests run both ends in one process). The first instance may still be
    // starting: a connection refused is tried again until the time is up.
    // Each sign of the instance gives it the time again, up to the limit.
    QEventLoop loop;
    QTimer silence, limit;
    silence.setSingleShot(true);
    limit.setSingleShot(true);
    int fd = -1;
    std::unique_ptr<QSocketNotifier> readable, writable;
    ir::AnswerReader reader;
    qsizetype written = 0;
    bool done = false;
    m_refused = Refused::Silent;
    auto finish = [&](Refused how) {
        if (done) return;
        done = true;
        m_refused = how;
        loop.quit();
    };
    auto onReadable = [&] {
        char buf[64 * 1024];
        for (;;) {
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n > 0) {
                silence.start(timeoutMs);
                reader.Feed(buf, n);
                if (reader.Done()) return finish(Refused::Garbled);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EAGAIN) return;
            return finish(Refused::Closed);
        }
    };
    auto onWritable = [&] {
        while (written < request.size()) {
            const ssize_t n =
                ::send(fd, request.constData() + written, size_t(request.size() - written), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                written += n;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EAGAIN) return;
            return finish(Refused::Closed);
        }
        // The end of the request: nothing more will follow it.
        ::shutdown(fd, SHUT_WR);
        writable->setEnabled(false);
    };
    std::function<void()> tryConnect = [&] {
        if (done) return;
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        const Address address(Bytes(m_socketPath));
        if (fd >= 0 && address.Ok() && ::connect(fd, address.Get(), address.Size()) == 0) {
            readable = std::make_unique<QSocketNotifier>(qintptr(fd), QSocketNotifier::Read);
            writable = std::make_unique<QSocketNotifier>(qintptr(fd), QSocketNotifier::Write);
            QObject::connect(readable.get(), &QSocketNotifier::activated, &loop, onReadable);
            QObject::connect(writable.get(), &QSocketNotifier::activated, &loop, onWritable);
            return;
        }
        if (fd >= 0) ::close(fd);
        fd = -1;
        // Not listening yet, or its queue full: again shortly.
        QTimer::singleShot(50, &loop, tryConnect);
    };
    QObject::connect(&silence, &QTimer::timeout, &loop, [&] { finish(Refused::Silent); });
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] { finish(Refused::Working); });
    silence.start(timeoutMs);
    limit.start(std::max(timeoutMs, kHandOverLimitMs));
    QTimer::singleShot(0, &loop, tryConnect);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    readable.reset();
    writable.reset();
    if (fd >= 0) ::close(fd);
    const ir::Answer& a = reader.Read();
    if (a.state == ir::Answer::State::Taken) return Outcome::Forwarded;
    if (a.state == ir::Answer::State::Refused) {
        m_notTaken = a.notTaken;
        return Outcome::NotTaken;
    }
    if (a.state == ir::Answer::State::Bad) m_refused = Refused::Garbled;
    return Outcome::NoAnswer;
}
