// Saving: the archive writer for projects and contents archives, the save
// commands, the save question, new documents and the progress window.
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <optional>

#include "canvas/archive_guards.h"
#include "canvas/canvas.h"
#include "canvas/doc_records.h"
#include "foundation/sysutils.h"
#include "foundation/texts.h"
#include "platform/cursors.h"
#include "platform/form_owner.h"
#include "platform/rounding.h"
#include "platform/trace.h"
#include "toolwindows/float_main.h"
#include "toolwindows/form_factory.h"
#include "toolwindows/progress.h"

namespace zip = scrivo::zip;
namespace ds = scrivo::docstore;

namespace {

// The test ignores case but knows only the suffix "jpg": "P1.JPG" counts, while "p1.jpeg" does not
// and is encoded again as "p1.jpg".
bool IsJpegName(const QString &name)
{
    return QFileInfo(name).suffix().compare(QLatin1String("jpg"), Qt::CaseInsensitive) == 0;
}

// Only the last suffix is replaced, so "a.b.bmp" becomes "a.b.jpg". StageDocument builds its page
// list with the same function; the listed names and the files written here must keep agreeing.
QString JpegName(const QString &name) { return QFileInfo(name).completeBaseName() + QStringLiteral(".jpg"); }

// Pages of WorkDir as JPEG into SaveDir, and the pictures events refer to.
bool StagePagesAndPictures(const QStringList &notes, const QStringList &pictures, const QString &work,
                           const QString &save, QString &error)
{
    for (const QString &note : notes) {
        // The name is joined to folder paths below, so one that is not plain ends the whole save.
        // A picture with such a name is merely skipped.
        if (!ds::IsPlainListName(note)) {
            error = QStringLiteral("The page name \"%1\" is not a plain file name.").arg(note);
            return false;
        }
        if (IsJpegName(note))
            continue;
        const QImage page(work + note);
        if (page.isNull() || !SaveBitmapAsJpeg(page, save + JpegName(note))) {
            error = QStringLiteral("The page %1 cannot be saved.").arg(work + note);
            return false;
        }
    }
    for (const QString &name : pictures) {
        if (!ds::IsPlainListName(name))
            continue;
        // QFile::copy refuses to overwrite, so a copy left in the save folder has to go first. A
        // picture that cannot be copied is logged and the save continues, unlike a failed page.
        QFile::remove(save + name);
        if (!QFile::copy(work + name, save + name))
            scrivo::Trace("save", QStringLiteral("picture %1 not copied").arg(name));
    }
    return true;
}

}  // namespace

// The save item belongs to the board's own menu when the bar is at the bottom or top, and to the
// floating form's menu for left, right and floating. In any other position nothing changes.
void TfrmCanvas::EnableSaveItem(bool on)
{
    if (FToolPosition == fpBottom || FToolPosition == fpTop)
        mnuSave->setEnabled(on);
    else if ((FToolPosition == fpLeft || FToolPosition == fpRight || FToolPosition == fpFloating) && frmFloatMain)
        frmFloatMain->mnuSave->setEnabled(on);
}

QString TfrmCanvas::DocFileName() const { return QString::fromStdString(DocState.FileName); }

// Resets the board and its work folders for both uses. An empty name also loads page 1 of a new
// document; with a name, the document is only recorded as unmodified and no page is loaded here.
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
    // The clamp keeps an out-of-range stored colour index inside the table.
    SetPenColor(PenColorTable[size_t(std::clamp(Info.PenColor, 0, ColorTableSize - 1))]);
    if (Filename.isEmpty()) {
        EnableSaveItem(true);
        SetCurrNote(0);
        LoadNote(1);
        SetCurrNote(1);
        ProjectHeader = TProjectHeader{};
        DocState = TDocState{};
    } else {
        // The whole path: it is where the next Save writes.
        DocState = TDocState{.HasFile = 1, .FileName = Filename.toStdString(), .Modified = false};
        EnableSaveItem(false);
    }
}

