/*
 * Builds the control bar and keeps it in step with the machine through a timer that runs `Refresh`
 * every `kTimerMs`. Each refresh shows the state and warning texts from `ComputeBarView`, then
 * sets the buttons' enabling from `EnableRules`. Both read their inputs through `ReadBarInputs`. A
 * click is decided again by `ClickCode` from the status read at that moment, and its code goes to
 * `KeyQueuePush`. Press and release signals go to `m_hold`, which pushes through the same queue.
 * Buttons are created in `MakeButton` and kept in `m_buttons`, and the update methods use
 * `Button(id)` without a null check. So every id they name must be one the constructor placed.
 * Every slot runs inside `GuardEvent`.
 */
#include "app/controlbar/ControlBar.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "app/controlbar/BarControls.h"
#include "app/controlbar/BarDecisions.h"
#include "app/controlbar/BarField.h"
#include "app/controlbar/BarIcons.h"
#include "jobs/OrlatCenterDoc.h"
#include "link/KeyQueue.h"
#include "link/LinkCommand.h"
#include "link/LinkState.h"
#include "link/job/JobStart.h"
#include "model/Page.h"
#include "model/Settings.h"
#include "widgets/ButtonNolt.h"
#include "widgets/EventGuard.h"

namespace {

// The bar's width: the template's 148 dialog units.
constexpr int kBarWidth = 222;
// The fixed square size of every control button, in pixels.
constexpr int kButtonSize = 32;


}  // namespace

// `m_hold` is handed a callable that pushes a code and returns `KeyQueuePush`'s result, so holds
// and clicks feed one queue.
CMyDlgBar::CMyDlgBar(QWidget* parent)
    : QWidget(parent), m_hold([](uint8_t code) { return KeyQueuePush(code); })
{
    setObjectName(QStringLiteral("controlBar130"));
    setFixedWidth(kBarWidth);

    // Group "machine state": automatic offline, state text, warning.
    auto* stateGroup = new QGroupBox(tr("机器状态"), this);
    m_autoOffline = new QCheckBox(tr("自动脱机"), stateGroup);
    m_autoOffline->setObjectName(QStringLiteral("check213"));
    m_stateText = new CBarField(BarControl::StateText, StateTextSamples(), stateGroup);
    m_warning = new CBarField(BarControl::Warning, WarningTextSamples(), stateGroup);
    auto* stateLayout = new QVBoxLayout(stateGroup);
    stateLayout->setSpacing(6);
    stateLayout->addWidget(m_autoOffline);
    stateLayout->addWidget(m_stateText);
    stateLayout->addWidget(m_warning);

    // Group "control": two rows of three, then the jog cross.
    auto* controlGroup = new QGroupBox(tr("控制:"), this);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(9);
    grid->setVerticalSpacing(6);
    struct Place {
        int id, row, col;
    };
    // Rows 0 and 1 hold the six command buttons. Row 2 stays empty as a spacer. Rows 3 and 4 form
    // the jog cross, with Up above Down in the middle column.
    const Place places[] = {
        {BarControl::Start, 0, 0},   {BarControl::Pause, 0, 1},   {BarControl::Delete, 0, 2},
        {BarControl::Clean, 1, 0},   {BarControl::Knife, 1, 1},   {BarControl::Fan, 1, 2},
        {BarControl::JogUp, 3, 1},   {BarControl::JogLeft, 4, 0}, {BarControl::JogDown, 4, 1},
        {BarControl::JogRight, 4, 2},
    };
    for (const Place& pl : places) grid->addWidget(MakeButton(pl.id, controlGroup), pl.row, pl.col);
    // The minimum height keeps the empty row 2 visible. Without it the jog cross would sit
    // directly under the second row.
    grid->setRowMinimumHeight(2, 14);  // the gap above the jog cross
    auto* controlLayout = new QHBoxLayout(controlGroup);
    // The stretches on both sides centre the grid inside the fixed-width bar.
    controlLayout->addStretch();
    controlLayout->addLayout(grid);
    controlLayout->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 12, 10, 8);
    layout->setSpacing(12);
    layout->addWidget(stateGroup);
    layout->addWidget(controlGroup);
    layout->addStretch();

    // Set-up in the template's order: the two toggles with their state icons
    // drawn over the bar, then the eight plain buttons with one icon, a lighter
    // hover background and green hover text.
    Button(BarControl::Fan)->SetCheckBoxMode(true);
    // These calls come after the layout because `Button()` only finds ids that `MakeButton` has
    // already stored.
    Button(BarControl::Fan)->AttachStateIcons(BarIcon(193), BarIcon(194));
    Button(BarControl::Fan)->EnableTransparentDraw(false);
    Button(BarControl::Knife)->SetCheckBoxMode(true);
    Button(BarControl::Knife)->AttachStateIcons(BarIcon(191), BarIcon(192));
    Button(BarControl::Knife)->EnableTransparentDraw(false);
    const std::pair<int, int> plain[] = {
        {BarControl::JogLeft, 182}, {BarControl::JogRight, 183}, {BarControl::JogUp, 180}, {BarControl::JogDown, 181},
        {BarControl::Start, 184},   {BarControl::Pause, 186},    {BarControl::Delete, 185}, {BarControl::Clean, 187},
    };
    // Each plain button gets one icon with no derived state images, plus the hover colours. Only
    // the two toggles get a pair of state icons.
    for (const auto& [id, icon] : plain) {
        CButtonNolt* b = Button(id);
        b->AttachStateIcons(BarIcon(icon), CButtonNolt::Derived::None);
        b->ShiftStateColor(CButtonNolt::HoverBack, 30, true);
        b->SetStateColor(CButtonNolt::HoverText, QColor(0, 128, 0), true);
    }

    // The box starts from the stored setting, and any nonzero value counts as on.
    m_autoOffline->setChecked(theSettings.Get(Slot::AutoOffline) != 0);
    // `clicked` rather than `toggled`: the `setChecked` call above emits no `clicked`, so loading
    // the setting does not write it back or refresh the bar.
    connect(m_autoOffline, &QCheckBox::clicked, this,
            [this](bool checked) { GuardEvent("control bar auto offline", [&] { OnAutoOffline(checked); }); });
    // The timer is parented to the bar, so it stops when the bar is destroyed.
    m_timer = new QTimer(this);
    m_timer->setInterval(kTimerMs);
    connect(m_timer, &QTimer::timeout, this, [this] { GuardEvent("control bar timer", [this] { Refresh(); }); });
    m_timer->start();
    // Refreshed once now, so the texts and enabling are right before the first tick 500 ms later.
    Refresh();
}

