#pragma once
// What the board keeps between redraws so that a page with thousands of
// objects redraws quickly: per-slot look-ups of details and stroke points by
// EventID, the smoothed line of every opaque stroke at the bitmap size it was
// last drawn at, and the page layer (the page image as drawn at that size).
//
// Everything here is checked against the recording model when it is used:
// a stale entry is rebuilt, never trusted.
#include <QImage>
#include <QPainterPath>
#include <QRect>
#include <QString>
#include <QTransform>
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "canvas/page_grid.h"
#include "foundation/event43.h"
#include "foundation/stroke_raster.h"

class TSmoothPen;

class TBoardCache {
public:
    TBoardCache();
    ~TBoardCache();
    TBoardCache(const TBoardCache &) = delete;
    TBoardCache &operator=(const TBoardCache &) = delete;

    // The first detail of the slot with this EventID (as FindEventDetail), or nullptr.
    TEventDetail *Detail(int slot, uint16_t id);
    // Indices into FreePtsList[slot] of the points with this EventID, in list order.
    const std::vector<int> &Points(int slot, uint16_t id);

    struct TStrokeInk {
        uint64_t Key = 0;
        uint64_t Shape = 0;        // what Key covers but the points' places
        QRect Bounds;              // of the coverage and the click dot
        TStrokeCoverage Coverage;  // on the bitmap, the object's rotation applied
        bool Click = false;        // the up point is the down point
        TPoint Up;                 // the up point, bitmap pixels before the rotation
        QRect Within;              // the coverage is only that inside it (empty: all)
    };
    // The ink of a free stroke drawn into a bitmap of this size: an opaque
    // stroke smoothed by the renderer, a transparent one as the polyline of
    // its points. Given Within, only the coverage there is sure to be measured
    // (a huge zoomed bitmap drawn where it is seen): its pixels there are those
    // of the whole ink.
    const TStrokeInk &StrokeInk(const TEventDetail &ED, int slot, QSize bitmap, const QTransform &rotation,
                                const QRect &Within = {});
    // Whether the stroke's ink drawn at this size surely stays out of area:
    // its ink is cached, lies outside area, and nothing the ink depends on
    // changed but maybe the places of its points, which only change with
    // its rectangle (a move, resize or reset). A quick test, for area redraws.
    bool InkMisses(const TEventDetail &ED, int slot, QSize bitmap, const QTransform &rotation, const QRect &area);

    // The page layer: valid for this key (file, its time and size, bitmap size).
    QString PageKey;
    QImage PageLayer;

    // The objects of the board's page by area (synced by TfrmCanvas::PageGrid).
    TPageGrid Grid;

    // Pictures of image objects, by path (dropped with the document).
    QImage Picture(const QString &path);

    // Frees everything (a new document, the lists emptied).
    void Clear();

private:
    struct TSlotIndex {
        int Details = -1, Points = -1;  // list sizes the index was built for
        std::vector<int> DetailAt;      // by EventID: index into EDList, -1 none
        std::vector<std::vector<int>> PointsOf;
    };
    TSlotIndex &Index(int slot);
    void BuildDetails(int slot, TSlotIndex &ix);
    void BuildPoints(int slot, TSlotIndex &ix);
    uint64_t ShapeKey(const TEventDetail &ED, int slot, QSize bitmap, const QTransform &rotation);

    std::array<TSlotIndex, SlotCount> slots_;
    QPainterPath SmoothedLine(const TEventDetail &ED, int slot, QSize bitmap, TStrokeInk &ink);
    // The ink of a detail, by slot and EventID (the ink names its detail).
    struct TInkSlot {
        const TEventDetail *Detail = nullptr;
        TStrokeInk Ink;
    };
    TInkSlot *InkSlot(const TEventDetail &ED, int slot, bool make);
    std::array<std::vector<std::unique_ptr<TInkSlot>>, SlotCount> inks_;
    TInkSlot spareInk_;  // for a slot out of range
    std::unordered_map<QString, QImage> pictures_;
    std::unique_ptr<TSmoothPen> pen_;  // replays strokes; the slots' own pens stay with their live strokes
    QImage scratch_;
    TStrokeRaster raster_;
};
