/*
 * Claims watched files by renaming them to hidden names tagged with a per-program-folder key.
 * ClaimKey makes the key, Claim takes the first free numbered name and renames the file to it,
 * ClaimedName and ListClaims recognise this key's claims in a folder, and GiveBack renames a claim
 * back without overwriting.
 */
#include "jobs/WatchedClaim.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace {

constexpr std::string_view kSuffix = ".claim";
// Room left in a name for the key, the number and the marks around them.
constexpr size_t kNameRoom = NAME_MAX - 40;

std::string Join(const std::string& dir, const std::string& name)
{
    return !dir.empty() && dir.back() == '/' ? dir + name : dir + "/" + name;
}

bool Exists(const std::string& path)
{
    struct stat st {};
    // Any lstat failure other than ENOENT counts as existing, so a name that cannot be checked is
    // skipped rather than renamed over.
    return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

}  // namespace

std::string ClaimKey(const std::string& programFolder)
{
    char host[HOST_NAME_MAX + 1] = {};
    // One byte is kept for the terminating zero; on failure the host part is empty and only the
    // folder feeds the hash.
    if (::gethostname(host, sizeof host - 1) != 0) host[0] = 0;
    uint64_t h = 1469598103934665603ull;
    const auto mix = [&h](std::string_view bytes) {
        for (const char c : bytes) {
            h ^= static_cast<unsigned char>(c);
            h *= 1099511628211ull;
        }
    };
    mix(host);
    // A zero byte between the parts keeps host "ab" with folder "/c" apart from host "a" with
    // folder "b/c".
    mix(std::string_view("\0", 1));
    std::string folder = programFolder;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    mix(folder);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string key(16, '0');
    for (int i = 15; i >= 0; --i, h >>= 4) key[static_cast<size_t>(i)] = kHex[h & 15];
    return key;
}

std::optional<std::string> ClaimedName(std::string_view entry, std::string_view key)
{
    // Example with key K: ".x.plt.K-3.claim" loses ".claim", then "-3", then K, the dot before it
    // and the leading dot, leaving "x.plt".
    if (key.empty() || entry.size() < 2 || entry[0] != '.' || !entry.ends_with(kSuffix)) return std::nullopt;
    entry.remove_suffix(kSuffix.size());
    const size_t dash = entry.rfind('-');
    if (dash == std::string_view::npos || dash + 1 == entry.size()) return std::nullopt;
    for (const char c : entry.substr(dash + 1))
        if (c < '0' || c > '9') return std::nullopt;
    entry = entry.substr(0, dash);
    if (!entry.ends_with(key) || entry.size() < key.size() + 3) return std::nullopt;
    entry.remove_suffix(key.size());
    if (entry.back() != '.') return std::nullopt;
    entry.remove_suffix(1);
    entry.remove_prefix(1);
    return std::string(entry);
}

std::vector<std::string> ListClaims(const std::string& dir, std::string_view key)
{
    std::vector<std::string> names;
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return names;
    while (const dirent* e = ::readdir(d)) {
        // DT_UNKNOWN entries are kept, since some file systems report no type.
        if (e->d_type != DT_REG && e->d_type != DT_UNKNOWN) continue;
        if (ClaimedName(e->d_name, key)) names.emplace_back(e->d_name);
    }
    ::closedir(d);
    return names;
}

ClaimResult Claim(const std::string& dir, const std::string& name, std::string_view key, std::string& claim)
{
    // A very long name is cut in the claim's name only; the record keeps it whole.
    const std::string shortName = name.size() > kNameRoom ? name.substr(0, kNameRoom) : name;
    const std::string from = Join(dir, name);
    // At most 999 numbers are tried; when all of them exist the claim fails.
    for (unsigned n = 1; n < 1000; ++n) {
        // Only this program folder makes claims of its key: a free name stays free.
        claim = Join(dir, "." + shortName + "." + std::string(key) + "-" + std::to_string(n) + std::string(kSuffix));
        if (Exists(claim)) continue;
        if (::rename(from.c_str(), claim.c_str()) == 0) return ClaimResult::Claimed;
        const int error = errno;
        if (error == ENOENT) return ClaimResult::Gone;
        // A permission error means Unchangeable only when the folder itself is not writable for
        // the effective user; otherwise it is Failed and tried again later.
        if ((error == EACCES || error == EPERM || error == EROFS) && ::faccessat(AT_FDCWD, dir.c_str(), W_OK, AT_EACCESS) != 0)
            return ClaimResult::Unchangeable;
        return ClaimResult::Failed;
    }
    return ClaimResult::Failed;
}

bool GiveBack(const std::string& claim, const std::string& path)
{
    // Never over a new file of that name.
    if (::renameat2(AT_FDCWD, claim.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return true;
    // Only an unsupported flag falls back to a plain rename; EEXIST or any other error leaves the
    // claim where it is.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the flag: the small window is the folder's writer's.
    if (Exists(path)) return false;
    return ::rename(claim.c_str(), path.c_str()) == 0;
}
