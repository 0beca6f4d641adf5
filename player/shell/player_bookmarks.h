#pragma once
// Bookmarks and the last position of the open contents file: the list in
// memory, reading them after extraction, writing them back into the archive,
// and the resume question's text.
#include <QString>
#include <QStringList>
#include <vector>

#include "foundation/bookmark_records.h"

namespace player {

// The bookmarks of the open contents, in list order.
extern std::vector<TBookmark> BookmarkList;

inline constexpr char BookmarkFileName[] = "Bookmark.dat";
inline constexpr char ViewTimeFileName[] = "ViewTime.dat";

// A language text used as a format: each "%s" in turn becomes the next
// argument; every other character, '%' included, stays as it is, and a "%s"
// beyond the arguments stays too.
QString FormatS(const QString &format, const QStringList &args);

// 1-based position of a note name in notes (0 when absent).
int NoteNumber(const QStringList &notes, const QString &noteName);

// A stored position made fit to play: NaN and negative ones become 0, those
// past a known duration (above 0) the duration.
double UsablePosition(double pos, double duration);

// The last position of ViewTime.dat in workDir (0 when missing or not a number).
double ReadViewTime(const QString &workDir);
// The text ViewTime.dat holds for a position: shortest decimal form, '.'.
QString ViewTimeText(double pos);

// The resume question for a last position pos (already made usable), from
// the format text; empty when nothing is to be asked (pos not above 0, or a
// time text of "0:00:00").
QString ResumeQuestion(double pos, const QString &format);

}  // namespace player
