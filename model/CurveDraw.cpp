/*
 * Draws a curve on a Canvas: its points as a polyline in the curve's pen, and, when the curve is
 * selected, a box at each vertex and segment midpoint plus a filled start arrow for non-Plot
 * curves. The helpers widen to 64 bits before adding, so coordinates near the int32 limits do not
 * wrap.
 */
#include <cmath>
#include <vector>

#include "model/Canvas.h"
#include "model/Curve.h"
#include "model/DispSet.h"
#include "model/Geometry.h"
#include "model/Numeric.h"

PenStyle PenStyleForLineType(int32_t lineType)
{
    switch (lineType) {
    case 0: return PenStyle::Solid;
    case 1: return PenStyle::Dash;
    case 2: return PenStyle::Dot;
    case 3: return PenStyle::DashDot;
    case 4: return PenStyle::DashDotDot;
    case 5: return PenStyle::Null;
    default: return PenStyle::Solid;
    }
}

CurvePen PenForCurve(int32_t kind, int32_t lineType)
{
    if (kind == CurveKind::Plot) return {PenStyleForLineType(lineType), Rgb{255, 255, 255}};
    return {PenStyle::Solid, Rgb{255, 0, 0}};
}

BoxRect MarkerBox(ViewPoint v)
{
    // Saturated in 64 bits, so a pixel at INT32_MAX keeps its right edge at INT32_MAX rather than
    // wrapping. The box is 7 pixels wide: v.x 10 gives 7 to 13.
    return {SaturateToInt(int64_t{v.x} - 3), SaturateToInt(int64_t{v.y} - 3), SaturateToInt(int64_t{v.x} + 3),
            SaturateToInt(int64_t{v.y} + 3)};
}

namespace {

void Box(Canvas& canvas, const ViewPoint& v)
{
    const BoxRect b = MarkerBox(v);
    canvas.Rectangle(b.left, b.top, b.right, b.bottom);
}

int32_t Half(int64_t sum) { return static_cast<int32_t>(sum / 2); }

}  // namespace

PlotPoint SegmentMidpoint(const PlotPoint& a, const PlotPoint& b)
{
    // Summed in 64 bits before halving; the division truncates toward zero, so x 3 and -6 give -1.
    return {Half(int64_t{a.x} + b.x), Half(int64_t{a.y} + b.y)};
}

// The cutting direction: the view's y axis points down.
void StartArrow(ViewPoint v, const PlotPoint& p0, const PlotPoint& p1, ViewPoint out[3])
{
    // The plot y difference is negated because plot y grows upward and view y downward: with p1
    // straight above p0 the angle is -pi/2 and the tip points up on screen.
    const double a = std::atan2(static_cast<double>(p0.y) - p1.y, static_cast<double>(p1.x) - p0.x);
    // Tip 15 pixels along the direction; the two base corners 6 pixels to either side of it.
    out[0] = {TruncToInt(v.x + 15 * std::cos(a)), TruncToInt(v.y + 15 * std::sin(a))};
    out[1] = {TruncToInt(v.x + 6 * std::cos(a + kHalfPi)), TruncToInt(v.y + 6 * std::sin(a + kHalfPi))};
    out[2] = {TruncToInt(v.x + 6 * std::cos(a - kHalfPi)), TruncToInt(v.y + 6 * std::sin(a - kHalfPi))};
}

void CCurve::Draw(Canvas& canvas) const
{
    if (m_points.empty()) return;
    const bool plot = m_kind == CurveKind::Plot;
    const CurvePen pen = PenForCurve(m_kind, m_lineType);
    canvas.SetPen(pen.style, 0, pen.color);

    std::vector<ViewPoint> view;
    view.reserve(m_points.size());
    // Each point goes through the shared theDispSet, which the header keeps to the UI thread.
    for (const PlotPoint& p : m_points) view.push_back(PlotToView(p.x, p.y));
    canvas.Polyline(view.data(), static_cast<int32_t>(view.size()));
    if (!m_bSelected) return;

    for (const ViewPoint& v : view) Box(canvas, v);
    for (size_t i = 1; i < m_points.size(); ++i) {
        const PlotPoint m = SegmentMidpoint(m_points[i - 1], m_points[i]);
        Box(canvas, PlotToView(m.x, m.y));
    }

    // A single point gives no direction for the arrow.
    if (plot || m_points.size() < 2) return;
    ViewPoint arrow[3];
    StartArrow(view[0], m_points[0], m_points[1], arrow);
    canvas.FilledPolygon(arrow, 3);
}
