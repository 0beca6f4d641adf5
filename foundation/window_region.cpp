/*
 * Turns the wanted pixels of an image into a QRegion. Both public functions scan row by row, open
 * a run at the first wanted pixel and close it at the next unwanted one or at the row's end; they
 * differ in the pixel test. The runs go into a collector that needs BeginRow, then Add from left
 * to right, then EndRow, with rows in rising order. The region is asked for once, after the last
 * row.
 */
#include "foundation/window_region.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Collects row runs in y-x order and merges each row with the band above when
// its runs are the same, so the region is built in one step.
class TRunCollector {
public:
    void BeginRow(int y)
    {
        y_ = y;
        row_.clear();
    }
    // x1 is exclusive: Add(2, 5) stores pixels 2 to 4, so the rectangle's right() is 4.
    void Add(int x0, int x1) { row_.push_back(QRect(x0, y_, x1 - x0, 1)); }
    void EndRow()
    {
        if (row_.empty()) {
            bandStart_ = -1;
            return;
        }
        // Example: rows 0 and 1 both hold the run 2 to 4. Row 0 stored a rectangle with bottom 0;
        // row 1 only moves that bottom to 1, giving one rectangle two rows high.
        if (bandStart_ >= 0 && SameSpans()) {
            for (size_t i = size_t(bandStart_); i < rects_.size(); ++i)
                rects_[i].setBottom(y_);
            return;
        }
        bandStart_ = int(rects_.size());
        rects_.insert(rects_.end(), row_.begin(), row_.end());
    }
    QRegion Region(QPoint offset) const
    {
        QRegion r;
        // setRects relies on rectangles sorted by top, then left, without overlap and with equal
        // heights within a band. Rising rows and growing a band only as a whole keep that true.
        if (!rects_.empty())
            r.setRects(rects_.data(), int(rects_.size()));
        r.translate(offset);
        return r;
    }

private:
    bool SameSpans() const
    {
        const size_t n = rects_.size() - size_t(bandStart_);
        // The band must end on the row directly above, or stretching it would cover rows in
        // between.
        if (n != row_.size() || rects_[size_t(bandStart_)].bottom() != y_ - 1)
            return false;
        for (size_t i = 0; i < n; ++i) {
            const QRect &a = rects_[size_t(bandStart_) + i];
            if (a.left() != row_[i].left() || a.right() != row_[i].right())
                return false;
        }
        return true;
    }

    int y_ = 0;
    int bandStart_ = -1;
    std::vector<QRect> row_;
    std::vector<QRect> rects_;
};

}  // namespace

QRegion BitmapToRegion(const QImage &bitmap)
{
    if (bitmap.isNull())
        return {};
    const int w = bitmap.width();
    const int depth = bitmap.depth();
    const int bytes = depth / 8;
    const bool keyed = depth == 8 || depth == 16 || depth == 24 || depth == 32;
    unsigned char key[4] = {};
    if (keyed)
        std::memcpy(key, bitmap.constScanLine(0), size_t(bytes));
    TRunCollector runs;
    for (int y = 0; y < bitmap.height(); ++y) {
        runs.BeginRow(y);
        if (!keyed) {
            runs.Add(0, w);
        } else {
            const uchar *line = bitmap.constScanLine(y);
            int start = -1;
            for (int x = 0; x < w; ++x) {
                const bool isKey = std::memcmp(line + size_t(x) * size_t(bytes), key, size_t(bytes)) == 0;
                if (!isKey && start < 0)
                    start = x;
                else if (isKey && start >= 0) {
                    runs.Add(start, x);
                    start = -1;
                }
            }
            if (start >= 0)
                runs.Add(start, w);
        }
        runs.EndRow();
    }
    return runs.Region({});
}

QRegion OpaqueRegion(const QImage &image, const QRect &within, int minAlpha)
{
    const QRect r = within.intersected(image.rect());
    if (r.isEmpty())
        return {};
    if (!image.hasAlphaChannel() || image.depth() != 32)
        return QRegion(r);
    // A minAlpha of zero or less acts as 1, so fully transparent pixels are left out. Above 255
    // nothing qualifies.
    const uint threshold = uint(std::max(minAlpha, 1));
    TRunCollector runs;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        // Rows and columns are collected relative to r's corner; Region(r.topLeft()) shifts them
        // back to image coordinates.
        runs.BeginRow(y - r.top());
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y)) + r.left();
        int start = -1;
        for (int x = 0; x < r.width(); ++x) {
            const bool on = uint(qAlpha(line[x])) >= threshold;
            if (on && start < 0)
                start = x;
            else if (!on && start >= 0) {
                runs.Add(start, x);
                start = -1;
            }
        }
        if (start >= 0)
            runs.Add(start, r.width());
        runs.EndRow();
    }
    return runs.Region(r.topLeft());
}
