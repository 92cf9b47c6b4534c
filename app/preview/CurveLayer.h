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
#include <QThreadPool>
#include <cstddef>
#include <cstdint>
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
    };
    struct Visible {
        size_t index;
        int32_t left, top, right, bottom;  // view pixels, boxes and arrow included
    };

    void Sync(const COnePage& page, uint64_t version);
    // Runs job(i) for i in 0..count-1 on the drawing threads.
    template <class Job>
    void Parallel(size_t count, const Job& job);

    // Written and read by Draw on the UI thread; the helpers read them (and
    // build the entries of the visible list they are handed, each its own)
    // only while Draw waits for them.
    std::vector<Entry> m_entries;
    std::vector<Visible> m_visible;
    const COnePage* m_page = nullptr;
    uint64_t m_version = 0;
    double m_scale = 0;
    bool m_valid = false;
    int m_threads = 1;
    // The drawing helpers: each takes jobs from one counter, writes only
    // its own entries or its own rows of the picture, and is done before
    // Draw returns.
    QThreadPool m_pool;
};
