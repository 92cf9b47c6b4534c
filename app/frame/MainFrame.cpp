/*
 * Builds the main window and routes its commands. The constructor lays out the list and preview
 * panes, the docked control bar and the status pane. It then makes one QAction per command id from
 * the command table, shared by menu and toolbar. Only after that does it wire the views and create
 * the job run and the file commands that draw through them. Each triggered action goes through
 * OnCommand under GuardEvent, then refreshes the check marks from the settings. The close runs its
 * steps once, with flags against the reentry their event pumping allows; a signal forces the
 * answers and quits the application after the close.
 */
#include "app/frame/MainFrame.h"

#include "app/frame/CloseSteps.h"

#include "jobs/StartButton.h"

#include <unistd.h>

#include <QAction>
#include <QCloseEvent>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSplitter>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QToolBar>
#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "app/commands/FrameCommands.h"
#include "app/commands/ToolbarIcons.h"
#include "app/frame/StatusPane.h"
#include "app/controlbar/ControlBar.h"
#include "app/dialogs/DlgAboutBrelt.h"
#include "app/dialogs/DlgPara.h"
#include "app/joblist/JobListView.h"
#include "jobs/OrlatCenterDoc.h"
#include "app/preview/PreviewView.h"
#include "app/text/AppMessage.h"
#include "app/text/CodeText.h"
#include "app/text/WaitCursor.h"
#include "link/LinkState.h"
#include "link/job/JobStart.h"
#include "model/Settings.h"
#include "model/SettingsFile.h"
#include "model/Text.h"
#include "widgets/EventGuard.h"

// Set at the end of the constructor and cleared by the destructor only when it still points at
// this frame.
CMainFrame* g_pMainFrame = nullptr;

// Resources of a static library are registered by hand.
static void InitFrameResources() { Q_INIT_RESOURCE(icons); }

namespace {

// The list pane's starting height: in the 600-pixel window the preview starts with 600 - 200 =
// 400.
constexpr int kListHeight = 200;

QString Q(const std::u16string& s) { return QString::fromStdU16String(s); }

// A slot body that reports an exception instead of letting it into Qt.
template <class F>
auto Guarded(const char* where, F f)
{
    // Copies where and f into the slot, so the guarded body outlives the call that built it.
    return [where, f] { GuardEvent(where, f); };
}

}  // namespace

CMainFrame::CMainFrame(CJobService& service, QWidget* parent)
    : QMainWindow(parent), m_service(service)
{
    InitFrameResources();
    setWindowTitle(QString::fromLatin1(kTitle));
    setWindowIcon(QIcon(QStringLiteral(":/icons/app.png")));
    resize(800, 600);
    BuildClient();
    BuildMenuAndToolBar();

    // The frame itself answers the program's questions, with itself as the parent of their boxes.
    SetProgramAsks(*this, this);
    // Default writer for settings after a dialog; it can be replaced by assigning another
    // function.
    writeSettings = [](std::string* error) { return SaveSettings(error); };

    // The views are filled before the run exists, so any report the service sends to its new
    // observer finds every function set.
    WireViews();
    m_run = std::make_unique<CJobRun>(m_service, m_views);
    m_files = std::make_unique<CFileCommands>(m_service, *this, m_views);
    // Published last, once the run and the file commands exist.
    g_pMainFrame = this;
}

CMainFrame::~CMainFrame()
{
    if (g_pMainFrame == this) g_pMainFrame = nullptr;
    // The run stops its clocks and joins the link thread before the panes go.
    m_run.reset();
}

