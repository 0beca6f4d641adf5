#pragma once
// Record files of the older project format: "MainEvt.evt" (one TDrawInfo per
// event) and "Pts.evt" (one TPtsInfo per stroke point). Only read, to
// upgrade old projects; plain standard C++ like the current streams.
#include <array>
#include <cstdint>
#include <string>

#include "foundation/record_streams.h"

enum TDrawTool : uint8_t {
    ntBackground, ntImage, ntFree, ntBrush, ntLine, ntRect, ntFillRect, ntEllipse,
    ntFillEllipse, ntBArrow, ntEArrow, ntSelect, ntEraseAll, ntSelEraser, ntAreaEraser,
    ntZoomFix, ntZoomRect, ntZoomIn, ntZoomOut, ntMove, ntResize, ntRotate, ntNoteChange,
    ntDelAll, ntDel, ntZoom, ntScroll, ntMoveAll, ntPaste
};
enum TRecEvent : uint8_t { reNone, reMove, reResize, reRotate };
enum TMouseAction : uint8_t { makNone, makDown, makMove, makUp };

// The 10-byte x87 extended float of the old files, as a double: NaN and the
// infinities keep their kind, values beyond the double range become
// infinities, tiny ones zero.
double ExtendedToDouble(const uint8_t *p);
// Exact: every double is an extended value.
void DoubleToExtended(double v, uint8_t *p);

// A floating rectangle (X, Y, width, height as Single) is TRectF.
struct TDrawInfo {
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

    void Encode(uint8_t *out) const;
    static TDrawInfo Decode(const uint8_t *in);
    bool operator==(const TDrawInfo &) const = default;
};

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

    void Encode(uint8_t *out) const;
    static TPtsInfo Decode(const uint8_t *in);
    bool operator==(const TPtsInfo &) const = default;
};

class TDrawStorage : public TRecordStream {
public:
    TDrawStorage() : TRecordStream(TDrawInfo::RecordSize) {}
    void SaveRec(const TDrawInfo &rec);
    TDrawInfo DrawInfo;

protected:
    void DecodeHeld(const uint8_t *rec) override { DrawInfo = TDrawInfo::Decode(rec); }
};

class TPtsStorage : public TRecordStream {
public:
    TPtsStorage() : TRecordStream(TPtsInfo::RecordSize) {}
    void SaveRec(const TPtsInfo &rec);
    TPtsInfo PtsInfo;

protected:
    void DecodeHeld(const uint8_t *rec) override { PtsInfo = TPtsInfo::Decode(rec); }
};
