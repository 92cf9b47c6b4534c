/*
 * Encodes and parses the bytes between a second start and the running instance. A request is
 * either "raise\n" or "open N\n" followed by N names, each ended by a NUL. An answer may begin
 * with any number of wait lines, then either the plain answer line or "refused N\n" followed by N
 * records of the form "reason name", each ended by a NUL. Both readers take bytes in chunks of any
 * size and fall to Bad on any deviation or when a size limit is passed. Encode and EncodeRefusal
 * write exactly what RequestReader and AnswerReader accept.
 */
#include "app/shell/InstanceRequest.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace instancerequest {

namespace {
constexpr char kRaise[] = "raise\n";
constexpr char kOpen[] = "open ";
constexpr char kRefused[] = "refused ";

// The count after a word: decimal digits only, 1 .. limit; -1 when not.
qsizetype CountAfter(const QByteArray& line, qsizetype from, qsizetype limit)
{
    // The last byte of the line, its newline, is left out. Leading zeros pass: "open 02\n" gives
    // 2.
    const QByteArray digits = line.mid(from, line.size() - from - 1);
    // At most 12 digits keeps n well within qsizetype before the range check.
    if (digits.isEmpty() || digits.size() > 12) return -1;
    qsizetype n = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n >= 1 && n <= limit ? n : -1;
}

}  // namespace

const char* ReasonWord(Reason r)
{
    switch (r) {
    case Reason::Relative: return "relative";
    case Reason::Closing: return "closing";
    case Reason::Unopened: return "unopened";
    case Reason::Unkept: return "unkept";
    }
    // Reached only for a value outside the enum.
    return "unopened";
}

QByteArray Encode(const QList<QByteArray>& files)
{
    // No files means the request to bring the instance forward.
    if (files.isEmpty()) return kRaise;
    // For example, files a and b encode as "open 2\na\0b\0".
    QByteArray out = kOpen + QByteArray::number(files.size()) + '\n';
    for (const QByteArray& f : files) out += f + '\0';
    return out;
}

QByteArray EncodeRefusal(const QList<NotTaken>& notTaken)
{
    // With nothing refused, the answer is the same line that AnswerReader reads as Taken.
    if (notTaken.isEmpty()) return kAnswer;
    QByteArray out = kRefused + QByteArray::number(notTaken.size()) + '\n';
    for (const NotTaken& n : notTaken) out += QByteArray(ReasonWord(n.reason)) + ' ' + n.name + '\0';
    return out;
}

// --- The request ---------------------------------------------------------------

void RequestReader::Fail()
{
    m_r = Request{Request::State::Bad, {}};
    m_name.clear();
    m_line.clear();
}

void RequestReader::Feed(const char* data, qsizetype n)
{
    // Bad is final: once a request fails, later bytes are ignored.
    if (n <= 0 || m_r.state == Request::State::Bad) return;
    // Anything after the end, or after a whole raise or a whole list, spoils it.
    if (m_ended || m_raise || m_r.state == Request::State::Open) return Fail();
    m_bytes += n;
    // The total over all chunks is limited, not only each chunk.
    if (m_bytes > kMaxBytes) return Fail();
    const char* p = data;
    const char* const end = data + n;
    if (m_count < 0) {
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        const char* upTo = nl ? nl + 1 : end;
        m_line.append(p, upTo - p);
        if (m_line.size() > kMaxLine) return Fail();
        if (!nl) {
            // Neither word can begin so: refused before its line ends.
            const qsizetype k = std::min<qsizetype>(m_line.size(), 5);
            // A partial first line must still be a prefix of one of the two words. "ope" waits for
            // more bytes, and "rx" fails at once. At most 5 bytes are compared, the length of
            // "open ".
            if (m_line.left(k) != QByteArray(kRaise).left(k) && m_line.left(k) != QByteArray(kOpen).left(k)) Fail();
            return;
        }
        p = upTo;
        if (m_line == kRaise) {
            m_raise = true;
            // Bytes after "raise\n" in the same chunk spoil the request.
            if (p != end) Fail();
            return;
        }
        if (!m_line.startsWith(kOpen)) return Fail();
        m_count = CountAfter(m_line, qsizetype(sizeof kOpen - 1), kMaxBytes / 2);
        if (m_count < 0) return Fail();
    }
    while (p < end) {
        // A byte beyond the last name fails here, before any more of it is stored.
        if (m_r.files.size() == m_count) return Fail();  // past the last name
        const char* nul = static_cast<const char*>(std::memchr(p, '\0', static_cast<size_t>(end - p)));
        if (!nul) {
            // A name split across chunks is stored until its NUL arrives.
            m_name.append(p, end - p);
            return;
        }
        m_name.append(p, nul - p);
        // Two NULs in a row would give an empty name, and that fails.
        if (m_name.isEmpty()) return Fail();
        m_r.files.append(std::exchange(m_name, QByteArray()));
        p = nul + 1;
    }
    if (m_r.files.size() == m_count) m_r.state = Request::State::Open;
}

