#include "app/preview/CurveLayer.h"

#include <QThread>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <latch>
#include <limits>
#include <new>
#include <unordered_map>

#include "app/preview/PixelRaster.h"
#include "model/Canvas.h"
#include "model/Numeric.h"
#include "model/Page.h"

namespace {

using Key = CurveLayer::Key;

// A key whose pixel must be computed from its plot point at every scroll:
// its product lies so close to a whole number that the view arithmetic's
// rounding may carry it over. y then holds the plot point.
constexpr int64_t kExact = std::numeric_limits<int64_t>::min();

// One axis: twice the floor of the product, plus one when it is not whole.
// The view pixel is the product plus a whole offset, truncated toward zero:
// floor + offset when that is not negative, the ceiling + offset otherwise.
// That holds when the product is whole (every step of the view arithmetic
// is then exact) or when its distance to a whole number is more than the
// arithmetic's rounding can bridge (one unit in the last place of the
// largest intermediate, below |p| + 2^33).
int64_t AxisKey(double p)
{
    if (!(std::fabs(p) < 0x1p51)) return kExact;
    const double lo = std::floor(p);
    if (lo == p) return static_cast<int64_t>(lo) * 2;
    const double frac = p - lo;
    const double tol = (std::fabs(p) + 0x1p33) * 0x1p-50;
    if (frac < tol || 1.0 - frac < tol) return kExact;
    return static_cast<int64_t>(lo) * 2 + 1;
}

Key KeyOf(const PlotPoint& p, double scale)
{
    // The products exactly as the view mapping forms them.
    const int64_t kx = AxisKey(p.x * scale);
    const int64_t ky = AxisKey(p.y * scale);
    if (kx == kExact || ky == kExact)
        return {kExact, static_cast<int64_t>((uint64_t{static_cast<uint32_t>(p.x)} << 32) | static_cast<uint32_t>(p.y))};
    return {kx, ky};
}

struct Offsets {
    CDispSet view;
    int64_t cx, cy;  // 50 - scrollX; height - 30 - scrollY
    explicit Offsets(const CDispSet& d)
        : view(d), cx(50 - int64_t{d.m_scrollX}), cy(int64_t{d.m_viewHeight} - 30 - d.m_scrollY)
    {
    }
    ViewPoint ToView(const Key& k) const
    {
        if (k.x == kExact)
            return PlotToView(view, static_cast<int32_t>(k.y >> 32), static_cast<int32_t>(static_cast<uint32_t>(k.y)));
        int64_t x = (k.x >> 1) + cx;
        if (x < 0) x += k.x & 1;
        const int64_t ylo = k.y >> 1;
        int64_t y = cy - ylo - (k.y & 1);
        if (y < 0) y = cy - ylo;
        return {SaturateToInt(x), SaturateToInt(y)};
    }
};

uint64_t HashPoints(const std::vector<PlotPoint>& pts)
{
    uint64_t h = 0x9E3779B97F4A7C15ull ^ pts.size();
    for (const PlotPoint& p : pts) {
        h ^= (uint64_t{static_cast<uint32_t>(p.x)} << 32) | static_cast<uint32_t>(p.y);
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 29;
    }
    return h;
}

void Box(PixelRaster& r, ViewPoint v)
{
    const BoxRect b = MarkerBox(v);
    r.Rectangle(b.left, b.top, b.right, b.bottom);
}

// The merged keys of a run of points into out (cleared first).
template <class PointAt>
void Merge(size_t count, const PointAt& at, double scale, std::vector<Key>& out)
{
    thread_local std::vector<Key> scratch;
    scratch.clear();
    for (size_t i = 0; i < count; ++i) {
        const Key k = KeyOf(at(i), scale);
        if (scratch.empty() || !(k == scratch.back())) scratch.push_back(k);
    }
    out.assign(scratch.begin(), scratch.end());
    if (scratch.capacity() > (size_t{1} << 20)) std::vector<Key>().swap(scratch);
}

}  // namespace

CurveLayer::CurveLayer()
{
    SetThreads(std::min(QThread::idealThreadCount(), 8));
    m_pool.setExpiryTimeout(-1);
}

CurveLayer::~CurveLayer() { m_pool.waitForDone(); }

void CurveLayer::SetThreads(int n)
{
    m_threads = std::max(n, 1);
    m_pool.setMaxThreadCount(std::max(m_threads - 1, 1));
}

