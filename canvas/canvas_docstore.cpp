// The document's record files and name lists on disk: thin members over the
// free functions of doc_records.h, given SaveDir, WorkDir and the board size.
#include "canvas/canvas.h"
#include "canvas/doc_records.h"

namespace ds = scrivo::docstore;

namespace {
// Writing and reading share these names, so a list saved by WritePageLists is found again by
// ReadPageLists.
const QString NotesListName = QStringLiteral("Notes.inx");
const QString StrDataListName = QStringLiteral("StrData.dat");
}  // namespace

// The Write members put one Slot's records into SaveDir, while the Read members take theirs from
// WorkDir and need no slot. On failure each passes on false, with the reason in error.
bool TfrmCanvas::WriteEventMasters(int Slot, const QString &archivePath, QString &error)
{
    return ds::WriteEventMasters(SaveDir, Slot, archivePath, error);
}

bool TfrmCanvas::WriteEventDetails(int Slot, QString &error) { return ds::WriteEventDetails(SaveDir, Slot, error); }

bool TfrmCanvas::WriteFreePenPoints(int Slot, QString &error) { return ds::WriteFreePenPoints(SaveDir, Slot, error); }

bool TfrmCanvas::WriteModifyEvents(int Slot, QString &error) { return ds::WriteModifyEvents(SaveDir, Slot, error); }

bool TfrmCanvas::WriteErasePoints(int Slot, QString &error) { return ds::WriteErasePoints(SaveDir, Slot, error); }

bool TfrmCanvas::WriteDetailSubs(int Slot, QString &error) { return ds::WriteDetailSubs(SaveDir, Slot, error); }

bool TfrmCanvas::ReadEventMasters(QString &error) { return ds::ReadEventMasters(WorkDir, error); }

bool TfrmCanvas::ReadEventMasters432(QString &error) { return ds::ReadEventMasters432(WorkDir, error); }

bool TfrmCanvas::ReadEventDetails(QString &error) { return ds::ReadEventDetails(WorkDir, error); }

bool TfrmCanvas::ReadFreePenPoints(QString &error) { return ds::ReadFreePenPoints(WorkDir, error); }

bool TfrmCanvas::ReadModifyEvents(QString &error) { return ds::ReadModifyEvents(WorkDir, error); }

bool TfrmCanvas::ReadErasePoints(QString &error) { return ds::ReadErasePoints(WorkDir, error); }

bool TfrmCanvas::ReadDetailSubs(QString &error) { return ds::ReadDetailSubs(WorkDir, error); }

// The second list is written only if the first succeeded, so error describes the first failure.
// When the second one fails, the notes list is already on disk.
bool TfrmCanvas::WritePageLists(const QStringList &savedNotes, QString &error)
{
    return ds::WriteNameList(SaveDir + NotesListName, savedNotes, error)
        && ds::WriteNameList(SaveDir + StrDataListName, StrDataList, error);
}

bool TfrmCanvas::ReadPageLists(QString &error)
{
    // Both lists are read into locals first, so a failure in either leaves StrDataList and
    // NoteList as they were.
    QStringList strData, notes;
    if (!ds::ReadNameList(WorkDir + StrDataListName, strData, error)
        || !ds::ReadNameList(WorkDir + NotesListName, notes, error))
        return false;
    StrDataList = strData;
    NoteList = notes;
    return true;
}

// Works on the records already loaded and uses the current BoardRect, so it has to follow the Read
// calls and a valid board size.
void TfrmCanvas::RescaleLoadedObjects() { ds::RescaleLoadedObjects(BoardRect.width(), BoardRect.height()); }