// Writes the records, headers and lists into SaveDir; the page images follow later, on the worker
// thread. The first failure stops it with the reason in Error.
bool TfrmCanvas::StageDocument(const QString &Filename, int iType, QStringList &pages, QString &Error)
{
    for (int slot = 0; slot < SlotCount; ++slot)
        if (!ds::WriteSlotRecords(SaveDir, slot, Filename, Error))
            return false;
    if (!WriteProjectHeader(Error) || !WriteContentsHeader(iType, Error))
        return false;
    if (iType == 1 && !MakeHtml5(Error))
        return false;
    // The list is changed in a copy, because NoteList must go on naming the images in WorkDir:
    // "p1.bmp" there is listed as "p1.jpg" in the archive.
    pages = NoteList;
    for (QString &p : pages)
        if (!IsJpegName(p))
            p = JpegName(p);
    return WritePageLists(pages, Error);
}

bool TfrmCanvas::SaveDoc(const QString &Filename, int iType)
{
    // RunArchiveWork spins an event loop, so menu commands can arrive while a save is running.
    // This flag turns away a second one that would use the same SaveDir.
    if (archiveBusy_) {
        scrivo::Trace("save", QStringLiteral("refused while archive work runs: %1").arg(Filename));
        return false;
    }
    const scrivo::cursors::TBusyCursor hourglass;
    std::optional<TBusyFlag> busy(std::in_place, archiveBusy_);
    scrivo::Trace("save", QStringLiteral("kind %1 to %2").arg(iType).arg(Filename));
    QString error;
    QStringList pages;
    bool ok = StageDocument(Filename, iType, pages, error);
    if (ok) {
        ShowProgress(LangText("Progress", 1103) + QStringLiteral(" - ") + QFileInfo(Filename).fileName());
        // The worker gets copies of the lists and folder names, so it does not read these members
        // while the GUI thread keeps handling events.
        const QStringList notes = NoteList, pictures = StrDataList;
        const QString work = WorkDir, save = SaveDir;
        ok = RunArchiveWork(
            [&](const zip::TZipProgress &progress, QString &e) {
                return StagePagesAndPictures(notes, pictures, work, save, e)
                    && zip::ZipFolder(save, Filename, progress, e);
            },
            error);
        CloseProgress();
    }
    // Only a project save (kind 0) clears the modified state; a contents archive leaves it as it
    // was.
    if (ok && iType == 0) {
        DocState.Modified = false;
        EnableSaveItem(false);
    }
    // Recorded media must be rescued before SaveDir is recreated just below, which happens after
    // success and failure alike.
    const QString keptMedia = !ok && iType == 1 ? KeepRecordedMedia(Filename) : QString();
    try {
        SaveDir = RecreateWorkFolder(QLatin1String(SaveFolderName), WorkAreaErrorText);
    } catch (const EWorkAreaError &e) {
        error = QString::fromUtf8(e.what());
        ok = false;
    }
    // The busy flag is released before the message is shown, so archive commands are no longer
    // refused while it is open.
    busy.reset();
    if (!ok) {
        scrivo::Trace("save", QStringLiteral("failed: %1").arg(error));
        if (!keptMedia.isEmpty())
            error += QStringLiteral("\n\nThe recorded media was kept as %1").arg(QDir::toNativeSeparators(keptMedia));
        DisplayMsg(error, 16, 0);
    }
    return ok;
}

bool TfrmCanvas::SaveProjectAs(const QString &Title)
{
    if (archiveBusy_)
        return false;
    SetFormFloat();
    QFileDialog dlgSave(this, Title, Info.DocFolder, QStringLiteral("Scrivo Project File (*.vpj)"));
    dlgSave.setObjectName(QStringLiteral("dlgSave"));
    dlgSave.setAcceptMode(QFileDialog::AcceptSave);
    dlgSave.setDefaultSuffix(QStringLiteral("vpj"));
    // The dialog's own overwrite question is switched off because message 105 asks it below. Any
    // answer but 6 ends the command unsaved, without reopening the dialog.
    dlgSave.setOption(QFileDialog::DontConfirmOverwrite);
    dlgSave.selectFile(DateTimeStamp(QDateTime::currentDateTime()) + QStringLiteral(".vpj"));
    bool saved = false;
    if (dlgSave.exec() == QDialog::Accepted && !dlgSave.selectedFiles().isEmpty()) {
        const QString path = QFileInfo(dlgSave.selectedFiles().constFirst()).absoluteFilePath();
        if (!QFileInfo::exists(path) || DisplayMsg(LangText("Messages", 105), 32, 4) == 6)
            saved = SaveDoc(path, 0);
        // The document takes the new path only after a successful save, so a failed or cancelled
        // one leaves the old file name in force.
        if (saved) {
            DocState.HasFile = 1;
            DocState.FileName = path.toStdString();
        }
    }
    UnSetFormFloat();
    return saved;
}