CMyDlgBar::~CMyDlgBar() = default;

CButtonNolt* CMyDlgBar::MakeButton(int controlId, QWidget* parent)
{
    auto* b = new CButtonNolt(controlId, parent);
    b->setObjectName(QStringLiteral("button%1").arg(controlId));
    b->setFixedSize(kButtonSize, kButtonSize);
    b->setFocusPolicy(Qt::NoFocus);
    // Stored before any signal is connected. `Button()` and all the enable updates look buttons up
    // in this map.
    m_buttons[controlId] = b;
    // The hold signal comes before clicked(): a release's stop is queued
    // ahead of the click's own code.
    connect(b, &CButtonNolt::holdButton, this, [this](int id, int pressed) {
        GuardEvent("control bar hold", [&] { OnHoldButton(id, pressed); });
    });
    // The jog buttons act by their hold alone.
    using Toggle = void (CMyDlgBar::*)(bool);
    using Command = void (CMyDlgBar::*)();
    // Both pointers stay null for the jog ids, so their `clicked` connection does nothing and only
    // the hold signal acts.
    Toggle toggle = nullptr;
    Command command = nullptr;
    switch (controlId) {
    case BarControl::Knife: toggle = &CMyDlgBar::OnKnifeUpDown; break;
    case BarControl::Fan: toggle = &CMyDlgBar::OnFanOnOff; break;
    case BarControl::Clean: command = &CMyDlgBar::OnCleanNozzles; break;
    case BarControl::Delete: command = &CMyDlgBar::OnDeleteTask; break;
    case BarControl::Pause: command = &CMyDlgBar::OnPause; break;
    case BarControl::Start: command = &CMyDlgBar::OnStartWork; break;
    default: break;
    }
    // The member pointers are captured by value, so each button's lambda calls the handler chosen
    // for that id.
    connect(b, &CButtonNolt::clicked, this, [this, toggle, command](bool checked) {
        GuardEvent("control bar click", [&] {
            if (toggle) (this->*toggle)(checked);
            if (command) (this->*command)();
        });
    });
    return b;
}

CButtonNolt* CMyDlgBar::Button(int controlId) const
{
    // Returns null for an id that was never made.
    const auto it = m_buttons.find(controlId);
    return it == m_buttons.end() ? nullptr : it->second;
}

// Texts first, then enabling. Both read their inputs separately, each through its own
// `ReadBarInputs` call.
void CMyDlgBar::Refresh()
{
    UpdateMachineState();
    UpdateControls();
}

void CMyDlgBar::UpdateMachineState()
{
    const BarView v = ComputeBarView(ReadBarInputs());
    m_stateText->ShowText(v.stateText);
    // With no warning in the view, the field keeps the last text it showed.
    if (v.warning) m_warning->ShowText(*v.warning);
    SetWarningMark(v.yellow);
}

