// Opening projects: the Open command, the version gate and the open itself.
// Everything that can refuse an archive (gate, extraction, name lists, pages,
// record files) runs in a scratch folder before the open document is touched.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <optional>
#include <utility>

#include "canvas/archive_guards.h"
#include "canvas/canvas.h"
#include "canvas/doc_records.h"
#include "foundation/archive_headers.h"
#include "foundation/sysutils.h"
#include "foundation/texts.h"
#include "platform/cursors.h"
#include "platform/rounding.h"
#include "platform/trace.h"
#include "toolwindows/progress.h"

namespace zip = scrivo::zip;
namespace ds = scrivo::docstore;

namespace {

// Folder that LoadProject recreates empty for each open. Extraction, page conversion and record
// reading all happen there, and it is deleted again on failure as well as after the files have
// been moved to WorkDir.
constexpr char OpenFolderName[] = "$tmp_Lumeo4_open";
// The largest page side accepted from an archive.
constexpr int MaxPageSide = 16384;

// One page of the archive as a bitmap file of the board: unchanged when as
// wide as the board, else stretched to the board's width (and its height
// for landscape pages, the page's proportion for portrait ones).
bool ConvertPage(const QString &folder, const QString &note, QSize board, QString &bmpName, QString &error)
{
    // The reader is asked for the size first, so a page with an oversized side is refused before
    // its pixels are decoded. A missing file or one without a known size gives an empty QSize and
    // takes the same way out.
    QImageReader reader(folder + note);
    const QSize size = reader.size();
    if (size.isEmpty() || size.width() > MaxPageSide || size.height() > MaxPageSide) {
        error = QStringLiteral("The page %1 is missing or has no usable size.").arg(note);
        return false;
    }
    QImage page = reader.read();
    if (page.isNull()) {
        error = QStringLiteral("The page %1 cannot be read: %2").arg(note, reader.errorString());
        return false;
    }
    if (page.width() != board.width()) {
        // A portrait page of 600 x 800 on a board 1200 wide becomes 1200 x 1600, because 800 *
        // 1200 / 600 = 1600. A landscape page takes the board's height even if that changes its
        // proportions. A square page counts as portrait here and stays square.
        const int h = page.width() > page.height()
            ? board.height()
            : scrivo::RoundHalfEven(double(page.height()) * board.width() / page.width());
        QImage fitted(board.width(), std::max(1, h), QImage::Format_ARGB32);
        QPainter p(&fitted);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(fitted.rect(), page);
        p.end();
        page = fitted;
    }
    bmpName = QFileInfo(note).completeBaseName() + QStringLiteral(".bmp");
    if (!page.save(folder + bmpName, "BMP")) {
        error = QStringLiteral("The page %1 cannot be written.").arg(bmpName);
        return false;
    }
    QFile::remove(folder + note);
    return true;
}

// Converts the pages in list order and stops at the first failure. bmpNames gets one name per note
// in the same order, so it can replace the archive's list as NoteList. An empty list is an error,
// since LoadProject goes on to show page 1.
bool ConvertPages(const QString &folder, const QStringList &notes, QSize board, QStringList &bmpNames, QString &error)
{
    if (notes.isEmpty()) {
        error = QStringLiteral("The project has no pages.");
        return false;
    }
    for (const QString &note : notes) {
        QString bmp;
        if (!ConvertPage(folder, note, board, bmp, error))
            return false;
        bmpNames.append(bmp);
    }
    return true;
}

// Every file of from moved into to.
bool MoveFiles(const QString &from, const QString &to, QString &error)
{
    for (const QString &name : QDir(from).entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden)) {
        // QFile::rename does not overwrite, so a file of the same name in the target has to go
        // first. Both folder names must end in a separator because the file name is simply
        // appended. Subfolders are not visited.
        QFile::remove(to + name);
        if (!QFile::rename(from + name, to + name)) {
            error = QStringLiteral("Cannot move %1 into the work folder.").arg(name);
            return false;
        }
    }
    return true;
}

}  // namespace