void CurveLayer::Invalidate()
{
    m_entries.clear();
    m_entries.shrink_to_fit();
    m_visible.clear();
    m_valid = false;
    m_page = nullptr;
}

size_t CurveLayer::KeptBytes() const
{
    size_t n = m_entries.capacity() * sizeof(Entry) + m_visible.capacity() * sizeof(Visible);
    for (const Entry& e : m_entries) n += (e.keys.capacity() + e.mids.capacity()) * sizeof(Key);
    return n;
}

template <class Job>
void CurveLayer::Parallel(size_t count, const Job& job)
{
    const size_t helpers = std::min<size_t>(static_cast<size_t>(m_threads - 1), count > 0 ? count - 1 : 0);
    if (helpers == 0) {
        for (size_t i = 0; i < count; ++i) job(i);
        return;
    }
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) job(i);
    };
    std::latch done(static_cast<std::ptrdiff_t>(helpers));
    for (size_t h = 0; h < helpers; ++h)
        m_pool.start([&] {
            work();
            done.count_down();
        });
    work();
    done.wait();
}

void CurveLayer::Sync(const COnePage& page, uint64_t version)
{
    const auto& curves = page.m_curves;
    bool full = !m_valid || &page != m_page || version != m_version || curves.size() != m_entries.size();
    for (size_t i = 0; !full && i < curves.size(); ++i) {
        const Entry& e = m_entries[i];
        const CCurve& c = *curves[i];
        full = e.curve != &c || e.data != c.m_points.data() || e.size != c.m_points.size() ||
               (e.size > 0 && (!(e.first == c.m_points.front()) || !(e.last == c.m_points.back())));
    }
    if (!full) return;

    std::vector<Entry> next(curves.size());
    Parallel((curves.size() + 63) / 64, [&](size_t chunk) {
        for (size_t i = chunk * 64; i < std::min(curves.size(), chunk * 64 + 64); ++i) {
            const CCurve& c = *curves[i];
            Entry& e = next[i];
            e.curve = &c;
            e.data = c.m_points.data();
            e.size = c.m_points.size();
            if (e.size == 0) continue;
            e.first = c.m_points.front();
            e.last = c.m_points.back();
            e.hash = HashPoints(c.m_points);
            e.minX = e.maxX = e.first.x;
            e.minY = e.maxY = e.first.y;
            for (const PlotPoint& p : c.m_points) {
                e.minX = std::min(e.minX, p.x);
                e.maxX = std::max(e.maxX, p.x);
                e.minY = std::min(e.minY, p.y);
                e.maxY = std::max(e.maxY, p.y);
            }
        }
    });
    // What was converted for a curve whose points are the same is kept.
    std::unordered_map<const CCurve*, size_t> old;
    old.reserve(m_entries.size());
    for (size_t i = 0; i < m_entries.size(); ++i) old.emplace(m_entries[i].curve, i);
    for (Entry& e : next) {
        const auto it = old.find(e.curve);
        if (it == old.end()) continue;
        Entry& o = m_entries[it->second];
        if (o.size != e.size || o.hash != e.hash || !(o.first == e.first) || !(o.last == e.last)) continue;
        e.built = o.built;
        e.midsBuilt = o.midsBuilt;
        e.keys = std::move(o.keys);
        e.mids = std::move(o.mids);
    }
    m_entries = std::move(next);
    m_page = &page;
    m_version = version;
    m_valid = true;
}

