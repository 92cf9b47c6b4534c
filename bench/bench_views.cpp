// The views' speed: the preview's full redraw of a 1 M-point marker at fit
// scale and zoomed 16 times, beside the same window with an empty page (the
// frame's own cost); a pan step, a wheel step and a selection click on it
// (the last draws every curve again); the 8 MB HP-GL
// marker as the import leaves it; and the job list's rebuild and sort with
// 1,000 jobs. Widgets run on the offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cmath>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "bench/CrissCrossMarker.h"
#include "import/PlotImport.h"
#include "model/Text.h"
#include "tests/support/TempFolder.h"

#include "app/joblist/JobListView.h"
#include "jobs/JobList.h"
#include "jobs/JobSort.h"
#include "app/preview/PreviewTransform.h"
#include "app/preview/PreviewView.h"
#include "model/DispSet.h"
#include "model/Settings.h"

namespace {

void EnsureApp()
{
    static int argc = 1;
    static char name[] = "bench_views";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance() != nullptr) return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);
    // The job list keeps itself in the program folder: a scratch one.
    static testsupport::TempFolder folder("orlat_bench_views_program_");
    theSettings.InitPathsFrom(FromUtf8(folder.File("program") + "/"));
}

// A marker of 10 m by 1.8 m: 2,000 closed pieces of 500 points, one in ten
// a cut line.
std::unique_ptr<COnePage> Marker()
{
    auto page = std::make_unique<COnePage>();
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> cx(4000, 396000), cy(4000, 68000), rad(800, 4000), wob(0.9, 1.1);
    for (int k = 0; k < 2000; ++k) {
        auto c = std::make_unique<CCurve>();
        const double x = cx(rng), y = cy(rng), r = rad(rng);
        for (int i = 0; i < 500; ++i) {
            const double a = 6.28318530718 * i / 499;
            const double rr = r * wob(rng);
            c->m_points.push_back({static_cast<int32_t>(x + rr * std::cos(a)), static_cast<int32_t>(y + rr * std::sin(a))});
        }
        c->m_kind = k % 10 == 0 ? CurveKind::Cut : CurveKind::Plot;
        c->CalcBoundRect();
        page->m_curves.push_back(std::move(c));
    }
    page->CalcPageBounds();
    return page;
}

// The marker's bounds without its curves: the frame, paper and grid alone.
std::unique_ptr<COnePage> EmptyLike(const COnePage& marker)
{
    auto page = std::make_unique<COnePage>();
    page->m_minX = marker.m_minX;
    page->m_maxX = marker.m_maxX;
    page->m_minY = marker.m_minY;
    page->m_maxY = marker.m_maxY;
    return page;
}

// The 8 MB HP-GL marker of bench_hpgl and make-inputs.py, imported and
// prepared as the program does.
std::unique_ptr<COnePage> HpglMarker()
{
    static testsupport::TempFolder folder("orlat_bench_views_");
    const std::string path = folder.File("marker.plt");
    const std::string text = CrissCrossMarkerText();
    std::ofstream(path, std::ios::binary) << text;
    theSettings.InitPathsFrom(FromUtf8(folder.File("program") + "/"));
    auto page = std::make_unique<COnePage>();
    ImportPlotFile(FromUtf8(path), *page, PlotImportOptions{});
    return page;
}

enum class Step { None, Pan, Wheel, Select };

