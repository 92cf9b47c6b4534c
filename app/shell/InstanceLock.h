#pragma once
// The lock that says one instance runs: a kernel lock (flock) on the lock
// file, held by the open file for the life of the process. The kernel drops
// it when the process ends, however it ends, so a file left behind (by a
// kill, a power cut, a stray copy; empty or not) never blocks a start.
// The file holds the holder's pid as a line, for people and tests to read.
#include <QString>

class CInstanceLock {
public:
    enum class Result {
        Held,     // this process holds it now
        Busy,     // another process holds it
        Failed,   // the file cannot be opened or locked (Error() says why)
    };
    CInstanceLock() = default;
    ~CInstanceLock();
    CInstanceLock(const CInstanceLock&) = delete;
    CInstanceLock& operator=(const CInstanceLock&) = delete;

    Result TryLock(const QString& path);
    bool Held() const { return m_fd >= 0; }
    // Whether the file at path is still the one held (not removed or replaced).
    bool Names(const QString& path) const;
    // errno of the last failure.
    int Error() const { return m_error; }

private:
    int m_fd = -1;  // the locked file, close-on-exec: a child must not keep the lock
    int m_error = 0;
};
