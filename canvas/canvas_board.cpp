#include <QDateTime>
#include <QPainter>

#include "canvas/canvas.h"
#include "foundation/sysutils.h"
#include "platform/codepage.h"
#include "platform/trace.h"

void TfrmCanvas::CreateBoardBitmaps()
{
    const QColor note = [] {
        const uint32_t c = NoteColorTable[size_t(std::clamp(Info.NoteColor, 0, ColorTableSize - 1))];
        return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
    }();
    MemBMP = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    MemBMP.fill(note);
    BackBmp = MemBMP.copy();
    pb->resize(MemBMP.size());
}

void TfrmCanvas::RefreshRect(const QRect &r) { pb->update(r); }

void TfrmCanvas::ClearList()
{
    ClearSlotLists();
    CopyList.Clear();
    NoteList.clear();
    CacheNoteList.clear();
    StrDataList.clear();
}

void TfrmCanvas::PrepareNew(const QString &Filename)
{
    SetClassState(csNoteDraw);
    ClearList();
    InitTempDir();
    CreateWorkAreas();
    MediaPos = 0;
    SetEventKind(ekFree);
    ChangePenWidthRes();
    SetPenTrans(ptNormal);
    SetPenColor(PenColorTable[size_t(std::clamp(Info.PenColor, 0, ColorTableSize - 1))]);
    if (Filename.isEmpty()) {
        mnuSave->setEnabled(true);
        SetCurrNote(0);
        LoadNote(1);
        SetCurrNote(1);
        DocState = TDocState{};
    } else {
        DocState.HasFile = 1;
        DocState.FileName = scrivo::cp::ToAnsi(Filename.left(255));
        DocState.Modified = false;
        mnuSave->setEnabled(false);
    }
}

void TfrmCanvas::LoadNote(int Kind)
{
    if (Kind != 1)
        return;  // paper templates come with the page module
    MemBMP = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    const uint32_t c = NoteColorTable[size_t(std::clamp(Info.NoteColor, 0, ColorTableSize - 1))];
    MemBMP.fill(QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
    pb->resize(MemBMP.size());
    const QString name = QStringLiteral("w_") + DateTimeStamp(QDateTime::currentDateTime()) + QStringLiteral(".bmp");
    NoteList.append(name);
    if (!WorkDir.isEmpty())
        MemBMP.convertToFormat(QImage::Format_RGB32).save(WorkDir + name, "BMP");
    SetCurrNote(FCurrNote + 1);
    NewEventMaster(0, ekNoteChange, MediaPos, scrivo::cp::ToAnsi(name), FBGScale, 0, 0);
    SetEventKind(ekFree);
    RefreshRect(MemBMP.rect());
}

void TfrmCanvas::OpenProject(const QString &FileName)
{
    if (scrivo::TraceEnabled())
        scrivo::Trace("open project", FileName);
}

bool TfrmCanvas::ConfirmSave(bool) { return true; }

void TfrmCanvas::IgnoreVCNRecording() {}
