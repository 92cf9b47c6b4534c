#include "jobs/WatchedFolders.h"

#include <cerrno>
#include <cstring>

#include "jobs/DataDirCheck.h"
#include "jobs/DataDirScanName.h"
#include "jobs/JobList.h"
#include "jobs/StopPoint.h"
#include "jobs/TakenAtStart.h"
#include "jobs/TakenSourcesFile.h"
#include "jobs/TaskFileReason.h"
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
    m_listAtStart = StampOfPath(ToUtf8(theSettings.Path(Slot::LastTaskPath)));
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
    bool changed = r.status != TakenRead::Ok;
    for (TakenSource& source : r.sources) {
        const bool rewritten = !(source.listBefore == m_listAtStart);
        switch (TakenAtStart(source, StampOfPath(source.path), rewritten, ListHoldsJob(m_list.Pages(), source))) {
        case TakenVerdict::Remember: m_scanner.Hold(source); break;
        case TakenVerdict::Forget: changed = true; break;
        case TakenVerdict::Delete:
            changed = true;
            if (!m_scanner.removeFile(source.path)) {
                source.kept = true;
                m_scanner.Hold(source);
                const size_t slash = source.path.rfind('/');
                Note(Tr(u"已导入，但文件无法删除：", u"Imported, but the file cannot be deleted: ") +
                     ShownFileName(source.path.substr(slash + 1)));
            }
            break;
        }
    }
    m_scanner.TakeRecordChanged();
    if (changed && r.status != TakenRead::Missing) SaveTaken();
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
    source.listBefore = StampOfPath(ToUtf8(theSettings.Path(Slot::LastTaskPath)));
    m_scanner.Hold(source);
    // The record first: a kill from here on finds the file in it.
    if (const int error = SaveTaken(); error != 0) {
        // Not taken after all: the file stays for a later look.
        m_scanner.Release(source.path);
        o.message.clear();
        Block(error);
        NoteBlocked();
        StopPoint("take-refused");
        return;
    }
    StopPoint("source-recorded");
    m_list.Add(std::move(o.page), 0);
    m_scanner.SetTicket(source.path, m_list.Ticket());
    if (m_list.Keeper().Failing()) Block(m_list.KeepError());
    RemoveKeptSources();
}

void CWatchedFolders::RemoveKeptSources()
{
    const CSaveRule& rule = m_list.Rule();
    const std::vector<std::u16string> stuck = m_scanner.RemoveDurable([&rule](KeepTicket t) { return rule.Kept(t); });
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
