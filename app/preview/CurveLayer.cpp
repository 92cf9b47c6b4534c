#include "app/preview/CurveLayer.h"

#include <QThread>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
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

// How far outside the view a curve is still looked at by the kept
// picture: more than rounding and truncation can move a pixel.
constexpr int64_t kNear = 4;

PlotPoint PlotOf(const Key& k)
{
    return {static_cast<int32_t>(k.y >> 32), static_cast<int32_t>(static_cast<uint32_t>(k.y))};
}

// What of a curve, beside its points, its pixels depend on.
struct Offsets {
    CDispSet view;
    int64_t cx, cy;  // 50 - scrollX; height - 30 - scrollY
    explicit Offsets(const CDispSet& d)
        : view(d), cx(50 - int64_t{d.m_scrollX}), cy(int64_t{d.m_viewHeight} - 30 - d.m_scrollY)
    {
    }
    ViewPoint ToView(const Key& k) const
    {
        if (k.x == kExact) {
            const PlotPoint p = PlotOf(k);
            return PlotToView(view, p.x, p.y);
        }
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

void DrawBox(PixelRaster& r, ViewPoint v)
{
    const BoxRect b = MarkerBox(v);
    r.Rectangle(b.left, b.top, b.right, b.bottom);
}

// The merged keys of a run of points into out (cleared first), and the
// indices of those computed at every scroll into exact.
template <class PointAt>
void Merge(size_t count, const PointAt& at, double scale, std::vector<Key>& out, std::vector<uint32_t>& exact)
{
    thread_local std::vector<Key> scratch;
    scratch.clear();
    exact.clear();
    for (size_t i = 0; i < count; ++i) {
        const Key k = KeyOf(at(i), scale);
        if (scratch.empty() || !(k == scratch.back())) {
            if (k.x == kExact) exact.push_back(static_cast<uint32_t>(scratch.size()));
            scratch.push_back(k);
        }
    }
    out.assign(scratch.begin(), scratch.end());
    exact.shrink_to_fit();
    if (scratch.capacity() > (size_t{1} << 20)) std::vector<Key>().swap(scratch);
}

uint32_t StyleOf(const CCurve& c)
{
    const bool plot = c.m_kind == CurveKind::Plot;
    return static_cast<uint32_t>(PenForCurve(c.m_kind, c.m_lineType).style) | (uint32_t{plot} << 4) |
           (uint32_t{c.m_bSelected != 0} << 5);
}

bool Meets(int64_t l, int64_t t, int64_t r, int64_t b, int64_t L, int64_t T, int64_t R, int64_t B)
{
    return r >= L && l <= R && b >= T && t <= B;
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
    ++m_generation;
    m_picture = Picture();
}

size_t CurveLayer::KeptBytes() const
{
    size_t n = m_entries.capacity() * sizeof(Entry) + m_visible.capacity() * sizeof(Visible);
    for (const Entry& e : m_entries)
        n += (e.keys.capacity() + e.mids.capacity()) * sizeof(Key) +
             (e.exactKeys.capacity() + e.exactMids.capacity()) * sizeof(uint32_t);
    n += m_picture.bits.capacity() * sizeof(uint32_t) + m_picture.styles.capacity() * sizeof(uint32_t);
    return n;
}

namespace {

// One Parallel call's jobs, shared with its helpers. A helper may start
// only after the call has returned (the machine busy elsewhere): it then
// finds no index left and never touches the job. next: taken by the caller
// and the helpers; left: counted down by whoever ran a job, waited on by
// the caller, which returns once it is 0.
struct Jobs {
    std::atomic<size_t> next{0};
    std::atomic<size_t> left{0};
    size_t count = 0;
    void (*run)(const void* job, size_t i) = nullptr;
    const void* job = nullptr;
    void Work()
    {
        for (size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
            run(job, i);
            if (left.fetch_sub(1) == 1) left.notify_all();
        }
    }
};

}  // namespace

template <class Job>
void CurveLayer::Parallel(size_t count, const Job& job)
{
    const size_t helpers = std::min<size_t>(static_cast<size_t>(m_threads - 1), count > 0 ? count - 1 : 0);
    if (helpers == 0) {
        for (size_t i = 0; i < count; ++i) job(i);
        return;
    }
    // The caller takes jobs too and waits only for jobs taken, never for a
    // helper yet to start.
    auto jobs = std::make_shared<Jobs>();
    jobs->count = count;
    jobs->left = count;
    jobs->run = [](const void* j, size_t i) { (*static_cast<const Job*>(j))(i); };
    jobs->job = &job;
    for (size_t h = 0; h < helpers; ++h) m_pool.start([jobs] { jobs->Work(); });
    jobs->Work();
    for (size_t l = jobs->left.load(); l != 0; l = jobs->left.load()) jobs->left.wait(l);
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

    ++m_generation;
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
        e.exactKeys = std::move(o.exactKeys);
        e.exactMids = std::move(o.exactMids);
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
    size_t copied = 0;
    if (kept && !(view.m_scale == m_scale)) {
        for (Entry& e : m_entries) {
            e.built = e.midsBuilt = false;
            std::vector<Key>().swap(e.keys);
            std::vector<Key>().swap(e.mids);
            std::vector<uint32_t>().swap(e.exactKeys);
            std::vector<uint32_t>().swap(e.exactMids);
        }
        m_scale = view.m_scale;
        ++m_generation;
    }

    // Each curve's box: its points lie within their bounds, and the mapping
    // keeps order on each axis. The visible ones can reach the picture.
    m_visible.clear();
    m_boxes.assign(curves.size(), Box{});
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
        Box& box = m_boxes[i];
        box.left = std::min(a.x, b.x) - margin, box.right = int64_t{std::max(a.x, b.x)} + margin;
        box.top = std::min(a.y, b.y) - margin, box.bottom = int64_t{std::max(a.y, b.y)} + margin;
        box.empty = false;
        if (!Meets(box.left, box.top, box.right, box.bottom, 0, 0, width - 1, height - 1)) continue;
        m_visible.push_back({i, SaturateToInt(box.left), SaturateToInt(box.top), SaturateToInt(box.right),
                             SaturateToInt(box.bottom)});
    }

    if (kept) {
        // The visible curves and those a pixel or two outside, which the
        // kept picture needs to know.
        m_build.clear();
        for (size_t i = 0; i < curves.size(); ++i) {
            const Box& b = m_boxes[i];
            if (b.empty || !Meets(b.left, b.top, b.right, b.bottom, -kNear, -kNear, width - 1 + kNear,
                                  height - 1 + kNear))
                continue;
            const Entry& e = m_entries[i];
            if (!e.built || (curves[i]->m_bSelected && !e.midsBuilt)) m_build.push_back(i);
        }
        const double scale = m_scale;
        Parallel(m_build.size(), [&](size_t k) {
            Entry& e = m_entries[m_build[k]];
            const CCurve& c = *curves[m_build[k]];
            try {
                if (!e.built) {
                    Merge(c.m_points.size(), [&](size_t i) { return c.m_points[i]; }, scale, e.keys, e.exactKeys);
                    e.built = true;
                }
                if (c.m_bSelected && !e.midsBuilt && c.m_points.size() >= 2) {
                    Merge(c.m_points.size() - 1,
                          [&](size_t i) { return SegmentMidpoint(c.m_points[i], c.m_points[i + 1]); }, scale, e.mids,
                          e.exactMids);
                    e.midsBuilt = true;
                }
            } catch (const std::bad_alloc&) {
                // Drawn from its points.
            }
        });
        try {
            copied = FromPicture(bits, stride, width, height, page, view);
        } catch (const std::bad_alloc&) {
            m_picture = Picture();
        }
    }
    // The curves after those the picture holds, over it.
    const auto from = std::find_if(m_visible.begin(), m_visible.end(), [&](const Visible& v) { return v.index >= copied; });
    DrawCurves(bits, stride, width, height, page, view, std::span<const Visible>(from, m_visible.end()), kept);
}

bool CurveLayer::SamePixels(const COnePage& page, const CDispSet& view, const CDispSet& pic, int64_t dx,
                            int64_t dy, size_t count) const
{
    const auto same = [&](const Key& k) {
        const PlotPoint p = PlotOf(k);
        const ViewPoint a = PlotToView(view, p.x, p.y), b = PlotToView(pic, p.x, p.y);
        return a.x + dx == b.x && a.y + dy == b.y;
    };
    for (size_t i : m_near) {
        if (i >= count) break;
        const Entry& e = m_entries[i];
        const CCurve& c = *page.m_curves[i];
        for (uint32_t k : e.exactKeys)
            if (!same(e.keys[k])) return false;
        if (!c.m_bSelected) continue;
        for (uint32_t k : e.exactMids)
            if (!same(e.mids[k])) return false;
        if (c.m_kind == CurveKind::Plot || c.m_points.size() < 2) continue;
        // The arrow's corners are truncated sums: checked as drawn.
        ViewPoint a[3], b[3];
        StartArrow(PlotToView(view, c.m_points[0].x, c.m_points[0].y), c.m_points[0], c.m_points[1], a);
        StartArrow(PlotToView(pic, c.m_points[0].x, c.m_points[0].y), c.m_points[0], c.m_points[1], b);
        for (int j = 0; j < 3; ++j)
            if (a[j].x + dx != b[j].x || a[j].y + dy != b[j].y) return false;
    }
    return true;
}

size_t CurveLayer::FromPicture(uint32_t* bits, int32_t stride, int32_t width, int32_t height, const COnePage& page,
                             const CDispSet& view)
{
    const auto& curves = page.m_curves;
    // The curves that can light a pixel of the view, with room for a pixel
    // or two of rounding: each lies right of and below the view's top left
    // pixel (truncation is the floor there) and is converted.
    // The picture holds the curves before the first that does not.
    m_near.clear();
    size_t limit = curves.size();
    for (size_t i = 0; i < curves.size(); ++i) {
        const Box& b = m_boxes[i];
        if (b.empty || !Meets(b.left, b.top, b.right, b.bottom, -kNear, -kNear, width - 1 + kNear, height - 1 + kNear))
            continue;
        const Entry& e = m_entries[i];
        if (b.left < 1 || b.top < 1 || !e.built ||
            (curves[i]->m_bSelected && curves[i]->m_points.size() >= 2 && !e.midsBuilt)) {
            limit = i;
            break;
        }
        m_near.push_back(i);
    }
    if (limit == 0) return 0;
    m_styles.resize(curves.size());
    for (size_t i = 0; i < curves.size(); ++i) m_styles[i] = StyleOf(*curves[i]);

    Picture& pic = m_picture;
    // Where the view's top left pixel lies on the picture, if the scrolls alone differ.
    const auto fits = [&](int64_t dx, int64_t dy, size_t count) {
        for (size_t i : m_near) {
            if (i >= count) break;
            const Box& b = m_boxes[i];
            if (b.left + dx < 1 || b.top + dy < 1 || std::min<int64_t>(b.right, width - 1) + dx >= pic.width ||
                std::min<int64_t>(b.bottom, height - 1) + dy >= pic.height)
                return false;
        }
        return SamePixels(page, view, pic.view, dx, dy, count);
    };
    int64_t dx = int64_t{view.m_scrollX} - pic.view.m_scrollX, dy = int64_t{view.m_scrollY} - pic.view.m_scrollY;
    const bool reuse = pic.valid && pic.generation == m_generation && pic.view.m_scale == view.m_scale &&
                       pic.view.m_viewHeight == view.m_viewHeight && pic.styles == m_styles && pic.count <= limit &&
                       fits(dx, dy, pic.count);
    if (!reuse) {
        pic.valid = false;
        // Drawn anew: the view and a quarter of a window around it, as far
        // as the curves there reach.
        const int64_t L = -int64_t{width} / 4, T = -int64_t{height} / 4;
        const int64_t R = int64_t{width} - 1 - L, B = int64_t{height} - 1 - T;
        int64_t l = R, t = B, r = L, b = T;
        for (size_t i = 0; i < limit; ++i) {
            const Box& x = m_boxes[i];
            if (x.empty || !Meets(x.left, x.top, x.right, x.bottom, L, T, R, B)) continue;
            l = std::min(l, x.left), t = std::min(t, x.top), r = std::max(r, x.right), b = std::max(b, x.bottom);
        }
        l = std::max(l - kNear, L), t = std::max(t - kNear, T), r = std::min(r + kNear, R), b = std::min(b + kNear, B);
        if (l > r || t > b) return 0;
        // A picture larger than the view costs more than drawing it, and a
        // zoom or an edit seldom comes alone: such a picture is drawn at the
        // second redraw with the same curves at the same scale, which a pan
        // or a redraw of the list then finds.
        const bool again = m_last.generation == m_generation && m_last.view.m_scale == view.m_scale &&
                           m_last.view.m_viewHeight == view.m_viewHeight && m_last.styles == m_styles;
        if (!again && (r - l + 1) * (b - t + 1) > int64_t{width} * height) {
            m_last.generation = m_generation;
            m_last.view = view;
            m_last.styles.swap(m_styles);
            return 0;
        }
        if (int64_t{view.m_scrollX} + l < std::numeric_limits<int32_t>::min() ||
            int64_t{view.m_scrollY} + t < std::numeric_limits<int32_t>::min() ||
            int64_t{view.m_scrollX} + l > std::numeric_limits<int32_t>::max() ||
            int64_t{view.m_scrollY} + t > std::numeric_limits<int32_t>::max())
            return 0;
        CDispSet at = view;
        at.m_scrollX = static_cast<int32_t>(view.m_scrollX + l);
        at.m_scrollY = static_cast<int32_t>(view.m_scrollY + t);
        pic.view = at;
        pic.width = static_cast<int32_t>(r - l + 1);
        pic.height = static_cast<int32_t>(b - t + 1);
        dx = -l, dy = -t;
        if (!fits(dx, dy, limit)) return 0;
        const size_t n = static_cast<size_t>(pic.width) * static_cast<size_t>(pic.height);
        if (pic.bits.size() < n) pic.bits.resize(n);
        m_picList.clear();
        for (size_t i = 0; i < limit; ++i) {
            const Box& x = m_boxes[i];
            if (x.empty || !Meets(x.left, x.top, x.right, x.bottom, l, t, r, b)) continue;
            m_picList.push_back({i, SaturateToInt(x.left - l), SaturateToInt(x.top - t), SaturateToInt(x.right - l),
                                 SaturateToInt(x.bottom - t)});
        }
        const int32_t pw = pic.width, ph = pic.height;
        uint32_t* pb = pic.bits.data();
        Parallel(static_cast<size_t>((ph + 63) / 64), [&](size_t k) {
            const int32_t y0 = static_cast<int32_t>(k) * 64, y1 = std::min(ph, y0 + 64);
            std::fill(pb + static_cast<size_t>(y0) * pw, pb + static_cast<size_t>(y1) * pw, 0u);
        });
        DrawCurves(pb, pw, pw, ph, page, at, m_picList, true);
        pic.generation = m_generation;
        pic.styles = m_styles;
        pic.count = limit;
        pic.valid = true;
    }

    // Over the frame: the view's rows and columns the picture covers.
    const int64_t x0 = std::max<int64_t>(0, -dx), x1 = std::min<int64_t>(width, pic.width - dx);
    const int64_t y0 = std::max<int64_t>(0, -dy), y1 = std::min<int64_t>(height, pic.height - dy);
    if (x0 >= x1 || y0 >= y1) return pic.count;
    const uint32_t* src = pic.bits.data();
    const int64_t pw = pic.width;
    const int64_t rows = y1 - y0;
    Parallel(static_cast<size_t>((rows + 31) / 32), [&](size_t k) {
        const int64_t r0 = y0 + static_cast<int64_t>(k) * 32, r1 = std::min(y1, r0 + 32);
        for (int64_t y = r0; y < r1; ++y) {
            const uint32_t* s = src + (y + dy) * pw + dx;
            uint32_t* d = bits + y * int64_t{stride};
            for (int64_t x = x0; x < x1; ++x) {
                const uint32_t v = s[x];
                d[x] = v != 0 ? v : d[x];
            }
        }
    });
    return pic.count;
}

void CurveLayer::DrawCurves(uint32_t* bits, int32_t stride, int32_t width, int32_t height, const COnePage& page,
                            const CDispSet& view, std::span<const Visible> list, bool kept)
{
    const auto& curves = page.m_curves;
    const Offsets off(view);
    const size_t strips = m_threads > 1 ? static_cast<size_t>(std::clamp(height / 24, 1, m_threads * 3)) : 1;
    const int32_t rows = static_cast<int32_t>((height + static_cast<int32_t>(strips) - 1) / static_cast<int32_t>(strips));
    Parallel(strips, [&](size_t s) {
        const int32_t r0 = static_cast<int32_t>(s) * rows, r1 = std::min(height, r0 + rows);
        PixelRaster r(bits, stride, width, height, r0, r1);
        for (const Visible& v : list) {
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
            for (size_t i = 0; i < vertices; ++i) DrawBox(r, vertex(i));
            if (e != nullptr && e->midsBuilt) {
                for (const Key& k : e->mids) DrawBox(r, off.ToView(k));
            } else {
                for (size_t i = 1; i < n; ++i) {
                    const PlotPoint m = SegmentMidpoint(c.m_points[i - 1], c.m_points[i]);
                    DrawBox(r, PlotToView(view, m.x, m.y));
                }
            }
            if (c.m_kind == CurveKind::Plot || n < 2) continue;
            ViewPoint arrow[3];
            StartArrow(PlotToView(view, c.m_points[0].x, c.m_points[0].y), c.m_points[0], c.m_points[1], arrow);
            r.FilledPolygon(arrow, 3);
        }
    });
}
