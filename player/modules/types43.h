#pragma once
// The player's in-memory events of format 4.3 contents: one object per
// record of the per-touch record files, kept in six lists per replayed touch,
// and the two lookups the 4.3 playback uses. The loader builds them; nothing
// edits them during playback except the Drawed marks of points.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/event43.h"  // TMyPoint, TMyRect

namespace player {

// Kinds of recorded events (one byte on disk, 32 values). The board's own
// list has one more kind, which format 4.3 files never hold.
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
    ekFreeEraser
};
inline constexpr int PlayerEventKindCount = 32;

enum TMouseBtn : uint8_t { mobNone, mobDown, mobMove, mobUp };

inline constexpr int NoteNameCapacity43 = 21;  // NoteName: short string of 21
inline constexpr int ReplayedTouches43 = 4;    // touches 4..9 are not replayed

struct TEventMaster {
    float MediaPos = 0;  // seconds; -1 = before the recording started
    TEventKind Kind = ekNone;
    uint16_t StrData = 0;  // index into StrDataList43 (images)
    uint16_t EventID = 0;
    float Scale = 0;
    uint16_t VScroll = 0;
    uint16_t HScroll = 0;
    uint8_t TouchIndex = 0;
    std::string NoteName;  // at most 21 one-byte characters, no ".jpg"
};

struct TEventDetail {
    uint16_t EventID = 0;
    TMyPoint osP, oeP, msP, meP;
    TMyRect OriginRF, BoundRF;
    uint32_t PenColor = 0;  // 0x00BBGGRR
    int16_t PenWidth = 0;
    float Angle = 0;  // degrees
    bool Deleted = false;
    uint8_t Transparent = 0;  // 255 opaque, 127 transparent pen
    uint16_t NoteWidth = 0;   // page size the coordinates were recorded in
    uint16_t NoteHeight = 0;
    bool isTablet = false;
};

// A part of a detail that an eraser stroke cut away.
struct TEventDetailSub {
    uint16_t EventID = 0;  // the detail that was cut
    uint16_t EraseID = 0;  // the eraser stroke that cut it
    TMyRect BoundRF;
    float Angle = 0;
    uint16_t Size = 0;  // eraser size
};

struct TFreePenPoints {
    uint16_t EventID = 0;
    float MediaPos = 0;
    TMouseBtn MouseAction = mobNone;
    float Press = 0;  // pressure, or a brush segment's width
    TMyPoint oP, mP;
    bool Drawed = false;  // already replayed
};

struct TErasePoints {
    uint16_t EventID = 0;
    TMouseBtn MouseAction = mobNone;
    float MediaPos = 0;
    TMyPoint oP;
    bool Drawed = false;  // already replayed
};

struct TModifyEvent {
    float MediaPos = 0;
    uint16_t DetailID = 0;  // EventID of the detail it changes (always touch 0's)
    TEventKind Kind = ekNone;
    TMyRect BoundRF;
    TMyPoint msP, meP;
    uint16_t StrData = 0;
    float Angle = 0;
    uint8_t TouchIndex = 0;
};

// A stretch of the media to play, in seconds.
struct TPlayRange {
    double StartPos = 0;
    double EndPos = 0;
};

// The six lists of one touch, in file order. Objects are values: the lists
// are filled once by the loader and never resized during playback, so
// pointers into them stay valid until the next load or release.
struct TTouchLists43 {
    std::vector<TEventMaster> EMList43;
    std::vector<TEventDetail> EDList43;
    std::vector<TFreePenPoints> FreePtsList43;
    std::vector<TModifyEvent> ModifyEventList43;
    std::vector<TErasePoints> ErasePtsList43;
    std::vector<TEventDetailSub> EDSubList43;
    void Clear();
};
using TTouches43 = std::array<TTouchLists43, ReplayedTouches43>;

// The first detail of the master's touch with the master's EventID, searched
// from the start; nullptr when none or when the master's TouchIndex is not a
// replayed touch.
const TEventDetail *FindEventDetail43(const TTouches43 &touches, const TEventMaster &master);
// The first detail of touch 0 whose EventID is the modify event's DetailID
// (every modification is recorded in touch 0); nullptr when none.
const TEventDetail *FindModifiedDetail43(const TTouches43 &touches, const TModifyEvent &modify);

}  // namespace player
