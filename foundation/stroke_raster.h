#pragma once
// Antialiased rasteriser of one stroke: round-capped, round-joined segments
// and discs in one colour, composited onto a 32-bit premultiplied bitmap.
//
// Every pixel takes the largest coverage any part of the stroke gives it,
// blended over what the pixel held before the stroke first touched it. So a
// translucent stroke is even where it crosses itself, and drawing a stroke
// piece by piece (live) gives exactly the pixels of drawing it at once (a
// redraw). Coordinates address pixel centres: (3, 4) is the middle of pixel
// (3, 4), so a one-pixel line along whole coordinates is sharp.
#include <QImage>
#include <QPointF>
#include <QRect>
#include <cstdint>
#include <vector>

// Where a stroke may draw: inside Rect (empty = the whole bitmap) and outside
// every rectangle of Excluded (the erased areas of an object).
struct TStrokeClip {
    QRect Rect;
    std::vector<QRect> Excluded;
};

// The coverage of a stroke measured once, to be composited again and again
// (a redraw): runs of pixels along rows with their coverage levels.
struct TStrokeCoverage {
    struct TRun {
        int Y = 0, X = 0, Len = 0;
        size_t At = 0;  // first level in Levels
    };
    std::vector<TRun> Runs;  // row by row, top to bottom
    std::vector<uint8_t> Levels;
    bool Empty() const { return Runs.empty(); }
};

class TStrokeRaster {
public:
    // Starts a stroke on image (Format_ARGB32_Premultiplied) with a board
    // colour (0x00BBGGRR), an alpha and a pen width (at least one pixel wide).
    void Begin(QImage *image, uint32_t penColor, uint8_t alpha, double width, const TStrokeClip &clip = {});
    // Starts measuring a stroke's coverage on a bitmap of this size, only
    // inside Within when it is given: nothing is drawn; TakeCoverage hands
    // over what was measured.
    void Measure(QSize size, double width, const QRect &Within = {});
    TStrokeCoverage TakeCoverage();
    // Composites measured coverage as Begin's stroke would have drawn it.
    static QRect Composite(QImage &image, const TStrokeCoverage &coverage, uint32_t penColor, uint8_t alpha,
                           const TStrokeClip &clip = {});
    // Ends the stroke; later calls draw nothing until the next Begin.
    void End();
    // Puts back the pixels the stroke changed (before End).
    void Restore();
    bool Active() const { return active_; }
    QImage *Image() const { return image_; }

    // Reserves the masks for a stroke known to lie within box (a redraw), so
    // they are not grown piece by piece.
    void Expect(const QRect &box);
    void AddSegment(QPointF a, QPointF b);
    void AddDisc(QPointF centre, double radius);
    // The bitmap area changed since Begin.
    QRect Dirty() const { return dirty_; }

private:
    void Cover(QRect box, QPointF a, QPointF b, double reach);
    void Reserve(const QRect &box);
    void BuildBlocked(const std::vector<QRect> &excluded);

    bool active_ = false;
    bool measure_ = false;
    QImage *image_ = nullptr;  // nullptr while measuring
    QRect limit_;              // clip rectangle within the image
    uint32_t premul_ = 0;
    uint8_t alpha_ = 255;
    double radius_ = 0.5;
    QRect box_;                       // area of the masks below
    std::vector<uint8_t> cov_;        // coverage so far
    std::vector<uint32_t> base_;      // pixel before the stroke touched it (valid where cov_ > 0)
    std::vector<uint8_t> blocked_;    // over limit_: 1 where the clip excludes
    std::vector<int> rowLo_, rowHi_;  // measuring: the columns touched in each mask row
    bool rowsLost_ = false;           // the mask grew after rows were noted: scan it whole
    QRect dirty_;
};
