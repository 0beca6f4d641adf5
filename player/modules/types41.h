#pragma once
// The in-memory lists of the two earlier lesson formats, shared by their
// modules: one object per record of the five record files, for the main
// user and (format 4.1.18 only) three additional users.
#include <QString>

#include <array>
#include <vector>

#include "foundation/legacy_records.h"

namespace player {

// Pictures, strokes and figures: the kinds that draw on a note.
inline bool IsDrawKind(TDrawTool k) { return k >= ntImage && k <= ntEArrow; }
// Move, resize and rotate: the kinds that change a drawn state.
inline bool IsModification(TDrawTool k) { return k == ntMove || k == ntResize || k == ntRotate; }

// A main event. DefaultNote is not in the record.
struct TDrawObj : TDrawInfo {
    TDrawObj() = default;
    explicit TDrawObj(const TDrawInfo &i) : TDrawInfo(i) {}
    bool DefaultNote = false;
};

// A drawn state of a main event. DefaultNote and Drawed are the player's
// own: they start false whatever the record says.
struct TRecDetailObj : TRecDetailInfo {
    TRecDetailObj() = default;
    explicit TRecDetailObj(const TRecDetailInfo &i) : TRecDetailInfo(i)
    {
        DefaultNote = false;
        Drawed = false;
    }
};

using TRecHeaderObj = TRecHeaderInfo;
using TPoints = TPtsInfo;

// A recorded pen point; Drawed is the player's own mark.
struct TRecPoints : TRecPtsInfo {
    TRecPoints() = default;
    explicit TRecPoints(const TRecPtsInfo &i) : TRecPtsInfo(i) { Drawed = false; }
};

// One user's lists, in the files' record order.
struct TUserLists41 {
    std::vector<TDrawObj> DrawObjList;
    std::vector<TRecDetailObj> RecDetailList;
    std::vector<TRecHeaderObj> RecHeaderList;
    std::vector<TPoints> PointsList;
    std::vector<TRecPoints> RecPointsList;
    void Clear() { *this = {}; }
    bool Empty() const { return DrawObjList.empty() && RecDetailList.empty() && RecHeaderList.empty(); }
};

// Index 0 the main user ("MainEvt.evt" ...), 1..3 the users of the files
// with the suffix "_User1" .. "_User3".
inline constexpr int UserCount41 = 4;
using TUsers41 = std::array<TUserLists41, UserCount41>;

// The record file name of a user: "MainEvt.evt", "MainEvt_User2.evt".
QString UserFileName41(const char *baseName, int user);

enum class TRecordLayout41 {
    v41181,  // 723-byte main events, 729-byte details
    v411710  // 467-byte main events, 473-byte details
};

// Reads the five record files of workDir into users, in the order main
// events, details, headers, points, recorded points, each file of the main
// user followed by those of users 1..3 (4.1.18 only, each when it exists).
// False with error naming the file when a main-user file is missing or
// unreadable; what was read so far stays.
bool LoadRecordFiles41(const QString &workDir, TRecordLayout41 layout, TUsers41 &users, QString &error);

}  // namespace player
