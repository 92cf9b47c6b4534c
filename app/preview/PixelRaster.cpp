/*
 * Draws one-pixel lines into a band of rows with integer arithmetic only. Start resets the line's
 * step count, and each segment advances it by its major-axis length whether or not its pixels land
 * in the band; the dash pattern is read at that count. A segment reaching past an edge is clipped
 * by solving for its first and last inside steps in 128-bit arithmetic, then drawn from there with
 * the same error term, so its pixels match an unclipped draw. FilledPolygon fills by scanlines
 * through pixel centres before stroking its outline.
 */
#include "app/preview/PixelRaster.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using Wide = __int128;

// Rounds toward minus infinity where C++ division truncates toward zero: FloorDiv(-7, 2) has q =
// -3 and remainder -1, so it gives -4.
Wide FloorDiv(Wide a, Wide b)  // b > 0
{
    const Wide q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}
// ceil(a / b) as -floor(-a / b): CeilDiv(7, 2) = -FloorDiv(-7, 2) = 4.
Wide CeilDiv(Wide a, Wide b) { return -FloorDiv(-a, b); }

// Dash patterns of the one-pixel pens, one bit per pixel step, low bit first.
struct Pattern {
    uint32_t bits;
    int32_t length;
};
// Run(15, 3) sets bits 15 to 17; every count used here stays below 32, the width of the shift.
constexpr uint32_t Run(int from, int count) { return ((1u << count) - 1u) << from; }
Pattern PatternOf(PenStyle style)
{
    switch (style) {
    // Dash shows steps 0 to 17 and hides 18 to 23; Dot shows 3 steps, then hides 3.
    case PenStyle::Dash: return {Run(0, 18), 24};
    case PenStyle::Dot: return {Run(0, 3), 6};
    case PenStyle::DashDot: return {Run(0, 9) | Run(15, 3), 24};
    case PenStyle::DashDotDot: return {Run(0, 9) | Run(12, 3) | Run(18, 3), 24};
    // Solid, Null and any other style get a single bit that is always on; a Null pen is stopped by
    // m_null, not by the pattern.
    default: return {1, 1};
    }
}

}  // namespace

// The band is clamped to the picture's rows; a rowEnd at or below rowBegin leaves an empty band,
// and every loop over it draws nothing.
PixelRaster::PixelRaster(uint32_t* bits, int32_t stride, int32_t width, int32_t height, int32_t rowBegin,
                         int32_t rowEnd)
    : m_bits(bits),
      m_stride(stride),
      m_width(width),
      m_height(height),
      m_rowBegin(std::max(rowBegin, 0)),
      m_rowEnd(std::min(rowEnd, height))
{
}

void PixelRaster::SetPen(PenStyle style, Rgb color)
{
    m_pixel = Pixel(color);
    m_null = style == PenStyle::Null;
    m_solid = style == PenStyle::Solid;
    const Pattern p = PatternOf(style);
    m_pattern = p.bits;
    m_patternLength = p.length;
}

void PixelRaster::Start(ViewPoint p)
{
    m_at = p;
    // The pattern restarts at each line's start, whose pixel is step 0.
    m_step = 0;
    if (!m_null && On(0)) Put(p.x, p.y);
}

