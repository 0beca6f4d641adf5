#pragma once
// Hit tests of the select tool and the area eraser as pure geometry on board
// pixels, and the index they run on: the selectable objects of one page in
// paint order, each with its detail and its stroke's point indices. A test
// first rejects an object by the bounding box of its turned rectangle (O(1)
// per object) and looks at the points of the few objects left.
#include <QPointF>
#include <QRectF>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/event43.h"

namespace scrivo::hit {

// Board rectangle of ED on a W x H bitmap (ScaleRectToScreen).
QRectF BoardRect(const TEventDetail &ED, int W, int H);
// Axis-aligned box of r turned by angle degrees about its centre, grown by margin.
// Empty for non-finite input.
QRectF TurnedBounds(const QRectF &r, float angle, double margin);
// p turned by -angle about c (into the object's own orientation).
QPointF TurnBack(QPointF p, QPointF c, float angle);
QPointF Turn(QPointF p, QPointF c, float angle);

// Point tests (p in board pixels).
bool InTurnedRect(const QRectF &r, float angle, QPointF p);
bool InTurnedEllipse(const QRectF &r, float angle, QPointF p);
// Within halfWidth of the outline of r (or its inscribed ellipse), turned.
bool NearTurnedRectOutline(const QRectF &r, float angle, QPointF p, double halfWidth);
bool NearTurnedEllipseOutline(const QRectF &r, float angle, QPointF p, double halfWidth);
// Within halfWidth of any segment of the polyline (a single point counts).
bool NearPolyline(const std::vector<QPointF> &pts, QPointF p, double halfWidth);

// Area tests against A (left/top inclusive, right/bottom exclusive).
bool InArea(const QRectF &A, QPointF p);
bool SegmentTouchesArea(QPointF a, QPointF b, const QRectF &A);
bool TurnedRectTouchesArea(const QRectF &r, float angle, const QRectF &A);
bool TurnedEllipseTouchesArea(const QRectF &r, float angle, const QRectF &A);

}  // namespace scrivo::hit

// One selectable object of a page.
struct THitEntry {
    TEventMaster *EM = nullptr;
    TEventDetail *ED = nullptr;  // as FindEventDetail
    int Slot = 0;
    std::vector<int> Points;  // indices into FreePtsList[Slot], list order
};

// The selectable objects of one page, rebuilt when the lists or the page
// change; the details' geometry is read live at each test.
class THitIndex {
public:
    using TEntry = THitEntry;
    // The entries of page (NoteList file name), slot 0..9, each list in order.
    const std::vector<TEntry> &Page(const std::string &pageName);
    void Clear();

private:
    std::string page_;
    std::array<int, SlotCount> masters_{}, details_{}, points_{};
    std::array<const void *, SlotCount> firstPoint_{};
    uint64_t order_ = 0;
    std::vector<TEntry> entries_;
    bool valid_ = false;
};
