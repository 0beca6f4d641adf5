// Save Note: pages of the cache written as pictures, or joined into one PDF
// by the console interpreter from single-page PDFs made in a private folder.
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QRadioButton>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTimer>
#include <cstdio>

#include "canvas/canvas.h"
#include "foundation/image_to_pdf.h"
#include "foundation/texts.h"
#include "foundation/types.h"
#include "platform/cursors.h"
#include "toolwindows/progress.h"
#include "toolwindows/sel_slide_save.h"

namespace {

constexpr int MbOk = 0;
constexpr int MtError = 16;
// Limit for one run of the interpreter over all pages together, not for each page: 120000 ms is
// two minutes.
constexpr int GsTimeoutMs = 120000;

}  // namespace

// Starts the program and blocks in a local event loop until it ends, fails to start or runs out of
// time. Returns its exit code, or -1 when it could not be started, -2 on timeout and -3 when it
// crashed. Output may be null; otherwise it gets stdout and stderr together, or the start error
// for -1.
int RunCommandAndWait(const QString &Program, const QStringList &Args, QString *Output, int TimeoutMs)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // A program that asks for input reads end of file at once instead of waiting for the timeout.
    p.setStandardInputFile(QProcess::nullDevice());
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    // finished is not emitted for a program that failed to start, so this error has to end the
    // loop itself. A crash is followed by finished and needs nothing here.
    QObject::connect(&p, &QProcess::errorOccurred, &loop, [&loop](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            loop.quit();
    });
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    p.start(Program, Args);
    // A start can fail inside start() itself. The quit() from the handler then came before exec()
    // and is lost, so entering the loop would wait for the whole timeout.
    if (p.state() != QProcess::NotRunning || p.error() != QProcess::FailedToStart) {
        timer.start(TimeoutMs);
        // The window stays responsive while the program runs.
        if (p.state() != QProcess::NotRunning)
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (timedOut && p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(5000);
    }
    if (Output)
        *Output = QString::fromLocal8Bit(p.readAll());
    if (p.error() == QProcess::FailedToStart) {
        if (Output)
            *Output = p.errorString();
        return -1;
    }
    // Must come before the exit status: a killed process counts as crashed and would be reported
    // as -3.
    if (timedOut)
        return -2;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -3;
}

// Writes one page, counted from 1, from its cached picture, so the cache must be up to date before
// the call. The suffix picks the format in either case; anything but bmp, jpg and png is refused.
bool TfrmCanvas::SaveNote(int NoteCount, const QString &Filename)
{
    if (NoteCount < 1 || NoteCount > CacheNoteList.size())
        return false;
    const QString ext = QFileInfo(Filename).suffix().toUpper();
    const char *format = ext == "BMP" ? "BMP" : ext == "JPG" ? "JPEG" : ext == "PNG" ? "PNG" : nullptr;
    if (!format)
        return false;
    const QImage img(CacheDir + CacheNoteList.at(NoteCount - 1));
    if (img.isNull())
        return false;
    // The data goes to a temporary file that replaces Filename only at commit(), so a failed save
    // leaves an existing file as it was.
    QSaveFile f(Filename);
    return f.open(QIODevice::WriteOnly) && img.save(&f, format) && f.commit();
}

