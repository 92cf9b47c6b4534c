/*
 * File commands behind the main window's menus, working on the job list through `CJobService`.
 * Plot files are added by name: a DXF file goes straight in, while a PLT file may first ask for
 * its unit, and `PltFileUnit` then chooses millimetres or mils. Test files and task files replace
 * the current list. Export writes the list as HPGL after an optional replace question. Task file
 * opening and saving run under `WhileBusy`, and their failures are reported with a status name.
 */
#include "app/frame/FileCommands.h"

#include <sys/stat.h>


#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

#include "app/frame/FrameAsks.h"
#include "app/frame/FrameViews.h"
#include "jobs/ExportName.h"
#include "jobs/JobService.h"
#include "import/PlotImport.h"
#include "app/text/AppMessage.h"
#include "app/text/CodeText.h"
#include "app/text/FileFilters.h"
#include "app/text/TaskFileText.h"
#include "app/text/WaitCursor.h"
#include "model/ProgramData.h"
#include "model/Settings.h"
#include "model/Text.h"

namespace {

// `OnTestPlt` indexes this table, bounded by `kTestFileCount`.
const char* const kTestFiles[CFileCommands::kTestFileCount] = {"10x10.plt", "20x20.plt", "30x30.plt", "40x40.plt",
                                                               "50x50.plt"};

QString Q(const std::u16string& s) { return QString::fromStdU16String(s); }
std::u16string U(const QString& s) { return s.toStdU16String(); }

// Any path `stat` succeeds on counts as existing, a directory included.
bool FileExists(const std::u16string& path)
{
    struct stat st {};
    return ::stat(ToUtf8(path).c_str(), &st) == 0;
}

}  // namespace

// The list reference is taken from the service once and used by every command.
CFileCommands::CFileCommands(CJobService& service, const FrameAsks& asks, const FrameViews& views)
    : m_service(service), m_list(service.List()), m_asks(asks), m_views(views)
{
}

// --- Adding files ------------------------------------------------------------

void CFileCommands::OnAddPrintFile()
{
    const QString path = m_asks.askOpenFile(QStringLiteral("Add File"), AddFileFilters());
    if (!path.isEmpty()) AddPrintFile(path);
}

bool CFileCommands::AddPrintFile(const QString& path)
{
    if (IsDxfFileName(U(path))) return ImportDxfFile(path);
    return ImportPltFile(path);
}

bool CFileCommands::ImportPltFile(const QString& path)
{
    // The unit question is skipped while `UnitNoHintNextTime` is set. Declining it adds nothing
    // and returns false.
    if (UnitNoHintNextTime.load() == 0 && !m_asks.askPltUnit()) return false;
    // A `PltFileUnit` of 1 reads the file in mils, and any other value in the default unit.
    return AddThroughService(path, PltFileUnit.load() == 1);
}

bool CFileCommands::ImportDxfFile(const QString& path)
{
    // DXF files are never read in mils.
    return AddThroughService(path, false);
}

bool CFileCommands::AddThroughService(const QString& path, bool mil)
{
    // Any nonzero result from the service counts as added.
    return m_service.AddPrintFile(U(path), mil) != 0;
}

QString CFileCommands::AddFileFilters()
{
    return PlotFileFilters();
}

QString CFileCommands::TestFilePath(int index)
{
    // The name is looked for first in the program directory, then through `FindProgramData`. If
    // neither finds it, the program directory path is returned anyway, so the import reports the
    // missing file.
    const QString name = QStringLiteral("TestPlt/") + QLatin1String(kTestFiles[index]);
    const QString inProgramDir = Q(theSettings.Path(Slot::ProgramDir)) + name;
    if (QFileInfo::exists(inProgramDir)) return inProgramDir;
    const std::string shipped = FindProgramData(QFile::encodeName(name).toStdString());
    if (!shipped.empty()) return QFile::decodeName(QByteArray::fromStdString(shipped));
    return inProgramDir;
}

void CFileCommands::OnTestPlt(int index)
{
    // Indices outside the table are ignored.
    if (index < 0 || index >= kTestFileCount) return;
    // An empty list skips the question.
    const std::vector<JobId> asked = m_list.Ids();
    if (!asked.empty() &&
        !m_asks.askQuestion(CodeText("提示", "Note"), CodeText("打开调机文件将清空当前任务列表，是否继续？",
                                                                 "Opening a test file empties the job list. Go on?")))
        return;
    // Only the ids seen before the question are deleted, then the test file is imported.
    m_list.Delete(asked);
    ImportPltFile(TestFilePath(index));
}

// --- Export and task files ---------------------------------------------------

void CFileCommands::OnExportListAsPlt()
{
    const QString chosen =
        m_asks.askSaveFile(QString(), ExportFileFilters());
    if (chosen.isEmpty()) return;
    // The replace question is asked only when `ExportNameFor` appended an extension and that file
    // exists.
    const ExportName name = ExportNameFor(U(chosen));
    if (name.appended && FileExists(name.path) &&
        !m_asks.askQuestion(CodeText("提示", "Note"),
                            Q(name.path) + CodeText(" 已存在，是否替换？", " exists already. Replace it?")))
        return;
    std::string error;
    // On failure the exporter's error text is shown as a warning.
    if (!m_list.Doc().ExportHpgl(name.path, &error))
        ShowAppMessage(m_views.window, QMessageBox::Warning, QString::fromStdString(error));
}

void CFileCommands::OnOpenTaskFile()
{
    // Ids are taken before the open dialog, so jobs imported while it is open are not counted
    // among those the file replaces.
    const std::vector<JobId> asked = m_list.Ids();
    const QString path =
        m_asks.askOpenFile(QString(), TaskFileFilter());
    if (path.isEmpty()) return;
    OpenTaskFileAsked(asked, path);
}

bool CFileCommands::OpenTaskFile(const QString& path)
{
    return OpenTaskFileAsked(m_list.Ids(), path);
}

bool CFileCommands::OpenTaskFileAsked(const std::vector<JobId>& asked, const QString& path)
{
    // The file replaces the list the operator saw; jobs imported while the
    // dialog was open follow it (or stay where they were when it fails).
    const TaskFileStatus s = WhileBusy([&] { return m_list.Replace(U(path), asked); });
    // One wording however the file came: as at start.
    if (s != TaskFileStatus::Ok) ShowAppMessage(m_views.window, QMessageBox::Warning, TaskFileOpenFailure(path, s));
    // True only for `TaskFileStatus::Ok`; every other status has already been shown.
    return s == TaskFileStatus::Ok;
}

void CFileCommands::OnSaveTaskFile()
{
    // A list that already has a path saves there without asking.
    QString path = Q(m_list.Doc().CurrentPath());
    if (path.isEmpty())
        path = m_asks.askSaveFile(QString(), TaskFileFilter());
    if (path.isEmpty()) return;
    // The extension is added unless present in any letter case, so "jobs" becomes "jobs.orlattask"
    // while "a.ORLATTASK" stays as it is.
    if (!path.endsWith(QStringLiteral(".orlattask"), Qt::CaseInsensitive)) path += QStringLiteral(".orlattask");
    const TaskFileStatus s = WhileBusy([&] { return m_list.SaveTaskFile(U(path)); });
    // A failed save names the path and the status.
    if (s != TaskFileStatus::Ok)
        ShowAppMessage(m_views.window, QMessageBox::Warning,
                       CodeText("任务文件无法保存：", "The task file cannot be saved: ") + path + CodeText("（", " (") +
                           QLatin1String(TaskFileStatusName(s)) + CodeText("）", ")"));
}
