#include "canvas/board_cache.h"

#include <QFileInfo>
#include <QImageReader>

#include "foundation/smooth_pen.h"

namespace {

const std::vector<int> NoPoints;

uint64_t Mix(uint64_t h, uint64_t v)
{
    h ^= v + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2);
    return h;
}

}  // namespace

TBoardCache::TBoardCache() : pen_(std::make_unique<TSmoothPen>(BoardPenPolicy)) {}
TBoardCache::~TBoardCache() = default;

void TBoardCache::Clear()
{
    slots_ = {};
    lines_.clear();
    pictures_.clear();
    PageKey.clear();
    PageLayer = QImage();
}

TBoardCache::TSlotIndex &TBoardCache::Index(int slot)
{
    TSlotIndex &ix = slots_[size_t(slot)];
    if (ix.Details != EDList[size_t(slot)].Count())
        BuildDetails(slot, ix);
    if (ix.Points != FreePtsList[size_t(slot)].Count())
        BuildPoints(slot, ix);
    return ix;
}

void TBoardCache::BuildDetails(int slot, TSlotIndex &ix)
{
    const auto &list = EDList[size_t(slot)];
    ix.DetailAt.assign(MaxEventsPerSlot, -1);
    for (int i = list.Count() - 1; i >= 0; --i)
        ix.DetailAt[list[i]->EventID] = i;
    ix.Details = list.Count();
}

void TBoardCache::BuildPoints(int slot, TSlotIndex &ix)
{
    const auto &list = FreePtsList[size_t(slot)];
    ix.PointsOf.assign(MaxEventsPerSlot, {});
    for (int i = 0; i < list.Count(); ++i)
        ix.PointsOf[list[i]->EventID].push_back(i);
    ix.Points = list.Count();
}

TEventDetail *TBoardCache::Detail(int slot, uint16_t id)
{
    if (slot < 0 || slot >= SlotCount)
        return nullptr;
    TSlotIndex &ix = Index(slot);
    const auto &list = EDList[size_t(slot)];
    int at = ix.DetailAt[id];
    if (at >= 0 && list[at]->EventID != id) {  // the list changed in place
        BuildDetails(slot, ix);
        at = ix.DetailAt[id];
    }
    return at >= 0 ? list[at] : nullptr;
}

const std::vector<int> &TBoardCache::Points(int slot, uint16_t id)
{
    if (slot < 0 || slot >= SlotCount)
        return NoPoints;
    TSlotIndex &ix = Index(slot);
    const auto &list = FreePtsList[size_t(slot)];
    for (int i : ix.PointsOf[id])
        if (list[i]->EventID != id) {
            BuildPoints(slot, ix);
            break;
        }
    return ix.PointsOf[id];
}

const TBoardCache::TStrokeLine &TBoardCache::OpaqueLine(const TEventDetail &ED, int slot, int W, int H)
{
    const std::vector<int> &pts = Points(slot, ED.EventID);
    const auto &list = FreePtsList[size_t(slot)];
    uint64_t key = Mix(Mix(Mix(uint64_t(W), uint64_t(H)), ED.NoteWidth), ED.NoteHeight);
    for (int i : pts) {
        const TFreePenPoints *p = list[i];
        key = Mix(key, (uint64_t(uint32_t(p->mP.X)) << 32) | uint32_t(p->mP.Y));
        key = Mix(key, p->MouseAction);
    }
    TStrokeLine &line = lines_[&ED];
    if (line.Key == key && key != 0)
        return line;
    line = TStrokeLine{};
    line.Key = key;
    // The replay pen collects the line on a one-pixel scratch bitmap: it draws
    // only at Up_Pen, which is told the line is for the screen.
    if (scratch_.isNull())
        scratch_ = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
    TSmoothPen &pen = *pen_;
    pen.PenKind = pkNormalPen;
    pen.isTablet = false;
    pen.fLight = false;
    pen.PenWidth = ED.PenWidth;
    TPoint first{}, last{};
    bool down = false;
    for (int i : pts) {
        const TFreePenPoints *p = list[i];
        const TPoint at = ScalePointToScreen(W, H, TPoint{p->mP.X, p->mP.Y}, ED.NoteWidth, ED.NoteHeight);
        pen.fLive = false;
        if (p->MouseAction == mobDown) {
            pen.Down_Pen(&scratch_, at.X, at.Y);
            first = at;
            down = true;
        } else if (p->MouseAction == mobMove && down) {
            pen.Move_Pen(at.X, at.Y, true, false);
        } else if (p->MouseAction == mobUp && down) {
            pen.Up_Pen(at.X, at.Y, true);
            line.Path = pen.GDIPath();
            down = false;
        }
        last = at;
    }
    if (down) {  // a stroke without its up (cut short): its line so far
        line.Path = pen.GDIPath();
        pen.SetTarget(nullptr);
    }
    line.Click = !pts.empty() && first == last;
    line.Up = last;
    return line;
}

QImage TBoardCache::Picture(const QString &path)
{
    const auto it = pictures_.find(path);
    if (it != pictures_.end())
        return it->second;
    QImageReader reader(path);
    reader.setAutoTransform(false);
    QImage img = reader.read();
    if (pictures_.size() > 64)
        pictures_.clear();
    pictures_.emplace(path, img);
    return img;
}
