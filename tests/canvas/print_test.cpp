// Printing pages of the board through the print dialog to a private CUPS
// queue: one job per page, each page fitted and centred on its paper.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "foundation/print_dialog.h"
#include "tests/canvas/canvas_fixture.h"
#include "tests/common/print_answer.h"
#include "tests/common/private_cups.h"

namespace {

using namespace canvastest;

// The finished jobs' files in job order.
QStringList JobFiles(const TPrivateCups &cups)
{
    // CUPS keeps documents in files starting with d and job details in files starting with c. The
    // job number in the name is padded with zeros, so sorting by name gives job order.
    QDir spool(cups.SpoolDir());
    QStringList files;
    for (const QString &f : spool.entryList({QStringLiteral("d*")}, QDir::Files, QDir::Name))
        files << spool.filePath(f);
    return files;
}

// Returns what the pdfinfo tool prints. If the tool can't start, the text is empty and the
// callers' checks for page count and paper fail.
QString PdfInfo(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {file});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Page `page` of a PDF at 36 dots per inch.
QImage Render(const QString &file, int page = 1)
{
    // The folder is deleted when the function returns; by then the picture has been loaded into
    // memory.
    QTemporaryDir dir;
    QProcess p;
    const QString base = dir.filePath(QStringLiteral("p"));
    // The same first and last page limits the output to one, and -singlefile drops the page number
    // from the file name, so the result is exactly base.png.
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("36"), QStringLiteral("-png"), QStringLiteral("-f"),
             QString::number(page), QStringLiteral("-l"), QString::number(page), QStringLiteral("-singlefile"), file,
             base});
    p.waitForFinished(60000);
    // If nothing was rendered this is a null image, which the conversion leaves null.
    return QImage(base + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// The tolerance is wide because pages are rendered at a low resolution after a trip through the
// printing system; the test colours differ by far more than 60.
bool Near(QRgb p, QColor c, int tol = 60)
{
    return std::abs(qRed(p) - c.red()) <= tol && std::abs(qGreen(p) - c.green()) <= tol
        && std::abs(qBlue(p) - c.blue()) <= tol;
}

// The box of pixels that are not white.
QRect Inked(const QImage &img)
{
    // Starts as a null rectangle, which a union replaces with the other one, so the first inked
    // pixel sets the box. An all-white image returns it still null. A pixel counts once any
    // channel falls below 225, so yellow counts through its blue channel.
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (!Near(img.pixel(x, y), Qt::white, 30))
                r |= QRect(x, y, 1, 1);
    return r;
}

// A page of colour c with blue 8% squares in its corners.
QImage MarkedPage(QSize size, QColor c)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(c);
    // The side comes from the width alone, which keeps the marks square: 64 pixels for an 800 x
    // 600 page, 48 for 600 x 1000.
    const int m = size.width() * 8 / 100;
    for (const QPoint corner : {QPoint(0, 0), QPoint(size.width() - m, 0), QPoint(0, size.height() - m),
                                QPoint(size.width() - m, size.height() - m)})
        for (int y = 0; y < m; ++y)
            for (int x = 0; x < m; ++x)
                img.setPixel(corner.x() + x, corner.y() + y, qRgb(0, 0, 255));
    return img;
}

TEST(PrintDialog, NoPrinterMeansANoticeAndNoOkAndTheRangeFollowsTheChoice)
{
    PrepareHome({});
    TPrivateCups cups;  // a scheduler without queues
    ASSERT_TRUE(cups.Running()) << cups.Error().toStdString();
    TfrmPrint d(BoardPrintTexts());
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Print note"));
    EXPECT_EQ(d.rbSelPage->text(), QStringLiteral("Select notes"));
    EXPECT_EQ(d.cbPrinters->count(), 0);
    EXPECT_FALSE(d.lblNoPrinter->isHidden());
    EXPECT_FALSE(d.btnOk->isEnabled());
    EXPECT_TRUE(d.SelectedQueue().isEmpty());

    // One page: both counters stop at 1.
    d.SetPageCount(1);
    // The spin box clamps 5 to its maximum of 1.
    d.udLastPage->setValue(5);
    EXPECT_EQ(d.udFirstPage->maximum(), 1);
    EXPECT_EQ(d.udLastPage->value(), 1);

    d.SetPageCount(4);
    EXPECT_TRUE(d.rbCurPage->isChecked());
    EXPECT_FALSE(d.udFirstPage->isEnabled());
    // The argument is the current page; with "current page" chosen it becomes both ends of the
    // range.
    EXPECT_EQ(d.Range(3), std::make_pair(3, 3));
    d.rbSelPage->click();
    EXPECT_TRUE(d.udFirstPage->isEnabled() && d.udLastPage->isEnabled());
    d.udFirstPage->setValue(3);
    d.udLastPage->setValue(2);
    // The chosen range comes back as typed, even with the last page before the first; the dialog
    // doesn't swap or correct it. The current page passed in no longer matters.
    EXPECT_EQ(d.Range(1), std::make_pair(3, 2));
    // Back to all pages: the range is off but keeps its values.
    d.rbEntirePage->click();
    EXPECT_FALSE(d.udFirstPage->isEnabled() || d.udLastPage->isEnabled());
    // All pages run from 1 to the count given to SetPageCount, whatever the disabled counters
    // hold.
    EXPECT_EQ(d.Range(1), std::make_pair(1, 4));
    EXPECT_EQ(d.udFirstPage->value(), 3);
    EXPECT_EQ(d.udLastPage->value(), 2);
}

