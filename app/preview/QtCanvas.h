#pragma once
// The preview canvas over the off-screen picture: lines, rectangles and the
// arrow through PixelRaster, the ground and the labels through a painter.
#include <QImage>
#include <QPainter>

#include "app/preview/PixelRaster.h"
#include "app/preview/PreviewPicture.h"

class QtCanvas : public PreviewCanvas {
public:
    // painter paints on image, a 32-bit picture; both must stay as they are
    // for the canvas's life.
    QtCanvas(QImage& image, QPainter& painter);

    void SetPen(PenStyle style, int32_t width, Rgb color) override;
    void Polyline(const ViewPoint* points, int32_t count) override;
    void Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void FilledPolygon(const ViewPoint* points, int32_t count) override;
    void FillBackground(int32_t width, int32_t height) override;
    void Text(int32_t x, int32_t y, const QString& text) override;

private:
    QPainter& m_painter;
    int m_width, m_height;
    int m_ascent;
    PixelRaster m_raster;
};