void TfrmCanvas::mnuSaveClick()
{
    if (DocState.FileName.empty())
        SaveProjectAs(LangText("Menu", 802));
    else
        SaveDoc(DocFileName(), 0);
}

void TfrmCanvas::mnuSaveasClick() { SaveProjectAs(LangText("Menu", 803)); }

void TfrmCanvas::mnuNewClick()
{
    if (archiveBusy_)
        return;
    if (!DocState.Modified || ConfirmSave(false))
        PrepareNew(QString());
}

// True lets the caller go on, false stops it. Answer 6 saves, 7 goes on without saving, and any
// other answer cancels.
bool TfrmCanvas::ConfirmSave(bool ConfirmClose)
{
    if (DocState.HasFile == 1 && !DocState.Modified)
        return true;
    // An untouched new document yields false without a question unless the program is closing.
    // mnuNewClick tests Modified itself and so never gets here in that state.
    if (DocState.HasFile != 1 && !ConfirmClose && !DocState.Modified)
        return false;
    switch (DisplayMsg(LangText("Messages", 103), 32, 3)) {
    case 6:
        if (DocState.HasFile == 1) {
            mnuSaveClick();
            return true;
        }
        return SaveProjectAs(LangText("Menu", 802));
    case 7: return true;
    default: return false;
    }
}

void TfrmCanvas::ZipProgress(zip::TZipProgressKind kind, int64_t bytes)
{
    if (!frmProgress)
        return;
    QProgressBar *bar = frmProgress->ProgressBar;
    switch (kind) {
    case zip::TZipProgressKind::TotalSize2Process:
        bar->setMaximum(10001);
        bar->setValue(1);
        TotalSize1 = bytes;
        TotalProgress1 = 0;
        break;
    case zip::TZipProgressKind::ProgressUpdate:
        TotalProgress1 += bytes;
        // The bar runs from 1 to 10001: with 500 of 2000 bytes done it stands at 1 + 2500 = 2501.
        // An empty batch shows as full, which also avoids dividing by zero.
        bar->setValue(
            TotalSize1 == 0 ? 10001 : 1 + scrivo::RoundHalfEven(double(TotalProgress1) * 10000.0 / double(TotalSize1)));
        break;
    case zip::TZipProgressKind::EndOfBatch: bar->setValue(1); break;
    }
}

void TfrmCanvas::ShowProgress(const QString &Status)
{
    if (!frmProgress)
        CreateForm(frmProgress);
    frmProgress->setWindowTitle(LangText("Progress", 1100));
    frmProgress->lblStatus->setText(Status);
    QCoreApplication::processEvents();
    frmProgress->show();
}

void TfrmCanvas::CloseProgress()
{
    if (!frmProgress)
        return;
    frmProgress->close();
    DestroyForm(frmProgress);
}

// Runs Work on its own thread while a local event loop keeps the window responsive. It returns
// only after the thread has ended, so Work may capture the caller's locals by reference.
bool TfrmCanvas::RunArchiveWork(const std::function<bool(const zip::TZipProgress &, QString &)> &Work, QString &Error)
{
    const zip::TZipProgress progress = [this](zip::TZipProgressKind kind, int64_t bytes) {
        // Reports come from the worker, but widgets may be touched only on the GUI thread, hence
        // the queued call.
        QMetaObject::invokeMethod(
            this, [this, kind, bytes] { ZipProgress(kind, bytes); }, Qt::QueuedConnection);
    };
    bool ok = false;
    QString error;
    QEventLoop loop;
    std::unique_ptr<QThread> worker(QThread::create([&] { ok = Work(progress, error); }));
    // The loop object lives in the calling thread, so the quit is queued and still arrives if the
    // worker finishes before exec starts.
    connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    worker->wait();
    // Delivers progress calls still in the queue now, before the caller closes the progress
    // window.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    if (!ok)
        Error = error;
    return ok;
}
