#include "model/FolderSync.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

int SyncFolderOf(const std::string& path)
{
    const int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder the user may write but not list (mode 0300) cannot be opened
    // to be synced: the name is in place, and there is nothing more to ask.
    if (fd < 0) return errno == EACCES || errno == EPERM ? 0 : errno;
    int error = 0;
    while (::fsync(fd) != 0) {
        if (errno == EINTR) continue;
        if (errno != EINVAL) error = errno;
        break;
    }
    ::close(fd);
    return error;
}
