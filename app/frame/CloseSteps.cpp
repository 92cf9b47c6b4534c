#include "app/frame/CloseSteps.h"

#include <cstring>

#include "app/text/CodeText.h"
#include "jobs/JobService.h"
#include "link/job/JobStart.h"
#include "model/Settings.h"

namespace {

// What the close could not save, with the system's reason when it gave one.
QString ListNotSavedText(const KeepOutcome& saved)
{
    QString why = QLatin1String(TaskFileStatusName(saved.status));
    if (saved.error != 0) why += QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(saved.error));
    return CodeText("任务列表无法保存到 ", "The job list cannot be saved to ") +
           QString::fromStdU16String(theSettings.Path(Slot::LastTaskPath)) + CodeText("（", " (") + why +
           CodeText("）", ")");
}

}  // namespace

CloseResult RunCloseSteps(CJobService& service, const CloseHooks& hooks)
{
    const auto agreed = [&](const QString& title, const QString& text) {
        if (hooks.forced()) return true;
        return hooks.ask(title, text) || hooks.forced();
    };
    CloseResult r;
    if (service.JobRunning() &&
        !agreed(QStringLiteral("提示"), QStringLiteral("机器正在运行,强行关闭可能造成任务失败!\n是否强行关闭程序?")))
        return r;
    // No job starts and no watched file is taken from here on.
    service.SetClosing(true);
    // The job cancelled on the machine first, and its thread's last report
    // taken (Quitting is not set yet), so the list saved next says what the
    // machine did.
    hooks.cancelJob();
    // The list as a close keeps it; a last-task file the poll has not read
    // yet is read into it first, so its jobs are never dropped.
    const KeepOutcome saved = hooks.save();
    if (saved.kind == KeepOutcome::Failed) {
        const QString text = ListNotSavedText(saved);
        if (!agreed(CodeText("提示", "Note"), text + QStringLiteral("\n") + CodeText("仍然退出？", "Close all the same?"))) {
            service.SetClosing(false);
            return r;
        }
        r.failure = text;
    }
    service.Quit();
    hooks.stopWorkers();
    if (hooks.saveSettings) hooks.saveSettings();
    r.close = true;
    // The machine did not let the job go: the sending thread still uses the
    // link and WorkPage, so static destructors must not run under it.
    r.quickExit = g_pSendJobThread != nullptr;
    return r;
}
