/*
 * Shows one job of the list as an off-screen QImage and lets the mouse, wheel and keys pan, zoom,
 * select and edit it. RedrawBuffered renders that image: the ground, paper outline and grid
 * through a QtCanvas, then the page's curves written by the curve layer straight into the image's
 * pixels. paintEvent only copies the image and draws the band outlines and the selection rectangle
 * over it. Page edits go to the list by job identity through EditShown. The page index is
 * normalised before each use, because the list can change while dialogs and menus run their own
 * event loops.
 */
#include "app/preview/PreviewView.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "app/preview/BandOverlay.h"
#include "app/commands/ContextMenus.h"
#include "app/text/JobInput.h"
#include "jobs/JobList.h"
#include "jobs/OrlatCenterDoc.h"
#include "app/preview/PageEdits.h"
#include "app/preview/PreviewMouse.h"
#include "app/preview/PreviewPicture.h"
#include "app/preview/PreviewTransform.h"
#include "app/preview/QtCanvas.h"
#include "app/dialogs/ViewDialogs.h"
#include "widgets/EventGuard.h"
#include "link/output/BandCounters.h"
#include "model/DispSet.h"
#include "model/MachineParams.h"
#include "model/Numeric.h"
#include "model/Page.h"
#include "model/Settings.h"

namespace {

// Read from the settings on each call, so a changed paper length or language takes effect at the
// next redraw or prompt.
int Language() { return theSettings.Get(Slot::Language); }
int PaperLenMm() { return theSettings.Get(Slot::PaperLenMm); }

const QColor kBandColour{0, 200, 255};

// The rectangle with corners a and b, both inside it.
QRect Spanning(QPoint a, QPoint b)
{
    // Corner order does not matter: a=(10,5) and b=(2,8) both give the rectangle from (2,5) to
    // (10,8).
    return {QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())), QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y()))};
}

// Keys the preview takes while it has focus, before any window shortcut.
int KeyCommand(const QKeyEvent* e)
{
    // The keypad flag is dropped so that keypad arrows and digits count as plain keys.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::ControlModifier) {
        if (e->key() == Qt::Key_1) return PreviewCmd::ConvertToPlot;
        if (e->key() == Qt::Key_2) return PreviewCmd::ConvertToCut;
        // Ctrl with any other key, or with any other modifier added, returns 0, so the key goes on
        // to the widget or the window.
        return 0;
    }
    if (mods != Qt::NoModifier) return 0;
    switch (e->key()) {
    case Qt::Key_Left: return PreviewCmd::PanLeft;
    case Qt::Key_Right: return PreviewCmd::PanRight;
    case Qt::Key_Up: return PreviewCmd::PanUp;
    case Qt::Key_Down: return PreviewCmd::PanDown;
    default: return 0;
    }
}

}  // namespace

// The number dialog, message box and popup menu start as the real ones, and tests can replace
// them.
COrlatCenterView::COrlatCenterView(CJobList& list, QWidget* parent)
    : QWidget(parent),
      m_list(list),
      m_askNumber(AskNumberByDialog),
      m_showMessage(ShowMessageBox),
      m_runMenu(RunPopupMenu)
{
    // paintEvent covers every pixel with the image or black, so Qt need not clear the widget
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Tracking reports moves with no button held, so cursorMoved follows the pointer at all times.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // The right button is used for panning, and the menu opens on release in ShowPreviewMenu, not
    // through Qt's context-menu event.
    setContextMenuPolicy(Qt::PreventContextMenu);
}

COrlatCenterView::~COrlatCenterView() = default;

void COrlatCenterView::SetCurrentPage(int index)
{
    if (index < 0) index = 0;
    m_nCurPage = index;
    // With no jobs there is nothing to fit, so the redraw shows only the ground.
    if (m_list.Pages().empty()) {
        // The list emptied under the picture: the deleted job must not stay on it.
        m_nCurPage = 0;
        RedrawBuffered();
        return;
    }
    m_nCurPage = NormalizePageIndex(index, m_list.Pages().size());
    FitToWindow();
    RedrawBuffered();
}

void COrlatCenterView::FitToWindow() { FitToHeight(height(), PaperLenMm()); }

