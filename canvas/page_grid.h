#pragma once
// The drawable objects of the board's page in paint order (slot by slot, each
// list in order), bucketed in a uniform grid by the bitmap area each one can
// touch, so that the redraw of an area, the free eraser's search and the edit
// snapshots look only at the objects concerned instead of every object.
//
// The grid follows the recording model by itself: Sync compares the lists
// (sizes and the objects they hold) and every object's geometry with what it
// saw last time. Masters added at the end of a slot's list are added to the
// grid, an object moved, resized or turned is moved to its new buckets, and
// any other change of the lists builds the grid anew. Hiding and showing an
// object (Deleted) leaves the grid as it is: users of an entry check it.
#include <QRect>
#include <QSize>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "foundation/event43.h"

class TBoardCache;

class TPageGrid {
public:
    // What an entry's drawing area is computed from.
    struct TGeometry {
        TMyRect BoundRF;
        float Angle = 0;
        int16_t PenWidth = 0;
        uint16_t NoteWidth = 0, NoteHeight = 0, EventID = 0;
        bool operator==(const TGeometry &) const = default;
    };
    struct TEntry {
        TEventMaster *EM = nullptr;
        TEventDetail *ED = nullptr;  // the first detail of EM's slot with its EventID, or none
        QRect Work;                  // the object's drawing area on the bitmap (TfrmCanvas::WorkArea)
        QRect Bounds;                // Work and the reach of its ink: what the buckets hold
        TGeometry Seen;
    };
    using TWorkAreaFn = QRect (*)(const TEventDetail &, int, int);

    // Brings the grid up to date for page note (0-based NoteList index) on a
    // bitmap of this size; details are looked up through cache.
    void Sync(int note, QSize bitmap, TBoardCache &cache, TWorkAreaFn workArea);
    // The objects of the page with a detail or not, in paint order.
    const std::vector<TEntry> &Entries() const { return entries_; }
    // Indices into Entries(), ascending, of the entries whose Bounds meet r.
    void Query(const QRect &r, std::vector<int> &out);
    void Clear();

private:
    struct TSlotSeen {
        int Masters = 0, Details = 0;
        uint64_t MasterHash = 0, DetailHash = 0;
    };
    void Rebuild(int note, TBoardCache &cache);
    void AddMasters(int slot, int from, int note, TBoardCache &cache);
    void Place(int index, bool add);
    void Measure(TEntry &e) const;
    QRect Cells(const QRect &r) const;

    static constexpr int CellSide = 64;
    QString page_;
    QSize bitmap_;
    TWorkAreaFn workArea_ = nullptr;
    std::array<TSlotSeen, SlotCount> seen_{};
    std::vector<TEntry> entries_;
    std::vector<int> firstOfSlot_;         // index of each slot's first entry, and the end
    std::vector<std::vector<int>> cells_;  // entry indices, ascending
    int cols_ = 0, rows_ = 0;
    std::vector<uint32_t> stamp_;  // per entry: the query that last took it
    uint32_t query_ = 0;
    bool valid_ = false;
};
