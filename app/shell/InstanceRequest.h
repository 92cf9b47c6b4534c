#pragma once
// What a second start and the running instance say over the instance
// socket. File names travel as the bytes the system gave them (no
// decoding), each ended by a NUL, which no name holds.
//
// The request: "raise\n" (come forward) or "open N\n" and N absolute names;
// then the asker shuts its sending side, and only that end makes the request
// whole: a byte more, however late it comes, spoils it.
// The answer: "wait\n" now and then while the files are being opened and
// their list saved; then "ok\n" (every file is in a list on disk, or the
// raise is done) or "refused N\n" and N records "REASON NAME\0" naming each
// file that is not.
//
// Both are read as the bytes arrive, each byte looked at once.
#include <QByteArray>
#include <QList>

namespace instancerequest {

// A request past this is not one of ours: far beyond what a command line
// can carry (the system's limit on arguments is 2 MiB by default).
inline constexpr qsizetype kMaxBytes = 4 * 1024 * 1024;
// Lines: the longest is "refused " and a 20-digit count.
inline constexpr qsizetype kMaxLine = 32;

inline constexpr char kWait[] = "wait\n";
inline constexpr char kAnswer[] = "ok\n";

// Why a file handed over is not in a list on disk.
enum class Reason {
    Relative,  // not an absolute name: whose folder it is relative to is not known here
    Closing,   // the program was closing and took no more files
    Unopened,  // it could not be opened or added (its box said why), or its question was declined
    Unkept,    // opened, but the program closed before its list was on disk
};
const char* ReasonWord(Reason r);

struct NotTaken {
    QByteArray name;
    Reason reason = Reason::Unopened;
    bool operator==(const NotTaken&) const = default;
};

// No files: the raise alone.
QByteArray Encode(const QList<QByteArray>& files);
QByteArray EncodeRefusal(const QList<NotTaken>& notTaken);

struct Request {
    enum class State {
        Incomplete,  // more bytes, or the end, to come
        Raise,
        Open,        // files holds the names
        Bad,         // not a request of ours: the connection is dropped
    };
    State state = State::Incomplete;
    QList<QByteArray> files;
};

// A request as its bytes arrive.
class RequestReader {
public:
    // The bytes that came; Bad at once when they cannot begin or continue one.
    void Feed(const char* data, qsizetype n);
    void Feed(const QByteArray& b) { Feed(b.constData(), b.size()); }
    // The sender's end: the request is whole (Raise, Open) or Bad.
    void End();
    const Request& Read() const { return m_r; }
    qsizetype Bytes() const { return m_bytes; }
    bool Done() const { return m_ended || m_r.state == Request::State::Bad; }

private:
    void Fail();

    Request m_r;
    QByteArray m_line;     // the first line so far
    QByteArray m_name;     // the name being read
    qsizetype m_count = -1;  // names announced; -1 before the line
    qsizetype m_bytes = 0;
    bool m_raise = false;
    bool m_ended = false;
};

// Whole bytes at once, then the end (tests, and a reading of a kept request).
Request Decode(const QByteArray& bytes);

struct Answer {
    enum class State { Incomplete, Taken, Refused, Bad };
    State state = State::Incomplete;
    QList<NotTaken> notTaken;
    int waits = 0;  // "wait" lines so far
};

// The running instance's answer as its bytes arrive.
class AnswerReader {
public:
    void Feed(const char* data, qsizetype n);
    // The connection closed: an answer not whole by then stays as it is
    // (Incomplete: it was cut off).
    const Answer& Read() const { return m_a; }
    bool Done() const { return m_a.state != Answer::State::Incomplete; }

private:
    void Fail();

    Answer m_a;
    QByteArray m_line;
    QByteArray m_record;
    qsizetype m_count = -1;
    qsizetype m_bytes = 0;
};

}  // namespace instancerequest