bool TfrmCanvas::ExtractProject(const QString &Filename, const QString &Folder, const zip::TZipProgress &Progress,
                                QString &Error)
{
    return zip::ExtractAll(Filename, Folder, Progress, Error);
}

void TfrmCanvas::mnuOpenClick()
{
    // This return stands before SetFormFloat, so that each SetFormFloat here is still matched by
    // the UnSetFormFloat at the end.
    if (archiveBusy_)
        return;
    SetFormFloat();
    const QString path = QFileDialog::getOpenFileName(this, QString(), Info.DocFolder,
                                                      QStringLiteral("Scrivo Project File (*.vpj)"));
    if (!path.isEmpty()) {
        if (!DocState.Modified) {
            OpenProject(path);
        } else {
            // With unsaved changes, answer 6 saves first and opens only if the save succeeded.
            // Answer 7 opens without saving, and any other answer leaves the document as it is.
            const int answer = DisplayMsg(LangText("Messages", 103), 32, 3);
            if ((answer == 6 && SaveProjectAs(LangText("Menu", 802))) || answer == 7)
                OpenProject(path);
        }
    }
    UnSetFormFloat();
}

// Decides from the header alone whether the project can be opened. On success NewName is empty for
// class 3, the marker "1" for class 4, and for classes 1 and 2 whatever name the upgrade gives.
// False with an empty Error means there is nothing to report, and OpenProject then stops without a
// message.
bool TfrmCanvas::CheckProjectVersion(const QString &Filename, QString &NewName, QString &Error)
{
    InitTempDir();
    if (TempDir.isEmpty()) {
        Error = QLatin1String(WorkAreaErrorText);
        return false;
    }
    const QString header = TempDir + QLatin1String(ProjectHeaderName);
    // A header left from an earlier check must not be taken for the one of this archive. The
    // extracted copy is removed again as soon as its bytes are in memory.
    QFile::remove(header);
    if (!zip::ExtractMember(Filename, QLatin1String(ProjectHeaderName), TempDir, Error))
        return false;
    QFile f(header);
    const QByteArray data = f.open(QIODevice::ReadOnly) ? f.read(TProjectHeader::RecordSize) : QByteArray();
    f.close();
    QFile::remove(header);
    const auto h = DecodeProjectHeader(reinterpret_cast<const uint8_t *>(data.constData()), size_t(data.size()));
    if (!h) {
        Error = QStringLiteral("%1 has no valid project header.").arg(QFileInfo(Filename).fileName());
        return false;
    }
    const std::optional<int> cls = ProjectVersionClass(h->Version);
    scrivo::Trace(
        "open", QStringLiteral("version \"%1\" class %2").arg(QString::fromStdString(h->Version)).arg(cls ? *cls : -1));
    if (!cls) {
        Error = QStringLiteral("\"%1\" is not a valid version number.").arg(QString::fromStdString(h->Version));
        return false;
    }
    if (*cls == 1 || *cls == 2) {
        const QString question =
            QStringLiteral("%1 - %2 ").arg(QFileInfo(Filename).fileName(), LangText("Messages", 156));
        // The upgrade runs only after answer 6. Any other answer returns false without setting
        // Error.
        return DisplayMsg(question, 32, 4) == 6 && UpgradeOldProject(Filename, NewName, Error);
    }
    if (*cls == 4)
        NewName = QStringLiteral("1");
    return *cls == 3 || *cls == 4;
}

