#include "app/shell/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "model/Text.h"

CInstanceLock::~CInstanceLock()
{
    if (m_fd < 0) return;
    // Emptied while still held: the pid of a process gone names nobody. The
    // file stays: removing it would let a start lock a new file while a late
    // one locks the old.
    if (::ftruncate(m_fd, 0) != 0) {
    }
    ::close(m_fd);
}

CInstanceLock::Result CInstanceLock::TryLock(const QString& path)
{
    if (m_fd >= 0) return Result::Held;
    const std::string p = ToUtf8(path.toStdU16String());
    // O_NOFOLLOW: a link in its place is not ours to follow.
    const int fd = ::open(p.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
    if (fd < 0) {
        m_error = errno;
        return Result::Failed;
    }
    int r;
    do r = ::flock(fd, LOCK_EX | LOCK_NB);
    while (r != 0 && errno == EINTR);
    if (r != 0) {
        m_error = errno;
        ::close(fd);
        return m_error == EWOULDBLOCK ? Result::Busy : Result::Failed;
    }
    m_fd = fd;
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
        // The lock holds all the same; only the note of who holds it is missing.
    }
    return Result::Held;
}

bool CInstanceLock::Names(const QString& path) const
{
    if (m_fd < 0) return false;
    struct stat held {}, there {};
    if (::fstat(m_fd, &held) != 0) return false;
    if (::lstat(ToUtf8(path.toStdU16String()).c_str(), &there) != 0) return false;
    return held.st_dev == there.st_dev && held.st_ino == there.st_ino;
}
