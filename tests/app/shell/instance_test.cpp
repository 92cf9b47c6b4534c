// Guards: two instances on one program folder, one instance for two folders, a second start told "taken" for files not answered for, a request taken with bytes past its end, a lock or socket left behind that blocks the next start, a listener worn down by idle or endless connections.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/shell/InstanceKey.h"
#include "app/shell/InstanceLock.h"
#include "app/shell/InstanceRequest.h"
#include "app/shell/SingleInstance.h"

namespace {

TEST(InstanceKey, EveryDistinctProgramFolderIsItsOwnInstance)
{
    // One folder per machine: names that differ in a digit, a blank or a
    // character whose low byte is a letter's once shared one instance.
    const std::pair<QString, QString> distinct[] = {
        {"/srv/cutter1/", "/srv/cutter2/"},
        {"/opt/cut 2/", "/opt/cut_2/"},
        {"/opt/cut-2/", "/opt/cut_2/"},
        {"/home/\u0141ukasz/", "/home/Aukasz/"},
        {"/\u4E2D/", "/\u6587/"},
    };
    for (const auto& [a, b] : distinct) EXPECT_NE(InstanceKey(a, "OrlatCenter"), InstanceKey(b, "OrlatCenter")) << a.toStdString();
    EXPECT_NE(InstanceKey("/srv/c/", "OrlatCenter"), InstanceKey("/srv/c/", "OrlatCenter2"));
    // The pair reads one way only: folder and name are not simply joined.
    EXPECT_NE(InstanceKey("/srv/ab", "c"), InstanceKey("/srv/a", "bc"));

    // One folder however it is written, through a symbolic link too.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir("cutter1"));
    const QString real = dir.filePath("cutter1");
    ASSERT_TRUE(QFile::link(real, dir.filePath("link")));
    const QString key = InstanceKey(real + "/", "OrlatCenter");
    for (const QString& same : {real, real + "/./", dir.filePath("link") + "/"}) EXPECT_EQ(InstanceKey(same, "OrlatCenter"), key) << same.toStdString();

    // Short enough for a socket path, whatever the folder.
    EXPECT_LE(InstanceKey("/" + QString(4000, 'a') + "/", "OrlatCenter").size(), 40);
}

// The request is read as it arrives, whole only at the sender's end, and
// spoiled by any byte past it however the bytes are cut.
TEST(InstanceRequest, EveryRequestReadsBackWholeAndNoPartOfOneIsTaken)
{
    namespace ir = instancerequest;
    const QList<QByteArray> sets[] = {
        {},
        {"/m/a.plt"},
        {"/m/with blank.DXF", "/m/line\nbreak.plt", "/m/\xE6\xA0\x87.plt", "/m/\xB2\xE2\xCA\xD4.plt", "/m/t.orlattask"},
    };
    for (const QList<QByteArray>& files : sets) {
        const QByteArray wire = ir::Encode(files);
        SCOPED_TRACE(wire.toStdString());
        const ir::Request whole = ir::Decode(wire);
        EXPECT_EQ(whole.state, files.isEmpty() ? ir::Request::State::Raise : ir::Request::State::Open);
        EXPECT_EQ(whole.files, files);
        for (qsizetype cut = 0; cut <= wire.size(); ++cut) {
            // Cut short: nothing is taken.
            if (cut < wire.size()) {
                ASSERT_EQ(ir::Decode(wire.left(cut)).state, ir::Request::State::Bad) << cut;
            }
            // In two reads, a byte past the end in the second or in a read of its own.
            const QByteArray a = wire.left(cut), b = wire.mid(cut);
            for (int where = 1; where < 3; ++where) {
                ir::RequestReader r;
                r.Feed(a);
                r.Feed(where == 1 ? b + "x" : b);
                if (where == 2) r.Feed(QByteArray("x"));
                r.End();
                ASSERT_EQ(r.Read().state, ir::Request::State::Bad) << cut << " " << where;
            }
            ir::RequestReader r;
            r.Feed(a);
            r.Feed(b);
            r.End();
            ASSERT_EQ(r.Read().files, files) << cut;
        }
    }
    for (const char* bad : {"hello\n", "open\n", "open 0\n", "open -1\n", "open +1\n", "open 1x\n", "raise \n",
                            "open 99999999999999999999\n", "x"})
        EXPECT_EQ(ir::Decode(QByteArray(bad)).state, ir::Request::State::Bad) << bad;
    // A NUL right after the line is an empty name.
    EXPECT_EQ(ir::Decode(QByteArray("open 1\n\0", 8)).state, ir::Request::State::Bad);
    // A line that never ends is refused before its end; a request past the
    // limit as soon as it passes it.
    ir::RequestReader longLine;
    longLine.Feed(QByteArray(40, 'o'));
    EXPECT_EQ(longLine.Read().state, ir::Request::State::Bad);
    ir::RequestReader big;
    big.Feed(QByteArray("open 1\n"));
    for (qsizetype n = 0; n <= ir::kMaxBytes; n += 64 * 1024) big.Feed(QByteArray(64 * 1024, 'a'));
    EXPECT_EQ(big.Read().state, ir::Request::State::Bad);
}

// The answer: waits, then "ok" or the files refused with why, however cut.
TEST(InstanceRequest, TheAnswerNamesEachFileNotTakenWithWhy)
{
    namespace ir = instancerequest;
    const QList<ir::NotTaken> refused = {{"/m/\xB2\xE2.plt", ir::Reason::Unopened},
                                         {"rel/a b.plt", ir::Reason::Relative},
                                         {"/m/c.plt", ir::Reason::Unkept},
                                         {"/m/d.plt", ir::Reason::Closing}};
    const QByteArray wire = QByteArray(ir::kWait) + ir::kWait + ir::EncodeRefusal(refused);
    for (qsizetype cut = 0; cut <= wire.size(); ++cut) {
        ir::AnswerReader r;
        r.Feed(wire.constData(), cut);
        if (cut < wire.size()) {
            EXPECT_EQ(r.Read().state, ir::Answer::State::Incomplete) << cut;
        }
        r.Feed(wire.constData() + cut, wire.size() - cut);
        ASSERT_EQ(r.Read().state, ir::Answer::State::Refused) << cut;
        EXPECT_EQ(r.Read().notTaken, refused);
        EXPECT_EQ(r.Read().waits, 2);
    }
    ir::AnswerReader ok;
    ok.Feed(ir::kAnswer, 3);
    EXPECT_EQ(ok.Read().state, ir::Answer::State::Taken);
    const QByteArray bad[] = {"yes\n", QByteArray("refused 1\nodd /m/a\0", 20), "refused 0\n"};
    for (const QByteArray& b : bad) {
        ir::AnswerReader r;
        r.Feed(b.constData(), b.size());
        EXPECT_EQ(r.Read().state, ir::Answer::State::Bad) << b.toStdString();
    }
}

// The raw ends of the protocol, as another program (or a stray tool) would use them.
class RawClient {
public:
    explicit RawClient(const QString& path)
    {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un sa{};
        sa.sun_family = AF_UNIX;
        const QByteArray p = path.toUtf8();
        if (p.size() >= qsizetype(sizeof sa.sun_path)) return;
        std::memcpy(sa.sun_path, p.constData(), size_t(p.size()));
        m_ok = ::connect(m_fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    }
    ~RawClient()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;
    bool Ok() const { return m_ok; }
    // As much as the socket takes now (the listener may close it midway).
    void Send(const QByteArray& b)
    {
        qsizetype at = 0;
        while (at < b.size()) {
            const ssize_t n = ::send(m_fd, b.constData() + at, size_t(b.size() - at), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                at += n;
                continue;
            }
            if (n < 0 && errno == EAGAIN) {
                // The listener reads from the event loop.
                QCoreApplication::processEvents();
                continue;
            }
            return;
        }
    }
    void End() { ::shutdown(m_fd, SHUT_WR); }
    // Whether the instance closed this connection (waits for it, pumping the events).
    bool Closed(int ms = 10000)
    {
        return QTest::qWaitFor(
            [&] {
                char buf[256];
                const ssize_t n = ::recv(m_fd, buf, sizeof buf, MSG_DONTWAIT);
                if (n > 0) m_got.append(buf, n);
                return n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR);
            },
            ms);
    }
    const QByteArray& Got() const { return m_got; }

private:
    int m_fd = -1;
    bool m_ok = false;
    QByteArray m_got;
};

TEST(SingleInstance, TheSecondAsksTheFirstToComeForward)
{
    QTemporaryDir dir;
    int raised = 0;
    {
        SingleInstance first(QStringLiteral("k"), dir.path());
        QObject::connect(&first, &SingleInstance::raiseRequested, [&] { ++raised; });
        ASSERT_EQ(first.Acquire(), SingleInstance::Outcome::First);
        SingleInstance second(QStringLiteral("k"), dir.path());
        EXPECT_EQ(second.Acquire(), SingleInstance::Outcome::Forwarded);
        EXPECT_EQ(raised, 1);
        SingleInstance other(QStringLiteral("other"), dir.path());
        EXPECT_EQ(other.Acquire(), SingleInstance::Outcome::First);
    }
    // The first has ended: the next start runs, its lock file still there.
    EXPECT_TRUE(QFile::exists(dir.filePath("k.lock")));
    SingleInstance next(QStringLiteral("k"), dir.path());
    EXPECT_EQ(next.Acquire(), SingleInstance::Outcome::First);
}

// "Taken" only once the first has answered for every file; what it did not
// take is named, with why; a relative name is refused on arrival.
TEST(SingleInstance, TheSecondEndsOnceTheFirstAnswersAndLearnsWhatWasNotTaken)
{
    namespace ir = instancerequest;
    QTemporaryDir dir;
    SingleInstance first(QStringLiteral("k"), dir.path());
    QStringList handed;
    quint64 request = 0;
    int raised = 0;
    bool answer = true;
    QList<ir::NotTaken> refuse;
    QObject::connect(&first, &SingleInstance::filesHanded, [&](quint64 r, const QStringList& f) {
        handed += f;
        request = r;
        EXPECT_TRUE(first.AskerWaiting(r));
        // Later, from the event loop, as the program answers once its list is kept.
        if (answer) QTimer::singleShot(1200, &first, [&, r] { first.Answer(r, refuse); });
    });
    QObject::connect(&first, &SingleInstance::raiseRequested, [&] { ++raised; });
    ASSERT_EQ(first.Acquire(), SingleInstance::Outcome::First);

    const QStringList files = {"/m/a.plt", "/m/b b.dxf", "/m/t.orlattask"};
    SingleInstance second(QStringLiteral("k"), dir.path());
    ASSERT_EQ(second.Acquire(files, 5000), SingleInstance::Outcome::Forwarded);
    EXPECT_EQ(handed, files);
    EXPECT_EQ(raised, 1);

    refuse = {{"/m/a.plt", ir::Reason::Unopened}};
    SingleInstance third(QStringLiteral("k"), dir.path());
    ASSERT_EQ(third.Acquire({"/m/a.plt", "/m/c.plt"}, 5000), SingleInstance::Outcome::NotTaken);
    EXPECT_EQ(third.NotTakenFiles(), refuse);

    // Relative names go no further than the listener.
    RawClient raw(first.SocketPath());
    ASSERT_TRUE(raw.Ok());
    handed.clear();
    refuse.clear();
    raw.Send(ir::Encode({"../x.plt", "/m/d.plt", "y.plt"}));
    raw.End();
    ASSERT_TRUE(raw.Closed());
    EXPECT_EQ(handed, QStringList{"/m/d.plt"});
    ir::AnswerReader got;
    got.Feed(raw.Got().constData(), raw.Got().size());
    ASSERT_EQ(got.Read().state, ir::Answer::State::Refused) << raw.Got().toStdString();
    EXPECT_EQ(got.Read().notTaken,
              (QList<ir::NotTaken>{{"../x.plt", ir::Reason::Relative}, {"y.plt", ir::Reason::Relative}}));

    // Closing, the first takes no more files and says so; it still comes forward.
    first.takingFiles = [] { return false; };
    SingleInstance late(QStringLiteral("k"), dir.path());
    EXPECT_EQ(late.Acquire({"/m/late.plt"}, 5000), SingleInstance::Outcome::NotTaken);
    EXPECT_EQ(late.NotTakenFiles(), (QList<ir::NotTaken>{{"/m/late.plt", ir::Reason::Closing}}));
    EXPECT_EQ(late.Acquire(), SingleInstance::Outcome::Forwarded);

    // An asker that gives up is forgotten: no answer is owed to it.
    first.takingFiles = {};
    answer = false;
    SingleInstance impatient(QStringLiteral("k"), dir.path());
    EXPECT_EQ(impatient.Acquire({"/m/e.plt"}, 300), SingleInstance::Outcome::NoAnswer);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !first.AskerWaiting(request); }, 5000));
}

