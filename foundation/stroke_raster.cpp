/*
 * Draws or measures one stroke at a time with a coverage mask laid over part of the bitmap. Begin
 * or Measure sets the mode, colour and limits. AddSegment and AddDisc then pass a clipped box to
 * Cover, which grows the mask through Reserve and raises each pixel's coverage to the largest
 * level found. Drawing repaints a changed pixel from its saved original, while measuring only
 * notes levels, which TakeCoverage turns into runs for Composite. Restore and TakeCoverage must
 * come before End, because End empties the mask's box.
 */
#include "foundation/stroke_raster.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The mask grows in steps of this margin, so a live stroke rarely reallocates.
constexpr int GrowMargin = 96;

// c * f / 255, rounded, on the two channels of 0x00XX00YY at once.
inline uint32_t Scale2(uint32_t c, uint32_t f)
{
    // Each channel has 16 bits to itself: 255 * 255 + 128 = 65153, and the later addition of at
    // most 254 still fits, so nothing carries into the neighbour. For example, 200 at factor 128
    // gives 25728, then (25728 + 100) >> 8 = 100.
    uint32_t t = c * f + 0x00800080u;
    return ((t + ((t >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

// The premultiplied colour at coverage cov over base. The colour's alpha
// bounds its channels, so no channel can exceed 255.
inline uint32_t Blend(uint32_t base, uint32_t premul, uint32_t cov)
{
    const uint32_t srb = Scale2(premul & 0x00FF00FFu, cov);
    const uint32_t sag = Scale2((premul >> 8) & 0x00FF00FFu, cov);
    // The upper half of sag is the alpha after coverage, so keep is the share of the base that
    // shows through. Red at alpha 128 (0x80800000) with full coverage over opaque white keeps 127:
    // red becomes 128 + 127 = 255, green and blue 127, alpha 255.
    const uint32_t keep = 255 - (sag >> 16);
    const uint32_t drb = Scale2(base & 0x00FF00FFu, keep);
    const uint32_t dag = Scale2((base >> 8) & 0x00FF00FFu, keep);
    return (srb + drb) | ((sag + dag) << 8);
}

// The span of x (relative to a) where the line at height py (relative to a)
// comes within r of the segment a .. a + (dx, dy); lo > hi when it does not.
void CapsuleSpan(float py, float dx, float dy, float r, float &lo, float &hi)
{
    // An inverted range means empty, and min and max can extend it without a special first case.
    lo = std::numeric_limits<float>::max();
    hi = std::numeric_limits<float>::lowest();
    const auto disc = [&](float cx, float cy) {
        const float h = r * r - (py - cy) * (py - cy);
        if (h > 0) {
            const float w = std::sqrt(h);
            lo = std::min(lo, cx - w);
            hi = std::max(hi, cx + w);
        }
    };
    disc(0, 0);
    disc(dx, dy);
    const float len2 = dx * dx + dy * dy;
    // A segment of no length is just its disc, and has no direction for the band below.
    if (len2 <= 0)
        return;
    // Between the end discs: within r of the line, projecting inside the segment.
    float blo = std::numeric_limits<float>::lowest(), bhi = std::numeric_limits<float>::max();
    const auto within = [&](float k, float c0, float c1) {  // c0 <= k x <= c1
        // For a horizontal or vertical segment one factor is zero: x drops out, the bounds hold
        // for every x or for none, and a division must be avoided.
        if (k == 0) {
            if (c0 > 0 || c1 < 0)
                bhi = blo - 1;
            return;
        }
        // A negative k swaps the two bounds, hence the min and max.
        const float a = c0 / k, b = c1 / k;
        blo = std::max(blo, std::min(a, b));
        bhi = std::min(bhi, std::max(a, b));
    };
    // The distance from the line times its length is |dy * x - dx * py|, so comparing with r times
    // the length saves dividing. The second condition keeps the projection x * dx + py * dy
    // between 0 and len2.
    const float rl = r * std::sqrt(len2);
    within(dy, dx * py - rl, dx * py + rl);
    within(dx, -py * dy, len2 - py * dy);
    if (blo <= bhi) {
        // The discs and the band together form a convex shape, so one span per row describes their
        // union without gaps.
        lo = std::min(lo, blo);
        hi = std::max(hi, bhi);
    }
}

// Calls covered(x, y, level) for every pixel of box whose centre lies within
// reach of the segment a..b: level is how far inside, clamped to one pixel
// (255), so the edge is antialiased over one pixel.
template <class Covered>
void ForEachCovered(QRect box, QPointF a, QPointF b, double reach, Covered covered)
{
    const auto ax = float(a.x()), ay = float(a.y());
    const auto dx = float(b.x() - a.x()), dy = float(b.y() - a.y());
    const float len2 = dx * dx + dy * dy;
    // With inv at zero, t stays 0 and every distance is measured from a, which makes a disc of a
    // zero-length segment.
    const float inv = len2 > 0 ? 1.0f / len2 : 0.0f;
    const auto r = float(reach);
    const float outer2 = r * r;
    // Up to inner the level is full and needs no square root. With r = 1.5, a distance of 0.5 or
    // less gives 255, and a distance of 1 gives 0.5 * 255 + 0.5 = 128.
    const float inner = std::max(r - 1.0f, 0.0f), inner2 = inner * inner;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const float py = float(y) - ay;
        float lo = 0, hi = 0;
        CapsuleSpan(py, dx, dy, r, lo, hi);
        if (lo > hi)
            continue;
        // Rounding outwards may take in a pixel too many at either end; the distance test below
        // drops it.
        const int x0 = std::max(box.left(), int(std::floor(lo + ax)));
        const int x1 = std::min(box.right(), int(std::ceil(hi + ax)));
        for (int x = x0; x <= x1; ++x) {
            const float px = float(x) - ax;
            const float t = std::clamp((px * dx + py * dy) * inv, 0.0f, 1.0f);
            const float ex = px - t * dx, ey = py - t * dy;
            const float d2 = ex * ex + ey * ey;
            if (d2 >= outer2)
                continue;
            // Non-negative here, so adding a half and truncating rounds to nearest.
            const float level = (r - std::sqrt(d2)) * 255.0f + 0.5f;
            covered(x, y, d2 <= inner2 ? 255u : unsigned(level));  // NOLINT(bugprone-incorrect-roundings)
        }
    }
}

}  // namespace

void TStrokeRaster::Begin(QImage *image, uint32_t penColor, uint8_t alpha, double width, const TStrokeClip &clip)
{
    // Ending first means that a refused image leaves the raster inactive, so later segments do
    // nothing.
    End();
    if (!image || image->isNull() || image->format() != QImage::Format_ARGB32_Premultiplied)
        return;
    active_ = true;
    measure_ = false;
    image_ = image;
    limit_ = clip.Rect.isEmpty() ? image->rect() : (clip.Rect & image->rect());
    alpha_ = alpha;
    // The pen colour has red in its low byte while the bitmap has blue there, so the channels
    // change places. Pen 0x000000FF at alpha 128 becomes 0x80800000.
    const unsigned r = penColor & 0xFF, g = (penColor >> 8) & 0xFF, b = (penColor >> 16) & 0xFF;
    const auto pm = [alpha](unsigned c) { return (c * alpha + 127) / 255; };
    premul_ = (uint32_t(alpha) << 24) | (pm(r) << 16) | (pm(g) << 8) | pm(b);
    // An infinite or NaN width counts as 1, so the radius is at least 0.5.
    radius_ = std::max(std::isfinite(width) ? width : 1.0, 1.0) / 2;
    box_ = QRect();
    dirty_ = QRect();
    blocked_.clear();
    if (!clip.Excluded.empty())
        BuildBlocked(clip.Excluded);
}

void TStrokeRaster::Measure(QSize size, double width, const QRect &Within)
{
    End();
    if (size.isEmpty())
        return;
    active_ = true;
    measure_ = true;
    // Row bounds from an earlier measurement would not fit the new mask; Cover sizes them at the
    // first segment.
    rowLo_.clear();
    rowHi_.clear();
    rowsLost_ = false;
    limit_ = QRect(QPoint(0, 0), size);
    if (!Within.isEmpty())
        limit_ &= Within;
    radius_ = std::max(std::isfinite(width) ? width : 1.0, 1.0) / 2;
    box_ = QRect();
    dirty_ = QRect();
    blocked_.clear();
}

TStrokeCoverage TStrokeRaster::TakeCoverage()
{
    TStrokeCoverage c;
    // Only copies are taken: the mask stays, and more segments can be added before another call.
    if (!measure_ || box_.isEmpty())
        return c;
    const int w = box_.width();
    // The row bounds only save scanning. When they are lost or were never noted, every column of
    // the mask is searched instead.
    const bool bounded = !rowsLost_ && rowLo_.size() == size_t(box_.height());
    for (int y = 0; y < box_.height(); ++y) {
        const uint8_t *row = cov_.data() + size_t(y) * size_t(w);
        if (bounded && rowLo_[size_t(y)] > rowHi_[size_t(y)])
            continue;  // nothing in this row
        // Bounds are inclusive bitmap columns, end is an exclusive mask index. With the box's left
        // at 10 and bounds 12 to 15, x runs from 2 to 5.
        const int end = bounded ? rowHi_[size_t(y)] - box_.left() + 1 : w;
        for (int x = bounded ? std::max(rowLo_[size_t(y)] - box_.left(), 0) : 0; x < end;) {
            if (!row[x]) {
                ++x;
                continue;
            }
            const int x0 = x;
            while (x < end && row[x])
                ++x;
            // At must be read before the levels are appended, while the size is still the index of
            // the run's first level.
            c.Runs.push_back({.Y = box_.top() + y, .X = box_.left() + x0, .Len = x - x0, .At = c.Levels.size()});
            c.Levels.insert(c.Levels.end(), row + x0, row + x);
        }
    }
    return c;
}

QRect TStrokeRaster::Composite(QImage &image, const TStrokeCoverage &coverage, uint32_t penColor, uint8_t alpha,
                               const TStrokeClip &clip)
{
    if (coverage.Empty() || image.isNull() || image.format() != QImage::Format_ARGB32_Premultiplied)
        return {};
    TStrokeRaster r;  // for the colour and the clip's mask
    r.Begin(&image, penColor, alpha, 1, clip);
    const QRect limit = r.limit_;
    const int stride = image.bytesPerLine() / 4;
    auto *bits = reinterpret_cast<uint32_t *>(image.bits());
    QRect dirty;
    // The runs go down the rows: only those of the clip's rows.
    const auto first = std::partition_point(coverage.Runs.begin(), coverage.Runs.end(),
                                            [&limit](const TStrokeCoverage::TRun &run) { return run.Y < limit.top(); });
    // A measured pixel lies in one run at most, so blending over the current pixel is enough and
    // no originals need saving.
    for (auto it = first; it != coverage.Runs.end() && it->Y <= limit.bottom(); ++it) {
        const TStrokeCoverage::TRun &run = *it;
        const int x0 = std::max(run.X, limit.left()), x1 = std::min(run.X + run.Len - 1, limit.right());
        if (x0 > x1)
            continue;
        uint32_t *row = bits + size_t(run.Y) * size_t(stride);
        // Shifted so that the bitmap column is the index: with X = 40 and At = 100, level[40] is
        // Levels[100]. The blocked pointer below is shifted likewise, but its rows span the limit.
        const uint8_t *level = coverage.Levels.data() + run.At - size_t(run.X);
        const uint8_t *blocked = r.blocked_.empty()
            ? nullptr
            : r.blocked_.data() + size_t(run.Y - limit.top()) * size_t(limit.width()) - size_t(limit.left());
        // Full coverage of an opaque colour is the colour itself (as Blend gives).
        const bool opaque = (r.premul_ >> 24) == 255;
        for (int x = x0; x <= x1; ++x)
            if (!blocked || !blocked[x])
                row[x] = opaque && level[x] == 255 ? r.premul_ : Blend(row[x], r.premul_, level[x]);
        dirty |= QRect(x0, run.Y, x1 - x0 + 1, 1);
    }
    return dirty;
}

void TStrokeRaster::End()
{
    // The mask memory is kept for the next stroke; the empty box_ marks its content as void. Dirty
    // still answers after this.
    active_ = false;
    image_ = nullptr;
    box_ = QRect();
}

void TStrokeRaster::Restore()
{
    // Coverage is not cleared, so a segment added afterwards repaints only pixels that it covers
    // more strongly than before.
    if (!image_ || measure_)
        return;
    const int stride = image_->bytesPerLine() / 4;
    auto *bits = reinterpret_cast<uint32_t *>(image_->bits());
    for (int y = box_.top(); !box_.isEmpty() && y <= box_.bottom(); ++y) {
        const size_t at = size_t(y - box_.top()) * size_t(box_.width());
        uint32_t *row = bits + size_t(y) * size_t(stride);
        for (int x = 0; x < box_.width(); ++x)
            if (cov_[at + size_t(x)])
                row[box_.left() + x] = base_[at + size_t(x)];
    }
}

void TStrokeRaster::BuildBlocked(const std::vector<QRect> &excluded)
{
    // One byte per pixel of limit_ makes the test in Cover a single lookup, however many
    // rectangles there are or overlap.
    blocked_.assign(size_t(limit_.width()) * size_t(limit_.height()), 0);
    for (const QRect &r : excluded) {
        const QRect c = r & limit_;
        for (int y = c.top(); y <= c.bottom(); ++y) {
            uint8_t *row = blocked_.data() + size_t(y - limit_.top()) * size_t(limit_.width());
            std::fill(row + (c.left() - limit_.left()), row + (c.right() - limit_.left() + 1), uint8_t(1));
        }
    }
}

void TStrokeRaster::Expect(const QRect &box)
{
    if (!active_ || !box_.isEmpty())
        return;
    // The padding makes room for the pen around the box: radius 0.5 gives 1 + 2 = 3 pixels. A box
    // that proves too small does no harm, as Reserve grows it.
    const int reach = int(std::ceil(radius_)) + 2;
    box_ = box.adjusted(-reach, -reach, reach, reach) & limit_;
    cov_.assign(size_t(box_.width()) * size_t(box_.height()), 0);
    if (!measure_)
        base_.resize(cov_.size());
}

void TStrokeRaster::Reserve(const QRect &box)
{
    // Callers pass a non-empty box inside limit_, so clipping the grown area never cuts into it.
    if (box_.contains(box))
        return;
    QRect grown = box_.isEmpty() ? box : (box_ | box);
    grown = grown.adjusted(-GrowMargin, -GrowMargin, GrowMargin, GrowMargin) & limit_;
    if (box_.isEmpty()) {
        box_ = grown;
        cov_.assign(size_t(grown.width()) * size_t(grown.height()), 0);
        if (!measure_)
            base_.resize(cov_.size());
        return;
    }
    // A new width moves every row, so old rows are copied one by one to their new offsets. New
    // pixels start at coverage 0, which marks their base as not yet saved.
    std::vector<uint8_t> cov(size_t(grown.width()) * size_t(grown.height()), 0);
    std::vector<uint32_t> base(measure_ ? 0 : cov.size());  // measuring keeps no pixels
    for (int y = box_.top(); !box_.isEmpty() && y <= box_.bottom(); ++y) {
        const size_t from = size_t(y - box_.top()) * size_t(box_.width());
        const size_t to = size_t(y - grown.top()) * size_t(grown.width()) + size_t(box_.left() - grown.left());
        std::copy_n(cov_.data() + from, box_.width(), cov.data() + to);
        if (!measure_)
            std::copy_n(base_.data() + from, box_.width(), base.data() + to);
    }
    cov_.swap(cov);
    base_.swap(base);
    box_ = grown;
    // Row bounds count from the old top: if it moves from 100 to 4, index 0 no longer means row
    // 100.
    rowsLost_ = rowsLost_ || !rowLo_.empty();
}

void TStrokeRaster::AddSegment(QPointF a, QPointF b)
{
    if (!active_)
        return;
    // The extra half pixel centres the soft edge on the true edge. A pen of width 2 reaches 1.5,
    // so a pixel centre 1 away gets level 128, about half.
    const double reach = radius_ + 0.5;
    // Converting a double beyond the range of int is undefined, so far-off coordinates are clamped
    // first.
    const auto lo = [](double v) { return int(std::floor(std::clamp(v, -1e6, 1e6))); };
    const QRect box = QRect(QPoint(lo(std::min(a.x(), b.x()) - reach), lo(std::min(a.y(), b.y()) - reach)),
                            QPoint(lo(std::max(a.x(), b.x()) + reach), lo(std::max(a.y(), b.y()) + reach)))
        & limit_;
    if (box.isEmpty())
        return;
    Cover(box, a, b, reach);
}

void TStrokeRaster::AddDisc(QPointF centre, double radius)
{
    if (!active_)
        return;
    // AddSegment reads radius_, so the disc's radius is lent to it and the pen's put back for
    // later segments.
    const double keep = radius_;
    radius_ = std::max(std::isfinite(radius) ? radius : 0.5, 0.5);
    AddSegment(centre, centre);
    radius_ = keep;
}

void TStrokeRaster::Cover(QRect box, QPointF a, QPointF b, double reach)
{
    // This comes first, as it may replace the masks and change the box_ that the offsets below
    // depend on.
    Reserve(box);
    const int w = box_.width();
    // The unsigned subtraction may wrap in the first row; adding x wraps it back. With left at 10,
    // column 12 gives index 2.
    const auto maskRow = [&](int y) { return size_t(y - box_.top()) * size_t(w) - size_t(box_.left()); };
    if (measure_) {
        if (!rowsLost_ && rowLo_.size() != size_t(box_.height())) {
            rowLo_.assign(size_t(box_.height()), std::numeric_limits<int>::max());
            rowHi_.assign(size_t(box_.height()), std::numeric_limits<int>::min());
        }
        ForEachCovered(box, a, b, reach, [&](int x, int y, unsigned level) {
            uint8_t &c = cov_[maskRow(y) + size_t(x)];
            c = uint8_t(std::max<unsigned>(c, level));
            if (rowsLost_)
                return;
            const size_t row = size_t(y - box_.top());
            rowLo_[row] = std::min(rowLo_[row], x);
            rowHi_[row] = std::max(rowHi_[row], x);
        });
        dirty_ |= box;
        return;
    }
    const int stride = image_->bytesPerLine() / 4;
    auto *bits = reinterpret_cast<uint32_t *>(image_->bits());
    ForEachCovered(box, a, b, reach, [&](int x, int y, unsigned level) {
        const size_t at = maskRow(y) + size_t(x);
        // Level 0 never passes, so coverage above 0 is a sure sign of a saved base pixel.
        if (level <= cov_[at])
            return;
        if (!blocked_.empty()
            && blocked_[size_t(y - limit_.top()) * size_t(limit_.width()) + size_t(x - limit_.left())])
            return;
        uint32_t &pixel = bits[size_t(y) * size_t(stride) + size_t(x)];
        // The original must be saved before the first write to the pixel, while coverage is still
        // 0.
        if (cov_[at] == 0)
            base_[at] = pixel;
        cov_[at] = uint8_t(level);
        // Blending starts from the original, not the current pixel. Black at alpha 128 over white
        // stays 127 on a second pass instead of sinking to 63.
        pixel = Blend(base_[at], premul_, level);
    });
    dirty_ |= box;
}
