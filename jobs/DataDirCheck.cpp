/*
 * Decides whether a chosen folder may become a data directory. CheckDataDir refuses the root, the
 * program folder and the other data directory, and asks first when the folder holds files. Folder
 * identity comes from SameFolder, which compares inodes, or from canonical paths.
 */
#include "jobs/DataDirCheck.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {
fs::path Canonical(const std::string& p)
{
    std::error_code ec;
    // Symbolic links are resolved in the part that exists; on error, lexical normalization still
    // lets paths be compared.
    fs::path c = fs::weakly_canonical(fs::path(p), ec);
    if (ec) c = fs::path(p).lexically_normal();
    // "/a/b/" and "/a/b" are the same folder.
    if (c.has_relative_path() && !c.has_filename()) c = c.parent_path();
    return c;
}
}  // namespace

bool IsFolderEmpty(const std::string& folder)
{
    std::error_code ec;
    fs::directory_iterator it(fs::path(folder), fs::directory_options::skip_permission_denied, ec);
    if (ec) return true;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) return true;
        std::error_code typeError;
        // On a type error is_directory gives false, so the entry counts as a file and the folder
        // as not empty.
        if (!it->is_directory(typeError)) return false;
    }
    return true;
}

bool SameFolder(const std::string& a, const std::string& b)
{
    if (a.empty() || b.empty()) return false;
    struct stat sa {}, sb {};
    // The same device and inode mean one folder under any spelling; canonical paths are compared
    // only when either stat fails.
    if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return Canonical(a) == Canonical(b);
}

DataDirChoice CheckDataDir(const std::string& chosen, const std::string& programDir, const std::string& otherDataDir)
{
    DataDirChoice c;
    c.path = chosen;
    // An empty choice becomes "/" and is returned with the default Refused verdict and Root
    // refusal.
    if (c.path.empty() || c.path.back() != '/') c.path += '/';
    if (chosen.empty()) return c;
    const fs::path canon = Canonical(chosen);
    if (canon == canon.root_path()) return c;  // "/" or what resolves to it
    if (!programDir.empty() && canon == Canonical(programDir)) {
        c.refusal = DataDirRefusal::ProgramFolder;
        return c;
    }
    // An empty other data directory never matches, since SameFolder returns false for it.
    if (SameFolder(chosen, otherDataDir)) {
        c.refusal = DataDirRefusal::OtherDataDir;
        return c;
    }
    c.refusal = DataDirRefusal::None;
    c.verdict = IsFolderEmpty(c.path) ? DataDirVerdict::Take : DataDirVerdict::AskFirst;
    return c;
}
