/*
 * Describes two packed, fixed-size records and the storage classes that hold one of each. Each
 * record states its layout in Fields as pairs of byte offset and member, while Encode and Decode
 * carry the same offsets as their own literals. A layout change therefore has to be made in all
 * three places, together with RecordSize.
 */
#pragma once
// Record files of the older project format: "MainEvt.evt" (one TDrawInfo per
// event) and "Pts.evt" (one TPtsInfo per stroke point). Only read, to
// upgrade old projects; the same stream family as the current records.
#include <array>
#include <cstdint>
#include <string>

#include "foundation/record_streams.h"

// The position in this list is the byte stored in a record, from ntBackground 0 to ntPaste 28.
// Reordering or inserting names would change the meaning of existing files.
enum TDrawTool : uint8_t {
    ntBackground,
    ntImage,
    ntFree,
    ntBrush,
    ntLine,
    ntRect,
    ntFillRect,
    ntEllipse,
    ntFillEllipse,
    ntBArrow,
    ntEArrow,
    ntSelect,
    ntEraseAll,
    ntSelEraser,
    ntAreaEraser,
    ntZoomFix,
    ntZoomRect,
    ntZoomIn,
    ntZoomOut,
    ntMove,
    ntResize,
    ntRotate,
    ntNoteChange,
    ntDelAll,
    ntDel,
    ntZoom,
    ntScroll,
    ntMoveAll,
    ntPaste
};
// Stored as single bytes too, so the order of these enumerators is also part of the file format.
enum TRecEvent : uint8_t { reNone, reMove, reResize, reRotate };
enum TMouseAction : uint8_t { makNone, makDown, makMove, makUp };

// A floating rectangle (X, Y, width, height as Single) is TRectF; Press of
// TPtsInfo is a 10-byte extended float (ExtendedToDouble, record_fields.h).
struct TDrawInfo {
    // The packed size, not sizeof: the last field starts at 467 and takes 256 bytes, which gives
    // 723.
    static constexpr int RecordSize = 723;
    static constexpr int NameCapacity = 255;
    TDrawTool Kind = ntBackground;
    TDrawTool SubKind = ntBackground;
    TRecEvent RecEvent = reNone;
    int32_t SubEventID = 0;
    int32_t EventID = 0;
    double MediaPos = 0;
    uint32_t NoteBColor = 0;
    int32_t NoteIndex = 0;
    int32_t NoteWidth = 0;
    int32_t NoteHeight = 0;
    TMouseAction MouseAction = makNone;
    bool isTablet = false;
    TMyPoint osP, oeP, msP, meP, tmpsP, tmpeP;
    TRectF OriginRF, BoundRF;
    std::array<TMyPoint, 4> oRPts{}, mRPts{};
    uint32_t PenColor = 0;
    int32_t PenWidth = 0;
    bool Trans = false;
    float PrevAngle = 0;
    float Angle = 0;
    std::string ImageName;
    bool Deleted = false;
    float BGScale = 0;
    int32_t VScroll = 0;
    int32_t HScroll = 0;
    std::string BGName;

    // The pack r decides what v receives: v(offset) without a record, v(offset, field) with one,
    // v(offset, a, b) with two. One list can so serve layout checks as well as work on real
    // objects.
    template <class V, class... S>
    static constexpr void Fields(V &v, S &...r)
    {
        v(0, r.Kind...);
        v(1, r.SubKind...);
        v(2, r.RecEvent...);
        v(3, r.SubEventID...);
        v(7, r.EventID...);
        v(11, r.MediaPos...);
        v(19, r.NoteBColor...);
        v(23, r.NoteIndex...);
        v(27, r.NoteWidth...);
        v(31, r.NoteHeight...);
        v(35, r.MouseAction...);
        v(36, r.isTablet...);
        v(37, r.osP...);
        v(45, r.oeP...);
        v(53, r.msP...);
        v(61, r.meP...);
        v(69, r.tmpsP...);
        v(77, r.tmpeP...);
        v(85, r.OriginRF...);
        v(101, r.BoundRF...);
        v(117, r.oRPts...);
        v(149, r.mRPts...);
        v(181, r.PenColor...);
        v(185, r.PenWidth...);
        v(189, r.Trans...);
        v(190, r.PrevAngle...);
        v(194, r.Angle...);
        // A std::string has no fixed width, so the wrapper supplies the capacity. The name spans
        // 256 bytes, one more than NameCapacity, and 198 + 256 = 454 is where Deleted starts.
        v(198, recio::ShortString<NameCapacity>(r.ImageName)...);
        v(454, r.Deleted...);
        v(455, r.BGScale...);
        v(459, r.VScroll...);
        v(463, r.HScroll...);
        v(467, recio::ShortString<NameCapacity>(r.BGName)...);
    }
    bool operator==(const TDrawInfo &) const = default;
};
// Evaluated at compile time, so it cannot see the offsets in Encode and Decode, which are ordinary
// functions; those must be kept in step by hand.
static_assert(recio::FieldsFill<TDrawInfo>());

struct TPtsInfo {
    static constexpr int RecordSize = 51;
    int32_t ParentNum = 0;
    double MediaPos = 0;
    TMouseAction MouseAction = makNone;
    double Press = 0;  // stored as a 10-byte extended float
    float PenWidth = 0;
    int32_t oPX = 0, oPY = 0;
    int32_t mPX = 0, mPY = 0;
    int32_t tmpPX = 0, tmpPY = 0;

    template <class V, class... S>
    static constexpr void Fields(V &v, S &...r)
    {
        v(0, r.ParentNum...);
        v(4, r.MediaPos...);
        v(12, r.MouseAction...);
        // Press is an 8-byte double in memory but spans 10 bytes here: 13 + 10 = 23.
        v(13, recio::Extended(r.Press)...);
        v(23, r.PenWidth...);
        v(27, r.oPX...);
        v(31, r.oPY...);
        v(35, r.mPX...);
        v(39, r.mPY...);
        v(43, r.tmpPX...);
        v(47, r.tmpPY...);
    }
    bool operator==(const TPtsInfo &) const = default;
};
static_assert(recio::FieldsFill<TPtsInfo>());

class TDrawStorage : public TRecordStorage<TDrawInfo> {
public:
    // Another name for held_, not a copy: a change through either is seen through both.
    TDrawInfo &DrawInfo = held_;
};

class TPtsStorage : public TRecordStorage<TPtsInfo> {
public:
    TPtsInfo &PtsInfo = held_;
};