TEST(PrintFit, PagesFitInsideThePrintableAreaCentred)
{
    struct Case {
        QSize image, area;
        QRect want;
    };
    // The expected rectangle is x, y, width, height. The smaller of the two scales wins: for 1024
    // x 768 on 1100 x 760 that is 760 / 768, giving a width of 1013 and a left margin of (1100 -
    // 1013) / 2 = 43. For 1920 x 1080 it is 1100 / 1920, giving a height of 619 and a top margin
    // of 70.
    const Case cases[] = {
        {{1024, 768}, {1100, 760}, {43, 0, 1013, 760}},   // 4:3 on landscape A4: the height decides
        {{1920, 1080}, {1100, 760}, {0, 70, 1100, 619}},  // 16:9: the width decides
        {{600, 1000}, {760, 1100}, {50, 0, 660, 1100}},   // portrait fills the height
        {{100, 100}, {300, 200}, {50, 0, 200, 200}},      // small images grow
        {{0, 100}, {300, 200}, {}},                       // nothing to draw
    };
    for (const Case &c : cases)
        EXPECT_EQ(FitOnPage(c.image, c.area), c.want) << c.image.width() << "x" << c.image.height();
}

class BoardPrint : public ::testing::Test {
protected:
    void SetUp() override
    {
        PrepareHome({});
        cups = std::make_unique<TPrivateCups>();
        ASSERT_TRUE(cups->Running()) << cups->Error().toStdString();
        // The queue's name has an underscore and its description a space; the dialog shows the
        // description. The device discards the output, so the tests read the documents from the
        // spool folder instead.
        ASSERT_TRUE(cups->AddQueue(QStringLiteral("Class_Printer"), QStringLiteral("Class Printer"),
                                   QStringLiteral("file:///dev/null")))
            << cups->Error().toStdString();
        // Sets the paper to A4 explicitly, so the size checks don't depend on the default of the
        // machine running the tests.
        ASSERT_EQ(cups->Client(QStringLiteral("lpadmin"),
                               {QStringLiteral("-p"), QStringLiteral("Class_Printer"), QStringLiteral("-o"),
                                QStringLiteral("media-default=iso_a4_210x297mm")}),
                  0);
        c = StartBoard();
        // Three pages: a 4:3 one, a portrait one, and the board as it is on the third.
        c->LoadNote(1);
        c->LoadNote(1);
        ASSERT_EQ(NoteList.size(), 3);
        // Puts the third page into the cache too, so that both lists have three entries before the
        // cached files are replaced.
        c->MemBmpToCache(3);
        ASSERT_EQ(CacheNoteList.size(), 3);
        // The marked pictures replace the cached files of pages 1 and 2, so a correct print of
        // these pages must have come from the cache.
        ASSERT_TRUE(MarkedPage({800, 600}, Qt::red).save(CacheDir + CacheNoteList[0], "BMP"));
        ASSERT_TRUE(MarkedPage({600, 1000}, Qt::green).save(CacheDir + CacheNoteList[1], "BMP"));
        // Only the bitmap in memory turns yellow, not the cached file. A yellow third print
        // therefore shows that the current page is taken from the board itself.
        c->MemBMP.fill(Qt::yellow);
    }
    void TearDown() override
    {
        // The board goes first, while the print server it may still refer to is running.
        DestroyForms();
        cups.reset();
    }
    QStringList PrintedJobs()
    {
        // Waits for the queue to finish before reading the spool. EXPECT is used because ASSERT
        // can't appear in a function that returns a value; the end of the server log explains a
        // failure.
        EXPECT_TRUE(cups->WaitJobsDone(60000)) << cups->Log().right(2000).toStdString();
        return JobFiles(*cups);
    }

    std::unique_ptr<TPrivateCups> cups;
    TfrmCanvas *c = nullptr;
};

