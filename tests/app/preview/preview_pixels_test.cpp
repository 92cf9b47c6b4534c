// Guards: a preview whose kept geometry, merged points, skipped curves,
// clipped segments or drawing threads give a picture other than drawing
// every segment of every curve.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTest>
#include <cmath>
#include <random>

#include "app/commands/ContextMenus.h"
#include "app/preview/CurveLayer.h"
#include "app/preview/PixelRaster.h"
#include "app/preview/PreviewPicture.h"
#include "app/preview/PreviewTransform.h"
#include "app/preview/PreviewView.h"
#include "app/preview/QtCanvas.h"
#include "jobs/JobList.h"
#include "jobs/OrlatCenterDoc.h"
#include "link/output/BandCounters.h"
#include "model/DispSet.h"
#include "model/MachineParams.h"
#include "model/Settings.h"
#include "tests/support/PageBuilder.h"

using testsupport::AddCurve;

namespace {

constexpr int kPaperMm = 2000;

struct DispGuard {
    DispGuard() : disp(theDispSet), paper(theSettings.Get(Slot::PaperLenMm))
    {
        theSettings.Set(Slot::PaperLenMm, kPaperMm);
    }
    ~DispGuard()
    {
        theDispSet = disp;
        theSettings.Set(Slot::PaperLenMm, paper);
    }
    CDispSet disp;
    int paper;
};

QImage NewPicture(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::magenta);
    return img;
}

// Every segment of every curve, through the page's own DrawAll.
QImage FullDraw(const COnePage& page, int w, int h)
{
    QImage img = NewPicture(w, h);
    QPainter painter(&img);
    QtCanvas canvas(img, painter);
    DrawPreview(canvas, &page, w, h, kPaperMm);
    return img;
}

QImage LayerDraw(CurveLayer& layer, const COnePage& page, int w, int h, uint64_t version = 0)
{
    QImage img = NewPicture(w, h);
    {
        QPainter painter(&img);
        QtCanvas canvas(img, painter);
        DrawPreviewFrame(canvas, &page, w, h, kPaperMm);
    }
    layer.Draw(reinterpret_cast<uint32_t*>(img.bits()), static_cast<int32_t>(img.bytesPerLine() / 4), w, h, page,
               theDispSet, version);
    return img;
}

// Pixels that differ, with the first one, for the failure message.
std::string Differences(const QImage& a, const QImage& b)
{
    if (a.size() != b.size()) return "sizes differ";
    int n = 0;
    QPoint first;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y) && n++ == 0) first = {x, y};
    if (n == 0) return "";
    return std::to_string(n) + " pixels differ, first at " + std::to_string(first.x()) + "," +
           std::to_string(first.y());
}

// A marker of pieces with noisy outlines (many points on one pixel at
// fit), long criss-cross lines reaching far beyond the paper, the dashed
// line types, cut pieces, repeated points and one-point curves.
std::unique_ptr<COnePage> TestMarker(bool farLines = true)
{
    auto page = std::make_unique<COnePage>();
    // At scale 0.7 these products lie just below whole numbers: the view's
    // sums round up to them past some powers of two and not below.
    std::vector<PlotPoint> nearWhole;
    for (int i = 0; i < 80; ++i) nearWhole.push_back({650 + 10 * i, 650 + 10 * (i % 5)});
    AddCurve(*page, nearWhole);  // first: no curve before it keeps it off the kept picture
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> cx(2000, 150000), cy(2000, 78000), rad(200, 6000), wob(0.95, 1.05);
    for (int k = 0; k < 160; ++k) {
        std::vector<PlotPoint> pts;
        const double x = cx(rng), y = cy(rng), r = rad(rng);
        const int n = 20 + k * 7 % 400;
        for (int i = 0; i <= n; ++i) {
            const double a = 6.28318530718 * i / n;
            pts.push_back({static_cast<int32_t>(x + r * wob(rng) * std::cos(a)),
                           static_cast<int32_t>(y + r * wob(rng) * std::sin(a))});
            if (i % 17 == 0) pts.push_back(pts.back());
        }
        CCurve& c = AddCurve(*page, pts, k % 7 == 0 ? CurveKind::Cut : CurveKind::Plot, k % 11 == 0 ? k % 6 : 0);
        c.m_bSelected = k % 13 == 0;
    }
    std::uniform_int_distribution<int32_t> far(-400000, 600000);
    for (int k = 0; k < (farLines ? 40 : 0); ++k) {
        std::vector<PlotPoint> pts;
        for (int i = 0; i < 6; ++i) pts.push_back({far(rng), far(rng)});
        AddCurve(*page, pts, k % 3 == 0 ? CurveKind::Cut : CurveKind::Plot, k % 5 == 1 ? 2 : 0);
    }
    // Points a tenth of a plot unit apart at scale 0.1: products that round
    // to whole numbers or just miss them.
    std::vector<PlotPoint> fine;
    for (int i = 0; i < 400; ++i) fine.push_back({30000 + i * 10, 20000 + (i % 3) * 10});
    AddCurve(*page, fine);
    AddCurve(*page, {{60000, 60000}}, CurveKind::Cut).m_bSelected = 1;
    AddCurve(*page, {{61000, 61000}, {61000, 61000}});
    AddCurve(*page, {});
    page->CalcPageBounds();
    return page;
}

