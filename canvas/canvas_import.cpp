// The document import: pictures go to the virtual printer, PDF files are
// rasterised by the import dialog and appended as pages, every other document
// is opened in its own application to be printed from there.
#include <QCheckBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "canvas/canvas.h"
#include "foundation/osk.h"
#include "foundation/printer_helpers.h"
#include "foundation/sysutils.h"
#include "foundation/texts.h"
#include "foundation/types.h"
#include "platform/codepage.h"
#include "platform/cursors.h"
#include "platform/paths.h"
#include "platform/trace.h"
#include "toolwindows/float_color.h"
#include "toolwindows/float_eraser.h"
#include "toolwindows/float_figure.h"
#include "toolwindows/float_main.h"
#include "toolwindows/float_note.h"
#include "toolwindows/float_pen.h"
#include "toolwindows/float_rec.h"
#include "toolwindows/float_zoom.h"
#include "toolwindows/import_dlg.h"
#include "toolwindows/import_msg.h"

namespace {

// Turns outside documents into board pages. DocumentPrint lets the user choose a file and sends it
// one of three ways by its suffix: pictures to the virtual printer, PDF files to ImportPdf,
// anything else to the application that opens it. ImportPdf passes each rasterised page to
// ImportPage, which fits it to the board, writes it to the work and cache folders and appends its
// name to both page lists. SortFile stands apart and renames a folder's entries in order of their
// modification time.
constexpr int AwayLeft = -10000;  // where the board waits while a document is printed
// A page taller than this (a very narrow picture) gets a narrower picture instead.
constexpr int MaxPageHeight = 16384;
// Has no alpha byte; QColor built from a QRgb ignores alpha and is opaque, so the fill is solid
// grey.
constexpr QRgb PageGrey = 0x808080;

const char *const ImportFilter =
    "All file (*.*);;MS Office PowerPoint (*.ppt *.pptx);;MS Office Word (*.DOC *.DOCX);;"
    "MS Office Excel (*.XLS *.XLSX);;%1 (*.pdf);;Image file (*.bmp *.jpg *.gif *.png *.wmf *.emf *.tiff);;"
    "txt file (*.txt);;Html file (*.html *.htm)";

QString Filter(int languageId)
{
    QString f = QString::fromLatin1(ImportFilter).arg(languageId == 1042 ? "Acrobat File" : "Acrobat file");
    if (languageId == 1042)
        f += QStringLiteral(";;HWP file (*.hwp)");
    return f;
}

using scrivo::cursors::TBusyCursor;

// Looks in both lists and both folders, so a file left on disk without a list entry is not
// overwritten either.
bool NameInUse(const QString &name)
{
    return NoteList.contains(name, Qt::CaseInsensitive) || CacheNoteList.contains(name, Qt::CaseInsensitive)
        || QFileInfo::exists(WorkDir + name) || QFileInfo::exists(CacheDir + name);
}

}  // namespace