TEST_F(BoardPrint, AllPagesGoAsOneA4JobEachFittedAndCentred)
{
    // The answer is set up before the menu click, because the click returns only after the dialog
    // has closed.
    AnswerPrintDialog([](TfrmPrint *d) {
        EXPECT_EQ(d->cbPrinters->currentText(), QStringLiteral("Class Printer"));
        EXPECT_TRUE(d->btnOk->isEnabled());
        EXPECT_EQ(d->udFirstPage->value(), 1);
        EXPECT_EQ(d->udLastPage->value(), 3);
        EXPECT_EQ(d->udLastPage->maximum(), 3);
        d->rbEntirePage->click();
    });
    c->mnuPrintNoteClick();
    const QStringList jobs = PrintedJobs();
    ASSERT_EQ(jobs.size(), 3);
    struct Want {
        bool landscape;
        QColor colour;
    };
    // The board's proportions depend on the screen, so the expected orientation of the third page
    // is worked out here instead of fixed.
    const bool boardWide = c->MemBMP.width() > c->MemBMP.height();
    const Want want[] = {{true, Qt::red}, {false, Qt::green}, {boardWide, Qt::yellow}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QString info = PdfInfo(jobs[i]);
        // Each job must hold exactly one page, so the three pages can have different orientations.
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
        EXPECT_TRUE(info.contains(QStringLiteral("(A4)"))) << info.toStdString();
        const QImage page = Render(jobs[i]);
        ASSERT_FALSE(page.isNull());
        EXPECT_EQ(page.width() > page.height(), want[i].landscape);
        const QRect ink = Inked(page);
        EXPECT_TRUE(Near(page.pixel(ink.center()), want[i].colour));
        // Centred on the paper, whole (blue corners are on it), aspect kept.
        EXPECT_LE(std::abs(ink.left() - (page.width() - 1 - ink.right())), 3);
        // QRect::bottom() is the last row inside the box, hence the - 1. On a page 298 high with
        // ink in rows 20 to 277, both margins are 20. The 3 pixels allow for rounding.
        EXPECT_LE(std::abs(ink.top() - (page.height() - 1 - ink.bottom())), 3);
        // The yellow board page has no corner marks and no fixed proportions, so these checks
        // cover only the first two.
        if (i < 2) {
            // Samples three pixels inside the ink, past the blended edge but well within the blue
            // squares.
            const int d = 3;
            for (const QPoint p : {ink.topLeft() + QPoint(d, d), ink.topRight() + QPoint(-d, d),
                                   ink.bottomLeft() + QPoint(d, -d), ink.bottomRight() + QPoint(-d, -d)})
                EXPECT_TRUE(Near(page.pixel(p), Qt::blue)) << p.x() << "," << p.y();
            const double aspect = i == 0 ? 4.0 / 3.0 : 0.6;
            EXPECT_NEAR(double(ink.width()) / ink.height(), aspect, 0.03);
            // The page fills one side of the printable area.
            EXPECT_TRUE(ink.width() > page.width() * 0.85 || ink.height() > page.height() * 0.85);
        }
    }
}

TEST_F(BoardPrint, RangesPrintTheirPagesOnlyAndAnEmptyRangeNothing)
{
    AnswerPrintDialog([](TfrmPrint *d) {
        d->rbSelPage->click();
        EXPECT_TRUE(d->udFirstPage->isEnabled());
        d->udFirstPage->setValue(2);
        d->udLastPage->setValue(2);
    });
    c->mnuPrintNoteClick();
    QStringList jobs = PrintedJobs();
    // A single job that is green in the middle: page 2 alone, with neither neighbour printed.
    ASSERT_EQ(jobs.size(), 1);
    QImage page = Render(jobs[0]);
    EXPECT_TRUE(Near(page.pixel(page.width() / 2, page.height() / 2), Qt::green));

    // Last before first: no job, the dialog closed.
    AnswerPrintDialog([](TfrmPrint *d) {
        d->rbSelPage->click();
        d->udFirstPage->setValue(3);
        d->udLastPage->setValue(1);
    });
    c->mnuPrintNoteClick();
    // The count covers every job since the fixture started, so 1 means that only the earlier print
    // of page 2 is there.
    EXPECT_EQ(PrintedJobs().size(), 1);

    // The current page (the third); cancel prints nothing.
    AnswerPrintDialog([](TfrmPrint *d) { d->rbEntirePage->click(); }, 2);
    c->mnuPrintNoteClick();
    EXPECT_EQ(PrintedJobs().size(), 1);
    // A newly opened dialog starts on the current page again, although the one before it was
    // switched to all pages.
    AnswerPrintDialog([](TfrmPrint *d) { EXPECT_TRUE(d->rbCurPage->isChecked()); });
    c->mnuPrintNoteClick();
    jobs = PrintedJobs();
    // The second document in the spool is the new one; the first is still page 2 from the start of
    // the test.
    ASSERT_EQ(jobs.size(), 2);
    page = Render(jobs[1]);
    EXPECT_TRUE(Near(page.pixel(page.width() / 2, page.height() / 2), Qt::yellow));
    // Neither an empty range nor a cancel may leave a print dialog on screen.
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<TfrmPrint *>(w) && w->isVisible());
}

}  // namespace