// A peer on the socket that is not this program's current self: one that
// hangs up on the request refuses at once, one that never answers once the
// time is up; neither counts as taken.
TEST(SingleInstance, AnInstanceThatDoesNotTakeTheFilesIsToldApart)
{
    for (const bool hangUp : {true, false}) {
        SCOPED_TRACE(hangUp ? "hangs up" : "silent");
        QTemporaryDir dir;
        SingleInstance probe(QStringLiteral("k"), dir.path());
        CInstanceLock held;
        ASSERT_EQ(held.TryLock(probe.LockPath()), CInstanceLock::Result::Held);
        // One that reads the request and hangs up; one that never even accepts.
        QLocalServer peer;
        int silent = -1;
        if (hangUp) {
            ASSERT_TRUE(peer.listen(probe.SocketPath()));
            QObject::connect(&peer, &QLocalServer::newConnection, [&] {
                QLocalSocket* s = peer.nextPendingConnection();
                QObject::connect(s, &QLocalSocket::readyRead, s, [s] {
                    s->readAll();
                    s->disconnectFromServer();
                });
            });
        } else {
            silent = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un sa{};
            sa.sun_family = AF_UNIX;
            const QByteArray p = probe.SocketPath().toUtf8();
            ASSERT_LT(p.size(), qsizetype(sizeof sa.sun_path));
            std::memcpy(sa.sun_path, p.constData(), size_t(p.size()));
            ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
            ASSERT_EQ(::listen(silent, 4), 0);
        }
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(probe.Acquire({"/m/a.plt"}, hangUp ? 10000 : 300), SingleInstance::Outcome::NoAnswer);
        EXPECT_EQ(probe.Refusal(), hangUp ? SingleInstance::Refused::Closed : SingleInstance::Refused::Silent);
        EXPECT_LT(t.elapsed(), 3000);
        if (silent >= 0) ::close(silent);
    }
}

