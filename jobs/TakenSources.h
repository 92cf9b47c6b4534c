#pragma once
// The record of watched files taken as jobs and not deleted yet. A file is
// deleted only once the list holding its job is on disk; the record, written
// before that list, lets the next start tell a file whose job is safe on
// disk (delete it) from one whose list never reached the disk (take it). A
// file that could not be deleted (a read-only folder, a share) stays in the
// record so that it is taken once while it is unchanged.
//
// Plain text: a first line naming the format, one line per file, and a last
// line with the count of files and a checksum of all before it, so that a
// record zero-filled, emptied or cut short at a line end reads as damaged:
//
//   orlat-taken-sources 2
//   KIND INO SIZE MTIME_NS JOB_TIME PATH CLAIM JOB
//   end COUNT CHECKSUM
//
// KIND is "pending" (its list may not be on disk yet), "durable" (it was;
// the file is still to be deleted) or "kept" (it stays: it could not be
// deleted, or whether the list holds its job is not known); INO SIZE
// MTIME_NS identify the file as it was read (no device number: a share
// mounted again gets a new one); JOB_TIME and JOB (the name, UTF-8) the job
// it became; PATH is the file's own path and CLAIM the name it was claimed
// under in the same folder ("-": read in place, the folder cannot be
// changed). In PATH, CLAIM and JOB every byte outside '!'..'~', and '%'
// itself, is written as %XX. CHECKSUM is the 64-bit FNV-1a of the bytes
// before the last line, 16 hex digits. It is read strictly: anything else,
// even one line, makes the whole record damaged.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "jobs/FileStamp.h"

enum class TakenKind { Pending, Durable, Kept };

struct TakenSource {
    TakenKind kind = TakenKind::Pending;
    std::string path;          // the file's own path (the job is named by it)
    std::string claim;         // where it lies while claimed (same folder); empty: at path
    FileStamp stamp;           // the file as it was read (dev 0: read from the record)
    int64_t jobTime = 0;       // the job it became: its time
    std::string jobName;       // and its name (UTF-8)
    bool operator==(const TakenSource&) const = default;

    const std::string& Location() const { return claim.empty() ? path : claim; }
    bool Kept() const { return kind == TakenKind::Kept; }
};

std::string EncodeTakenSources(const std::vector<TakenSource>& sources);
// None when the text is not such a record (a file named twice included).
std::optional<std::vector<TakenSource>> ParseTakenSources(std::string_view text);