QString TfrmCanvas::ImportPage(const QString &Filename)
{
    QImage picture(Filename);
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0) {
        scrivo::Trace("import", QStringLiteral("cannot read %1").arg(Filename));
        return {};
    }
    picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int pw = picture.width();
    const int ph = picture.height();
    const int pageW = width();
    int pageH = 0;
    int picW = 0;
    int picH = 0;
    // A landscape picture gets a page of window size and fills its height. On a 1280 x 800 board
    // one of 1000 x 800 sits at x 140 between grey bars; if the scaled width exceeds the page, x
    // turns negative and both sides are cut equally.
    if (ph < pw) {
        pageH = height();
        picH = pageH;
        picW = int(std::lround(double(pageH) * pw / ph));
    } else {
        // A square or upright picture fills the width and sets the page height: 1000 x 1400 gives
        // 1280 x 1792. One of 100 x 2000 would need 25600 rows, so the page stops at 16384 and the
        // picture narrows to 819, keeping its proportions.
        const long full = std::lround(double(pageW) * ph / pw);
        pageH = int(std::min<long>(full, MaxPageHeight));
        picH = pageH;
        picW = full > MaxPageHeight ? int(std::lround(double(pageH) * pw / ph)) : pageW;
    }
    QImage page(pageW, pageH, QImage::Format_ARGB32_Premultiplied);
    // An image that could not be allocated is null. Every failure return comes before the lists
    // are touched, so no entry is left without its page.
    if (page.isNull())
        return {};
    page.fill(QColor(PageGrey));
    {
        QPainter p(&page);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect((pageW - picW) / 2, (pageH - picH) / 2, picW, picH), picture);
    }
    picture = QImage();

    // "%.3d" of the page count, or the next number no page still uses.
    const QString ext = QFileInfo(Filename).suffix().isEmpty() ? QString() : u'.' + QFileInfo(Filename).suffix();
    // With three pages the first try is 003 plus the source's suffix, then 004 and so on. The
    // suffix stays as it was although the content is written as BMP.
    int number = int(NoteList.size());
    QString name;
    do
        name = QStringLiteral("%1").arg(number++, 3, 10, QLatin1Char('0')) + ext;
    while (NameInUse(name));

    if (!page.save(WorkDir + name, "BMP")) {
        scrivo::Trace("import", QStringLiteral("cannot write %1").arg(WorkDir + name));
        return {};
    }
    // Drawn after the first save, so that the work file stays free of the logo and only the cached
    // rendering carries it. A failed cache write is just traced; the page still counts.
    DrawLogo(page);
    if (!page.save(CacheDir + name, "BMP"))
        scrivo::Trace("import", QStringLiteral("cannot write %1").arg(CacheDir + name));
    // Both lists grow together, which keeps a page at the same index in each if they were level
    // before.
    CacheNoteList.append(name);
    NoteList.append(name);
    return name;
}

void TfrmCanvas::DocumentPrint()
{
    QFileDialog dlgOpen(this, QString(), Info.DocFolder, Filter(LanguageID));
    dlgOpen.setObjectName(QStringLiteral("dlgImportOpen"));
    dlgOpen.setFileMode(QFileDialog::ExistingFile);
    dlgOpen.setOption(QFileDialog::DontUseNativeDialog);
    dlgOpen.selectFile(QString());
    SetFormFloat();
    if (Info.ShowImportMsg) {
        TfrmImportMsg msg;
        ApplyLanguageFont(&msg);
        msg.ShowModal();
        // The box means "do not show again", hence the negation.
        Info.ShowImportMsg = !msg.chkShowMsg->isChecked();
    }
    const bool picked = dlgOpen.exec() == QDialog::Accepted && !dlgOpen.selectedFiles().isEmpty();
    const QString fileName = picked ? dlgOpen.selectedFiles().constFirst() : QString();
    if (picked) {
        QWidget *const subRings[] = {frmFloatNote,   frmFloatColor, frmFloatPen, frmFloatFigure,
                                     frmFloatEraser, frmFloatRec,   frmFloatZoom};
        for (QWidget *r : subRings)
            if (r)
                r->hide();
        SetPrinterPage(VirtualPrinterName, true);
        // Files from an earlier print are deleted before this document can add its own.
        DeleteFolderFiles(scrivo::paths::VirtualPrinterImportDir());
        // Override cursors form a stack. Wherever a message or dialog needs the normal cursor, one
        // is popped and pushed again, so the single restore at the end balances this call.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const QString ext = u'.' + QFileInfo(fileName).suffix().toUpper();
        static const QStringList pictures{".JPG", ".BMP", ".GIF", ".PNG", ".TIFF", ".WMF", ".EMF"};
        if (pictures.contains(ext)) {
            // Set before printing starts and taken back if the printer is missing or refuses the
            // job.
            ImagePrintPending = true;
            const bool printerThere = FindPrinterQueue(ListPrinterQueues(), VirtualPrinterName) >= 0;
            if (!printerThere || !PrintImageToVirtualPrinter(fileName)) {
                // No page will arrive: say so rather than wait for nothing.
                ImagePrintPending = false;
                QGuiApplication::restoreOverrideCursor();
                DisplayMsg(LangText("Messages", 150), 48, 0);
                QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            }
        } else if (ext == QStringLiteral(".PDF")) {
            ImportPdf(fileName);
        } else {
            if (frmFloatMain)
                frmFloatMain->hide();
            BoardAwayForPrint = true;
            // Only x changes; y keeps its value.
            move(AwayLeft, y());
            QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath()));
        }
        CloseOverlayWindows();
        QGuiApplication::restoreOverrideCursor();
        btnFigureClick(nullptr);
    }
    // Reached after a cancelled dialog too, so SetFormFloat is undone in either case.
    UnSetFormFloat();
    KillProcess(OskProgram);
}

