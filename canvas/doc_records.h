#pragma once
// The drawing of a document on disk: the six per-slot record files with the
// XML twins of four of them, the page and picture name lists, and the
// rescaling of loaded geometry to the present board. Free functions over the
// recording model (EMList and the other slot lists) that take the folder as an
// argument; the canvas calls them with SaveDir or WorkDir. Main thread.
#include <QString>
#include <QStringList>

namespace scrivo::docstore {

// ---------------------------------------------------------------- writers
// Each writes the record file of its kind for the slot into folder ("EM_3.dat"
// ...), one record per object of the slot's list in list order; the four with a
// twin also write it ("EM_3.xml" ...). Nothing is written (true) when the slot's
// EMList is empty; an empty list of another kind gives an empty file. False with
// error set when a file cannot be written or the slot is outside 0..9.
// archivePath names the archive being made: its file name is the EM twin's
// "ClassName".
bool WriteEventMasters(const QString &folder, int slot, const QString &archivePath, QString &error);
bool WriteEventDetails(const QString &folder, int slot, QString &error);
bool WriteFreePenPoints(const QString &folder, int slot, QString &error);
bool WriteModifyEvents(const QString &folder, int slot, QString &error);
bool WriteErasePoints(const QString &folder, int slot, QString &error);
bool WriteDetailSubs(const QString &folder, int slot, QString &error);
// The six above for one slot, in that order; stops at the first failure.
bool WriteSlotRecords(const QString &folder, int slot, const QString &archivePath, QString &error);

// The record files of an upgraded old project, all in slot 0, with their own
// twin names: EM_0 and ED_0 (with twins) when EMList[0] holds masters,
// FreePts_0.dat and .xml always, an empty ModifyEvent_0.dat and a
// ModifyEvent_0.xml with an empty root. archiveName is the EM twin's
// "ClassName".
bool WriteUpgradedRecords(const QString &folder, const QString &archiveName, QString &error);

// ---------------------------------------------------------------- readers
// Each reads the record files of its kind of slots 0..9 from folder and
// appends the objects to the slot lists; a missing file is an empty list.
// Values are kept as stored, except (outside input):
//  - a file that is not a whole number of records (truncated) or is larger
//    than MaxRecordFileSize is refused: nothing of it is added, false and error;
//  - an event master or modification whose TouchIndex is outside 0..9 is
//    skipped (it could never be drawn or found again); the count is traced;
//  - masters and details stop at MaxEventsPerSlot per slot (false and error).
// Every slot is tried; error names the first file that failed.
bool ReadEventMasters(const QString &folder, QString &error);
// The "EM" files as 36-byte records of the builds 4.3.x.0 to 4.3.x.22.
bool ReadEventMasters432(const QString &folder, QString &error);
bool ReadEventDetails(const QString &folder, QString &error);
bool ReadFreePenPoints(const QString &folder, QString &error);
bool ReadModifyEvents(const QString &folder, QString &error);
bool ReadErasePoints(const QString &folder, QString &error);
bool ReadDetailSubs(const QString &folder, QString &error);
// The six readers in turn (masters432: the older master layout); every
// reader is run; false with the first error when any failed.
bool ReadAllRecords(const QString &folder, bool masters432, QString &error);

// ---------------------------------------------------------------- name lists
// "Notes.inx" and "StrData.dat": one name a line, lines ended by CR LF, in the
// system code page. Written through a temporary file and a rename.
bool WriteNameList(const QString &path, const QStringList &names, QString &error);
// Reads the lines (CR LF or LF; a final line break adds no line). A missing or
// unreadable file, one over 4 MiB, or any line that is not a plain name (empty,
// '/', '\\', "..", control characters) fails with error and leaves names empty.
bool ReadNameList(const QString &path, QStringList &names, QString &error);
// A name that may be joined to a work folder: not empty, no '/' or '\\', no
// "..", no control characters.
bool IsPlainListName(const QString &name);

// ---------------------------------------------------------------- rescaling
// Scales the geometry of every loaded object of kinds ekImage .. ekEArrow whose
// detail exists and is not deleted from the board it was drawn on to a board of
// boardWidth x boardHeight: sx = boardWidth / NoteWidth, sy = boardHeight /
// NoteHeight; points, rectangles, NoteWidth/NoteHeight themselves and mRPts
// are multiplied and rounded (halves to even), and for ekFree and ekBrush the
// slot's pen points of the same EventID too. A detail with NoteWidth or
// NoteHeight 0 is left as it is. Modifications, erase points and detail subs
// are not rescaled. Before it is scaled, a detail whose mRPts are all zero, as
// files leave them, gets the corners of its BoundRF turned by its Angle about
// the rectangle's middle, so a frame around several objects opened from a file
// encloses them.
void RescaleLoadedObjects(int boardWidth, int boardHeight);

}  // namespace scrivo::docstore