void RequestReader::End()
{
    if (m_ended || m_r.state == Request::State::Bad) return;
    m_ended = true;
    // Only a whole raise, or a list with all its names, is accepted at the end; anything cut short
    // is Bad.
    if (m_raise) m_r.state = Request::State::Raise;
    else if (m_r.state != Request::State::Open) Fail();
}

Request Decode(const QByteArray& bytes)
{
    RequestReader r;
    r.Feed(bytes);
    r.End();
    return r.Read();
}

// --- The answer ------------------------------------------------------------------

void AnswerReader::Fail()
{
    m_a.state = Answer::State::Bad;
    m_a.notTaken.clear();
}

void AnswerReader::Feed(const char* data, qsizetype n)
{
    if (Done() || n <= 0) return;
    m_bytes += n;
    // The answer's limit is twice the request's, since each record adds a reason word to a name.
    if (m_bytes > 2 * kMaxBytes) return Fail();
    const char* p = data;
    const char* const end = data + n;
    while (p < end && !Done()) {
        if (m_count < 0) {
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
            const char* upTo = nl ? nl + 1 : end;
            m_line.append(p, upTo - p);
            if (m_line.size() > kMaxLine) return Fail();
            p = upTo;
            // A partial line waits for more bytes.
            if (!nl) return;
            const QByteArray line = std::exchange(m_line, QByteArray());
            if (line == kWait) {
                // Wait lines can come any number of times before the result and are counted.
                ++m_a.waits;
            } else if (line == kAnswer) {
                m_a.state = Answer::State::Taken;
            } else if (line.startsWith(kRefused)) {
                m_count = CountAfter(line, qsizetype(sizeof kRefused - 1), kMaxBytes / 2);
                if (m_count < 0) return Fail();
            } else {
                return Fail();
            }
            continue;
        }
        const char* nul = static_cast<const char*>(std::memchr(p, '\0', static_cast<size_t>(end - p)));
        if (!nul) {
            m_record.append(p, end - p);
            return;
        }
        m_record.append(p, nul - p);
        p = nul + 1;
        const QByteArray record = std::exchange(m_record, QByteArray());
        const qsizetype space = record.indexOf(' ');
        // The record needs a non-empty word before its first space and a non-empty name after it,
        // so "closing x" passes while " x" and "closing " fail.
        if (space <= 0 || space + 1 == record.size()) return Fail();
        const QByteArray word = record.left(space);
        // The name is everything after the first space, so it can contain spaces itself.
        NotTaken t{record.mid(space + 1), Reason::Unopened};
        bool known = false;
        for (Reason r : {Reason::Relative, Reason::Closing, Reason::Unopened, Reason::Unkept}) {
            if (word == ReasonWord(r)) {
                t.reason = r;
                known = true;
            }
        }
        if (!known) return Fail();
        m_a.notTaken.append(std::move(t));
        // The answer becomes Refused only after the count given in the refused line has been
        // reached.
        if (m_a.notTaken.size() == m_count) m_a.state = Answer::State::Refused;
    }
}

}  // namespace instancerequest