struct ViewCase {
    const char* name;
    int width, height;
    double zoom;        // times the fit, at the picture's centre; 0 or below: see SetView
    int scrollX, scrollY;  // added after the zoom
};

const ViewCase kViews[] = {
    {"fit", 900, 500, 1, 0, 0},
    {"zoomed in", 900, 500, 16, 0, 0},
    {"zoomed in far", 700, 400, 300, 0, 0},
    {"zoomed out", 900, 500, 0.05, 0, 0},
    {"panned to the left edge", 900, 500, 4, -1500, 0},
    {"panned to the right edge", 900, 500, 4, 3000, 0},
    {"panned to the top edge", 900, 500, 4, 0, -1700},
    {"panned to the bottom edge", 900, 500, 4, 0, 1200},
    {"panned past both edges", 640, 360, 8, 7777, -3333},
    {"page wider than the window", 300, 500, 1, 0, 0},
    {"scale 0.1", 800, 600, 0, -2100, 900},  // zoom 0: scale set to 0.1
};

void SetView(const ViewCase& v)
{
    FitToHeight(v.height, kPaperMm);
    if (v.zoom == 0) theDispSet.m_scale = 0.1;
    else if (v.zoom < 0) theDispSet.m_scale = -v.zoom;
    else if (v.zoom != 1) ZoomAtPoint(v.width / 2, v.height / 2, v.zoom);
    PanBy(v.scrollX, v.scrollY);
}

}  // namespace

TEST(PreviewPixels, KeptGeometryDrawsWhatEverySegmentDraws)
{
    DispGuard g;
    auto page = TestMarker();
    CurveLayer one, many;
    one.SetThreads(1);
    many.SetThreads(4);
    for (const ViewCase& v : kViews) {
        SetView(v);
        const QImage full = FullDraw(*page, v.width, v.height);
        EXPECT_EQ(Differences(LayerDraw(one, *page, v.width, v.height), full), "") << v.name << ", one thread";
        EXPECT_EQ(Differences(LayerDraw(many, *page, v.width, v.height), full), "") << v.name << ", four threads";
        // Drawn again from what is kept.
        EXPECT_EQ(Differences(LayerDraw(many, *page, v.width, v.height), full), "") << v.name << ", again";
    }
    // Every curve selected: boxes on vertices and midpoints, the cut
    // curves' start arrows.
    for (auto& c : page->m_curves) c->m_bSelected = 1;
    for (const ViewCase& v : kViews) {
        SetView(v);
        EXPECT_EQ(Differences(LayerDraw(many, *page, v.width, v.height), FullDraw(*page, v.width, v.height)), "")
            << v.name << ", all selected";
    }
    EXPECT_GT(many.KeptBytes(), 0u);
    many.Invalidate();
    EXPECT_EQ(Differences(LayerDraw(many, *page, 640, 360), FullDraw(*page, 640, 360)), "") << "after Invalidate";
}

