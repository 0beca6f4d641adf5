#include "foundation/stroke_raster.h"

#include <algorithm>
#include <cmath>

namespace {

// The mask grows in steps of this margin, so a live stroke rarely reallocates.
constexpr int GrowMargin = 96;

uint32_t Blend(uint32_t base, uint32_t premul, unsigned alpha, unsigned cov)
{
    const unsigned a = (alpha * cov + 127) / 255;
    const unsigned keep = 255 - a;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const unsigned s = (premul >> shift) & 0xFF;
        const unsigned d = (base >> shift) & 0xFF;
        out |= ((s * cov + d * keep + 127) / 255) << shift;
    }
    return out;
}

}  // namespace

void TStrokeRaster::Begin(QImage *image, uint32_t penColor, uint8_t alpha, double width, const TStrokeClip &clip)
{
    End();
    if (!image || image->isNull() || image->format() != QImage::Format_ARGB32_Premultiplied)
        return;
    image_ = image;
    limit_ = clip.Rect.isEmpty() ? image->rect() : (clip.Rect & image->rect());
    alpha_ = alpha;
    const unsigned r = penColor & 0xFF, g = (penColor >> 8) & 0xFF, b = (penColor >> 16) & 0xFF;
    const auto pm = [alpha](unsigned c) { return (c * alpha + 127) / 255; };
    premul_ = (uint32_t(alpha) << 24) | (pm(r) << 16) | (pm(g) << 8) | pm(b);
    radius_ = std::max(std::isfinite(width) ? width : 1.0, 1.0) / 2;
    box_ = QRect();
    dirty_ = QRect();
    blocked_.clear();
    if (!clip.Excluded.empty())
        BuildBlocked(clip.Excluded);
}

void TStrokeRaster::End()
{
    image_ = nullptr;
    box_ = QRect();
    cov_.clear();
    base_.clear();
}

void TStrokeRaster::Restore()
{
    if (!image_)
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
    blocked_.assign(size_t(limit_.width()) * size_t(limit_.height()), 0);
    for (const QRect &r : excluded) {
        const QRect c = r & limit_;
        for (int y = c.top(); y <= c.bottom(); ++y) {
            uint8_t *row = blocked_.data() + size_t(y - limit_.top()) * size_t(limit_.width());
            std::fill(row + (c.left() - limit_.left()), row + (c.right() - limit_.left() + 1), uint8_t(1));
        }
    }
}

void TStrokeRaster::Reserve(const QRect &box)
{
    if (box_.contains(box))
        return;
    QRect grown = box_.isEmpty() ? box : (box_ | box);
    grown = grown.adjusted(-GrowMargin, -GrowMargin, GrowMargin, GrowMargin) & limit_;
    std::vector<uint8_t> cov(size_t(grown.width()) * size_t(grown.height()), 0);
    std::vector<uint32_t> base(cov.size());
    for (int y = box_.top(); !box_.isEmpty() && y <= box_.bottom(); ++y) {
        const size_t from = size_t(y - box_.top()) * size_t(box_.width());
        const size_t to = size_t(y - grown.top()) * size_t(grown.width()) + size_t(box_.left() - grown.left());
        std::copy_n(cov_.data() + from, box_.width(), cov.data() + to);
        std::copy_n(base_.data() + from, box_.width(), base.data() + to);
    }
    cov_.swap(cov);
    base_.swap(base);
    box_ = grown;
}

void TStrokeRaster::AddSegment(QPointF a, QPointF b)
{
    if (!image_)
        return;
    const double reach = radius_ + 0.5;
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
    if (!image_)
        return;
    const double keep = radius_;
    radius_ = std::max(std::isfinite(radius) ? radius : 0.5, 0.5);
    AddSegment(centre, centre);
    radius_ = keep;
}

// Coverage of a pixel is how far its centre lies inside the capsule around
// a..b, clamped to one pixel: a one-pixel antialiased edge.
void TStrokeRaster::Cover(QRect box, QPointF a, QPointF b, double reach)
{
    Reserve(box);
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double len2 = dx * dx + dy * dy;
    const double inv = len2 > 0 ? 1.0 / len2 : 0.0;
    const int stride = image_->bytesPerLine() / 4;
    auto *bits = reinterpret_cast<uint32_t *>(image_->bits());
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const double py = y + 0.5 - a.y();
        uint8_t *cov = cov_.data() + size_t(y - box_.top()) * size_t(box_.width()) - box_.left();
        uint32_t *base = base_.data() + size_t(y - box_.top()) * size_t(box_.width()) - box_.left();
        const uint8_t *blocked = blocked_.empty()
            ? nullptr
            : blocked_.data() + size_t(y - limit_.top()) * size_t(limit_.width()) - limit_.left();
        uint32_t *row = bits + size_t(y) * size_t(stride);
        for (int x = box.left(); x <= box.right(); ++x) {
            const double px = x + 0.5 - a.x();
            const double t = std::clamp((px * dx + py * dy) * inv, 0.0, 1.0);
            const double ex = px - t * dx, ey = py - t * dy;
            const double d2 = ex * ex + ey * ey;
            if (d2 >= reach * reach)
                continue;
            const double c = std::min(reach - std::sqrt(d2), 1.0);
            const auto level = uint8_t(std::lround(c * 255));
            if (level <= cov[x] || (blocked && blocked[x]))
                continue;
            if (cov[x] == 0)
                base[x] = row[x];
            cov[x] = level;
            row[x] = Blend(base[x], premul_, alpha_, level);
        }
    }
    dirty_ |= box;
}
