#pragma once
// One-pixel lines, hollow rectangles and filled polygons written straight
// into a 32-bit picture, limited to a band of its rows so that several
// threads can each draw their own rows of one picture.
//
// A line's pixels are those of its segments, each from its start to its end
// both included, the minor coordinate at k steps along the major axis being
// the start's plus k * dminor / steps rounded half up. Nothing depends on
// where a segment is cut by the picture's edges or on the segments drawn
// before, so a segment that adds no pixel can be left out and the picture
// stays the same. A dashed pen runs its pattern on along the whole line, one
// place per pixel step, shown or not.
#include <cstdint>

#include "model/Canvas.h"
#include "model/DispSet.h"

class PixelRaster {
public:
    // bits: the top row; stride: pixels from one row to the next. Only rows
    // rowBegin <= y < rowEnd are written.
    PixelRaster(uint32_t* bits, int32_t stride, int32_t width, int32_t height, int32_t rowBegin, int32_t rowEnd);

    static uint32_t Pixel(Rgb c) { return 0xFF000000u | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b; }

    void SetPen(PenStyle style, Rgb color);
    // A line: its first pixel, then each segment's pixels after its start.
    void Start(ViewPoint p);
    void LineTo(ViewPoint p)
    {
        const ViewPoint a = m_at;
        m_at = p;
        // A segment wholly inside the band with a solid pen, the common case
        // in a dense marker, is drawn without the clipping arithmetic.
        if (m_solid && a.x >= 0 && p.x >= 0 && a.x < m_width && p.x < m_width && a.y >= m_rowBegin &&
            p.y >= m_rowBegin && a.y < m_rowEnd && p.y < m_rowEnd) {
            const int32_t dx = p.x - a.x, dy = p.y - a.y;
            const int32_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
            if (adx <= 1 && ady <= 1) {
                // One step or none: the step's pixel is the end point.
                m_step += adx | ady;
                if ((adx | ady) != 0) m_bits[p.y * m_stride + p.x] = m_pixel;
                return;
            }
        }
        LineFrom(a, p);
    }
    // Fewer than two points draw nothing.
    void Polyline(const ViewPoint* points, int32_t count);
    // The closed line through the corners (left, top), (right, top),
    // (right, bottom), (left, bottom).
    void Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // The pixels whose centres lie inside (alternate rule) white, then the
    // closed outline in the pen.
    void FilledPolygon(const ViewPoint* points, int32_t count);
    // The band's rows in one colour.
    void Fill(uint32_t pixel);

    int32_t RowBegin() const { return m_rowBegin; }
    int32_t RowEnd() const { return m_rowEnd; }

private:
    void LineFrom(ViewPoint a, ViewPoint b);
    bool On(int64_t step) const { return m_solid || ((m_pattern >> (step % m_patternLength)) & 1u) != 0; }
    void Put(int64_t x, int64_t y)
    {
        if (x >= 0 && x < m_width && y >= m_rowBegin && y < m_rowEnd) m_bits[y * m_stride + x] = m_pixel;
    }

    uint32_t* m_bits;
    int64_t m_stride;
    int32_t m_width, m_height, m_rowBegin, m_rowEnd;
    uint32_t m_pixel = 0xFFFFFFFFu;
    bool m_solid = true, m_null = false;
    uint32_t m_pattern = 1;
    int32_t m_patternLength = 1;
    ViewPoint m_at;
    int64_t m_step = 0;  // pixel steps since the line's start
};
