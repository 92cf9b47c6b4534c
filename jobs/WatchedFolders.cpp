#include "jobs/WatchedFolders.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "jobs/DataDirCheck.h"
#include "jobs/DataDirScanName.h"
#include "jobs/JobList.h"
#include "jobs/StopPoint.h"
#include "jobs/TakenAtStart.h"
#include "jobs/TakenSourcesFile.h"
#include "jobs/TaskFileReason.h"
#include "jobs/WatchedClaim.h"
#include "jobs/Texts.h"
#include "model/Settings.h"
#include "model/Text.h"

namespace {
// Why files are left in the folders when it is no write's errno.
constexpr int kNotOurs = -1;  // the last run's list is not the keeper's
}  // namespace

void CWatchedFolders::Note(std::u16string text)
{
    m_lastNoteNs = m_scanner.nowNs();
    m_list.Note(std::move(text), 10000);
}

void CWatchedFolders::Begin()
{
    if (m_begun) return;
    m_begun = true;
    m_scanner.claimKey = ClaimKey(ToUtf8(theSettings.Path(Slot::ProgramDir)));
}

void CWatchedFolders::Look()
{
    LoadTakenOnce();
    RemoveKeptSources();
}

void CWatchedFolders::Scan(int unitFlag)
{
    if (theSettings.Get(Slot::AutoAddToList) == 0) return;
    const std::u16string dir = theSettings.WatchedDir(unitFlag);
    if (dir.empty()) return;
    if (unitFlag != 0 && SameFolder(ToUtf8(dir), ToUtf8(theSettings.WatchedDir(0)))) {
        // One folder for both: its files are taken once, as the first folder's.
        if (m_sameFolderNoted != dir) {
            m_sameFolderNoted = dir;
            Note(Tr(u"数据目录2与数据目录1是同一个目录，其中的文件只按数据目录1（0.0250mm）导入一次：",
                    u"Data directory 2 is the same folder as data directory 1; its files are taken once, in "
                    u"0.0250 mm units: ") +
                 dir);
        }
        return;
    }
    LoadTakenOnce();
    if (!CanTake()) return;
    ScanOutcome o = m_scanner.ScanOnce(dir, unitFlag != 0);
    if (o.page) Take(o);
    if (!o.message.empty()) Note(std::move(o.message));
}

std::string CWatchedFolders::TakenPath() const
{
    const std::u16string& folder = theSettings.Path(Slot::ProgramDir);
    if (folder.empty()) return {};
    std::string path = ToUtf8(folder);
    if (path.back() != '/') path += '/';
    return path + kTakenSourcesName;
}

