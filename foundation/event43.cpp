/*
 * Keeps the shared event lists of the board, one set per slot, and the geometry that brings page
 * coordinates onto it. NewEventMaster adds an event to its slot's list; details sit in separate
 * lists and are found again by slot and EventID. The selection code looks up an event's detail
 * that way, scales its bounds from page size to board size and stores the rotated corners in
 * SelEMList. The state lives in ModelGlobals, and the list names used throughout are references
 * into it.
 */
#include "foundation/event43.h"

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/rounding.h"
#include "platform/trace.h"

using scrivo::RoundHalfEven;

TModelGlobals ModelGlobals;

// Assigns in place, so the references below stay bound to the same members and see the fresh
// values.
void TModelGlobals::Reset() { *this = TModelGlobals{}; }

std::array<TObjectList<TEventMaster>, SlotCount> &EMList = ModelGlobals.EMList;
std::array<TObjectList<TEventDetail>, SlotCount> &EDList = ModelGlobals.EDList;
std::array<TObjectList<TFreePenPoints>, SlotCount> &FreePtsList = ModelGlobals.FreePtsList;
std::array<TObjectList<TModifyEvent>, SlotCount> &ModifyEventList = ModelGlobals.ModifyEventList;
std::array<TObjectList<TErasePoints>, SlotCount> &ErasePtsList = ModelGlobals.ErasePtsList;
std::array<TObjectList<TEventDetailSub>, SlotCount> &EDSubList = ModelGlobals.EDSubList;
std::array<bool, SlotCount> &TouchDrawing = ModelGlobals.TouchDrawing;
TObjectList<TSelEMInfo> &SelEMList = ModelGlobals.SelEMList;
std::vector<TEventMaster *> &UndoList = ModelGlobals.UndoList;
std::vector<TEventMaster *> &RedoList = ModelGlobals.RedoList;
std::array<int, SlotCount> &AutoPenColors = ModelGlobals.AutoPenColors;
TPoint &LastErasePoint = ModelGlobals.LastErasePoint;
int &EraserSizeInUse = ModelGlobals.EraserSizeInUse;
std::array<TPoint, SlotCount> &DownPoints = ModelGlobals.DownPoints;
std::array<TPoint, SlotCount> &LastPoints = ModelGlobals.LastPoints;
bool &DeviceBusy = ModelGlobals.DeviceBusy;
TObjectList<TEventMaster> &DeskEventMasters = ModelGlobals.DeskEventMasters;
TObjectList<TEventDetail> &DeskEventDetails = ModelGlobals.DeskEventDetails;
TObjectList<TFreePenPoints> &DeskPenPoints = ModelGlobals.DeskPenPoints;
TObjectList<TErasePoints> &DeskEraserPoints = ModelGlobals.DeskEraserPoints;

void ClearSlotLists()
{
    // The selection and the undo and redo lists hold plain pointers to events, so they are emptied
    // before the lists that own events. The Desk lists and the touch state are not cleared here.
    SelEMList.Clear();
    UndoList.clear();
    RedoList.clear();
    for (int i = 0; i < SlotCount; ++i) {
        EMList[i].Clear();
        EDList[i].Clear();
        FreePtsList[i].Clear();
        ModifyEventList[i].Clear();
        ErasePtsList[i].Clear();
        EDSubList[i].Clear();
    }
}

// The range is tested before EMList is indexed, so any slot number may be passed.
bool SlotHasRoom(int slot) { return slot >= 0 && slot < SlotCount && EMList[slot].Count() < MaxEventsPerSlot; }

TEventMaster *NewEventMaster(int slot, TEventKind kind, double mediaPos, const std::string &pageFileName, float scale,
                             uint16_t vScroll, uint16_t hScroll)
{
    if (!SlotHasRoom(slot))
        return nullptr;
    auto owned = std::make_unique<TEventMaster>();
    // The list takes ownership below, but the object itself does not move, so this pointer stays
    // good to return. The caller must not delete it.
    TEventMaster *em = owned.get();
    em->MediaPos = static_cast<float>(mediaPos);
    em->Kind = kind;
    em->StrData = NoStrData;
    // The count before adding is the place the event is about to take: the first event gets 0, the
    // fifth 4.
    em->EventID = static_cast<uint16_t>(EMList[slot].Count());
    em->Scale = scale;
    em->VScroll = vScroll;
    em->HScroll = hScroll;
    em->TouchIndex = static_cast<uint8_t>(slot);
    // Cut at the first dot, then to the capacity: "page7.bak.dat" becomes "page7". A name without
    // a dot is kept up to the capacity.
    em->NoteName = pageFileName.substr(0, pageFileName.find('.')).substr(0, NoteNameCapacity);
    EMList[slot].Add(std::move(owned));
    return em;
}

