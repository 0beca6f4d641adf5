#pragma once
// The recording model: everything drawn on the board is kept as time-stamped
// events in ten per-slot lists (slot 0 is the mouse and the first pen).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/objlist.h"

constexpr int SlotCount = 10;
constexpr int MaxEventsPerSlot = 65536;  // EventID is 16 bits
constexpr int NoteNameCapacity = 21;     // short string capacity of NoteName
constexpr uint16_t NoStrData = 0xFFFF;

enum TEventKind : uint8_t {
    ekNone,
    ekNoteChange,
    ekImage,
    ekFree,
    ekBrush,
    ekLine,
    ekRect,
    ekFillRect,
    ekEllipse,
    ekFillEllipse,
    ekBArrow,
    ekEArrow,
    ekSelect,
    ekEraseAll,
    ekSelEraser,
    ekAreaEraser,
    ekZoomFix,
    ekZoomRect,
    ekZoomIn,
    ekZoomOut,
    ekMove,
    ekResize,
    ekRotate,
    ekDelAll,
    ekDel,
    ekZoom,
    ekScroll,
    ekMoveAll,
    ekPaste,
    ekStartRec,
    ekEndRec,
    ekFreeEraser,
    ekSmartFigure
};
constexpr int EventKindCount = 33;

// Kinds 2..11 have a detail that can be selected, transformed and redrawn.
inline bool IsDrawableKind(TEventKind k) { return k >= ekImage && k <= ekEArrow; }
// Kinds 3..11 are the tools touch contacts and device pens draw with.
inline bool IsDrawingKind(TEventKind k) { return k >= ekFree && k <= ekEArrow; }

enum TMouseBtn : uint8_t { mobNone, mobDown, mobMove, mobUp };
enum TPenTransparency : uint8_t { ptNormal, ptLight };

struct TMyPoint {
    int32_t X = 0;
    int32_t Y = 0;
    bool operator==(const TMyPoint &) const = default;
};

struct TMyRect {
    int32_t X = 0;
    int32_t Y = 0;
    uint16_t Width = 0;
    uint16_t Height = 0;
    bool operator==(const TMyRect &) const = default;
};

// Plain integer and floating points and rectangles used by the routines.
struct TPoint {
    int X = 0;
    int Y = 0;
    bool operator==(const TPoint &) const = default;
};
struct TPointF {
    float X = 0;
    float Y = 0;
    bool operator==(const TPointF &) const = default;
};
struct TRectF {
    float X = 0;
    float Y = 0;
    float Width = 0;
    float Height = 0;
    bool operator==(const TRectF &) const = default;
};
using TPointArray = std::vector<TPoint>;
using TGuid = std::array<uint8_t, 16>;

struct TEventMaster {
    float MediaPos = 0;
    TEventKind Kind = ekNone;
    uint16_t StrData = NoStrData;
    uint16_t EventID = 0;
    float Scale = 1;
    uint16_t VScroll = 0;
    uint16_t HScroll = 0;
    uint8_t TouchIndex = 0;
    std::string NoteName;  // at most 21 one-byte characters (system code page)
    TGuid Group{};         // all zero when ungrouped; not stored in files
    bool operator==(const TEventMaster &) const = default;
};

struct TEventDetail {
    uint16_t EventID = 0;
    TMyPoint osP, oeP, msP, meP;
    TMyRect OriginRF, BoundRF;
    uint32_t PenColor = 0;  // TColor: red + 256 * green + 65536 * blue
    int16_t PenWidth = 0;
    float Angle = 0;
    bool Deleted = false;
    uint8_t Transparent = 255;  // 255 opaque, 127 transparent pen
    uint16_t NoteWidth = 0;
    uint16_t NoteHeight = 0;
    bool isTablet = false;
    std::array<TPointF, 4> mRPts{};  // rotated bounding corners in page space; not stored
    bool operator==(const TEventDetail &) const = default;
};

struct TFreePenPoints {
    uint16_t EventID = 0;
    float MediaPos = 0;
    TMouseBtn MouseAction = mobNone;
    float Press = 0;
    TMyPoint oP, mP;
    bool operator==(const TFreePenPoints &) const = default;
};

struct TErasePoints {
    uint16_t EventID = 0;
    TMouseBtn MouseAction = mobNone;
    float MediaPos = 0;
    TMyPoint oP;
    bool operator==(const TErasePoints &) const = default;
};

struct TEventDetailSub {
    uint16_t EventID = 0;
    uint16_t EraseID = 0;
    TMyRect BoundRF;
    float Angle = 0;
    uint16_t Size = 0;
    bool operator==(const TEventDetailSub &) const = default;
};

struct TModifyEvent {
    uint16_t DetailID = 0;
    float MediaPos = 0;
    TEventKind Kind = ekNone;
    TMyRect BoundRF;
    TMyPoint msP, meP;
    uint16_t StrData = NoStrData;
    float Angle = 0;
    uint8_t TouchIndex = 0;
    bool operator==(const TModifyEvent &) const = default;
};