void CWatchedFolders::LoadTakenOnce()
{
    // The loaded list must be the keeper's: the jobs of the last run are in it.
    if (m_takenLoaded || !m_list.Keeper().Owned()) return;
    m_takenLoaded = true;
    const std::string path = TakenPath();
    if (path.empty()) return;
    RemoveTakenTemporaries(path);
    TakenRead r = ReadTakenSources(path);
    if (r.status == TakenRead::Damaged || r.status == TakenRead::Unreadable) {
        std::u16string text = Tr(u"已取文件的记录已损坏，已忽略：", u"The record of taken files is damaged and was ignored: ") +
                              FromUtf8(path);
        if (r.status == TakenRead::Unreadable)
            text += Tr(u"（", u" (") + FromUtf8(std::strerror(r.error)) + Tr(u"）", u")");
        Note(std::move(text));
    }
    std::vector<std::u16string> doubts;
    // Neither taken again nor deleted: it stays under its own name, remembered.
    const auto doubt = [&](TakenSource source) {
        if (!source.claim.empty() && GiveBack(source.claim, source.path)) source.claim.clear();
        source.kind = TakenKind::Kept;
        m_scanner.Hold(source);
        doubts.push_back(ShownFileName(source.path.substr(source.path.rfind('/') + 1)));
    };
    bool changed = r.status != TakenRead::Ok;
    if (r.status == TakenRead::Ok) {
        for (TakenSource& source : r.sources) {
            // Another program folder's claim (its record copied here) is its own.
            if (!source.claim.empty() &&
                !ClaimedName(std::string_view(source.claim).substr(source.claim.rfind('/') + 1), m_scanner.claimKey)) {
                changed = true;
                continue;
            }
            const std::optional<FileStamp> now = StampOfPath(source.Location());
            const TakenVerdict verdict = TakenAtStart(source, now, ListHoldsJob(m_list.Pages(), source));
            if (now) source.stamp = *now;  // with its device from here on
            switch (verdict) {
            case TakenVerdict::Remember: m_scanner.Hold(source); break;
            case TakenVerdict::Forget:
            case TakenVerdict::Retake: changed = true; break;  // a claim left is taken by the next scan
            case TakenVerdict::Doubt:
                changed = true;
                doubt(source);
                break;
            case TakenVerdict::Delete:
                changed = true;
                if (!m_scanner.removeFile(source.Location())) {
                    source.kind = TakenKind::Kept;
                    m_scanner.Hold(source);
                    Note(Tr(u"已导入，但文件无法删除：", u"Imported, but the file cannot be deleted: ") +
                         ShownFileName(source.path.substr(source.path.rfind('/') + 1)));
                }
                break;
            }
        }
    } else {
        // Without a record to trust, a file whose job the list already holds
        // by name and time is not taken again.
        for (const int unit : {0, 1}) {
            const std::u16string dir16 = theSettings.WatchedDir(unit);
            if (dir16.empty() || (unit == 1 && SameFolder(ToUtf8(dir16), ToUtf8(theSettings.WatchedDir(0))))) continue;
            for (TakenSource& source : FilesOf(dir16)) {
                if (ListHoldsJob(m_list.Pages(), source)) doubt(std::move(source));
            }
        }
    }
    if (!doubts.empty()) {
        std::u16string names;
        for (size_t i = 0; i < doubts.size() && i < 5; ++i) names += (i > 0 ? u", " : u"") + doubts[i];
        if (doubts.size() > 5) names += u", …";
        Note(Tr(u"以下文件的任务可能已在列表中，文件留在原处未导入：",
                u"The job of these files may already be in the list; they stay where they are, not taken: ") +
             names);
    }
    m_scanner.TakeRecordChanged();
    if ((changed && r.status != TakenRead::Missing) || !doubts.empty()) SaveTaken();
}