void COrlatCenterView::RedrawBuffered()
{
    // The list may have shrunk since the last call, so the stored index is checked again before it
    // indexes Pages().
    m_nCurPage = NormalizePageIndex(m_nCurPage, m_list.Pages().size());
    // The band outlines belong to the previous picture, and paintEvent draws what is left in this
    // list.
    m_overlay.clear();
    const QSize size = this->size();
    // A zero-sized widget gets a null image, and paintEvent then fills black.
    if (size.isEmpty()) {
        m_image = QImage();
        return;
    }
    // The image is reallocated only on a size change; otherwise the frame drawing paints over the
    // old picture.
    if (m_image.size() != size) m_image = QImage(size, QImage::Format_RGB32);
    if (m_image.isNull()) return;  // no memory for the picture: the paint shows black
    const COnePage* page = m_list.Pages().empty() ? nullptr : m_list.Pages()[static_cast<size_t>(m_nCurPage)].get();
    {
        // The painter lives only in this scope, so its work on the image is over before the curve
        // layer writes the pixels directly.
        QPainter painter(&m_image);
        painter.setFont(font());
        QtCanvas canvas(m_image, painter);
        DrawPreviewFrame(canvas, page, size.width(), size.height(), PaperLenMm());
    }
    // bytesPerLine/4 is the row stride in 32-bit pixels: 4004 bytes per line gives 1001. The
    // document's change record lets the layer compare the page with the geometry it kept.
    if (page != nullptr)
        m_curveLayer.Draw(reinterpret_cast<uint32_t*>(m_image.bits()), static_cast<int32_t>(m_image.bytesPerLine() / 4),
                          size.width(), size.height(), *page, theDispSet, m_list.Doc().Changes());
    update();
}

void COrlatCenterView::DrawBandOverlay()
{
    // An outline is drawn only while a job is printing, that job is the one shown, and the band
    // counter is non-negative.
    const int printing = FirstPrintingJob(m_list.Pages());
    const int32_t stepped = BandsStepped.load();
    if (printing < 0 || printing != m_nCurPage || stepped < 0) return;
    MachineParams params;
    {
        std::lock_guard<std::mutex> lock(g_machineParamsLock);
        params = g_machineParams;
    }
    const BandSpan span = BandOverlaySpan(m_list.Pages()[static_cast<size_t>(printing)]->m_startPos, stepped, params);
    const ViewPoint a = PlotToView(span.x0, 0);
    // The band spans the paper's full height, from plot y 0 to the paper length times 40. The
    // product is taken in 64 bits and then saturated to int: 1000 mm gives 40000.
    const ViewPoint b = PlotToView(span.x1, SaturateToInt(int64_t{PaperLenMm()} * 40));
    const QRect r = Spanning({a.x, a.y}, {b.x, b.y});
    m_overlay.push_back(r);
    // Only the band's rectangle is repainted, grown by one pixel so that the outline pen is
    // included.
    update(r.adjusted(-1, -1, 1, 1));
}

void COrlatCenterView::OnFitToScreen()
{
    FitToWindow();
    RedrawBuffered();
}

void COrlatCenterView::OnZoomIn()
{
    ZoomInTwice();
    RedrawBuffered();
}

void COrlatCenterView::OnZoomOut()
{
    // A redraw happens only when ZoomOutHalf reports a change.
    if (ZoomOutHalf()) RedrawBuffered();
}

namespace {

// With ORLAT_PAINT_LOG set, the monotonic time of every painted picture is
// appended to that file (bench/pan-row.sh times the pan steps by it).
void NotePainted()
{
    // The file is opened once, on the first paint, and stays open. An unset or empty variable
    // turns logging off.
    static FILE* log = [] {
        const char* path = std::getenv("ORLAT_PAINT_LOG");
        return path != nullptr && *path != 0 ? std::fopen(path, "a") : nullptr;
    }();
    if (log == nullptr) return;
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // The time is in seconds, as a double with six decimals.
    std::fprintf(log, "%.6f\n", std::chrono::duration<double>(now).count());
    // Each line is flushed at once, so a reader sees each paint as it happens.
    std::fflush(log);
}

}  // namespace

void COrlatCenterView::paintEvent(QPaintEvent*)
{
    GuardEvent("COrlatCenterView::paintEvent", [&] {
        QPainter p(this);
        if (m_image.isNull()) {
            p.fillRect(rect(), Qt::black);
        } else {
            p.drawImage(0, 0, m_image);
            // Before the resize redraw, the image can be smaller than the widget. The strips it
            // does not cover are filled black, because the paint is declared opaque.
            if (m_image.width() < width()) p.fillRect(m_image.width(), 0, width() - m_image.width(), height(), Qt::black);
            if (m_image.height() < height())
                p.fillRect(0, m_image.height(), width(), height() - m_image.height(), Qt::black);
        }
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(kBandColour, 1));
        for (const QRect& r : m_overlay) p.drawRect(r);
        if (m_bSelecting) {
            // Dotted and inverting, so it shows over black ground and white curves.
            p.setCompositionMode(QPainter::CompositionMode_Difference);
            p.setPen(QPen(Qt::white, 1, Qt::DotLine));
            p.drawRect(Spanning(m_ptStart, m_ptLast));
        }
        // The painter ends before the time is noted, so the logged time follows the finished
        // drawing.
        p.end();
        NotePainted();
    });
}