void CMyDlgBar::SetWarningMark(bool yellow)
{
    // Re-applies the palette only when the mark changes. Because `m_yellow` starts false, a first
    // call with false does nothing.
    if (yellow == m_yellow) return;
    m_yellow = yellow;
    // Yellow sets only the window colour. Clearing copies the state field's whole palette, so the
    // warning field then looks like the state field.
    QPalette pal = m_warning->palette();
    if (yellow)
        pal.setColor(QPalette::Window, QColor(255, 255, 0));
    else
        pal = m_stateText->palette();
    // Without an autofilled background, the window colour may not show; this sets the palette
    // only.
    m_warning->setPalette(pal);
}

void CMyDlgBar::UpdateControls()
{
    // All five groups are set from one `EnableRules` result, so one refresh never mixes two input
    // readings.
    const BarEnables e = EnableRules(ReadBarInputs());
    OnUpdateJogButtons(e);
    OnUpdateReadyButtons(e);
    OnUpdateDeleteTask(e);
    OnUpdatePause(e);
    OnUpdateStartWork(e);
}

void CMyDlgBar::OnUpdateJogButtons(const BarEnables& e)
{
    // A held jog button that is disabled here ends its hold with one stop.
    for (int id : {BarControl::JogUp, BarControl::JogDown, BarControl::JogLeft, BarControl::JogRight})
        Button(id)->setEnabled(e.jog);
}

void CMyDlgBar::OnUpdateReadyButtons(const BarEnables& e)
{
    // Cleaning, knife and fan share the one `ready` flag, matching `ClickCode`, where all three
    // act only in Ready.
    for (int id : {BarControl::Clean, BarControl::Knife, BarControl::Fan}) Button(id)->setEnabled(e.ready);
}

void CMyDlgBar::OnUpdateDeleteTask(const BarEnables& e) { Button(BarControl::Delete)->setEnabled(e.deleteTask); }
void CMyDlgBar::OnUpdatePause(const BarEnables& e) { Button(BarControl::Pause)->setEnabled(e.pause); }
void CMyDlgBar::OnUpdateStartWork(const BarEnables& e) { Button(BarControl::Start)->setEnabled(e.start); }

// `CJogHold` decides what to queue on press and release. This only forwards the button id and the
// pressed flag.
void CMyDlgBar::OnHoldButton(int controlId, int pressed) { m_hold.Hold(controlId, pressed); }

void CMyDlgBar::OnAutoOffline(bool checked)
{
    // Read at once by the link thread: set, it drops the link when idle.
    theSettings.Set(Slot::AutoOffline, checked ? 1 : 0);
    // The enabling is refreshed at once instead of waiting up to one tick, since the enable rules
    // read their inputs anew.
    UpdateControls();
}

void CMyDlgBar::OnToggle(int controlId, bool checked)
{
    CButtonNolt* b = Button(controlId);
    // The click has already flipped the check. If `ClickCode` gives no code or `KeyQueuePush` does
    // not return 0, the old state is put back. For example, a Fan click while Plotting is rejected
    // by `ClickCode`, so a box just checked is unchecked again.
    bool sent = false;
    // Decided at the click: the enabling may be a tick old.
    if (const auto code = ClickCode(controlId, MachineStatus.load(), checked)) sent = KeyQueuePush(*code) == 0;
    // A switch that went nowhere shows its previous state again.
    if (!sent) b->SetCheckValue(!checked);
    UpdateControls();
}

void CMyDlgBar::OnCommandButton(int controlId)
{
    // `checked` is ignored for commands. The push result is not looked at, and a refused click
    // only refreshes the enabling.
    if (const auto code = ClickCode(controlId, MachineStatus.load(), false)) KeyQueuePush(*code);
    UpdateControls();
}

void CMyDlgBar::OnStartWork()
{
    // With no start hook set, the click only refreshes the enabling.
    if (m_startWork) m_startWork();
    UpdateControls();
}

void CMyDlgBar::changeEvent(QEvent* e)
{
    // The window losing activation mid-hold (a box opened by a worker, the
    // operator switching windows) may never let the release arrive.
    GuardEvent("control bar activation", [&] {
        // Only losing activation ends holds; gaining it leaves them alone. `EndAll` stops every
        // jog that is still held.
        if (e->type() == QEvent::ActivationChange && !isActiveWindow()) m_hold.EndAll();
    });
    // The base handler runs after the hold cleanup, for every event type.
    QWidget::changeEvent(e);
}

void CMyDlgBar::hideEvent(QHideEvent* e)
{
    // A hidden bar can receive no release, so every hold ends before the base handler runs.
    GuardEvent("control bar hide", [&] { m_hold.EndAll(); });
    QWidget::hideEvent(e);
}