namespace {

// The steps k in first..last (1..n on entry) whose pixel lies inside
// uLo..uHi on the major axis and vLo..vHi on the minor one; false when none.
bool Clip(int64_t u0, int64_t su, int64_t v0, int64_t sv, int64_t m, int64_t n, int64_t uLo, int64_t uHi,
          int64_t vLo, int64_t vHi, int64_t& first, int64_t& last)
{
    // Wide, since products such as 2 * n * offLo multiply two quantities that together can exceed
    // 64 bits.
    Wide kLo = first, kHi = last;
    if (su > 0) {
        // The major pixel of step k is u0 + su * k; for su = 1 it is inside when uLo - u0 <= k <=
        // uHi - u0.
        kLo = std::max<Wide>(kLo, uLo - u0);
        kHi = std::min<Wide>(kHi, uHi - u0);
    } else {
        kLo = std::max<Wide>(kLo, u0 - uHi);
        kHi = std::min<Wide>(kHi, u0 - uLo);
    }
    // The minor offset off(k) = floor((2km + n) / 2n) grows with k: the
    // steps whose v0 + sv*off(k) is inside.
    const Wide offLo = sv > 0 ? Wide{vLo} - v0 : Wide{v0} - vHi;
    const Wide offHi = sv > 0 ? Wide{vHi} - v0 : Wide{v0} - vLo;
    if (offHi < 0) return false;
    // With m == 0 the minor offset is 0 at every step, so the line is inside only when offLo <= 0.
    if (m == 0) {
        if (offLo > 0) return false;
    } else {
        // This is off(k) >= offLo solved for k. For example, n = 4, m = 1 and offLo = 1 give
        // ceil((8 - 4) / 2) = 2, and indeed off(1) = 0 while off(2) = floor(8 / 8) = 1.
        if (offLo > 0) kLo = std::max(kLo, CeilDiv(Wide{2} * n * offLo - n, Wide{2} * m));
        // off(k) <= offHi means 2km + n < 2n(offHi + 1); n = 4, m = 1 and offHi = 0 give floor(3 /
        // 2) = 1.
        kHi = std::min(kHi, FloorDiv(Wide{2} * n * (offHi + 1) - 1 - n, Wide{2} * m));
    }
    if (kLo > kHi) return false;
    first = static_cast<int64_t>(kLo);
    last = static_cast<int64_t>(kHi);
    return true;
}

}  // namespace

void PixelRaster::LineFrom(ViewPoint a, ViewPoint b)
{
    const int64_t dx = int64_t{b.x} - a.x, dy = int64_t{b.y} - a.y;
    const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const int64_t n = std::max(adx, ady);
    const int64_t step0 = m_step;
    // m_step advances before any return, so a skipped or null segment still moves the dash pattern
    // and later segments keep their place in it.
    m_step += n;
    if (n == 0 || m_null) return;
    if (std::max(a.x, b.x) < 0 || std::min(a.x, b.x) >= m_width || std::max(a.y, b.y) < m_rowBegin ||
        std::min(a.y, b.y) >= m_rowEnd)
        return;

    // Major axis u, minor axis v; the limits of each inside the band.
    const bool xMajor = adx >= ady;
    const int64_t u0 = xMajor ? a.x : a.y, v0 = xMajor ? a.y : a.x;
    const int64_t su = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const int64_t dv = xMajor ? dy : dx;
    const int64_t sv = dv < 0 ? -1 : 1;
    const int64_t m = dv < 0 ? -dv : dv;
    const int64_t twoN = 2 * n, twoM = 2 * m;
    int64_t first = 1, last = n;
    // Step 1: 2m + n lies below 3n, so the offset is 0 or 1.
    int64_t off = twoM + n >= twoN ? 1 : 0;
    // rem is (2km + n) mod 2n for k = first. The loops add 2m per step and carry one minor step
    // when rem reaches 2n; since 2m <= 2n, at most one carry falls on each step.
    int64_t rem = twoM + n - off * twoN;
    // Only a segment reaching past an edge pays for Clip; first's offset and remainder are then
    // computed directly, so its pixels are those an unclipped draw would give.
    if (std::min(a.x, b.x) < 0 || std::max(a.x, b.x) >= m_width || std::min(a.y, b.y) < m_rowBegin ||
        std::max(a.y, b.y) >= m_rowEnd) {
        const int64_t uLo = xMajor ? 0 : m_rowBegin, uHi = xMajor ? m_width - 1 : m_rowEnd - 1;
        const int64_t vLo = xMajor ? m_rowBegin : 0, vHi = xMajor ? m_rowEnd - 1 : m_width - 1;
        if (!Clip(u0, su, v0, sv, m, n, uLo, uHi, vLo, vHi, first, last)) return;
        const Wide num = Wide{2} * first * m + n;
        rem = static_cast<int64_t>(num % twoN);
        off = static_cast<int64_t>(num / twoN);
    }
    const int64_t x = xMajor ? u0 + su * first : v0 + sv * off;
    const int64_t y = xMajor ? v0 + sv * off : u0 + su * first;
    uint32_t* p = m_bits + y * m_stride + x;
    const int64_t majorStep = xMajor ? su : su * m_stride;
    const int64_t minorStep = xMajor ? sv * m_stride : sv;
    const uint32_t pixel = m_pixel;
    // The solid loop drops the per-pixel On test; both loops visit the same pixels.
    if (m_solid) {
        for (int64_t k = first; k <= last; ++k) {
            *p = pixel;
            p += majorStep;
            rem += twoM;
            if (rem >= twoN) {
                rem -= twoN;
                p += minorStep;
            }
        }
        return;
    }
    for (int64_t k = first; k <= last; ++k) {
        // Pixel k of this segment is step step0 + k of the line.
        if (On(step0 + k)) *p = pixel;
        p += majorStep;
        rem += twoM;
        if (rem >= twoN) {
            rem -= twoN;
            p += minorStep;
        }
    }
}