void COrlatCenterView::resizeEvent(QResizeEvent* e)
{
    GuardEvent("COrlatCenterView::resizeEvent", [&] {
        QWidget::resizeEvent(e);
        // Every resize refits the paper to the new height, so any zoom or pan is lost.
        FitToWindow();
        RedrawBuffered();
    });
}

bool COrlatCenterView::EditShown(const std::function<bool(COnePage&)>& edit)
{
    if (CurrentPageForCommand() == nullptr) return false;
    // The list keeps the edit and tells the frame, which redraws.
    return m_list.Edit(m_list.IdAt(m_nCurPage), edit);
}

const COnePage* COrlatCenterView::CurrentPageForCommand()
{
    m_nCurPage = NormalizePageIndex(m_nCurPage, m_list.Pages().size());
    if (m_list.Pages().empty()) return nullptr;
    return m_list.Pages()[static_cast<size_t>(m_nCurPage)].get();
}

void COrlatCenterView::mousePressEvent(QMouseEvent* e)
{
    GuardEvent("COrlatCenterView::mousePressEvent", [&] {
        const QPoint pt = e->position().toPoint();
        if (e->button() == Qt::LeftButton) {
            m_bSelecting = true;
            m_ptStart = m_ptLast = pt;
            // A plain press clears the selection, while Ctrl keeps it for adding to.
            if (!(e->modifiers() & Qt::ControlModifier)) EditShown(DeselectAll);
        } else if (e->button() == Qt::RightButton) {
            m_bPanning = true;
            // The press point is kept so that the release can tell a click from a pan; m_ptLast
            // follows the drag.
            m_ptLast = m_ptRDown = pt;
            setCursor(Qt::SizeAllCursor);
        }
    });
}

void COrlatCenterView::mouseReleaseEvent(QMouseEvent* e)
{
    GuardEvent("COrlatCenterView::mouseReleaseEvent", [&] {
        const QPoint pt = e->position().toPoint();
        if (e->button() == Qt::LeftButton) {
            // ClassifyLeftRelease decides between a point pick and a rectangle, and how the
            // rectangle selects (crossing or not). Ctrl or Shift keeps the earlier selection.
            const LeftRelease r = ClassifyLeftRelease(m_ptStart, pt);
            const bool keep = (e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) != 0;
            m_bSelecting = false;
            // One edit: the selection as it ends up is what the list keeps.
            if (!EditShown([&](COnePage& page) {
                    if (!keep) page.DeselectAllCurves();
                    if (r.rectangle) {
                        SelectCurvesInRect(page, ViewPoint{r.left, r.top}, ViewPoint{r.right, r.bottom}, r.crossing);
                    } else {
                        PickCurve(page, pt.x(), pt.y());
                    }
                    return true;
                }))
                RedrawBuffered();
        } else if (e->button() == Qt::RightButton) {
            m_bPanning = false;
            unsetCursor();
            // The menu opens only when IsMenuClick judges the press and release points to be a
            // click, not a pan.
            if (IsMenuClick(m_ptRDown, pt)) ShowPreviewMenu(e->globalPosition().toPoint());
        }
    });
}

void COrlatCenterView::mouseMoveEvent(QMouseEvent* e)
{
    GuardEvent("COrlatCenterView::mouseMoveEvent", [&] {
        const QPoint pt = e->position().toPoint();
        const PlotPoint plot = ViewToPlot(pt.x(), pt.y());
        emit cursorMoved(plot.x, plot.y);
        if (m_bSelecting) {
            // The old and new rubber-band rectangles are repainted, each grown by a pixel.
            // m_ptLast still holds the previous point here.
            update(Spanning(m_ptStart, m_ptLast).adjusted(-1, -1, 1, 1));
            update(Spanning(m_ptStart, pt).adjusted(-1, -1, 1, 1));
        }
        if (m_bPanning) {
            // The delta is last minus current: dragging 10 pixels right calls PanBy(-10, 0), the
            // sign that the arrow commands use for PanRight.
            PanBy(m_ptLast.x() - pt.x(), m_ptLast.y() - pt.y());
            RedrawBuffered();
        }
        m_ptLast = pt;
    });
}