void TfrmCanvas::ImportPdf(const QString &FileName)
{
    TfrmImportDlg dlg;
    dlg.ImportType = itPDF;
    try {
        // An exception from the page count is shown to the user and ends the import before any
        // page is added. The caller's wait cursor is back in place on each way out.
        dlg.GetPageCount(FileName);
    } catch (const std::exception &e) {
        QGuiApplication::restoreOverrideCursor();
        DisplayMsg(QString::fromLocal8Bit(e.what()), 16, 0);
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        return;
    }
    QGuiApplication::restoreOverrideCursor();
    const int result = dlg.ShowModal();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    if (result != 1 || !dlg.ImportList || dlg.ImportList->isEmpty())
        return;
    const TBusyCursor busy;
    EndSlotStrokes();
    if (FBGScale != 1.0f)
        SetZoom(4);
    // Saves the current page's rendering before the board moves to an imported one.
    MemBmpToCache(FCurrNote);
    const int n = int(NoteList.size());
    for (const QString &file : std::as_const(*dlg.ImportList))
        ImportPage(file);
    // Compares counts because ImportPage may fail for single files. With three pages before, n is
    // 3: SetCurrNote counts from 1 and gets 4, while NoteList[3] is the same page counted from 0.
    if (NoteList.size() > n) {
        SetCurrNote(n + 1);
        NewEventMaster(0, ekNoteChange, MediaPos, scrivo::cp::ToAnsi(NoteList[n]), 1.0f, 0, 0);
        LoadCurrNote();
    }
    // Removes the whole folder holding the first rasterised page, so this must follow the loop,
    // and the list must not point into a folder with other content.
    DeleteFolderTree(QFileInfo(dlg.ImportList->constFirst()).absolutePath());
}

int TfrmCanvas::SortFile(const QString &Dir)
{
    QDir dir(Dir);
    // The listing is complete before any renaming, so new names cannot turn up in the loop. It
    // takes in subfolders and hidden entries as well.
    const QFileInfoList entries = dir.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    std::vector<std::pair<QString, QFileInfo>> keyed;
    keyed.reserve(size_t(entries.size()));
    for (const QFileInfo &e : entries) {
        const QDateTime t = e.lastModified();
        // Year first and zero-padded down to the milliseconds, so that comparing the texts
        // compares the times.
        keyed.emplace_back(t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + u'-'
                               + QStringLiteral("%1").arg(t.time().msec(), 3, 10, QLatin1Char('0')),
                           e);
    }
    // Entries with equal times keep the order in which they were listed.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    int i = 0;
    for (const auto &[key, e] : keyed) {
        ++i;
        // The running number keeps names distinct when stamps are equal; the third entry ends in
        // _003.bmp.
        const QString target = dir.absolutePath() + u'/' + DateTimeStamp(e.lastModified()) + u'_'
            + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')) + QStringLiteral(".bmp");
        if (!QFile::rename(e.absoluteFilePath(), target))
            scrivo::Trace("import", QStringLiteral("cannot rename %1").arg(e.fileName()));
    }
    // Counts the entries found, including those that could not be renamed.
    return int(keyed.size());
}