bool IsAnyTouchDrawing()
{
    for (bool b : TouchDrawing) {
        if (b) {
            scrivo::Trace("touch", QStringLiteral("isDrawing Return True"));
            return true;
        }
    }
    return false;
}

int IntMin(int a, int b) { return a < b ? a : b; }
int IntMax(int a, int b) { return a > b ? a : b; }

double DegToRadian(double degrees) { return degrees / 180.0 * M_PI; }

TPoint RotatePoint(TPoint P, TPoint C, float angle)
{
    const double a = DegToRadian(angle);
    const double c = std::cos(a), s = std::sin(a);
    const double dx = double(P.X) - C.X, dy = double(P.Y) - C.Y;
    // Turning (10, 0) about (0, 0) by 90 gives (0, 10), which is clockwise where Y grows
    // downwards. Rounding comes last, so only the result loses precision.
    return {RoundHalfEven(C.X + c * dx - s * dy), RoundHalfEven(C.Y + s * dx + c * dy)};
}

TMyPoint MakeMyPoint(int X, int Y) { return {X, Y}; }

// The first detail of the slot with this EventID, through an index of the
// slot's list by EventID that is made again whenever the list was changed.
static TEventDetail *FindDetailIn(int slot, uint16_t id)
{
    if (slot < 0 || slot >= SlotCount)
        return nullptr;
    struct TIndex {
        int Count = -1;
        const TEventDetail *First = nullptr, *Last = nullptr;
        std::vector<int> At;  // by EventID: the first index in the list, -1 none
    };
    // Each thread builds its own index, so lookups on different threads do not overwrite each
    // other's.
    thread_local std::array<TIndex, SlotCount> indices;
    const auto &list = EDList[slot];
    TIndex &ix = indices[size_t(slot)];
    // Count, first and last entry stand for the whole list. A change in the middle can leave all
    // three alike, which is why a hit is checked again below.
    if (ix.Count != list.Count() || ix.First != list.At(0) || ix.Last != list.Last()) {
        ix.At.assign(MaxEventsPerSlot, -1);
        // Running backwards lets the lowest place win: for an EventID at places 5 and 2, 5 is
        // written first and then replaced by 2.
        for (int i = list.Count(); i-- > 0;)
            ix.At[list[i]->EventID] = i;
        ix.Count = list.Count();
        ix.First = list.At(0);
        ix.Last = list.Last();
    }
    const int i = ix.At[id];
    if (i >= 0 && list[i]->EventID == id)
        return list[i];
    for (TEventDetail *d : list)  // none, or an EventID changed in place: the plain search
        if (d->EventID == id)
            return d;
    return nullptr;
}

TEventDetail *FindEventDetail(const TEventMaster *EM)
{
    return EM ? FindDetailIn(EM->TouchIndex, EM->EventID) : nullptr;
}

TEventDetail *FindModifiedDetail(const TModifyEvent *ME)
{
    return ME ? FindDetailIn(ME->TouchIndex, ME->DetailID) : nullptr;
}

// Erased details are looked up in slot 0 only.
TEventDetail *FindErasedDetail(const TEventDetailSub *Sub) { return Sub ? FindDetailIn(0, Sub->EraseID) : nullptr; }

// A page size of 0 (only possible from a damaged file) scales by 1.
static double AxisScale(int board, int note) { return note > 0 ? double(board) / note : 1.0; }

TRectF ScaleRectToScreen(int W, int H, const TMyRect &R, int NoteWidth, int NoteHeight)
{
    const double sx = AxisScale(W, NoteWidth), sy = AxisScale(H, NoteHeight);
    // The rectangle stays unrounded, unlike the point versions below. On a board 1920 wide, a page
    // 960 wide doubles X and Width.
    return {float(R.X * sx), float(R.Y * sy), float(R.Width * sx), float(R.Height * sy)};
}

