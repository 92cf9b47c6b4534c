#pragma once
// A watched file is claimed before it is read: renamed, within its folder,
// to a hidden name that marks it as this program folder's. The rename is
// atomic on local disks, NFS and SMB alike, so of two programs watching one
// folder exactly one wins each file; the loser finds the name gone. A claim
// is hidden (a leading '.'), so no scan ever takes it as a marker, and it
// names its program folder's key, so each program finishes only its own.
//
//   .NAME.KEY-N.claim   (NAME the file's own name, N a free number)
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The key of a program folder on this machine: a hash of the host name and
// the folder's path, 16 hex digits (a program folder restored in place keeps
// it; two machines, or two folders, do not share it).
std::string ClaimKey(const std::string& programFolder);

// The own name of the file a claim of key holds; none for any other entry.
std::optional<std::string> ClaimedName(std::string_view entry, std::string_view key);

// The entries of dir that are claims of key (names, unsorted).
std::vector<std::string> ListClaims(const std::string& dir, std::string_view key);

enum class ClaimResult {
    Claimed,       // the file lies at claim now
    Gone,          // another program claimed it first, or it was removed
    Unchangeable,  // the folder cannot be changed (a read-only share): read it in place
    Failed,        // anything else: tried again later
};
// Claims dir/name for key; claim receives the claim's path.
ClaimResult Claim(const std::string& dir, const std::string& name, std::string_view key, std::string& claim);

// Puts a claimed file back under its own name when that name is free; false
// when it cannot be (the claim then stays).
bool GiveBack(const std::string& claim, const std::string& path);