void PixelRaster::Polyline(const ViewPoint* points, int32_t count)
{
    if (count < 2) return;
    Start(points[0]);
    for (int32_t i = 1; i < count; ++i) LineTo(points[i]);
}

void PixelRaster::Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // Start draws the top left corner and the last LineTo reaches it again; the whole outline is
    // one line of 2 * (|right - left| + |bottom - top|) steps for the dash pattern.
    Start({left, top});
    LineTo({right, top});
    LineTo({right, bottom});
    LineTo({left, bottom});
    LineTo({left, top});
}

void PixelRaster::FilledPolygon(const ViewPoint* points, int32_t count)
{
    if (count < 1) return;
    int64_t top = points[0].y, bottom = points[0].y;
    for (int32_t i = 1; i < count; ++i) {
        top = std::min<int64_t>(top, points[i].y);
        bottom = std::max<int64_t>(bottom, points[i].y);
    }
    const uint32_t white = 0xFFFFFFFFu;
    std::vector<double> xs;
    for (int64_t y = std::max<int64_t>(top, m_rowBegin); y <= std::min<int64_t>(bottom, m_rowEnd - 1); ++y) {
        // Rows are sampled at pixel centres, and integer vertices never lie on y + 0.5. The
        // half-open test below therefore counts each crossing once, and each row gets an even
        // number of crossings.
        const double yc = static_cast<double>(y) + 0.5;
        xs.clear();
        for (int32_t i = 0; i < count; ++i) {
            const ViewPoint& p = points[i];
            const ViewPoint& q = points[(i + 1) % count];
            if ((p.y <= yc) == (q.y <= yc)) continue;
            xs.push_back(p.x + (yc - p.y) * (static_cast<double>(q.x) - p.x) / (static_cast<double>(q.y) - p.y));
        }
        std::sort(xs.begin(), xs.end());
        for (size_t i = 0; i + 1 < xs.size(); i += 2) {
            // Pixel x is filled when its centre x + 0.5 lies in [xs[i], xs[i+1]). Crossings 2.3
            // and 5.5 give from = 2 and to = 5, filling pixels 2, 3 and 4. Both ends are clamped
            // to the picture.
            const double from = std::max(std::ceil(xs[i] - 0.5), 0.0);
            const double to = std::min(std::ceil(xs[i + 1] - 0.5), static_cast<double>(m_width));
            // The inside is white whatever the pen's colour.
            for (int64_t x = static_cast<int64_t>(from); x < static_cast<int64_t>(to); ++x)
                m_bits[y * m_stride + x] = white;
        }
    }
    // The outline is drawn after the fill, so its pen's pixels lie on top; Start and the closing
    // LineTo make one line for the dash pattern.
    Start(points[0]);
    for (int32_t i = 1; i < count; ++i) LineTo(points[i]);
    LineTo(points[0]);
}

void PixelRaster::Fill(uint32_t pixel)
{
    // Each row of the band gets width pixels; any part of a row between width and the stride is
    // left as it was.
    for (int64_t y = m_rowBegin; y < m_rowEnd; ++y) std::fill_n(m_bits + y * m_stride, m_width, pixel);
}