void CMainFrame::BringToFront()
{
    if (m_tray != nullptr) m_tray->hide();
    // Clears only the minimised bit, so a maximised window comes back maximised.
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void CMainFrame::WireViews()
{
    m_views.refreshList = [this] { m_listPane->RefreshJobList(); };
    m_views.showJob = [this](int index) { m_previewPane->SetCurrentPage(index); };
    m_views.redrawPreview = [this] { m_previewPane->RedrawBuffered(); };
    m_views.shownJob = [this] { return m_previewPane->CurrentPage(); };
    m_views.drawBandOverlay = [this] { m_previewPane->DrawBandOverlay(); };
    m_views.refreshBar = [this] { UpdateMachineState(); };
    m_views.showStatus = [this](const QString& text, int ms) { statusBar()->showMessage(text, ms); };
    m_views.window = this;
}

void CMainFrame::BuildClient()
{
    m_splitter = new QSplitter(Qt::Vertical, this);
    // Both panes work on the same job list the service owns.
    m_listPane = new CMyListView(m_service.List(), m_splitter);
    m_previewPane = new COrlatCenterView(m_service.List(), m_splitter);
    // A click on a job in the list shows that job's page in the preview.
    connect(m_listPane, &CMyListView::jobClicked, m_previewPane, &COrlatCenterView::SetCurrentPage);
    connect(m_listPane, &CMyListView::deleteDoneRequested, this,
            Guarded("delete done", [this] { m_service.DeleteDoneJobs(); }));
    connect(m_previewPane, &COrlatCenterView::cursorMoved, this, &CMainFrame::ShowCursorPos);
    m_splitter->addWidget(m_listPane);
    m_splitter->addWidget(m_previewPane);
    // The list keeps its height; the preview takes what the window gains.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    // Only the list keeps its size (stretch 0); the preview gains whatever the window gains.
    m_splitter->setSizes({kListHeight, 600 - kListHeight});
    setCentralWidget(m_splitter);

    m_dock = new QDockWidget(this);
    m_dock->setObjectName(QStringLiteral("ControlBarDock"));
    // With no features and an empty title-bar widget, the bar can be neither closed, moved nor
    // floated and shows no title.
    m_dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    m_dock->setTitleBarWidget(new QWidget(m_dock));
    m_bar = new CMyDlgBar(m_dock);
    // The start button passes the list, whether a job runs and the machine status as read at the
    // moment of the press.
    m_bar->SetStartWork([this] { PressStart(m_service.List(), m_service.JobRunning(), MachineStatus.load()); });
    m_dock->setWidget(m_bar);
    addDockWidget(Qt::RightDockWidgetArea, m_dock);

    m_statusPane = new CStatusPane(statusBar());
}

void CMainFrame::BuildMenuAndToolBar()
{
    for (const MenuEntry& top : commandtable::MainMenu()) {
        QMenu* menu = menuBar()->addMenu(commandtable::Translate(top.text));
        // Menus are built before the toolbar, so a shared action already has its menu text when
        // the toolbar adds it.
        AddMenuItems(menu, top.items);
        // The check marks as the menu opens.
        connect(menu, &QMenu::aboutToShow, this, Guarded("check marks", [this] { UpdateCheckMarks(); }));
        // The order of the command table's top entries is the index MainMenu uses.
        m_menus.push_back(menu);
    }

    QToolBar* bar = addToolBar(tr("工具栏"));
    bar->setObjectName(QStringLiteral("ToolBar128"));
    bar->setMovable(false);
    bar->setFloatable(false);
    // With createPopupMenu returning null, the toolbar cannot be hidden by the operator.
    bar->toggleViewAction()->setEnabled(false);
    bar->setIconSize(QSize(32, 32));
    for (uint16_t id : commandtable::ToolbarButtons()) {
        // A zero id in the button list stands for a separator.
        if (id == 0) {
            bar->addSeparator();
            continue;
        }
        QAction* a = ActionFor(id);
        a->setIcon(ToolbarIcon(id));
        bar->addAction(a);
    }

    // Page Up, Page Down and Ctrl+O anywhere in the window. The arrows and
    // Ctrl+1 / Ctrl+2 belong to the view with the focus: the preview takes
    // them itself, the list keeps its own arrows.
    for (const AcceleratorEntry& k : commandtable::Accelerators()) {
        // Only zoom in, zoom out and open task file get window-wide shortcuts; every other
        // accelerator is left to the focused view.
        if (k.command != framecmd::kZoomIn && k.command != framecmd::kZoomOut && k.command != framecmd::kOpenTaskFile)
            continue;
        QAction* a = ActionFor(k.command);
        a->setShortcut(QKeySequence(QString::fromLatin1(k.key)));
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    UpdateCheckMarks();
}

QAction* CMainFrame::ActionFor(uint16_t id)
{
    // One action per id: a second request returns the same action, so the menu and the toolbar
    // share its state.
    if (auto it = m_actions.find(id); it != m_actions.end()) return it->second;
    auto* a = new QAction(this);
    a->setData(int{id});
    const QString status = commandtable::StatusPromptOf(id);
    if (!status.isEmpty()) a->setStatusTip(status);
    const QString tip = commandtable::ToolTipOf(id);
    if (!tip.isEmpty()) a->setToolTip(tip);
    if (framecmd::IsCheckable(id)) a->setCheckable(true);
    // A checkable action flips itself on a click; the marks follow the settings instead.
    connect(a, &QAction::triggered, this, [this, id] {
        OnCommand(id);
        UpdateCheckMarks();
    });
    m_actions.emplace(id, a);
    return a;
}

void CMainFrame::AddMenuItems(QMenu* menu, std::span<const MenuEntry> entries)
{
    for (const MenuEntry& e : entries) {
        switch (e.kind) {
        case MenuEntry::Kind::Separator: menu->addSeparator(); break;
        // Submenus recurse with their own entries, to any depth the table gives.
        case MenuEntry::Kind::SubMenu: AddMenuItems(menu->addMenu(commandtable::Translate(e.text)), e.items); break;
        case MenuEntry::Kind::Command: {
            QAction* a = ActionFor(e.id);
            // The text is set at every appearance of the id; if an id appears twice, the last
            // entry's text is kept.
            a->setText(commandtable::Translate(e.text));
            menu->addAction(a);
            break;
        }
        }
    }
}

QAction* CMainFrame::Action(uint16_t id) const
{
    const auto it = m_actions.find(id);
    // Unlike ActionFor, it never creates an action: an unknown id gives null.
    return it == m_actions.end() ? nullptr : it->second;
}

QMenu* CMainFrame::MainMenu(int index) const
{
    // An index outside the built menus gives null.
    return index >= 0 && index < static_cast<int>(m_menus.size()) ? m_menus[static_cast<size_t>(index)] : nullptr;
}

void CMainFrame::UpdateCheckMarks()
{
    framecmd::CheckInputs in;
    in.language = theSettings.Get(Slot::Language);
    in.connectViaEth = theSettings.Get(Slot::ConnectViaEth);
    in.barVisible = m_bCtrlBarVisible;
    for (auto& [id, a] : m_actions)
        if (a->isCheckable()) a->setChecked(framecmd::IsChecked(id, in));
}

void CMainFrame::OnCommand(uint16_t id)
{
    GuardEvent("command", [this, id] {
        // The range maps to a zero-based index, e.g. kTestFileFirst + 2 gives 2.
        if (id >= framecmd::kTestFileFirst && id <= framecmd::kTestFileLast) {
            m_files->OnTestPlt(id - framecmd::kTestFileFirst);
            return;
        }
        switch (id) {
        case framecmd::kAddPrintFile: m_files->OnAddPrintFile(); break;
        case framecmd::kExportListAsPlt: m_files->OnExportListAsPlt(); break;
        case framecmd::kOpenTaskFile: m_files->OnOpenTaskFile(); break;
        case framecmd::kSaveTaskFile: m_files->OnSaveTaskFile(); break;
        case framecmd::kExit: close(); break;
        case framecmd::kLangChinese: OnLanguageChinese(); break;
        case framecmd::kLangEnglish: OnLanguageEnglish(); break;
        case framecmd::kLangTurkish: OnLanguageTurkish(); break;
        case framecmd::kLinkUsb: OnLinkUsb(); break;
        case framecmd::kLinkEthernet: OnLinkEthernet(); break;
        case framecmd::kMachineParams: OnMachineParams(); break;
        case framecmd::kPlotUnit: OnPlotUnit(); break;
        case framecmd::kFitToScreen: OnFitToScreen(); break;
        case framecmd::kZoomIn: OnZoomIn(); break;
        case framecmd::kZoomOut: OnZoomOut(); break;
        case framecmd::kToggleControlBar: OnToggleControlBar(); break;
        case framecmd::kHideToTray: OnHideToTray(); break;
        case framecmd::kAbout: OnAppAbout(); break;
        // Ids without a handler do nothing.
        default: break;
        }
    });
}

// --- Commands of the menus and toolbar ---------------------------------------

void CMainFrame::OnLanguage(uint16_t id)
{
    const framecmd::LanguageChange c = framecmd::DecideLanguage(id, theSettings.Get(Slot::Language));
    // When the decision says not to act, nothing changes and no notice is shown.
    if (!c.act) return;
    theSettings.Set(Slot::Language, c.language);
    ShowAppMessage(this, QMessageBox::Information, Q(c.notice));
    // The close asks first while a job runs; refused, the program runs on
    // with the new value in memory, written at the next exit.
    close();
}

void CMainFrame::OnLinkUsb() { theSettings.Set(Slot::ConnectViaEth, 0); }

void CMainFrame::OnLinkEthernet() { theSettings.Set(Slot::ConnectViaEth, 1); }

void CMainFrame::SaveAfterDialog()
{
    std::string error;
    // A failure keeps the new values in memory and shows the reason after the fixed text.
    if (!writeSettings(&error))
        ShowAppMessage(this, QMessageBox::Warning,
                       CodeText("设置无法保存：", "The settings cannot be saved: ") + QString::fromStdString(error));
}

void CMainFrame::OnMachineParams()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Zero means no link; the operator is told, yet the dialog still opens.
    if (LinkConnected.load() == 0)
        ShowAppMessage(this, QMessageBox::Information,
                       CodeText("已脱机,将显示默认参数", "Offline!Show default parameter"));
    // The dialog and the save may fail; the view is fitted and repainted in every case.
    struct Refit {
        CMainFrame* f;
        // Runs on every way out of the function, a thrown exception included.
        ~Refit()
        {
            f->m_previewPane->FitToWindow();
            f->m_previewPane->RedrawBuffered();
            f->update();
        }
    } refit{this};
    CDlgPara dlg(this);
    // Settings are written only when the dialog was accepted.
    if (runDialog(dlg)) SaveAfterDialog();
}

void CMainFrame::OnPlotUnit()
{
    // Written only when the unit question returns true.
    if (askPltUnit()) SaveAfterDialog();
}

void CMainFrame::OnFitToScreen() { m_previewPane->OnFitToScreen(); }

void CMainFrame::OnZoomIn() { m_previewPane->OnZoomIn(); }

void CMainFrame::OnZoomOut() { m_previewPane->OnZoomOut(); }

void CMainFrame::OnToggleControlBar()
{
    // Hiding the bar ends any jog held on it (the bar sends the stop).
    m_bCtrlBarVisible = !m_bCtrlBarVisible;
    // The check mark follows m_bCtrlBarVisible, not the dock's own state.
    m_dock->setVisible(m_bCtrlBarVisible);
    UpdateCheckMarks();
}

void CMainFrame::OnAppAbout()
{
    CDlgAboutBrelt dlg(this);
    runDialog(dlg);
}

void CMainFrame::UpdateMachineState()
{
    if (m_bar != nullptr) m_bar->Refresh();
}

void CMainFrame::StartWorkers() { m_run->StartWorkers(); }

// --- Status pane and tray ----------------------------------------------------

void CMainFrame::ShowCursorPos(int x, int y)
{
    m_statusPane->ShowText(Q(framecmd::CursorText(x, y, theSettings.Get(Slot::Language))));
    // Painted at once rather than at the next event-loop pass, so the text keeps up with the
    // moving cursor.
    m_statusPane->repaint();
}

QString CMainFrame::StatusText() const
{
    const QString temporary = statusBar()->currentMessage();
    // A temporary status-bar message wins over the pane's own text while it lasts.
    return temporary.isEmpty() ? m_statusPane->text() : temporary;
}

void CMainFrame::OnHideToTray()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        // No tray to come back from: never hide the window.
        showMinimized();
        return;
    }
    // The tray icon is made on first use and reused by later hides.
    if (m_tray == nullptr) {
        m_tray = new QSystemTrayIcon(QIcon(QStringLiteral(":/icons/app.png")), this);
        m_tray->setToolTip(QStringLiteral("OrlatCenter"));
        connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
            // Only a double click brings the window back; other activations are ignored.
            if (why != QSystemTrayIcon::DoubleClick) return;
            m_tray->hide();
            show();
            activateWindow();
        });
    }
    m_tray->show();
    hide();
}