struct TSelEMInfo {
    TEventMaster *EM = nullptr;
    std::array<TPoint, 4> ModifyRPts{};
    std::array<TPoint, 4> tmpRPts{};
    TRectF OldRF;
    std::array<TRectF, 11> Trackers{};
    float Angle = 0;
};

// The recording model's lists and per-slot state: they hold the open
// document's drawing and are emptied with it.
struct TModelGlobals {
    std::array<TObjectList<TEventMaster>, SlotCount> EMList;
    std::array<TObjectList<TEventDetail>, SlotCount> EDList;
    std::array<TObjectList<TFreePenPoints>, SlotCount> FreePtsList;
    std::array<TObjectList<TModifyEvent>, SlotCount> ModifyEventList;
    std::array<TObjectList<TErasePoints>, SlotCount> ErasePtsList;
    std::array<TObjectList<TEventDetailSub>, SlotCount> EDSubList;
    std::array<bool, SlotCount> TouchDrawing{};
    TObjectList<TSelEMInfo> SelEMList;
    // The undo and redo stacks (top last): masters of the slot lists, not owned.
    std::vector<TEventMaster *> UndoList;
    std::vector<TEventMaster *> RedoList;
    std::array<int, SlotCount> AutoPenColors{};
    TPoint LastErasePoint;
    int EraserSizeInUse = 0;
    // Pointer stroke state: where each slot's stroke went down and its latest
    // point (board pixels); DeviceBusy while the pointer-device software draws.
    std::array<TPoint, SlotCount> DownPoints{};
    std::array<TPoint, SlotCount> LastPoints{};
    bool DeviceBusy = false;
    // Strokes drawn in desktop mode; filled by the desktop window.
    TObjectList<TEventMaster> DeskEventMasters;
    TObjectList<TEventDetail> DeskEventDetails;
    TObjectList<TFreePenPoints> DeskPenPoints;
    TObjectList<TErasePoints> DeskEraserPoints;

    // Frees every object and sets every value back to its start.
    void Reset();
};
extern TModelGlobals ModelGlobals;

// The names the program uses, each a view into ModelGlobals.
extern std::array<TObjectList<TEventMaster>, SlotCount> &EMList;
extern std::array<TObjectList<TEventDetail>, SlotCount> &EDList;
extern std::array<TObjectList<TFreePenPoints>, SlotCount> &FreePtsList;
extern std::array<TObjectList<TModifyEvent>, SlotCount> &ModifyEventList;
extern std::array<TObjectList<TErasePoints>, SlotCount> &ErasePtsList;
extern std::array<TObjectList<TEventDetailSub>, SlotCount> &EDSubList;
extern std::array<bool, SlotCount> &TouchDrawing;
extern TObjectList<TSelEMInfo> &SelEMList;
extern std::vector<TEventMaster *> &UndoList;
extern std::vector<TEventMaster *> &RedoList;
extern std::array<int, SlotCount> &AutoPenColors;
extern TPoint &LastErasePoint;
extern int &EraserSizeInUse;
extern std::array<TPoint, SlotCount> &DownPoints;
extern std::array<TPoint, SlotCount> &LastPoints;
extern bool &DeviceBusy;
extern TObjectList<TEventMaster> &DeskEventMasters;
extern TObjectList<TEventDetail> &DeskEventDetails;
extern TObjectList<TFreePenPoints> &DeskPenPoints;
extern TObjectList<TErasePoints> &DeskEraserPoints;

// Empties every slot list (freeing the objects), the selection and the undo
// and redo stacks that point into them.
void ClearSlotLists();
// True when the slot may take another event (EventID stays within 16 bits).
bool SlotHasRoom(int slot);
// Appends a new event master to the slot with the fields every new event gets:
// EventID = the slot's count, MediaPos = the global recording time, NoteName =
// the page file name up to its first '.', cut to 21 characters. Returns nullptr
// (and adds nothing) when the slot is out of range or already holds 65 536 events.
TEventMaster *NewEventMaster(int slot, TEventKind kind, double mediaPos, const std::string &pageFileName, float scale,
                             uint16_t vScroll, uint16_t hScroll);

bool IsAnyTouchDrawing();
int IntMin(int a, int b);
int IntMax(int a, int b);
double DegToRadian(double degrees);
TPoint RotatePoint(TPoint P, TPoint C, float angle);
TMyPoint MakeMyPoint(int X, int Y);
TEventDetail *FindEventDetail(const TEventMaster *EM);
TEventDetail *FindModifiedDetail(const TModifyEvent *ME);
TEventDetail *FindErasedDetail(const TEventDetailSub *Sub);
void AddToSelection(int W, int H, TEventMaster *EM);
void GetSelectionBounds(int W, int H, TPoint &topLeft, TPoint &bottomRight);
TRectF ScaleRectToScreen(int W, int H, const TMyRect &R, int NoteWidth, int NoteHeight);
TPoint ScalePointToScreen(int W, int H, TPoint P, int NoteWidth, int NoteHeight);
TMyPoint ScalePointToScreen(int W, int H, TMyPoint P, int NoteWidth, int NoteHeight);
TPointF ScalePointFToScreen(int W, int H, TPointF P, int NoteWidth, int NoteHeight);
