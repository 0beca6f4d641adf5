/*
 * Answers look-ups by EventID and keeps measured stroke ink, both derived from the global record
 * lists and checked again at use. Index rebuilds a slot's tables when a list's size differs from
 * the one they were built for; Detail and Points also compare the EventIDs of what they find,
 * which catches lists changed in place. StrokeInk hashes what the ink depends on and measures
 * again on a mismatch, using SmoothedLine and one shared raster, so calls must not overlap.
 * InkMisses reads that ink through the cheaper ShapeKey to let an area redraw skip a stroke.
 */
#include "canvas/board_cache.h"

#include <QFileInfo>
#include <QImageReader>

#include "foundation/smooth_pen.h"

namespace {

// Points returns a reference, so a slot out of range needs an empty vector that outlives the call.
const std::vector<int> NoPoints;

// The result depends on order as well as values, so a 1920 x 1080 bitmap and a 1080 x 1920 one get
// different keys.
uint64_t Mix(uint64_t h, uint64_t v)
{
    h ^= v + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2);
    return h;
}

}  // namespace

TBoardCache::TBoardCache() : pen_(std::make_unique<TSmoothPen>(BoardPenPolicy)) {}
// Defined here because destroying pen_ needs the complete TSmoothPen, which the header only
// declares.
TBoardCache::~TBoardCache() = default;

void TBoardCache::Clear()
{
    // Fresh indexes carry sizes of -1, so the next look-up rebuilds even if the new lists happen
    // to be as long as the old ones.
    slots_ = {};
    inks_ = {};
    pictures_.clear();
    PageKey.clear();
    PageLayer = QImage();
    Grid.Clear();
}

// A size of -1 differs from any count, so an empty list is indexed too and its tables exist before
// they are read. A change that keeps the size passes unnoticed here.
TBoardCache::TSlotIndex &TBoardCache::Index(int slot)
{
    TSlotIndex &ix = slots_[size_t(slot)];
    if (ix.Details != EDList[size_t(slot)].Count())
        BuildDetails(slot, ix);
    if (ix.Points != FreePtsList[size_t(slot)].Count())
        BuildPoints(slot, ix);
    return ix;
}

// Walks backwards so that the lowest index is written last: with the same EventID at 3 and 7,
// DetailAt ends as 3. MaxEventsPerSlot must exceed every EventID, as the tables are indexed
// without a check.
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

// The reference points into the slot's index and holds until that index is rebuilt or cleared.
const std::vector<int> &TBoardCache::Points(int slot, uint16_t id)
{
    if (slot < 0 || slot >= SlotCount)
        return NoPoints;
    TSlotIndex &ix = Index(slot);
    const auto &list = FreePtsList[size_t(slot)];
    for (int i : ix.PointsOf[id])
        if (list[i]->EventID != id) {
            // The rebuild replaces the vector being walked, so the loop must stop here; the return
            // reads the new one.
            BuildPoints(slot, ix);
            break;
        }
    return ix.PointsOf[id];
}

// The stroke's drawing inputs but its points' places: sizes, pen, rotation,
// rectangles and which records are its points. 0 when they cannot be told.
uint64_t TBoardCache::ShapeKey(const TEventDetail &ED, int slot, QSize bitmap, const QTransform &rotation)
{
    if (slot < 0 || slot >= SlotCount)
        return 0;
    // Takes the index without the walk Points makes, so the cost does not grow with the stroke's
    // length. The point count and the first and last records stand for the whole list.
    const std::vector<int> &pts = Index(slot).PointsOf[ED.EventID];
    const auto &list = FreePtsList[size_t(slot)];
    uint64_t key = Mix(Mix(Mix(uint64_t(bitmap.width()), uint64_t(bitmap.height())), ED.NoteWidth), ED.NoteHeight);
    key = Mix(Mix(key, uint64_t(uint16_t(ED.PenWidth))), ED.Transparent == 255);
    for (const qreal m : {rotation.m11(), rotation.m12(), rotation.m21(), rotation.m22(), rotation.dx(), rotation.dy()})
        key = Mix(key, std::hash<qreal>{}(m));
    // The casts to 32 bits keep a negative Y out of X's half: X 1 and Y -1 give
    // 0x00000001FFFFFFFF, where a sign-extended Y would set all 64 bits.
    for (const TMyRect &r : {ED.BoundRF, ED.OriginRF})
        key = Mix(Mix(key, (uint64_t(uint32_t(r.X)) << 32) | uint32_t(r.Y)), (uint64_t(r.Width) << 16) | r.Height);
    key = Mix(key, pts.size());
    for (const int i : {pts.empty() ? -1 : pts.front(), pts.empty() ? -1 : pts.back()}) {
        const TFreePenPoints *p = list.At(i);
        // An end record that now belongs to another stroke means the index is stale. An empty
        // stroke passes with -1 for both ends and still gets a key.
        if (i >= 0 && (!p || p->EventID != ED.EventID))
            return 0;
        key = Mix(Mix(key, uint64_t(uint32_t(i))), reinterpret_cast<uintptr_t>(p));
    }
    return key;
}

