#pragma once
// The page's curves over the preview picture, pixel for pixel as the page's
// DrawAll gives them through PixelRaster, at a cost that follows the
// picture's pixels rather than the marker's points.
//
// Kept between redraws, for the scale of the last one: each curve's points
// as view pixels less the scroll offsets, runs of points on one pixel merged
// into one (a segment between two points on one pixel adds nothing), and the
// midpoints a selected curve shows boxes on; with each curve's bounds in
// plot units. A pan only shifts what is kept; a curve whose bounds miss the
// picture is neither converted nor drawn.
// Dropped: a curve's part when the curve is no longer the same (another
// object, other points; checked in full whenever the page or the version
// changes, by its ends otherwise); everything converted when the scale
// changes; everything on Invalidate.
//
// Also kept: the curves' own pixels (nothing where no curve lights one)
// over the view and a quarter of a window around it, clipped to the curves,
// at the scroll of the redraw that drew it: at once when it is no larger
// than the view, else at the second redraw with the same curves at one
// scale. A redraw whose curves would land on the same
// pixels moved by the scroll's whole change copies it over the frame
// instead of drawing the curves: every curve near the view lies right of
// and below its top left pixel and the picture's, so truncation toward zero
// acts as the floor in both, and the few points whose products lie within
// rounding of a whole number (and the start arrows) are checked one by one.
// It holds the curves before the first near one that does not; that one
// and those after it are drawn over it. Dropped with the converted points,
// when a curve's kind, line type or selection changes, and drawn anew when
// the view leaves it or a curve it holds comes near the view across the
// view's or its own top or left edge.
#include <QThreadPool>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "model/Curve.h"
#include "model/DispSet.h"

class COnePage;

class CurveLayer {
public:
    CurveLayer();
    ~CurveLayer();
    CurveLayer(const CurveLayer&) = delete;
    CurveLayer& operator=(const CurveLayer&) = delete;

    // Draws the page's curves on the picture (bits: top row, stride in
    // pixels) at the view state view. version: any number that moves when a
    // curve of the page may have changed (the document's edit count); the
    // curves are then compared with what is kept in full.
    void Draw(uint32_t* bits, int32_t stride, int32_t width, int32_t height, const COnePage& page, const CDispSet& view,
              uint64_t version);
    // Forgets everything kept: the next Draw converts the shown curves anew.
    void Invalidate();
    // Bytes held by the kept geometry.
    size_t KeptBytes() const;
    // Threads that draw, the caller's included; 1 draws on the caller's alone.
    void SetThreads(int n);

    // A point's view pixel less the scroll offsets, valid for any scroll.
    struct Key {
        int64_t x = 0, y = 0;
        bool operator==(const Key&) const = default;
    };

private:
    struct Entry {
        const CCurve* curve = nullptr;
        const PlotPoint* data = nullptr;
        size_t size = 0;
        PlotPoint first, last;
        uint64_t hash = 0;
        int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;
        bool built = false, midsBuilt = false;
        std::vector<Key> keys;  // the points, runs on one pixel merged
        std::vector<Key> mids;  // the segment midpoints, the same
        // Indices of the keys and mids whose pixel is computed at every
        // scroll from the plot point (see the picture above).
        std::vector<uint32_t> exactKeys, exactMids;
    };
    // A curve's pixels in the view, boxes and arrow included; empty when it
    // has no point.
    struct Box {
        int64_t left = 0, top = 0, right = -1, bottom = -1;
        bool empty = true;
    };
    // The kept picture of the curves.
    struct Picture {
        std::vector<uint32_t> bits;  // width * height; 0 where no curve lights a pixel
        int32_t width = 0, height = 0;
        CDispSet view;                // the view state it is drawn at, its top left pixel (0, 0)
        uint64_t generation = 0;      // m_generation when drawn
        std::vector<uint32_t> styles; // each curve's kind, line type and selection then
        size_t count = 0;             // the leading curves it holds; the others are drawn over it
        bool valid = false;
    };
    struct Visible {
        size_t index;
        int32_t left, top, right, bottom;  // view pixels, boxes and arrow included
    };

    void Sync(const COnePage& page, uint64_t version);
    // Draws the listed curves (boxes in the frame of view) on bits.
    void DrawCurves(uint32_t* bits, int32_t stride, int32_t width, int32_t height, const COnePage& page,
                    const CDispSet& view, std::span<const Visible> list, bool kept);
    // The kept picture copied over bits where it shows what drawing the
    // leading curves would; drawn anew around the view first when it does
    // not but one can. Returns how many leading curves it held (0: none).
    size_t FromPicture(uint32_t* bits, int32_t stride, int32_t width, int32_t height, const COnePage& page,
                     const CDispSet& view);
    // True when each near curve before count lands on the picture drawn at
    // pic the way it lands on the view, moved by (dx, dy).
    bool SamePixels(const COnePage& page, const CDispSet& view, const CDispSet& pic, int64_t dx, int64_t dy,
                    size_t count) const;
    // Runs job(i) for i in 0..count-1 on the drawing threads.
    template <class Job>
    void Parallel(size_t count, const Job& job);

    // Written and read by Draw on the UI thread; the helpers read them (and
    // build the entries of the list they are handed, each its own, or fill
    // their own rows of the kept picture) only for a job they took, while
    // Draw waits for it.
    std::vector<Entry> m_entries;
    std::vector<Visible> m_visible;
    std::vector<Box> m_boxes;        // every curve's, in the view
    std::vector<size_t> m_near;      // the curves whose box comes within 4 pixels of the view
    std::vector<size_t> m_build;     // the visible curves to convert
    std::vector<uint32_t> m_styles;  // every curve's style now
    std::vector<Visible> m_picList;  // the curves drawn on the picture, in its frame
    Picture m_picture;
    Picture m_last;                  // what the last redraw drew, without its bits
    uint64_t m_generation = 1;       // moves whenever the kept points may change
    const COnePage* m_page = nullptr;
    uint64_t m_version = 0;
    double m_scale = 0;
    bool m_valid = false;
    int m_threads = 1;
    // The drawing helpers: each takes jobs from one counter, writes only
    // its own entries or its own rows of a picture; every job taken is done
    // before Draw returns, and a helper that starts later finds none.
    QThreadPool m_pool;
};
