/*
 * Finds the objects of one page near a rectangle through a grid of square cells, each holding the
 * sorted indices of the entries whose bounds reach it. Sync has to run before Query when lists,
 * geometry, page or bitmap may have changed: it compares hashes of the slot lists with those last
 * seen, then rebuilds, or adds appended records and moves entries whose geometry differs. Entry
 * indices run slot by slot in list order and hold until a rebuild.
 */
#include "canvas/page_grid.h"

#include <algorithm>
#include <functional>
#include <string>

#include "canvas/board_cache.h"
#include "canvas/hit_index.h"
#include "foundation/types.h"
#include "platform/codepage.h"

namespace {

uint64_t Mix(uint64_t h, uint64_t v)
{
    h ^= v + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2);
    return h;
}

// The hash of the pointers a list holds, and in prefix that of its first `at`
// (left as it is when the list is shorter).
template <class TList>
uint64_t PointerHash(const TList &list, int at, uint64_t &prefix)
{
    uint64_t h = 0;
    int i = 0;
    for (const auto *p : list) {
        if (i++ == at)
            prefix = h;
        h = Mix(h, reinterpret_cast<uintptr_t>(p));
    }
    if (i == at)
        prefix = h;
    return h;
}

// A master as the grid sees it: where it is, its kind, slot, EventID and page.
uint64_t MasterKey(const TEventMaster *m)
{
    // Kind 3, TouchIndex 2 and EventID 5 pack to 0x03020005. With the page name hashed as well,
    // changing any of these in place reads as a changed list even though the pointer stays the
    // same.
    const uint64_t h = Mix(reinterpret_cast<uintptr_t>(m),
                           (uint64_t(m->Kind) << 24) | (uint64_t(m->TouchIndex) << 16) | m->EventID);
    return Mix(h, std::hash<std::string>{}(m->NoteName));
}

// The same for a list of masters.
uint64_t MasterHash(const TObjectList<TEventMaster> &list, int at, uint64_t &prefix)
{
    uint64_t h = 0;
    int i = 0;
    for (const TEventMaster *m : list) {
        if (i++ == at)
            prefix = h;
        h = Mix(h, MasterKey(m));
    }
    if (i == at)
        prefix = h;
    return h;
}

enum class TListChange { Same, Appended, Other };

TListChange Compare(int count, uint64_t hash, uint64_t prefix, int oldCount, uint64_t oldHash)
{
    // With {a, b} grown to {a, b, c}, the hash after two items equals the old one, so the list is
    // Appended. A shorter list or a change among the old items is Other.
    if (count == oldCount)
        return hash == oldHash ? TListChange::Same : TListChange::Other;
    return count > oldCount && prefix == oldHash ? TListChange::Appended : TListChange::Other;
}

TPageGrid::TGeometry GeometryOf(const TEventDetail &ED)
{
    // These are the values Sync compares to notice an object moved, turned or resized in place; a
    // field that Measure starts to read belongs here too.
    return {.BoundRF = ED.BoundRF,
            .Angle = ED.Angle,
            .PenWidth = ED.PenWidth,
            .NoteWidth = ED.NoteWidth,
            .NoteHeight = ED.NoteHeight,
            .EventID = ED.EventID};
}

}  // namespace

void TPageGrid::Clear()
{
    valid_ = false;
    entries_.clear();
    cells_.clear();
    stamp_.clear();
    seen_ = {};
}

