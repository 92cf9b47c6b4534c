#include "jobs/JobService.h"

#include <sys/stat.h>

#include "jobs/JobEnd.h"
#include "jobs/PlotFileRead.h"
#include "jobs/TaskFileReason.h"
#include "jobs/Texts.h"
#include "model/Settings.h"
#include "model/Text.h"

namespace {

bool FileExists(const std::u16string& path)
{
    struct stat st {};
    return ::stat(ToUtf8(path).c_str(), &st) == 0;
}

bool Quitting() { return theSettings.Get(Slot::Quitting) != 0; }

std::u16string FileNameOf(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u'/');
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// Around work that keeps the service's thread busy: the window shows it.
struct Busy {
    CJobServiceObserver* observer;
    explicit Busy(CJobServiceObserver* o) : observer(o)
    {
        if (observer != nullptr) observer->Working(true);
    }
    ~Busy()
    {
        if (observer != nullptr) observer->Working(false);
    }
};

}  // namespace

CJobService::CJobService(std::function<void(KeepTicket)> beforeWrite) : m_list(std::move(beforeWrite))
{
    m_list.Keeper().SetAfterWrite([this] { Wake(); });
}

CJobService::~CJobService()
{
    // No thread wakes the service from here on.
    m_list.Keeper().SetAfterWrite({});
    theSettings.Set(Slot::Quitting, 1);
    // The runner's destructor ends a job still sending; what waits for a
    // save hears it will not happen.
    m_runner.Close();
    m_list.Rule().Abandon();
}

void CJobService::Wake() const
{
    if (m_wake) m_wake();
}

void CJobService::SetObserver(CJobServiceObserver* observer)
{
    m_observer = observer;
    m_list.SetObserver(observer);
    m_runner.SetObserver(observer);
}

void CJobService::Drain()
{
    m_runner.DrainReports();
    m_list.Rule().Run();
}

void CJobService::SetClosing(bool closing)
{
    m_closing = closing;
    m_runner.SetClosing(closing);
}

void CJobService::Quit()
{
    theSettings.Set(Slot::Quitting, 1);
    m_runner.Close();
    m_list.Rule().Abandon();
}

// --- The clocks ----------------------------------------------------------------

void CJobService::Begin()
{
    theSettings.Set(Slot::Quitting, 0);
    SetClosing(false);
    m_folders.Begin();
    m_list.Keeper().Begin();
}

int CJobService::PollTick()
{
    if (Quitting() || m_closing) return CPollCycle::kCycleEndPauseMs;
    const PollAction a =
        m_pollCycle.Next(FileExists(theSettings.Path(Slot::LastTaskPath)), theSettings.Get(Slot::AutoDelFinish) != 0);
    if (a.step == PollStep::LoadLastTask) LoadLastTask();
    m_folders.Look();
    switch (a.step) {
    case PollStep::ScanMm: m_folders.Scan(0); break;
    case PollStep::ScanMil: m_folders.Scan(1); break;
    case PollStep::DeleteDone: DeleteDoneJobs(); break;
    default: break;
    }
    return a.pauseMs;
}

void CJobService::StartTick() { m_runner.StartTick(m_closing); }

void CJobService::KeepTick()
{
    if (Quitting()) return;
    m_list.Keep();
    m_runner.HoldTick();
    Drain();
}

// --- Commands --------------------------------------------------------------------

void CJobService::LoadLastTask()
{
    const std::u16string path = theSettings.Path(Slot::LastTaskPath);
    LastTaskLoad r;
    {
        Busy busy(m_observer);
        r = m_list.LoadLastTask();
    }
    if (r.status != TaskFileStatus::Ok) {
        std::u16string text = Tr(u"上次的任务列表无法读入：", u"The last task list cannot be read: ") + path +
                              Tr(u"（", u" (") + FromUtf8(TaskFileStatusName(r.status)) + Tr(u"）", u")");
        if (!r.keptAs.empty()) text += Tr(u"\n文件已保存为 ", u"\nThe file was kept as ") + r.keptAs;
        m_list.Note(std::move(text), 0, true);
    }
    if (m_observer != nullptr) m_observer->ListLoaded();
}

JobId CJobService::AddPrintFile(const std::u16string& path, bool mil)
{
    PlotReadResult r;
    {
        Busy busy(m_observer);
        r = ReadPlotFile(path, mil, false);
    }
    if (r.outcome == PlotRead::NotReady && !r.message)
        r.message = {"OpenFileFailed", u"文件打开失败!", u"Open File Failed!"};
    const JobId id = r.page ? m_list.Add(std::move(r.page), 0) : 0;
    if (r.outcome == PlotRead::NoCurves) {
        // Nothing added, which the list alone would not show: said once, in passing.
        m_list.Note(Tr(u"文件中没有图形，未加入任务列表：", u"The file holds no drawing; nothing was added: ") +
                        FileNameOf(path),
                    10000);
    } else if (r.message) {
        m_list.Note(r.message.Text(theSettings.Get(Slot::Language)), 0, true);
    }
    return id;
}

void CJobService::DeleteDoneJobs()
{
    if (Quitting()) return;
    m_list.Change([](PageList& pages) -> std::optional<int> {
        const DoneDeletion d = ::DeleteDoneJobs(pages);
        if (d.deleted == 0) return std::nullopt;
        return d.printingIndex;
    });
}

void CJobService::AfterSave(std::function<void(bool kept)> effect)
{
    m_list.Rule().After(m_list.Keep(), std::move(effect));
}

// --- The close -------------------------------------------------------------------

KeepOutcome CJobService::SaveForClose(const std::function<void()>& pump)
{
    auto drainAndPump = [&] {
        Drain();
        if (pump) pump();
    };
    KeepOutcome o = m_list.Keeper().SaveForClose(drainAndPump);
    if (o.kind != KeepOutcome::Written) return o;
    // Written may mean handed to the disk: the close ends once it is there.
    const KeepTicket t = m_list.Keeper().Ticket();
    while (!m_list.Keeper().WaitDurable(t, std::chrono::milliseconds(20))) {
        if (m_list.Keeper().Failing()) {
            o.kind = KeepOutcome::Failed;
            if (o.status == TaskFileStatus::Ok) o.status = TaskFileStatus::WriteFailed;
            return o;
        }
        drainAndPump();
    }
    m_list.Rule().Run();
    return o;
}
