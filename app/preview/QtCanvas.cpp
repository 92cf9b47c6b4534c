/*
 * Draws the preview picture into a 32-bit image. The lines, rectangles and polygons go to a
 * PixelRaster that writes the pixels directly, while the labels go through the painter.
 */
#include "app/preview/QtCanvas.h"

#include <QFontMetrics>

QtCanvas::QtCanvas(QImage& image, QPainter& painter)
    : m_painter(painter),
      m_width(image.width()),
      m_height(image.height()),
      m_ascent(QFontMetrics(painter.font()).ascent()),
      m_raster(reinterpret_cast<uint32_t*>(image.bits()), static_cast<int32_t>(image.bytesPerLine() / 4), image.width(),
               image.height(), 0, image.height())
{
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setPen(QColor(kPaperColour.r, kPaperColour.g, kPaperColour.b));
}

// The width argument is not used; only the style and colour reach the raster.
void QtCanvas::SetPen(PenStyle style, int32_t, Rgb color) { m_raster.SetPen(style, color); }

void QtCanvas::Polyline(const ViewPoint* points, int32_t count) { m_raster.Polyline(points, count); }

void QtCanvas::Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    m_raster.Rectangle(left, top, right, bottom);
}

void QtCanvas::FilledPolygon(const ViewPoint* points, int32_t count) { m_raster.FilledPolygon(points, count); }

void QtCanvas::FillBackground(int32_t, int32_t) { m_raster.Fill(PixelRaster::Pixel(Rgb{0, 0, 0})); }

void QtCanvas::Text(int32_t x, int32_t y, const QString& text)
{
    // A label starting more than 200 pixels beyond any edge is skipped, and nearer ones are drawn
    // because part of them may show.
    if (x < -200 || y < -200 || x > m_width + 200 || y > m_height + 200) return;
    // drawText takes a baseline, so adding the ascent puts the text's top at y.
    m_painter.drawText(x, y + m_ascent, text);
}