void TPageGrid::Sync(int note, QSize bitmap, TBoardCache &cache, TWorkAreaFn workArea)
{
    const QString page = note >= 0 && note < NoteList.size() ? NoteList[note] : QString();
    // Once this is true, the loop below does not read firstOfSlot_, which is filled only by
    // Rebuild and AddMasters.
    bool rebuild = !valid_ || page != page_ || bitmap != bitmap_ || workArea != workArea_;
    std::array<TSlotSeen, SlotCount> now{};
    std::array<TListChange, SlotCount> masters{}, details{};
    for (int s = 0; s < SlotCount; ++s) {
        const TSlotSeen &old = seen_[size_t(s)];
        TSlotSeen &n = now[size_t(s)];
        // The complement cannot equal the old hash, so a list too short to set prefix does not
        // pass as appended.
        uint64_t prefix = ~old.MasterHash;
        n.Masters = EMList[size_t(s)].Count();
        n.MasterHash = MasterHash(EMList[size_t(s)], old.Masters, prefix);
        masters[size_t(s)] = Compare(n.Masters, n.MasterHash, prefix, old.Masters, old.MasterHash);
        prefix = ~old.DetailHash;
        n.Details = EDList[size_t(s)].Count();
        n.DetailHash = PointerHash(EDList[size_t(s)], old.Details, prefix);
        details[size_t(s)] = Compare(n.Details, n.DetailHash, prefix, old.Details, old.DetailHash);
        rebuild = rebuild || masters[size_t(s)] == TListChange::Other || details[size_t(s)] == TListChange::Other;
        // Masters added to a slot whose entries are not the last ones would reorder the entries.
        if (!rebuild && masters[size_t(s)] == TListChange::Appended && s + 1 < SlotCount
            && firstOfSlot_[size_t(s) + 1] != int(entries_.size()))
            rebuild = true;
    }
    const std::array<TSlotSeen, SlotCount> old = seen_;
    seen_ = now;
    workArea_ = workArea;
    if (rebuild) {
        page_ = page;
        bitmap_ = bitmap;
        Rebuild(note, cache);
        return;
    }
    // From here on no list has lost or replaced a record, so the detail pointers kept in entries
    // can still be followed.
    if (std::find(details.begin(), details.end(), TListChange::Appended) != details.end())
        for (int i = 0; i < int(entries_.size()); ++i)
            if (TEntry &e = entries_[size_t(i)]; !e.ED && (e.ED = cache.Detail(e.EM->TouchIndex, e.EM->EventID))) {
                e.Seen = GeometryOf(*e.ED);
                Measure(e);
                Place(i, true);
            }
    for (int i = 0; i < int(entries_.size()); ++i) {
        TEntry &e = entries_[size_t(i)];
        if (!e.ED || GeometryOf(*e.ED) == e.Seen)
            continue;
        // Removal comes before Measure, because Place finds the cells from Bounds; with new bounds
        // the index would be left behind in the old cells.
        Place(i, false);
        e.Seen = GeometryOf(*e.ED);
        Measure(e);
        Place(i, true);
    }
    for (int s = 0; s < SlotCount; ++s)
        if (masters[size_t(s)] == TListChange::Appended)
            AddMasters(s, old[size_t(s)].Masters, note, cache);
}

void TPageGrid::Rebuild(int note, TBoardCache &cache)
{
    entries_.clear();
    firstOfSlot_.assign(SlotCount + 1, 0);
    cols_ = std::max(1, (bitmap_.width() + CellSide - 1) / CellSide);
    rows_ = std::max(1, (bitmap_.height() + CellSide - 1) / CellSide);
    cells_.assign(size_t(cols_) * size_t(rows_), {});
    for (int s = 0; s < SlotCount; ++s)
        AddMasters(s, 0, note, cache);
    valid_ = true;
}

// The masters of the slot from index `from` on, placed after every entry.
void TPageGrid::AddMasters(int slot, int from, int note, TBoardCache &cache)
{
    if (note >= 0 && note < NoteList.size()) {
        const std::string page = scrivo::cp::ToAnsi(NoteList[note]);
        const auto onPage = [&page](const std::string &n) {
            // NoteName lacks the extension of the page's file name: "Page1" (5 characters) matches
            // "Page1.bmp" (9), while "Page" does not.
            return page.size() == n.size() + 4 && page.compare(0, n.size(), n) == 0
                && page.compare(n.size(), 4, ".bmp") == 0;
        };
        const auto &list = EMList[size_t(slot)];
        for (int i = from; i < list.Count(); ++i) {
            TEventMaster *EM = list[i];
            if (!IsDrawableKind(EM->Kind) || !onPage(EM->NoteName))
                continue;
            // An entry without a detail keeps empty bounds and so lies in no cell until Sync finds
            // its detail.
            TEntry e{.EM = EM, .ED = cache.Detail(EM->TouchIndex, EM->EventID), .Work = {}, .Bounds = {}, .Seen = {}};
            if (e.ED) {
                e.Seen = GeometryOf(*e.ED);
                Measure(e);
            }
            entries_.push_back(e);
            Place(int(entries_.size()) - 1, true);
        }
    }
    for (int s = slot + 1; s <= SlotCount; ++s)
        firstOfSlot_[size_t(s)] = int(entries_.size());
    // New stamps equal the current query_, which the next Query raises first, so new entries count
    // as not yet met.
    stamp_.resize(entries_.size(), query_);
}