// --- Close -------------------------------------------------------------------

void CMainFrame::CloseFromSignal()
{
    m_forceClose = true;
    // m_forceClose makes the running or next close take every question as OK; m_signalled makes
    // closeEvent quit the application afterwards.
    m_signalled = true;
    // A close already running (its question open, or waiting for the
    // machine) takes it up: its box is rejected and it goes on as agreed.
    if (m_inClose) return;
    close();
}

bool CMainFrame::PrepareToClose(bool forced)
{
    CloseHooks h;
    h.ask = [this](const QString& title, const QString& text) { return askQuestion(title, text); };
    // Also true when a signal arrives while the steps are already running.
    h.forced = [this, forced] { return forced || m_forceClose; };
    h.cancelJob = [this] { m_run->CancelJobForClose(); };
    h.save = [this] { return WhileBusy([&] { return m_run->SaveForClose(); }); };
    h.stopWorkers = [this] {
        m_run->StopTimers();
        m_run->JoinCommPoll();
    };
    h.saveSettings = saveSettings;
    // The result says whether to close, what could not be saved and whether to leave at once.
    const CloseResult r = RunCloseSteps(m_service, h);
    if (!r.close) return false;
    m_closeFailure = r.failure;
    if (r.quickExit) {
        if (!m_closeFailure.isEmpty()) std::fprintf(stderr, "OrlatCenter: %s\n", qPrintable(m_closeFailure));
        // quick_exit does not flush C streams, so every stream is flushed first; the exit status
        // is 1 when something was not saved.
        std::fflush(nullptr);
        std::quick_exit(m_closeFailure.isEmpty() ? 0 : 1);
    }
    return true;
}

void CMainFrame::closeEvent(QCloseEvent* e)
{
    // Once the steps have run, a later close event is accepted without running them again.
    if (m_closing) {
        e->accept();
        if (m_signalled) QCoreApplication::quit();
        return;
    }
    if (m_inClose) {
        // A second close while the first runs: that one decides (a signal
        // has told it through m_forceClose).
        e->ignore();
        return;
    }
    const bool forced = m_forceClose;
    // Consumed here, so a later close asks again unless a new signal comes.
    m_forceClose = false;
    bool ok = false;
    // The steps pump events, so a second close event can arrive meanwhile and is refused by the
    // check above.
    m_inClose = true;
    try {
        ok = PrepareToClose(forced);
    } catch (...) {
        // If the steps throw, the window closes only when the close was forced.
        ok = forced || m_forceClose;
    }
    m_inClose = false;
    if (!ok) {
        e->ignore();
        return;
    }
    m_closing = true;
    // Hidden so no tray icon is left behind without a window.
    if (m_tray != nullptr) m_tray->hide();
    e->accept();
    // A signal ends the program even when the window is hidden in the tray
    // (its close quits nothing by itself).
    if (m_signalled) QCoreApplication::quit();
}