// One redraw per iteration in a 1600 x 900 window; with a pan or a wheel
// step before each, as the mouse gives them.
void Redraw(benchmark::State& state, std::unique_ptr<COnePage> page, double zoom, Step step)
{
    EnsureApp();
    theSettings.Set(Slot::PaperLenMm, 2000);
    CJobList list;
    size_t points = 0;
    for (const auto& c : page->m_curves) points += c->m_points.size();
    // The benchmark's own hand on one curve's selection, as a click leaves it.
    CCurve* clicked = page->m_curves.empty() ? nullptr : page->m_curves[page->m_curves.size() / 2].get();
    list.Add(std::move(page));
    COrlatCenterView view(list);
    view.resize(1600, 900);
    view.show();
    QApplication::processEvents();
    view.SetCurrentPage(0);
    if (zoom != 1) ZoomAtPoint(800, 450, zoom);
    int k = 0;
    for (auto _ : state) {
        if (step == Step::Pan) PanBy(k % 2 ? 7 : -7, k % 2 ? 3 : -3);
        if (step == Step::Wheel) ZoomAtPoint(700, 400, k % 2 ? 0.8 : 1.25);
        if (step == Step::Select && clicked != nullptr) clicked->m_bSelected = k % 2;
        ++k;
        view.RedrawBuffered();
        QApplication::processEvents();  // the paint: one copy of the picture
        benchmark::DoNotOptimize(view.Picture().constBits());
    }
    state.counters["scale"] = theDispSet.m_scale;
    state.counters["points"] = static_cast<double>(points);
    state.counters["keptMB"] = static_cast<double>(view.Curves().KeptBytes()) / 1e6;
}

void BM_RedrawEmptyPage(benchmark::State& state) { Redraw(state, EmptyLike(*Marker()), 1, Step::None); }
void BM_RedrawBufferedFit(benchmark::State& state) { Redraw(state, Marker(), 1, Step::None); }
void BM_RedrawBufferedZoom16(benchmark::State& state) { Redraw(state, Marker(), 16, Step::None); }
void BM_PanStepFit(benchmark::State& state) { Redraw(state, Marker(), 1, Step::Pan); }
void BM_WheelStepFit(benchmark::State& state) { Redraw(state, Marker(), 1, Step::Wheel); }
// A curve selected and deselected: every curve drawn again, nothing kept of the picture.
void BM_SelectStepFit(benchmark::State& state) { Redraw(state, Marker(), 1, Step::Select); }
void BM_Hpgl8MBFit(benchmark::State& state) { Redraw(state, HpglMarker(), 1, Step::None); }
void BM_Hpgl8MBPanStep(benchmark::State& state) { Redraw(state, HpglMarker(), 1, Step::Pan); }

void FillJobs(CJobList& list, int n)
{
    std::mt19937 rng(3);
    PageList jobs;
    for (int i = 0; i < n; ++i) {
        auto p = std::make_unique<COnePage>();
        p->m_strFileName = u"/home/operator/data/marker_" + std::u16string(1, char16_t(u'a' + rng() % 26)) +
                           QString::number(rng() % 100000).toStdU16String() + u".plt";
        p->m_time = 1700000000 + static_cast<int64_t>(rng() % 10000000);
        p->m_maxX = static_cast<int32_t>(rng() % 400000);
        p->m_maxY = 72000;
        p->m_state = static_cast<int32_t>(rng() % 4);
        jobs.push_back(std::move(p));
    }
    list.Change([&](PageList& pages) -> std::optional<int> {
        for (auto& p : jobs) pages.push_back(std::move(p));
        return CJobList::kKeepShown;
    });
}

void BM_RefreshJobList1000(benchmark::State& state)
{
    EnsureApp();
    CJobList list;
    FillJobs(list, 1000);
    CMyListView view(list);
    view.resize(1600, 300);
    view.show();
    for (auto _ : state) {
        view.RefreshJobList();
        QApplication::processEvents();
    }
}

// A header click: the sort, then the rebuild.
void BM_SortAndRefresh1000(benchmark::State& state)
{
    EnsureApp();
    CJobList list;
    FillJobs(list, 1000);
    CMyListView view(list);
    view.resize(1600, 300);
    view.show();
    int mode = SortMode::NameUp;
    for (auto _ : state) {
        list.Sort(mode);
        view.RefreshJobList();
        QApplication::processEvents();
        mode = mode == SortMode::NameUp ? SortMode::TimeDown : SortMode::NameUp;
    }
}

}  // namespace

BENCHMARK(BM_RedrawEmptyPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawBufferedFit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawBufferedZoom16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanStepFit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WheelStepFit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectStepFit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hpgl8MBFit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hpgl8MBPanStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshJobList1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortAndRefresh1000)->Unit(benchmark::kMillisecond);
