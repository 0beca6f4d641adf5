// Save Note through the real dialog: pictures per page, one PDF joined by
// the interpreter, and a failing interpreter that leaves the target alone.
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "tests/canvas/canvas_fixture.h"
#include "tests/common/lesson_recording.h"
#include "toolwindows/sel_slide_save.h"

namespace {

using namespace canvastest;
using lessontest::Button;
using lessontest::TBoxAnswerer;

// Drives the export from the menu handler through the modal dialog to the files on disk. RunExport
// takes one TChoice, fills in the dialog from a timer while the handler is blocked, and returns
// when the handler does. SaveNoteExport prepares at least two pages of known size and colour and
// an empty target folder. The tests then list that folder and compare the pictures, or the PDF
// turned back into pictures, with the cached pages that Page reads.
struct TChoice {
    QString folder;
    QString name;
    QString format;  // "jpg", "png", "bmp", "pdf", or "" to cancel
    bool all = true;
};

// Fills in the dialog when it opens and presses OK (or Cancel).
void RunExport(TfrmCanvas *c, const TChoice &ch)
{
    // The menu handler blocks in the dialog's own event loop, so the filling in must come from a
    // timer that runs inside that loop. It has to be started before the handler is called.
    QTimer t;
    QObject::connect(&t, &QTimer::timeout, [&] {
        auto *dlg = qobject_cast<TfrmSelSlideSave *>(QApplication::activeModalWidget());
        // Another modal window, such as a message box, may be the active one; the timer then
        // simply tries again 20 ms later.
        if (!dlg || !dlg->isVisible())
            return;
        // Stopped at the first hit, so the fields are filled in and the button pressed once.
        t.stop();
        if (ch.format.isEmpty()) {
            dlg->edtFolderName->setText(ch.folder);
            // Queued, so the click is handled after this slot has returned and not from within it.
            QMetaObject::invokeMethod(dlg->btnCancel, &QPushButton::click, Qt::QueuedConnection);
            return;
        }
        dlg->edtFolderName->setText(ch.folder);
        dlg->edtFileName->setText(ch.name);
        const QString f = ch.format;
        (f == "jpg" ? dlg->rbJpg : f == "png" ? dlg->rbPng : f == "bmp" ? dlg->rbBmp : dlg->rbPdf)->setChecked(true);
        (ch.all ? dlg->gbEntireSlide : dlg->gbCurrSlide)->setChecked(true);
        QMetaObject::invokeMethod(dlg->btnOk, &QPushButton::click, Qt::QueuedConnection);
    });
    t.start(20);
    c->mnuSaveNoteClick();
}

// The sum of the three channel differences, from 0 for equal colours to 765 for black against
// white.
int Diff(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// The exit status is not reported; callers judge by the output or by the file the tool should have
// made.
QString RunTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(120000);
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

class SaveNoteExport : public ShownBoard {
protected:
    void SetUp() override
    {
        ShownBoard::SetUp();
        // Three pages of different paper: the board, and two of other sizes.
        QImage a(800, 600, QImage::Format_RGB32);
        a.fill(qRgb(200, 30, 30));
        QImage b(600, 900, QImage::Format_RGB32);
        b.fill(qRgb(30, 30, 200));
        c->MemBmpToCache(c->CurrNote());
        // The second insertion lands ahead of the first, so the red 800 x 600 page is last but one
        // and the blue one last. The JPEG check depends on this order.
        c->InsertPageAfterCurrent(b, "n_export_c.bmp");
        c->InsertPageAfterCurrent(a, "n_export_b.bmp");
        // With the board's own page, when it has one.
        n = int(CacheNoteList.size());
        ASSERT_GE(n, 2);
        ASSERT_EQ(NoteList.size(), n);
        ASSERT_TRUE(out.isValid());
    }
    QImage Page(int i) const { return QImage(CacheDir + CacheNoteList.at(i)).convertToFormat(QImage::Format_RGB32); }
    // Hidden files are listed too, so a temporary file with a leading dot that was left behind is
    // noticed.
    QStringList Files() const { return QDir(out.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    QTemporaryDir out;
    int n = 0;
};

TEST_F(SaveNoteExport, PicturesOfAllPagesCarryEachPagesPixels)
{
    RunExport(c, {out.path(), "lesson", "png"});
    QStringList want;
    // Page numbers are padded to three digits: lesson001.png, lesson002.png and so on. A single
    // page, exported further down, gets no number.
    for (int i = 1; i <= n; ++i)
        want << QStringLiteral("lesson%1.png").arg(i, 3, 10, QLatin1Char('0'));
    EXPECT_EQ(Files(), want);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(QImage(out.filePath(QStringLiteral("lesson%1.png").arg(i + 1, 3, 10, QLatin1Char('0'))))
                      .convertToFormat(QImage::Format_RGB32),
                  Page(i))
            << i;
    EXPECT_EQ(Info.SaveNote, out.path());

    RunExport(c, {out.path(), "one", "bmp", false});
    // CurrNote counts from 1 and Page from 0.
    EXPECT_EQ(QImage(out.filePath("one.bmp")).convertToFormat(QImage::Format_RGB32), Page(c->CurrNote() - 1));
    RunExport(c, {out.path(), "j", "jpg"});
    const QImage j = QImage(out.filePath(QStringLiteral("j%1.jpg").arg(n - 1, 3, 10, QLatin1Char('0'))));
    ASSERT_EQ(j.size(), QSize(800, 600));
    // JPEG is lossy, so the colour may be off by a little; the other two formats are compared
    // exactly.
    EXPECT_LE(Diff(j.pixel(400, 300), qRgb(200, 30, 30)), 12);
}

TEST_F(SaveNoteExport, PdfOfAllPagesIsOneFileAndNothingElse)
{
    ASSERT_FALSE(QStandardPaths::findExecutable("gs").isEmpty() || QStandardPaths::findExecutable("pdfinfo").isEmpty())
        << "ghostscript and poppler-utils are installed by scripts/install-deps";
    RunExport(c, {out.path(), "lesson", "pdf"});
    ASSERT_EQ(Files(), QStringList({"lesson.pdf"}));
    const QString pdf = out.filePath("lesson.pdf");
    // With a page range pdfinfo prints a numbered size line for each page, which the loop below
    // looks for.
    const QString info = RunTool("pdfinfo", {"-f", "1", "-l", QString::number(n), pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(n)))) << info.toStdString();
    for (int i = 0; i < n; ++i) {
        // One pixel becomes one point: the 800 x 600 page must be listed as 800 x 600 pts.
        const QImage page = Page(i);
        EXPECT_TRUE(info.contains(QRegularExpression(
            QStringLiteral("Page\\s+%1 size:\\s+%2 x %3 pts").arg(i + 1).arg(page.width()).arg(page.height()))))
            << info.toStdString();
        // Given without an extension: with -singlefile, pdftoppm adds ".png" and no page number.
        const QString png = QDir::temp().filePath(QStringLiteral("scrivo-export-%1").arg(i));
        RunTool(
            "pdftoppm",
            {"-r", "72", "-png", "-singlefile", "-f", QString::number(i + 1), "-l", QString::number(i + 1), pdf, png});
        const QImage r = QImage(png + ".png").convertToFormat(QImage::Format_RGB32);
        QFile::remove(png + ".png");
        ASSERT_EQ(r.size(), page.size()) << i;
        // Points one pixel in from two opposite corners, besides the middle, reveal a margin or a
        // shifted page.
        for (const QPoint p :
             {QPoint(1, 1), QPoint(page.width() / 2, page.height() / 2), QPoint(page.width() - 2, page.height() - 2)})
            EXPECT_LE(Diff(r.pixel(p), page.pixel(p)), 12) << i;
    }

    // "%" stays in the name; the interpreter would split the output otherwise.
    RunExport(c, {out.path(), "a%d", "pdf", false});
    EXPECT_TRUE(Files().contains("a%d.pdf"));
    EXPECT_EQ(Files().size(), 2);
}

TEST_F(SaveNoteExport, FailingInterpreterLeavesTheTargetAndNothingBehind)
{
    QFile old(out.filePath("lesson.pdf"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // Two ways to fail: a program that cannot be started, and one that starts but exits with an
    // error.
    for (const QString &gs : {QStringLiteral("/nonexistent/gs"), QStringLiteral("false")}) {
        c->GsProgram = gs;
        // Made anew for each round, so Texts holds the questions of that round alone.
        TBoxAnswerer answers([](const QString &) { return std::pair{Button::Yes, 0}; });
        RunExport(c, {out.path(), "lesson", "pdf"});
        ASSERT_EQ(answers.Texts.size(), 2) << gs.toStdString();  // replace?, then the failure
        EXPECT_TRUE(answers.Texts.at(1).contains("lesson.pdf")) << answers.Texts.at(1).toStdString();
        EXPECT_EQ(Files(), QStringList({"lesson.pdf"}));
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), "old");
        old.close();
    }
    // Cancel keeps the last export folder.
    Info.SaveNote = "/kept";
    // An empty format makes RunExport press Cancel after typing a different folder, so "/kept"
    // surviving shows that the typed text was not taken over.
    RunExport(c, {out.path(), "", ""});
    EXPECT_EQ(Info.SaveNote, "/kept");
}

}  // namespace
