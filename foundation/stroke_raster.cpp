#include "foundation/stroke_raster.h"

#include <algorithm>
#include <cmath>

namespace {

// The mask grows in steps of this margin, so a live stroke rarely reallocates.
constexpr int GrowMargin = 96;

// c * f / 255, rounded, on the two channels of 0x00XX00YY at once.
inline uint32_t Scale2(uint32_t c, uint32_t f)
{
    uint32_t t = c * f + 0x00800080u;
    return ((t + ((t >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

// The premultiplied colour at coverage cov over base. The colour's alpha
// bounds its channels, so no channel can exceed 255.
inline uint32_t Blend(uint32_t base, uint32_t premul, uint32_t cov)
{
    const uint32_t srb = Scale2(premul & 0x00FF00FFu, cov);
    const uint32_t sag = Scale2((premul >> 8) & 0x00FF00FFu, cov);
    const uint32_t keep = 255 - (sag >> 16);
    const uint32_t drb = Scale2(base & 0x00FF00FFu, keep);
    const uint32_t dag = Scale2((base >> 8) & 0x00FF00FFu, keep);
    return (srb + drb) | ((sag + dag) << 8);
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

void TStrokeRaster::Expect(const QRect &box)
{
    if (!image_ || !box_.isEmpty())
        return;
    const int reach = int(std::ceil(radius_)) + 2;
    box_ = box.adjusted(-reach, -reach, reach, reach) & limit_;
    cov_.assign(size_t(box_.width()) * size_t(box_.height()), 0);
    base_.resize(cov_.size());
}

void TStrokeRaster::Reserve(const QRect &box)
{
    if (box_.contains(box))
        return;
    QRect grown = box_.isEmpty() ? box : (box_ | box);
    grown = grown.adjusted(-GrowMargin, -GrowMargin, GrowMargin, GrowMargin) & limit_;
    if (box_.isEmpty()) {
        box_ = grown;
        cov_.assign(size_t(grown.width()) * size_t(grown.height()), 0);
        base_.resize(cov_.size());
        return;
    }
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
    const auto ax = float(a.x()), ay = float(a.y());
    const auto dx = float(b.x() - a.x()), dy = float(b.y() - a.y());
    const float len2 = dx * dx + dy * dy;
    const float inv = len2 > 0 ? 1.0f / len2 : 0.0f;
    const auto r = float(reach);
    const float outer2 = r * r;
    const float inner = std::max(r - 1.0f, 0.0f), inner2 = inner * inner;  // fully covered within
    const int stride = image_->bytesPerLine() / 4;
    auto *bits = reinterpret_cast<uint32_t *>(image_->bits());
    const int w = box_.width();
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const float py = float(y) + 0.5f - ay;
        const size_t rowAt = size_t(y - box_.top()) * size_t(w) - size_t(box_.left());
        uint8_t *cov = cov_.data() + rowAt;
        uint32_t *base = base_.data() + rowAt;
        const uint8_t *blocked = blocked_.empty()
            ? nullptr
            : blocked_.data() + size_t(y - limit_.top()) * size_t(limit_.width()) - size_t(limit_.left());
        uint32_t *row = bits + size_t(y) * size_t(stride);
        for (int x = box.left(); x <= box.right(); ++x) {
            const float px = float(x) + 0.5f - ax;
            const float t = std::clamp((px * dx + py * dy) * inv, 0.0f, 1.0f);
            const float ex = px - t * dx, ey = py - t * dy;
            const float d2 = ex * ex + ey * ey;
            if (d2 >= outer2)
                continue;
            // NOLINTNEXTLINE(bugprone-incorrect-roundings): the level is never negative
            const unsigned level = d2 <= inner2 ? 255u : unsigned((r - std::sqrt(d2)) * 255.0f + 0.5f);
            if (level <= cov[x] || (blocked && blocked[x]))
                continue;
            if (cov[x] == 0)
                base[x] = row[x];
            cov[x] = uint8_t(level);
            row[x] = Blend(base[x], premul_, level);
        }
    }
    dirty_ |= box;
}