namespace {

// Joins the cached pages into Target through single-page PDFs in a private
// folder; the result reaches Target only when the interpreter succeeded.
// Progress is told the number of pages made.
QString JoinPdf(const QString &Gs, const QStringList &Images, const QString &Target,
                const std::function<void(int)> &Progress)
{
    // Removed with the single-page PDFs on every return below.
    const QTemporaryDir work;
    if (!work.isValid())
        return QStringLiteral("Cannot create a work folder: %1").arg(work.errorString());
    QStringList pdfs;
    int n = 0;
    for (const QString &image : Images) {
        // The running number keeps names apart when base names repeat: page 7 from a.bmp becomes
        // 007_a.pdf.
        const QString pdf = work.filePath(
            QStringLiteral("%1_%2.pdf").arg(++n, 3, 10, QLatin1Char('0')).arg(QFileInfo(image).completeBaseName()));
        const QStringList one{image};
        try {
            TImageToPDF(one, pdf).CreatePDF();
        } catch (const std::exception &e) {
            return QString::fromLocal8Bit(e.what());
        }
        pdfs << pdf;
        Progress(n);
    }
    // Made in the target's own folder because rename() cannot move a file between file systems.
    QTemporaryFile tmp(QFileInfo(Target).absolutePath() + QStringLiteral("/.export-XXXXXX.pdf"));
    if (!tmp.open())
        return QStringLiteral("Cannot write into %1: %2").arg(QFileInfo(Target).absolutePath(), tmp.errorString());
    tmp.close();
    // The interpreter reads "%" in the output name as a page number format.
    QString out = tmp.fileName();
    // A folder named 50% is passed as 50%%. Only the argument is escaped; tmp.fileName() stays the
    // real path for the check and the rename.
    out.replace(QLatin1Char('%'), QStringLiteral("%%"));
    QStringList args{QStringLiteral("-dSAFER"),
                     QStringLiteral("-dBATCH"),
                     QStringLiteral("-dNOPAUSE"),
                     QStringLiteral("-q"),
                     QStringLiteral("-sDEVICE=pdfwrite"),
                     QStringLiteral("-dPDFSETTINGS=/prepress"),
                     QStringLiteral("-sOutputFile=") + out};
    // The inputs follow the options, in page order, which becomes the order in the joined file.
    args << pdfs;
    QString output;
    const int rc = RunCommandAndWait(Gs, args, &output, GsTimeoutMs);
    QFile result(tmp.fileName());
    // The temporary file exists, empty, before the interpreter runs, so its presence proves
    // nothing; the header shows that a PDF was written.
    const bool looksRight = result.open(QIODevice::ReadOnly) && result.read(5) == "%PDF-";
    result.close();
    if (rc != 0 || !looksRight) {
        const QString why = rc == -1 ? QStringLiteral("could not be started")
            : rc == -2               ? QStringLiteral("did not finish in time")
                                     : QStringLiteral("failed (exit code %1)").arg(rc);
        return QStringLiteral("The PDF %1 was not written: %2 %3.\n%4").arg(Target, Gs, why, output.trimmed());
    }
    if (std::rename(QFile::encodeName(tmp.fileName()).constData(), QFile::encodeName(Target).constData()) != 0)
        return QStringLiteral("Cannot write %1.").arg(Target);
    return {};
}

}  // namespace

void TfrmCanvas::mnuSaveNoteClick()
{
    SetFormFloat();
    // Both export paths read the pictures in CacheDir, so the current page is brought up to date
    // there first.
    MemBmpToCache(FCurrNote);
    TfrmSelSlideSave dlg;
    dlg.PageCount = int(NoteList.size());
    dlg.DisplayMsg = [this](const QString &m, int t, int b) { return DisplayMsg(m, t, b); };
    dlg.edtFolderName->setText(Info.SaveNote);
    if (dlg.ShowModal() == 1) {
        const scrivo::cursors::TBusyCursor busy;
        const QString folder = dlg.edtFolderName->text();
        // For the root folder a second slash is avoided: "/" and "notes" give "/notes".
        const QString base = (folder == QStringLiteral("/") ? folder : folder + QLatin1Char('/'))
            + dlg.edtFileName->text();
        Info.SaveNote = folder;
        const QString ext = dlg.Ext();
        const bool all = dlg.gbEntireSlide->isChecked();
        const bool pdf = dlg.rbPdf->isChecked();
        ShowProgress(LangText("Progress", 1103) + QStringLiteral(" - ")
                     + QFileInfo(base + (pdf ? QStringLiteral(".pdf") : ext)).fileName());
        frmProgress->ProgressBar->setRange(0, all ? int(NoteList.size()) : 1);
        frmProgress->ProgressBar->setValue(0);
        const auto progress = [](int done) {
            if (frmProgress)
                frmProgress->ProgressBar->setValue(done);
            // The export runs in this thread, so the bar repaints only here. User input is held
            // back so that no second command starts in the middle.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
        QString error;
        if (!pdf) {
            if (!all) {
                if (!SaveNote(FCurrNote, base + ext))
                    error = base + ext;
            } else {
                for (int i = 1; i <= NoteList.size(); ++i) {
                    // A failed page does not stop the rest; if pages 2 and 5 fail, the message
                    // names page 5.
                    if (!SaveNote(i, TfrmSelSlideSave::PageFileName(base, i, ext)))
                        error = TfrmSelSlideSave::PageFileName(base, i, ext);
                    progress(i);
                }
            }
            // Up to here error holds a bare file name, while JoinPdf returns a whole message, or
            // an empty string on success.
            if (!error.isEmpty())
                error = QStringLiteral("Cannot write %1.").arg(error);
        } else {
            QStringList images;
            if (!all) {
                if (FCurrNote >= 1 && FCurrNote <= CacheNoteList.size())
                    images << CacheDir + CacheNoteList.at(FCurrNote - 1);
            } else {
                for (const QString &e : std::as_const(CacheNoteList))
                    images << CacheDir + e;
            }
            error = JoinPdf(GsProgram, images, base + QStringLiteral(".pdf"), progress);
        }
        CloseProgress();
        if (!error.isEmpty())
            DisplayMsg(error, MtError, MbOk);
    }
    UnSetFormFloat();
}