void TPageGrid::Measure(TEntry &e) const
{
    const int W = bitmap_.width(), H = bitmap_.height();
    e.Work = workArea_(*e.ED, W, H);
    // The ink's reach: half the pen at the larger of note and bitmap size, with
    // the antialiased edge and a margin.
    const TEventDetail &ED = *e.ED;
    const double scale = ED.NoteWidth > 0 ? double(W) / ED.NoteWidth : 1.0;
    // A pen of 10 on a note 960 wide, shown on a bitmap 1920 wide, has scale 2 and a reach of 20 /
    // 2 + 6 = 16. On a smaller bitmap the factor stays 1.
    const double reach = std::max(1.0, double(ED.PenWidth) * std::max(1.0, scale)) / 2 + 6;
    const QRectF ink = scrivo::hit::TurnedBounds(scrivo::hit::BoardRect(ED, W, H), ED.Angle, reach);
    e.Bounds = e.Work;
    // Non-finite geometry gives an invalid box, and a huge one might not fit the int coordinates
    // of toAlignedRect; in both cases Bounds stays the work area.
    if (ink.isValid() && std::abs(ink.left()) < 1e6 && std::abs(ink.top()) < 1e6 && ink.width() < 1e6
        && ink.height() < 1e6)
        e.Bounds |= ink.toAlignedRect();
}

QRect TPageGrid::Cells(const QRect &r) const
{
    if (r.isEmpty() || cells_.empty())
        return {};
    // Clamping puts what lies outside the bitmap into the border cells, for objects and queries
    // alike, so they still meet there; the intersection test in Query then rejects the ones that
    // are not near.
    const auto col = [this](int x) { return std::clamp(x / CellSide, 0, cols_ - 1); };
    const auto row = [this](int y) { return std::clamp(y / CellSide, 0, rows_ - 1); };
    return QRect(QPoint(col(r.left()), row(r.top())), QPoint(col(r.right()), row(r.bottom())));
}

void TPageGrid::Place(int index, bool add)
{
    const QRect c = Cells(entries_[size_t(index)].Bounds);
    for (int y = c.top(); !c.isEmpty() && y <= c.bottom(); ++y)
        for (int x = c.left(); x <= c.right(); ++x) {
            std::vector<int> &cell = cells_[size_t(y) * size_t(cols_) + size_t(x)];
            // The search keeps each cell sorted and free of duplicates; adding twice or removing
            // an absent index changes nothing.
            const auto at = std::lower_bound(cell.begin(), cell.end(), index);
            if (add && (at == cell.end() || *at != index))
                cell.insert(at, index);
            else if (!add && at != cell.end() && *at == index)
                cell.erase(at);
        }
}

void TPageGrid::Query(const QRect &r, std::vector<int> &out)
{
    out.clear();
    const QRect c = Cells(r);
    if (c.isEmpty())
        return;
    // Raising query_ makes the old stamps stale at once, so an entry spanning several cells is
    // tested once without clearing anything per query. After a wrap to 0 old stamps could match
    // again, hence the full reset.
    if (++query_ == 0) {
        std::fill(stamp_.begin(), stamp_.end(), 0);
        query_ = 1;
    }
    for (int y = c.top(); y <= c.bottom(); ++y)
        for (int x = c.left(); x <= c.right(); ++x)
            for (const int i : cells_[size_t(y) * size_t(cols_) + size_t(x)])
                if (stamp_[size_t(i)] != query_) {
                    stamp_[size_t(i)] = query_;
                    if (entries_[size_t(i)].Bounds.intersects(r))
                        out.push_back(i);
                }
    std::sort(out.begin(), out.end());
}