TEST(SingleInstance, AHeldLockWithoutAnswerGivesUpInTime)
{
    QTemporaryDir dir;
    SingleInstance probe(QStringLiteral("k"), dir.path());
    CInstanceLock held;
    ASSERT_EQ(held.TryLock(probe.LockPath()), CInstanceLock::Result::Held);
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(probe.Acquire(300), SingleInstance::Outcome::NoAnswer);
    EXPECT_GE(t.elapsed(), 250);
    EXPECT_LT(t.elapsed(), 3000);
}

// What a dead instance, a power cut or a stray copy leaves never blocks a
// start: a socket file, an empty lock file, a lock naming another pid.
TEST(SingleInstance, FilesLeftBehindBlockNoStart)
{
    const std::pair<const char*, QByteArray> leftovers[] = {
        {"k.sock", "x"}, {"k.lock", ""}, {"k.lock", "1\n"}, {"k.lock", QByteArray(5000, 'z')}};
    for (const auto& [name, bytes] : leftovers) {
        SCOPED_TRACE(name + (" " + bytes.left(8).toStdString()));
        QTemporaryDir dir;
        {
            QFile stale(dir.filePath(name));
            ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
            stale.write(bytes);
        }
        SingleInstance first(QStringLiteral("k"), dir.path());
        ASSERT_EQ(first.Acquire(), SingleInstance::Outcome::First);
        SingleInstance second(QStringLiteral("k"), dir.path());
        EXPECT_EQ(second.Acquire(), SingleInstance::Outcome::Forwarded);
    }
}

