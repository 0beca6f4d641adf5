#pragma once
// Bookmarks of a contents file: the 780-byte records of its member
// "Bookmark.dat" (a bare array, no header), their stream, and the in-memory
// bookmark the player lists and edits. Records hold the texts in the system
// code page (platform/codepage.h), bookmarks as text. QtCore only (also
// built into the fuzz target).
#include <QString>
#include <cstdint>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/record_streams.h"

struct TVCNBookmark {
    static constexpr int RecordSize = 780;
    std::string Name;
    double MediaPos = 0;
    std::string MediaPosStr;
    std::string NoteName;
    int32_t NoteIndex = 0;

    template <class V, class... S>
    static constexpr void Fields(V &v, S &...r)
    {
        v(0, recio::ShortString<255>(r.Name)...);
        v(256, r.MediaPos...);
        v(264, recio::ShortString<255>(r.MediaPosStr)...);
        v(520, recio::ShortString<255>(r.NoteName)...);
        v(776, r.NoteIndex...);
    }
    bool operator==(const TVCNBookmark &) const = default;
};
static_assert(recio::FieldsFill<TVCNBookmark>());

class TBookmarkStorage : public TRecordStorage<TVCNBookmark> {
public:
    TVCNBookmark &BookmarkInfo = held_;
};

// One bookmark in memory: the record without NoteIndex. The three texts
// are at most 255 characters (longer ones are cut); characters the code
// page lacks are lost when it is stored.
struct TBookmark {
    QString Name;
    double MediaPos = 0;
    QString MediaPosStr;
    QString NoteName;

    TBookmark() = default;
    TBookmark(const QString &name, double mediaPos, const QString &mediaPosStr, const QString &noteName);
    bool operator==(const TBookmark &o) const
    {
        // NaN positions equal each other.
        const bool samePos = MediaPos == o.MediaPos || (std::isnan(MediaPos) && std::isnan(o.MediaPos));
        return Name == o.Name && samePos && MediaPosStr == o.MediaPosStr && NoteName == o.NoteName;
    }
};

TBookmark ToBookmark(const TVCNBookmark &r);
// NoteIndex 0.
TVCNBookmark ToRecord(const TBookmark &b);

// Every whole record of the file, in order. False (and nothing) when the file
// cannot be read; a missing file is no bookmarks and false.
bool LoadBookmarkFile(const std::string &fileName, std::vector<TBookmark> &out);
// One record per bookmark, in order, through a temp file and a rename.
bool SaveBookmarkFile(const std::string &fileName, const std::vector<TBookmark> &list);

// The first line of a last-position text ("754.32" or "754,32", spaces
// around allowed); 0 when it is not a number.
double ParseViewTime(const std::string &text);
