/*
 * Builds stamps from stat and compares them, telling whether a file is still the version seen
 * earlier.
 */
#include "jobs/FileStamp.h"

#include <sys/stat.h>

FileStamp StampOf(const struct stat& st)
{
    return FileStamp{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), st.st_size,
                     int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec};
}

std::optional<FileStamp> StampOfPath(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return StampOf(st);
}

bool SameVersion(const FileStamp& was, const FileStamp& now)
{
    if (was.size != now.size || was.mtimeNs != now.mtimeNs) return false;
    // A stored dev of 0, or a different device, skips the inode check.
    return was.dev == 0 || was.dev != now.dev || was.ino == now.ino;
}