TEST(PreviewPixels, AnEditBetweenTwoRedrawsShows)
{
    DispGuard g;
    auto page = TestMarker();
    CurveLayer layer;
    const ViewCase v{"fit", 900, 500, 1, 0, 0};
    uint64_t version = 1;
    struct Edit {
        const char* name;
        bool versionMoves;
        std::function<void(COnePage&)> apply;
    };
    const Edit edits[] = {
        // The page's own operations; the ends of the curves move.
        {"rotated", false, [](COnePage& p) { p.Rotate90(); }},
        {"moved to the lower left", false, [](COnePage& p) { p.MoveToLowerLeft(); }},
        {"curves deleted", false, [](COnePage& p) {
             p.m_curves[3]->m_bSelected = 1;
             p.m_curves[90]->m_bSelected = 1;
             p.DeleteSelectedCurves();
         }},
        {"converted to cut", false, [](COnePage& p) { p.m_curves[5]->m_kind = CurveKind::Cut; }},
        {"split across", true, [](COnePage& p) { p.SplitAlongY(40 * 900); }},
        // One point inside a curve, in place, noted as an edit.
        {"a middle point moved", true, [](COnePage& p) {
             for (auto& c : p.m_curves)
                 if (c->m_points.size() > 10) c->m_points[c->m_points.size() / 2] = {70000, 70000};
         }},
    };
    for (const Edit& e : edits) {
        SetView(v);
        LayerDraw(layer, *page, v.width, v.height, version);
        e.apply(*page);
        page->CalcPageBounds();
        if (e.versionMoves) ++version;
        EXPECT_EQ(Differences(LayerDraw(layer, *page, v.width, v.height, version), FullDraw(*page, v.width, v.height)),
                  "")
            << e.name;
    }
}

// Redraws that copy the kept picture of the curves moved by the scroll's
// change: pan steps of every size and direction, the curves pushed past the
// top and left edges (where truncation is no longer the floor) and back, at
// scales whose products fall on or just beside whole numbers, with a curve's
// selection, kind and line type changed between two redraws; without and
// with lines reaching far past every edge (which the picture cannot hold:
// they and the curves after them are drawn over it).
TEST(PreviewPixels, PanStepsGiveTheFullDraw)
{
    DispGuard g;
    for (bool farLines : {false, true}) {
    auto page = TestMarker(farLines);
    struct Walk {
        const char* name;
        ViewCase view;
        int dx, dy, steps;  // each step; every fifth step is the reverse of five
    };
    const Walk walks[] = {
        {"fit, small steps", {"", 640, 360, 1, 0, 0}, 7, 3, 12},
        {"fit, curves pushed past the top left", {"", 640, 360, 1, 0, 0}, 23, 29, 12},
        {"fit, curves pushed past the bottom right", {"", 640, 360, 1, 0, 0}, -41, -17, 12},
        {"zoomed in", {"", 640, 360, 6, 300, -200}, -5, 2, 12},
        {"scale 0.1", {"", 640, 360, 0, -2100, 900}, 3, -1, 12},
        {"zoomed out", {"", 640, 360, 0.3, 0, 0}, 1, 1, 12},
        {"scale 0.7, products beside whole numbers", {"", 640, 360, -0.7, -100, -400}, 3, 1, 12},
    };
    for (const Walk& w : walks) {
        CurveLayer layer;
        layer.SetThreads(4);
        SetView(w.view);
        for (int k = 0; k < w.steps; ++k) {
            const int back = k % 5 == 4 ? -4 : 1;
            PanBy(w.dx * back, w.dy * back);
            if (k == 6) page->m_curves[7]->m_bSelected = !page->m_curves[7]->m_bSelected;
            if (k == 8) page->m_curves[8]->m_kind = CurveKind::Cut;
            if (k == 10) page->m_curves[9]->m_lineType = 3;
            const QImage full = FullDraw(*page, w.view.width, w.view.height);
            // Twice: a picture larger than the view is kept from the second
            // redraw at one place on.
            for (int again = 0; again < 2; ++again)
                ASSERT_EQ(Differences(LayerDraw(layer, *page, w.view.width, w.view.height), full), "")
                    << w.name << (farLines ? ", far lines" : "") << ", step " << k << (again ? ", again" : "");
        }
    }
    }
}