void CurveLayer::Draw(uint32_t* bits, int32_t stride, int32_t width, int32_t height, const COnePage& page,
                      const CDispSet& view, uint64_t version)
{
    if (bits == nullptr || width <= 0 || height <= 0) return;
    try {
        Sync(page, version);
    } catch (const std::bad_alloc&) {
        Invalidate();  // drawn below from the points themselves
    }
    const auto& curves = page.m_curves;
    const bool kept = m_valid;
    if (kept && !(view.m_scale == m_scale)) {
        for (Entry& e : m_entries) {
            e.built = e.midsBuilt = false;
            std::vector<Key>().swap(e.keys);
            std::vector<Key>().swap(e.mids);
        }
        m_scale = view.m_scale;
    }

    // The curves whose pixels can reach the picture: their points lie
    // within their bounds, and the mapping keeps order on each axis.
    m_visible.clear();
    for (size_t i = 0; i < curves.size(); ++i) {
        const CCurve& c = *curves[i];
        if (c.m_points.empty()) continue;
        int32_t minX, maxX, minY, maxY;
        if (kept) {
            minX = m_entries[i].minX, maxX = m_entries[i].maxX, minY = m_entries[i].minY, maxY = m_entries[i].maxY;
        } else {
            minX = maxX = c.m_points[0].x;
            minY = maxY = c.m_points[0].y;
            for (const PlotPoint& p : c.m_points) {
                minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
            }
        }
        const ViewPoint a = PlotToView(view, minX, minY), b = PlotToView(view, maxX, maxY);
        // Boxes reach 3 pixels past a point, the start arrow 15.
        const int64_t margin = c.m_bSelected ? 16 : 0;
        const int64_t left = std::min(a.x, b.x) - margin, right = int64_t{std::max(a.x, b.x)} + margin;
        const int64_t top = std::min(a.y, b.y) - margin, bottom = int64_t{std::max(a.y, b.y)} + margin;
        if (right < 0 || left >= width || bottom < 0 || top >= height) continue;
        m_visible.push_back({i, SaturateToInt(left), SaturateToInt(top), SaturateToInt(right), SaturateToInt(bottom)});
    }

    if (kept) {
        std::vector<size_t> build;
        for (const Visible& v : m_visible) {
            const Entry& e = m_entries[v.index];
            if (!e.built || (curves[v.index]->m_bSelected && !e.midsBuilt)) build.push_back(v.index);
        }
        const double scale = m_scale;
        Parallel(build.size(), [&](size_t k) {
            Entry& e = m_entries[build[k]];
            const CCurve& c = *curves[build[k]];
            try {
                if (!e.built) {
                    Merge(c.m_points.size(), [&](size_t i) { return c.m_points[i]; }, scale, e.keys);
                    e.built = true;
                }
                if (c.m_bSelected && !e.midsBuilt && c.m_points.size() >= 2) {
                    Merge(c.m_points.size() - 1,
                          [&](size_t i) { return SegmentMidpoint(c.m_points[i], c.m_points[i + 1]); }, scale, e.mids);
                    e.midsBuilt = true;
                }
            } catch (const std::bad_alloc&) {
                // Drawn from its points.
            }
        });
    }

    const Offsets off(view);
    const size_t strips = m_threads > 1 ? static_cast<size_t>(std::clamp(height / 24, 1, m_threads * 3)) : 1;
    const int32_t rows = static_cast<int32_t>((height + static_cast<int32_t>(strips) - 1) / static_cast<int32_t>(strips));
    Parallel(strips, [&](size_t s) {
        const int32_t r0 = static_cast<int32_t>(s) * rows, r1 = std::min(height, r0 + rows);
        PixelRaster r(bits, stride, width, height, r0, r1);
        for (const Visible& v : m_visible) {
            if (v.bottom < r0 || v.top >= r1) continue;
            const CCurve& c = *curves[v.index];
            const Entry* e = kept ? &m_entries[v.index] : nullptr;
            const bool keys = e != nullptr && e->built;
            const size_t n = c.m_points.size();
            const CurvePen pen = PenForCurve(c.m_kind, c.m_lineType);
            r.SetPen(pen.style, pen.color);
            const auto vertex = [&](size_t i) {
                return keys ? off.ToView(e->keys[i]) : PlotToView(view, c.m_points[i].x, c.m_points[i].y);
            };
            const size_t vertices = keys ? e->keys.size() : n;
            if (n >= 2) {
                r.Start(vertex(0));
                for (size_t i = 1; i < vertices; ++i) r.LineTo(vertex(i));
            }
            if (!c.m_bSelected) continue;
            for (size_t i = 0; i < vertices; ++i) Box(r, vertex(i));
            if (e != nullptr && e->midsBuilt) {
                for (const Key& k : e->mids) Box(r, off.ToView(k));
            } else {
                for (size_t i = 1; i < n; ++i) {
                    const PlotPoint m = SegmentMidpoint(c.m_points[i - 1], c.m_points[i]);
                    Box(r, PlotToView(view, m.x, m.y));
                }
            }
            if (c.m_kind == CurveKind::Plot || n < 2) continue;
            ViewPoint arrow[3];
            StartArrow(PlotToView(view, c.m_points[0].x, c.m_points[0].y), c.m_points[0], c.m_points[1], arrow);
            r.FilledPolygon(arrow, 3);
        }
    });
}