// Runs the version gate and then the load, and reports a refusal in one place. The busy flag
// covers both steps, so a second open or the Open command is turned away while archive work is
// running.
bool TfrmCanvas::OpenProject(const QString &FileName)
{
    if (archiveBusy_) {
        scrivo::Trace("open project", QStringLiteral("refused while archive work runs: %1").arg(FileName));
        return false;
    }
    scrivo::Trace("open project", FileName);
    const scrivo::cursors::TBusyCursor hourglass;
    QString newName, error;
    bool ok = false;
    std::optional<TBusyFlag> busy(std::in_place, archiveBusy_);
    try {
        ok = CheckProjectVersion(FileName, newName, error);
        // "1" is a marker and not a path. For class 4 the source therefore stays FileName and
        // LoadProject gets Masters432 as true; for class 3 the name is empty and both are false.
        const bool upgraded = ok && !newName.isEmpty() && newName != QLatin1String("1");
        const QString source = QFileInfo(upgraded ? newName : FileName).absoluteFilePath();
        ok = ok && LoadProject(source, newName == QLatin1String("1"), error);
        // An upgrade that could not be put beside the old file has no file
        // of its own: it lives in a folder the next upgrade deletes.
        if (ok && upgraded && source.startsWith(TempDir)) {
            DocState = TDocState{.HasFile = 0, .FileName = {}, .Modified = true};
            EnableSaveItem(true);
        }
    } catch (const EWorkAreaError &e) {
        error = QString::fromUtf8(e.what());
    }
    // The progress window and the busy flag are both given up before the message is shown, so
    // neither lasts while it waits for an answer.
    CloseProgress();
    busy.reset();
    if (!ok && !error.isEmpty()) {
        scrivo::Trace("open project", QStringLiteral("refused: %1").arg(error));
        DisplayMsg(QStringLiteral("%1 cannot be opened.\n%2").arg(QFileInfo(FileName).fileName(), error), 16, 0);
    }
    return ok;
}

// Works in two halves. Up to PrepareNew everything is read into the scratch folder and into local
// lists, so a failure only has to delete that folder. After it the files move to WorkDir and the
// local lists become the document.
bool TfrmCanvas::LoadProject(const QString &Source, bool Masters432, QString &Error)
{
    const QString scratch = RecreateWorkFolder(QLatin1String(OpenFolderName), WorkAreaErrorText);
    const QSize board = size();
    QStringList notes, pictures, pages;
    ShowProgress(LangText("Progress", 1104) + QStringLiteral(" - ") + QFileInfo(Source).fileName());
    // Each step needs the result of the one before: the lists come out of the archive, and the
    // pages are named by the list. The && chain stops at the first failure, which keeps that
    // step's Error for the message.
    bool ok = RunArchiveWork(
                  [&](const zip::TZipProgress &p, QString &e) { return ExtractProject(Source, scratch, p, e); }, Error)
        && ds::ReadNameList(scratch + QStringLiteral("Notes.inx"), notes, Error)
        && ds::ReadNameList(scratch + QStringLiteral("StrData.dat"), pictures, Error)
        && RunArchiveWork(
                  [&](const zip::TZipProgress &, QString &e) { return ConvertPages(scratch, notes, board, pages, e); },
                  Error);
    // The records are read and checked with the open document's lists held aside.
    TRecordLists loaded;
    if (ok) {
        // The inner block ends the exchange of lists before ok is tested. From then on loaded
        // holds the records just read and the model has its own lists back, whether or not the
        // reading succeeded.
        const TRecordListsInModel reading(loaded);
        ok = ds::ReadAllRecords(scratch, Masters432, Error);
    }
    if (!ok) {
        DeleteFolderTree(scratch);
        return false;
    }
    PrepareNew(Source);
    ok = MoveFiles(scratch, WorkDir, Error) && ReadProjectHeader(Error);
    DeleteFolderTree(scratch);
    if (!ok)
        return false;
    // Must follow PrepareNew, which sets up the new document. NoteList takes the converted .bmp
    // names and not those from the archive, because these are the files now in WorkDir.
    loaded.SwapWithModel();
    StrDataList = pictures;
    NoteList = pages;
    RescaleLoadedObjects();
    if (frmProgress)
        frmProgress->ProgressBar->setMaximum(int(NoteList.size()));
    // The rebuild draws the objects onto the pages, so the records, NoteList and the rescaling
    // must be in place. SetCurrNote comes before LoadCurrNote, which picks the image by the
    // current page number.
    RebuildPageCache();
    SetCurrNote(1);
    LoadCurrNote();
    return true;
}