// False means "not known", and the caller must then draw the stroke. Ink measured only inside
// Within proves nothing beyond it: with Within (0, 0, 100, 100), an area at (200, 200) gives false
// even though Bounds lies clear of it. The key is computed last, after the cheap tests.
bool TBoardCache::InkMisses(const TEventDetail &ED, int slot, QSize bitmap, const QTransform &rotation,
                            const QRect &area)
{
    const TInkSlot *at = InkSlot(ED, slot, false);
    if (!at || at->Ink.Key == 0 || at->Ink.Bounds.intersects(area)
        || !(at->Ink.Within.isEmpty() || at->Ink.Within.contains(area)))
        return false;
    const uint64_t shape = ShapeKey(ED, slot, bitmap, rotation);
    return shape != 0 && shape == at->Ink.Shape;
}

// An entry belongs to one detail by address. When another detail now has the EventID, the old ink
// is not returned: the result is nullptr, or a fresh entry when make is set. Entries are held by
// pointer, so making one leaves references to the others valid. Slots out of range share one spare
// entry, which is reset for a new detail even without make.
TBoardCache::TInkSlot *TBoardCache::InkSlot(const TEventDetail &ED, int slot, bool make)
{
    if (slot < 0 || slot >= SlotCount) {
        if (spareInk_.Detail != &ED)
            spareInk_ = {.Detail = &ED, .Ink = {}};
        return make ? &spareInk_ : nullptr;
    }
    auto &list = inks_[size_t(slot)];
    if (list.empty())
        list.resize(MaxEventsPerSlot);
    std::unique_ptr<TInkSlot> &at = list[ED.EventID];
    if (at && at->Detail == &ED)
        return at.get();
    if (!make)
        return nullptr;
    at = std::make_unique<TInkSlot>();
    at->Detail = &ED;
    return at.get();
}

// The reference stays valid until this stroke's entry is replaced or the cache cleared, and its
// contents change when the same stroke is asked for at another size. Unlike ShapeKey, the key here
// takes in the place and action of every point.
const TBoardCache::TStrokeInk &TBoardCache::StrokeInk(const TEventDetail &ED, int slot, QSize bitmap,
                                                      const QTransform &rotation, const QRect &Within)
{
    const std::vector<int> &pts = Points(slot, ED.EventID);
    const auto &list = FreePtsList[size_t(slot)];
    uint64_t key = Mix(Mix(Mix(uint64_t(bitmap.width()), uint64_t(bitmap.height())), ED.NoteWidth), ED.NoteHeight);
    key = Mix(Mix(key, uint64_t(uint16_t(ED.PenWidth))), ED.Transparent == 255);
    for (const qreal m : {rotation.m11(), rotation.m12(), rotation.m21(), rotation.m22(), rotation.dx(), rotation.dy()})
        key = Mix(key, std::hash<qreal>{}(m));
    for (int i : pts) {
        const TFreePenPoints *p = list[i];
        key = Mix(key, (uint64_t(uint32_t(p->mP.X)) << 32) | uint32_t(p->mP.Y));
        key = Mix(key, p->MouseAction);
    }
    TStrokeInk &ink = InkSlot(ED, slot, true)->Ink;
    // Whole ink serves any request; partial ink serves only a request that lies inside it. Ink
    // measured for (0, 0, 800, 600) answers (100, 100, 60, 60), but an empty Within, asking for
    // everything, measures again.
    if (ink.Key == key && key != 0
        && (ink.Within.isEmpty() || (!Within.isEmpty() && ink.Within.contains(Within))))
        return ink;
    // The old ink must go first, because Bounds is built up by union and Click and Up are set only
    // for opaque strokes.
    ink = TStrokeInk{};
    ink.Key = key;
    ink.Within = Within & QRect(QPoint(0, 0), bitmap);
    // An empty Within stands for the whole ink, so a request wholly off the bitmap needs a
    // non-empty rectangle to avoid claiming that everything was measured.
    if (!Within.isEmpty() && ink.Within.isEmpty())
        ink.Within = QRect(-1, -1, 1, 1);  // off the bitmap: nothing to measure
    const double width = std::clamp(int(ED.PenWidth), 1, int(kMaxPenSize));
    raster_.Measure(bitmap, width, ink.Within);
    // An opaque stroke is traced as a smoothed path with the rotation handed on; a transparent one
    // has its points rotated and rounded to whole pixels first.
    if (ED.Transparent == 255) {
        TracePath(raster_, SmoothedLine(ED, slot, bitmap, ink), rotation);
    } else {
        std::vector<TPoint> line;
        for (int i : pts) {
            const TMyPoint m = list[i]->mP;
            const TPoint q = ScalePointToScreen(bitmap.width(), bitmap.height(), TPoint{m.X, m.Y}, ED.NoteWidth,
                                                ED.NoteHeight);
            const QPointF t = rotation.map(QPointF(q.X, q.Y));
            line.push_back({qRound(t.x()), qRound(t.y())});
        }
        TracePolyline(raster_, line);
    }
    ink.Coverage = raster_.TakeCoverage();
    raster_.End();
    for (const TStrokeCoverage::TRun &r : ink.Coverage.Runs)
        ink.Bounds |= QRect(r.X, r.Y, r.Len, 1);
    if (ink.Click) {  // the dot: a disc of at most the pen width about the turned up point
        const QPointF up = rotation.map(QPointF(ink.Up.X, ink.Up.Y));
        // With pen width 4 the reach is 6, so an up point at x 100.7 is cut to 100 and covers
        // columns 94 to 106.
        const int reach = int(width) + 2;
        ink.Bounds |= QRect(int(up.x()) - reach, int(up.y()) - reach, 2 * reach + 1, 2 * reach + 1);
    }
    ink.Shape = ShapeKey(ED, slot, bitmap, rotation);
    return ink;
}

