#pragma once
// The two watched data directories: a file found there is claimed (renamed
// to this program folder's hidden name, so no other program takes it too),
// becomes a job through the list's door, and is deleted only once the list
// holding that job is on disk (the list's rule). The record of taken sources
// beside the last-task file answers a kill in between.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "jobs/DataDirScan.h"
#include "jobs/FileStamp.h"

class CJobList;

class CWatchedFolders {
public:
    explicit CWatchedFolders(CJobList& list) : m_list(list) {}
    CWatchedFolders(const CWatchedFolders&) = delete;
    CWatchedFolders& operator=(const CWatchedFolders&) = delete;

    CDataDirScanner& Scanner() { return m_scanner; }

    // Before this run writes any list: which one the last run left.
    void Begin();
    // At every poll step: the record read once the loaded list is the
    // keeper's, and the sources whose list is on disk deleted.
    void Look();
    // One look at a watched folder (unitFlag 1: the 0.0254 mm folder). A
    // file is taken only while the list can be kept: its job joins the list,
    // the record of taken sources and then the list go to the disk, and the
    // file is deleted once that list is kept. While either cannot be written
    // no file is taken and the status bar says why, until a write succeeds.
    void Scan(int unitFlag);

    // How often a list or record that could not be written is tried again
    // while watched files wait, and how long the status bar's note of it
    // stands before it is shown again.
    static constexpr int64_t kRetryNs = int64_t{3} * 1000 * 1000 * 1000;
    static constexpr int64_t kBlockedNoteNs = int64_t{8} * 1000 * 1000 * 1000;
    // How long a retry waits for the writer's answer on the service's thread.
    static constexpr std::chrono::milliseconds kRetryWait{40};

private:
    // The record beside the last-task file ("" without a program folder).
    std::string TakenPath() const;
    // The start's look at the record: each file deleted, remembered or
    // forgotten; without a record to trust, files whose job is listed stay.
    void LoadTakenOnce();
    // The files of a watched folder (this program's claims too) as entries
    // of the record would name them.
    std::vector<TakenSource> FilesOf(const std::u16string& dir) const;
    // Writes the record as the scanner holds it: 0 or errno.
    int SaveTaken();
    // A scanned file's job: the record first, then the list.
    void Take(ScanOutcome& o);
    // Deletes the files whose list is kept; says which cannot be.
    void RemoveKeptSources();
    // Whether a file may be taken now; tries the failed writes again when due.
    bool CanTake();
    void Block(int error);
    void NoteBlocked();
    void Note(std::u16string text);

    CJobList& m_list;
    // All below: the service's thread only.
    CDataDirScanner m_scanner;
    bool m_begun = false;
    bool m_takenLoaded = false;              // the record was read at start
    bool m_recordDirty = false;              // the record on disk is not the scanner's
    bool m_blocked = false;                  // files are left where they are
    int m_blockError = 0;                    // why: errno (0: not known; -1: the last run's list is not ours)
    bool m_blockNoted = false;               // said since it began
    int64_t m_nextRetryNs = 0;               // scanner clock
    int64_t m_lastNoteNs = 0;                // scanner clock of our last note
    std::u16string m_sameFolderNoted;        // the folder named as both, when said
};
