#pragma once
// Record files of the lessons of the two earlier recorder generations, read
// by the player: the time line ("RecHeader.evt", TRecHeaderInfo), the drawn
// states of the main events ("RecDetail.evt", TRecDetailInfo) and the
// recorded pen points ("RecPts.evt", TRecPtsInfo). The main events and their
// points are TDrawInfo and TPtsInfo of old_records.h. Format 4.1.17.10 stores
// TDrawInfo and TRecDetailInfo without their last field (BGName): the same
// records read through the short streams, BGName empty. The contents' version
// alone decides which streams read a lesson, never a file's size.
#include "foundation/old_records.h"

// One step of the time line: at MediaPos the main event MainID takes effect.
struct TRecHeaderInfo {
    static constexpr int RecordSize = 17;
    int32_t EventID = 0;
    int32_t MainID = 0;
    bool Drawed = false;
    double MediaPos = 0;

    template <class V, class... S>
    static constexpr void Fields(V &v, S &...r)
    {
        v(0, r.EventID...);
        v(4, r.MainID...);
        v(8, r.Drawed...);
        v(9, r.MediaPos...);
    }
    bool operator==(const TRecHeaderInfo &) const = default;
};
static_assert(recio::FieldsFill<TRecHeaderInfo>());

// One drawn state of a main event: TDrawInfo with DetailID after EventID and
// DefaultNote, Drawed before BGName.
struct TRecDetailInfo {
    static constexpr int RecordSize = 729;
    static constexpr int ShortRecordSize = 473;  // format 4.1.17.10: no BGName
    static constexpr int NameCapacity = 255;
    TDrawTool Kind = ntBackground;
    TDrawTool SubKind = ntBackground;
    TRecEvent RecEvent = reNone;
    int32_t SubEventID = 0;
    int32_t EventID = 0;
    int32_t DetailID = 0;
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
    bool DefaultNote = false;
    bool Drawed = false;
    std::string BGName;

    template <class V, class... S>
    static constexpr void Fields(V &v, S &...r)
    {
        v(0, r.Kind...);
        v(1, r.SubKind...);
        v(2, r.RecEvent...);
        v(3, r.SubEventID...);
        v(7, r.EventID...);
        v(11, r.DetailID...);
        v(15, r.MediaPos...);
        v(23, r.NoteBColor...);
        v(27, r.NoteIndex...);
        v(31, r.NoteWidth...);
        v(35, r.NoteHeight...);
        v(39, r.MouseAction...);
        v(40, r.isTablet...);
        v(41, r.osP...);
        v(49, r.oeP...);
        v(57, r.msP...);
        v(65, r.meP...);
        v(73, r.tmpsP...);
        v(81, r.tmpeP...);
        v(89, r.OriginRF...);
        v(105, r.BoundRF...);
        v(121, r.oRPts...);
        v(153, r.mRPts...);
        v(185, r.PenColor...);
        v(189, r.PenWidth...);
        v(193, r.Trans...);
        v(194, r.PrevAngle...);
        v(198, r.Angle...);
        v(202, recio::ShortString<NameCapacity>(r.ImageName)...);
        v(458, r.Deleted...);
        v(459, r.BGScale...);
        v(463, r.VScroll...);
        v(467, r.HScroll...);
        v(471, r.DefaultNote...);
        v(472, r.Drawed...);
        v(473, recio::ShortString<NameCapacity>(r.BGName)...);
    }
    bool operator==(const TRecDetailInfo &) const = default;
};
static_assert(recio::FieldsFill<TRecDetailInfo>());

// One recorded pen point of a detail (DetailParentNum = its DetailID).
struct TRecPtsInfo {
    static constexpr int RecordSize = 56;
    int32_t ParentNum = 0;
    int32_t DetailParentNum = 0;
    double MediaPos = 0;
    TMouseAction MouseAction = makNone;
    double Press = 0;  // stored as a 10-byte extended float
    float PenWidth = 0;
    int32_t oPX = 0, oPY = 0;
    int32_t mPX = 0, mPY = 0;
    int32_t tmpPX = 0, tmpPY = 0;
    bool Drawed = false;

    template <class V, class... S>
    static constexpr void Fields(V &v, S &...r)
    {
        v(0, r.ParentNum...);
        v(4, r.DetailParentNum...);
        v(8, r.MediaPos...);
        v(16, r.MouseAction...);
        v(17, recio::Extended(r.Press)...);
        v(27, r.PenWidth...);
        v(31, r.oPX...);
        v(35, r.oPY...);
        v(39, r.mPX...);
        v(43, r.mPY...);
        v(47, r.tmpPX...);
        v(51, r.tmpPY...);
        v(55, r.Drawed...);
    }
    bool operator==(const TRecPtsInfo &) const = default;
};
static_assert(recio::FieldsFill<TRecPtsInfo>());

class TRecHeaderStorage : public TRecordStorage<TRecHeaderInfo> {
public:
    TRecHeaderInfo &RecHeaderInfo = held_;
};

class TRecDetailStorage : public TRecordStorage<TRecDetailInfo> {
public:
    TRecDetailInfo &RecDetailInfo = held_;
};

class TRecPtsStorage : public TRecordStorage<TRecPtsInfo> {
public:
    TRecPtsInfo &RecPtsInfo = held_;
};

// Format 4.1.17.10: the 467-byte main events and 473-byte details.
inline constexpr int DrawInfoShortRecordSize = 467;

class TDrawStorage411710 : public TRecordStorage<TDrawInfo, DrawInfoShortRecordSize> {
public:
    TDrawInfo &DrawInfo = held_;
};

class TRecDetailStorage411710 : public TRecordStorage<TRecDetailInfo, TRecDetailInfo::ShortRecordSize> {
public:
    TRecDetailInfo &RecDetailInfo = held_;
};