// The replay pen collects the line on a one-pixel scratch bitmap: it draws
// only at Up_Pen, which is told the line is for the screen.
QPainterPath TBoardCache::SmoothedLine(const TEventDetail &ED, int slot, QSize bitmap, TStrokeInk &ink)
{
    const auto &list = FreePtsList[size_t(slot)];
    // Made once and kept, since a page can replay thousands of strokes.
    if (scratch_.isNull())
        scratch_ = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
    TSmoothPen &pen = *pen_;
    pen.PenKind = pkNormalPen;
    pen.isTablet = false;
    pen.fLight = false;
    pen.PenWidth = ED.PenWidth;
    QPainterPath path;
    TPoint first{}, last{};
    bool down = false, any = false;
    for (int i : Points(slot, ED.EventID)) {
        const TFreePenPoints *p = list[i];
        const TPoint at = ScalePointToScreen(bitmap.width(), bitmap.height(), TPoint{p->mP.X, p->mP.Y}, ED.NoteWidth,
                                             ED.NoteHeight);
        pen.fLive = false;
        if (p->MouseAction == mobDown) {
            pen.Down_Pen(&scratch_, at.X, at.Y);
            first = at;
            down = any = true;
        } else if (p->MouseAction == mobMove && down) {
            pen.Move_Pen(at.X, at.Y, true, false);
        } else if (p->MouseAction == mobUp && down) {
            pen.Up_Pen(at.X, at.Y, true);
            path = pen.GDIPath();
            down = false;
        }
        last = at;
    }
    // No Up_Pen ended this line, so the pen is detached from the scratch bitmap here.
    if (down) {  // a stroke without its up (cut short): its line so far
        path = pen.GDIPath();
        pen.SetTarget(nullptr);
    }
    // Compared in bitmap pixels after scaling, so points slightly apart in the note can still make
    // a click on a small bitmap. Without a down point, first and last may both be (0, 0), which
    // any keeps from counting.
    ink.Click = any && first == last;
    ink.Up = last;
    return path;
}

// A picture that cannot be read is kept as a null image and not tried again, and a file changed on
// disk keeps its old picture until the map is emptied.
QImage TBoardCache::Picture(const QString &path)
{
    const auto it = pictures_.find(path);
    if (it != pictures_.end())
        return it->second;
    QImageReader reader(path);
    reader.setAutoTransform(false);
    QImage img = reader.read();
    // Bounds the memory by dropping everything: up to 65 pictures are held, and the next new path
    // leaves just its own.
    if (pictures_.size() > 64)
        pictures_.clear();
    pictures_.emplace(path, img);
    return img;
}