std::vector<TakenSource> CWatchedFolders::FilesOf(const std::u16string& dir16) const
{
    std::vector<TakenSource> files;
    const std::string dir = ToUtf8(dir16);
    const std::u16string shownDir = dir16.back() == u'/' ? dir16 : dir16 + u'/';
    const std::string slashed = dir.back() == '/' ? dir : dir + '/';
    const auto add = [&](const std::string& name, const std::string& at) {
        struct stat st {};
        if (::stat(at.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
        TakenSource s;
        s.path = slashed + name;
        if (at != s.path) s.claim = at;
        s.stamp = StampOf(st);
        s.jobTime = st.st_mtim.tv_sec;
        s.jobName = ToUtf8(shownDir + ShownFileName(name));
        files.push_back(std::move(s));
    };
    for (const std::string& claim : ListClaims(dir, m_scanner.claimKey))
        add(*ClaimedName(claim, m_scanner.claimKey), slashed + claim);
    for (const std::string& name : CDataDirScanner::ListFiles(dir)) add(name, slashed + name);
    return files;
}

int CWatchedFolders::SaveTaken()
{
    const std::string path = TakenPath();
    m_scanner.TakeRecordChanged();
    const int error = path.empty() ? ENOENT : WriteTakenSources(path, m_scanner.TakenRecord());
    m_recordDirty = error != 0;
    return error;
}

void CWatchedFolders::Take(ScanOutcome& o)
{
    TakenSource source = o.source;
    m_scanner.Hold(source);
    // The record first: a kill from here on finds the file in it.
    if (const int error = SaveTaken(); error != 0) {
        // Not taken after all: the file stays for a later look.
        m_scanner.Release(source.Location());
        o.message.clear();
        Block(error);
        NoteBlocked();
        StopPoint("take-refused");
        return;
    }
    StopPoint("source-recorded");
    m_list.Add(std::move(o.page), 0);
    m_scanner.SetTicket(source.Location(), m_list.Ticket());
    if (m_list.Keeper().Failing()) Block(m_list.KeepError());
    RemoveKeptSources();
}

void CWatchedFolders::RemoveKeptSources()
{
    const CSaveRule& rule = m_list.Rule();
    // The record says so before any file goes: a kill in between then finds
    // the file's job safe. Where it cannot be written the files go all the
    // same (an entry whose file is gone is forgotten at the next start).
    if (m_scanner.MarkDurable([&rule](KeepTicket t) { return rule.Kept(t); }) && m_takenLoaded) SaveTaken();
    const std::vector<std::u16string> stuck = m_scanner.RemoveDurable();
    // A record that could not be written while files wait is tried again by
    // CanTake, at its pace; one left behind names deleted files (forgotten at
    // the next start) or pending ones that are kept now (kept again then).
    const bool changed = m_scanner.TakeRecordChanged();
    if (m_takenLoaded && (changed || (m_recordDirty && !m_blocked))) {
        if (const int error = SaveTaken(); error != 0) Block(error);
    }
    for (const std::u16string& name : stuck)
        Note(Tr(u"已导入，但文件无法删除：", u"Imported, but the file cannot be deleted: ") + name);
}

bool CWatchedFolders::CanTake()
{
    CLastTaskKeeper& keeper = m_list.Keeper();
    if (!keeper.Owned()) {
        // The last run's list is still unread, or could be neither read nor
        // set aside: nothing taken now could be kept.
        Block(kNotOurs);
    } else if (m_blocked || keeper.Failing()) {
        const int64_t now = m_scanner.nowNs();
        if (!m_blocked || now >= m_nextRetryNs) {
            int error = m_recordDirty || m_blocked ? SaveTaken() : 0;
            if (error == 0 && keeper.Failing()) {
                m_list.KeepAgain();
                // The writer's answer, briefly: a list that fails again fails
                // at once; one still being written is judged at the next try.
                const std::optional<KeepOutcome> o = keeper.Flush(kRetryWait);
                int keepError = m_list.KeepError();
                if (o && o->kind == KeepOutcome::Failed && o->error != 0) keepError = o->error;
                if (keeper.Failing() || !m_list.Rule().Kept(keeper.Ticket()))
                    error = keepError != 0 ? keepError : m_blockError;
            }
            if (error == 0 && !keeper.Failing() && m_list.Rule().Kept(keeper.Ticket())) {
                if (m_blocked) {
                    m_blocked = false;
                    Note(Tr(u"任务列表已能保存，数据目录中的文件继续导入",
                            u"The job list can be saved again; files in the watched folders are taken again"));
                }
                return true;
            }
            Block(error);
        }
    } else {
        return true;
    }
    NoteBlocked();
    StopPoint("take-refused");
    return false;
}

void CWatchedFolders::Block(int error)
{
    if (!m_blocked) {
        m_blocked = true;
        m_blockNoted = false;
    }
    m_blockError = error;
    m_nextRetryNs = m_scanner.nowNs() + kRetryNs;
}

void CWatchedFolders::NoteBlocked()
{
    // Said at once, then again while it lasts.
    if (m_blockNoted && m_scanner.nowNs() - m_lastNoteNs < kBlockedNoteNs) return;
    m_blockNoted = true;
    const std::u16string reason = m_blockError > 0           ? FromUtf8(std::strerror(m_blockError))
                                  : m_blockError == kNotOurs ? Tr(u"上次的任务列表未能读入", u"the last task list could not be read")
                                                             : TaskFileReasonText(TaskFileStatus::WriteFailed);
    Note(Tr(u"任务列表无法保存到 ", u"The job list cannot be saved in ") + theSettings.Path(Slot::ProgramDir) + Tr(u"（", u" (") +
         reason + Tr(u"）", u")") +
         Tr(u"：数据目录中的文件留在原处，直到能保存为止",
            u": files in the watched folders stay where they are until it can be saved"));
}