// The clipping: a segment drawn in bands of rows, or reaching far outside
// the picture, lights the pixels its whole length lights inside it.
TEST(PreviewPixels, SegmentsCutByTheEdgesKeepTheirPixels)
{
    const int w = 97, h = 61;
    std::mt19937 rng(5);
    for (int range : {120, 3000}) {
        std::uniform_int_distribution<int32_t> c(-range, range);
        for (int k = 0; k < 3000; ++k) {
            const ViewPoint a{c(rng), c(rng)}, b{c(rng), c(rng)};
            const PenStyle style = k % 4 == 0 ? PenStyle::DashDot : PenStyle::Solid;
            // Every step's pixel by the rule itself.
            std::vector<uint32_t> naive(w * h, 0);
            PixelRaster whole(naive.data(), w, w, h, 0, h);
            whole.SetPen(style, Rgb{255, 255, 255});
            whole.Start(a);
            const int64_t dx = int64_t{b.x} - a.x, dy = int64_t{b.y} - a.y;
            const int64_t n = std::max(std::abs(dx), std::abs(dy));
            const bool xMajor = std::abs(dx) >= std::abs(dy);
            std::vector<uint32_t> expect(w * h, 0);
            for (int64_t i = 0; i <= n; ++i) {
                const int64_t m = xMajor ? std::abs(dy) : std::abs(dx);
                const int64_t off = (2 * i * m + n) / (2 * std::max<int64_t>(n, 1));
                const int64_t x = xMajor ? a.x + (dx < 0 ? -i : i) : a.x + (dx < 0 ? -off : off);
                const int64_t y = xMajor ? a.y + (dy < 0 ? -off : off) : a.y + (dy < 0 ? -i : i);
                const int64_t step = i;
                const bool on = style == PenStyle::Solid || (step % 24 < 9) || (step % 24 >= 15 && step % 24 < 18);
                if (on && x >= 0 && x < w && y >= 0 && y < h) expect[y * w + x] = 0xFFFFFFFFu;
            }
            whole.LineTo(b);
            ASSERT_EQ(naive, expect) << a.x << "," << a.y << " - " << b.x << "," << b.y;
            std::vector<uint32_t> banded(w * h, 0);
            for (int r = 0; r < h; r += 7) {
                PixelRaster band(banded.data(), w, w, h, r, r + 7);
                band.SetPen(style, Rgb{255, 255, 255});
                band.Start(a);
                band.LineTo(b);
            }
            ASSERT_EQ(banded, expect) << "in bands: " << a.x << "," << a.y << " - " << b.x << "," << b.y;
        }
    }
}

// Through the program's view: the picture of each redraw, and the band
// outline drawn on the window over it until the next one.
TEST(PreviewPixels, ViewShowsTheFullDrawAndTheBandOverlay)
{
    DispGuard g;
    CJobList list;
    list.Add(TestMarker());
    const COnePage& page = *list.Pages()[0];
    COrlatCenterView view(list);
    // The frame's part: a change the list tells of is drawn again.
    struct Redraw : CJobServiceObserver {
        COrlatCenterView& v;
        explicit Redraw(COrlatCenterView& view) : v(view) {}
        void ListChanged(int) override { v.RedrawBuffered(); }
        void JobProgress(int) override {}
        void MachineChanged() override {}
        void Noted(const JobNote&) override {}
    } redraw(view);
    list.SetObserver(&redraw);
    view.resize(800, 500);
    view.show();
    view.SetCurrentPage(0);
    const auto full = [&] { return FullDraw(page, view.width(), view.height()); };
    EXPECT_EQ(Differences(view.Picture(), full()), "") << "fit";
    view.OnZoomIn();
    view.OnCommand(PreviewCmd::PanLeft);
    EXPECT_EQ(Differences(view.Picture(), full()), "") << "zoomed and panned";
    view.OnCommand(PreviewCmd::SelectAll);
    EXPECT_EQ(Differences(view.Picture(), full()), "") << "all selected";
    view.OnCommand(PreviewCmd::Rotate90);
    EXPECT_EQ(Differences(view.Picture(), full()), "") << "rotated";

    list.Change([](PageList& pages) -> std::optional<int> {
        pages[0]->m_state = JobState::Printing;
        return CJobList::kKeepShown;
    });
    BandsStepped.store(2);
    view.OnFitToScreen();
    const QImage before = view.Picture();
    view.DrawBandOverlay();
    ASSERT_EQ(view.BandOverlay().size(), 1u);
    EXPECT_EQ(Differences(view.Picture(), before), "") << "the overlay stays off the picture";
    const QRect r = view.BandOverlay()[0];
    const QImage shown = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown.pixelColor(r.left(), r.center().y()), QColor(0, 200, 255));
    EXPECT_EQ(shown.pixelColor(r.center().x(), r.top()), QColor(0, 200, 255));
    view.RedrawBuffered();
    EXPECT_TRUE(view.BandOverlay().empty());
    const QImage after = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(Differences(after, full()), "") << "the next redraw wipes the overlay";
    BandsStepped.store(-1);
}