void COrlatCenterView::wheelEvent(QWheelEvent* e)
{
    GuardEvent("COrlatCenterView::wheelEvent", [&] {
        // Horizontal-only wheel events are ignored, so they can reach a parent widget.
        const int dy = e->angleDelta().y();
        if (dy == 0) {
            e->ignore();
            return;
        }
        // m_wheel turns the accumulated delta into whole steps. Each step zooms by 1.25 or 0.8
        // around the pointer, and 0.8 is 1/1.25, so one step in and one step out cancel. For
        // example, two steps give 1.5625.
        const int steps = m_wheel.Add(dy);
        const QPoint pt = e->position().toPoint();
        for (int i = 0; i < steps; ++i) ZoomAtPoint(pt.x(), pt.y(), 1.25);
        for (int i = 0; i > steps; --i) ZoomAtPoint(pt.x(), pt.y(), 0.8);
        if (steps != 0) RedrawBuffered();
        e->accept();
    });
}

bool COrlatCenterView::event(QEvent* e)
{
    // Accepting the override makes Qt deliver these keys to keyPressEvent instead of firing a
    // window shortcut bound to them.
    if (e->type() == QEvent::ShortcutOverride && KeyCommand(static_cast<QKeyEvent*>(e)) != 0) {
        e->accept();
        return true;
    }
    return QWidget::event(e);
}

void COrlatCenterView::keyPressEvent(QKeyEvent* e)
{
    GuardEvent("COrlatCenterView::keyPressEvent", [&] {
        const int id = KeyCommand(e);
        if (id == 0) {
            QWidget::keyPressEvent(e);
            return;
        }
        OnCommand(id);
    });
}

void COrlatCenterView::keyReleaseEvent(QKeyEvent* e)
{
    GuardEvent("COrlatCenterView::keyReleaseEvent", [&] {
        // Acting on release, and not on auto-repeat, means holding Delete deletes only once.
        if (e->key() == Qt::Key_Delete && !e->isAutoRepeat()) OnCommand(PreviewCmd::DeleteSelectedCurves);
        QWidget::keyReleaseEvent(e);
    });
}

// The menu runs a nested event loop: the command acts on the job shown when
// it opened, found again by identity, and on nothing when it is gone.
void COrlatCenterView::ShowPreviewMenu(const QPoint& globalPos)
{
    const JobId job = CurrentPageForCommand() != nullptr ? m_list.IdAt(m_nCurPage) : 0;
    QMenu menu(this);
    BuildPreviewMenu(menu);
    const int id = m_runMenu(menu, globalPos);
    if (id == 0) return;
    // With no job shown when the menu opened, the command still runs, for example a pan.
    if (job != 0) {
        const int index = m_list.IndexOf(job);
        if (index < 0) return;
        m_nCurPage = index;
    }
    OnCommand(id);
}

void COrlatCenterView::OnCommand(int id)
{
    GuardEvent("COrlatCenterView::OnCommand", [&] {
        switch (id) {
        // The step is 80 in the same units as the mouse-drag deltas that PanBy gets.
        case PreviewCmd::PanLeft: PanBy(80, 0); RedrawBuffered(); return;
        case PreviewCmd::PanRight: PanBy(-80, 0); RedrawBuffered(); return;
        case PreviewCmd::PanUp: PanBy(0, 80); RedrawBuffered(); return;
        case PreviewCmd::PanDown: PanBy(0, -80); RedrawBuffered(); return;
        case PreviewCmd::DetectOutline:
            EditShown([](COnePage& page) {
                page.DetectOutlines();
                return true;
            });
            return;
        case PreviewCmd::ManualSplit: OnManualPageSplit(); return;
        default: break;
        }
        // An id with no page edit does nothing.
        if (const PageEdit edit = PreviewPageEdit(id)) EditShown(edit);
    });
}

void COrlatCenterView::OnManualPageSplit()
{
    if (CurrentPageForCommand() == nullptr) return;
    // The job is captured by identity before the dialog, whose event loop may reorder or remove
    // jobs.
    const JobId job = m_list.IdAt(m_nCurPage);
    const int language = Language();
    // The dialog opens with 1000 already filled in.
    const std::optional<double> value = m_askNumber(this, SplitPrompt(language), 1000);
    if (!value) return;
    const int index = m_list.IndexOf(job);
    if (index < 0) return;
    // The entered value is checked against the job as it is now, and a non-empty refusal is shown
    // instead of any edit.
    const SplitLengthResult r = SplitLengthFromInput(*value, *m_list.At(index), language);
    if (!r.refusal.isEmpty()) {
        m_showMessage(this, r.refusal);
        return;
    }
    // The job's index may have moved while the dialog ran, so the view follows the job.
    m_nCurPage = index;
    m_list.Edit(job, [&r](COnePage& page) {
        page.SplitAlongY(r.width);
        return true;
    });
}