// Idle connections, a request that never ends and one past the limit wear
// nothing down: the oldest unfinished make room, the rest are closed in
// time, and a real second start is answered all the while. A socket file
// removed is made again.
TEST(SingleInstance, TheListenerStaysUpUnderIdleAndEndlessConnections)
{
    namespace ir = instancerequest;
    QTemporaryDir dir;
    SingleInstance first(QStringLiteral("k"), dir.path());
    QObject::connect(&first, &SingleInstance::filesHanded, [&](quint64 r, const QStringList&) {
        QTimer::singleShot(0, &first, [&, r] { first.Answer(r, {}); });
    });
    ASSERT_EQ(first.Acquire(), SingleInstance::Outcome::First);

    std::vector<std::unique_ptr<RawClient>> idle;
    for (int i = 0; i < 200; ++i) {
        idle.push_back(std::make_unique<RawClient>(first.SocketPath()));
        ASSERT_TRUE(idle.back()->Ok()) << i;
        if (i % 16 == 0) QCoreApplication::processEvents();
    }
    // Unfinished, within the limit; and one past it.
    RawClient endless(first.SocketPath());
    endless.Send("open 1\n" + QByteArray(ir::kMaxBytes / 8, 'a'));
    RawClient tooBig(first.SocketPath());
    tooBig.Send("open 1\n" + QByteArray(ir::kMaxBytes + 1, 'a'));
    EXPECT_TRUE(tooBig.Closed());

    SingleInstance second(QStringLiteral("k"), dir.path());
    EXPECT_EQ(second.Acquire({"/m/a.plt"}, 5000), SingleInstance::Outcome::Forwarded);
    EXPECT_LE(first.Connections(), SingleInstance::kMaxConnections);
    // Given their time, the unfinished are all closed.
    EXPECT_TRUE(endless.Closed(SingleInstance::kRequestTimeMs + 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.Connections() == 0; }, SingleInstance::kRequestTimeMs + 5000));

    ASSERT_TRUE(QFile::remove(first.SocketPath()));
    SingleInstance third(QStringLiteral("k"), dir.path());
    EXPECT_EQ(third.Acquire({"/m/b.plt"}, 5000), SingleInstance::Outcome::Forwarded);
}

}  // namespace