TPoint ScalePointToScreen(int W, int H, TPoint P, int NoteWidth, int NoteHeight)
{
    return {RoundHalfEven(P.X * AxisScale(W, NoteWidth)), RoundHalfEven(P.Y * AxisScale(H, NoteHeight))};
}

TMyPoint ScalePointToScreen(int W, int H, TMyPoint P, int NoteWidth, int NoteHeight)
{
    const TPoint r = ScalePointToScreen(W, H, TPoint{P.X, P.Y}, NoteWidth, NoteHeight);
    return {r.X, r.Y};
}

TPointF ScalePointFToScreen(int W, int H, TPointF P, int NoteWidth, int NoteHeight)
{
    // Rounded although the result is float, so it falls on the same whole pixels as the integer
    // versions.
    return {float(RoundHalfEven(P.X * AxisScale(W, NoteWidth))), float(RoundHalfEven(P.Y * AxisScale(H, NoteHeight)))};
}

void AddToSelection(int W, int H, TEventMaster *EM)
{
    const TEventDetail *d = FindEventDetail(EM);
    // An event without a detail, or whose original rectangle has no width or height, is left out
    // of the selection without notice.
    if (!d || d->OriginRF.Width == 0 || d->OriginRF.Height == 0)
        return;
    TRectF r = ScaleRectToScreen(W, H, d->BoundRF, d->NoteWidth, d->NoteHeight);
    // A margin of 5 board pixels on each side leaves the centre in place: (100, 50, 40, 20)
    // becomes (95, 45, 50, 30), both centred on (120, 60).
    r.X -= 5;
    r.Y -= 5;
    r.Width += 10;
    r.Height += 10;
    const TPoint c{RoundHalfEven((2.0 * r.X + r.Width) / 2), RoundHalfEven((2.0 * r.Y + r.Height) / 2)};
    const std::array<TPoint, 4> corners{
        TPoint{RoundHalfEven(r.X), RoundHalfEven(r.Y)},
        TPoint{RoundHalfEven(double(r.X) + r.Width), RoundHalfEven(r.Y)},
        TPoint{RoundHalfEven(double(r.X) + r.Width), RoundHalfEven(double(r.Y) + r.Height)},
        TPoint{RoundHalfEven(r.X), RoundHalfEven(double(r.Y) + r.Height)}};
    auto info = std::make_unique<TSelEMInfo>();
    info->EM = EM;
    // The corners run from the top left by way of the top right to the bottom left, and each turns
    // about the centre of the widened rectangle.
    for (int i = 0; i < 4; ++i)
        info->ModifyRPts[i] = RotatePoint(corners[i], c, d->Angle);
    info->tmpRPts = info->ModifyRPts;
    // OldRF keeps the bounds in page units, unlike the corners, which are in board pixels.
    info->OldRF = {float(d->BoundRF.X), float(d->BoundRF.Y), float(d->BoundRF.Width), float(d->BoundRF.Height)};
    SelEMList.Add(std::move(info));
}

void GetSelectionBounds(int W, int H, TPoint &topLeft, TPoint &bottomRight)
{
    // With nothing selected the caller's two points are left untouched, so they need values
    // beforehand.
    if (SelEMList.IsEmpty())
        return;
    // The limits start inverted so that the first point sets all four. If no selected event has a
    // detail, they come back as they are, with topLeft beyond bottomRight.
    int minX = 10000, minY = 10000, maxX = -10000, maxY = -10000;
    for (const TSelEMInfo *s : SelEMList) {
        const TEventDetail *d = FindEventDetail(s->EM);
        if (!d)
            continue;
        // Uses the detail's own stored points, not the corners in SelEMList, so the 5-pixel margin
        // is not part of these bounds.
        for (const TPointF &p : d->mRPts) {
            const TPointF q = ScalePointFToScreen(W, H, p, d->NoteWidth, d->NoteHeight);
            const int x = RoundHalfEven(q.X), y = RoundHalfEven(q.Y);
            minX = IntMin(minX, x);
            minY = IntMin(minY, y);
            maxX = IntMax(maxX, x);
            maxY = IntMax(maxY, y);
        }
    }
    topLeft = {minX, minY};
    bottomRight = {maxX, maxY};
}
