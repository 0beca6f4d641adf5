// Imported pages: the picture fitted to the board's width or height on grey,
// names that never overwrite a page, and the document import driven through
// its windows with the real interpreter.
#include <QCheckBox>
#include <QDirIterator>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <gtest/gtest.h>

#include "foundation/sysutils.h"
#include "foundation/texts.h"
#include "platform/codepage.h"
#include "tests/canvas/canvas_fixture.h"
#include "tests/common/pdf_fixtures.h"
#include "toolwindows/import_dlg.h"
#include "toolwindows/import_msg.h"

namespace {

using namespace canvastest;
using testenv::WaitFor;

// Fully opaque, because the tests compare it with == against QImage::pixel, which returns alpha
// 0xFF for an image without transparency.
constexpr QRgb Grey = 0xFF808080;
const QColor Red(220, 0, 0), Blue(0, 0, 220), Green(0, 200, 0);

// Compares channel by channel and ignores alpha, since scaling and rendering can shift a colour
// slightly. With the default tolerance, Red (220, 0, 0) matches red 212 to 228 with green and blue
// up to 8.
bool Near(QRgb p, QColor want, int tol = 8)
{
    return std::abs(qRed(p) - want.red()) <= tol && std::abs(qGreen(p) - want.green()) <= tol
        && std::abs(qBlue(p) - want.blue()) <= tol;
}

// A file that can't be opened gives an empty array, the same result as an empty file.
QByteArray Bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Presses through the windows of one import as they open: the help window
// (its box ticked), the open dialog (the file), the PDF dialog (the range
// from..to, or Cancel when from is 0), and message boxes (their texts kept).
class TImportDriver {
public:
    // Build the driver before calling DocumentPrint: the call doesn't return until its windows are
    // closed, and the timer keeps firing inside their event loops. The callback holds this, so the
    // object must stay where it was built. An empty file means cancelling the open dialog.
    TImportDriver(QString file, int from) : file_(std::move(file)), from_(from)
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Step(); });
        timer_.start(20);
    }
    QStringList boxes;
    // Page numbers in the order the PDF dialog reported them, so a test can check both the range
    // and its sequence.
    QList<int> progress;
    bool helpShown = false;

private:
    void Step()
    {
        // Each tick handles at most the one window on top. With no modal window the pointer is
        // null, every cast below gives null and the tick does nothing.
        QWidget *m = QApplication::activeModalWidget();
        if (auto *help = qobject_cast<TfrmImportMsg *>(m)) {
            helpShown = true;
            help->chkShowMsg->setChecked(true);
            help->EndModal(1);
        } else if (auto *open = qobject_cast<QFileDialog *>(m)) {
            if (file_.isEmpty()) {
                open->reject();
            } else {
                // The typed name, as a user gives a full path.
                auto *edit = open->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                // Qt's own file dialog gives its name field this object name; the lookup returns
                // null in a dialog built without that widget.
                if (edit)
                    edit->setText(file_);
                // accept() is protected in QFileDialog but public in QDialog, hence the cast. The
                // call is virtual, so the file dialog's own handling still runs.
                static_cast<QDialog *>(open)->accept();
            }
        } else if (auto *dlg = qobject_cast<TfrmImportDlg *>(m); dlg && !pressed_) {
            // The dialog stays on top while pages are converted, so later ticks find it again; the
            // flag keeps them from pressing a second time.
            pressed_ = true;
            // Connected before OK is pressed, so that the first page's report isn't missed.
            QObject::connect(dlg, &TfrmImportDlg::PageReported, [this](int p) { progress << p; });
            if (from_ == 0) {
                // Queued, so the click runs after this tick has returned and the timer is free to
                // answer whatever window the click leads to.
                QMetaObject::invokeMethod(dlg->btnCancel, &QPushButton::click, Qt::QueuedConnection);
            } else {
                // Only the start of the range is set. The end stays as the dialog offers it: with
                // 5 pages and a start of 3, the reports are 3, 4, 5.
                dlg->UpDown1->setValue(from_);
                QMetaObject::invokeMethod(dlg->btnOk, &QPushButton::click, Qt::QueuedConnection);
            }
        } else if (auto *box = qobject_cast<QMessageBox *>(m)) {
            boxes << box->text();
            box->done(QMessageBox::Ok);
        }
    }
    QString file_;
    int from_;
    bool pressed_ = false;
    // Declared last and therefore destroyed first, so no tick can reach the other members once
    // they are gone.
    QTimer timer_;
};

class PdfImport : public ShownBoard {
protected:
    void SetUp() override
    {
        ShownBoard::SetUp();
        NoLogoNorBackground();
        // Each test gets a folder named after itself, which keeps the input files of different
        // tests apart.
        dir = pdffix::FreshDir(QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    }
    // The board as a 1024 x 768 screen.
    void Board1024()
    {
        c->resize(1024, 768);
        QApplication::processEvents();
        ASSERT_EQ(c->size(), QSize(1024, 768));
    }
    // Folders left behind by conversions.
    static QStringList ImportFolders() { return QDir(TempDir).entryList({"import_*"}, QDir::Dirs | QDir::Hidden); }
    // Joined to file names by plain concatenation, so it has to end with a separator.
    QString dir;
};

TEST_F(PdfImport, PicturesFitTheBoardOnGrey)
{
    Board1024();
    // Landscape 1600 x 1000: red left half, blue right half, green bands at
    // both ends that the cut removes.
    QImage wide(1600, 1000, QImage::Format_RGB32);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // image is saved.
        QPainter p(&wide);
        p.fillRect(0, 0, 800, 1000, Red);
        p.fillRect(800, 0, 800, 1000, Blue);
        // Scaled by 768 / 1000, a band of 100 becomes about 77 pixels, less than the 102 cut from
        // each side, so no green may remain at column 0 or 1023.
        p.fillRect(0, 0, 100, 1000, Green);
        p.fillRect(1500, 0, 100, 1000, Green);
    }
    ASSERT_TRUE(wide.save(dir + "wide.bmp", "BMP"));
    const QString name = c->ImportPage(dir + "wide.bmp");
    ASSERT_FALSE(name.isEmpty());
    QImage page(WorkDir + name);
    ASSERT_EQ(page.size(), QSize(1024, 768));
    // Scaled to 1229 wide and centred: 102 pixels cut on the left, the halves meet at 512.
    for (int y : {0, 384, 767}) {
        EXPECT_TRUE(Near(page.pixel(0, y), Red)) << y;
        // Columns 509 and 515 keep three pixels away from the seam at 512, where smoothing may mix
        // red and blue.
        EXPECT_TRUE(Near(page.pixel(509, y), Red)) << y;
        EXPECT_TRUE(Near(page.pixel(515, y), Blue)) << y;
        EXPECT_TRUE(Near(page.pixel(1023, y), Blue)) << y;
    }
    // An import appends the same name to both lists and also leaves a file in the cache folder.
    EXPECT_EQ(NoteList.last(), name);
    EXPECT_EQ(CacheNoteList.last(), name);
    EXPECT_TRUE(QFile::exists(CacheDir + name));

    // Portrait 800 x 1100 fills a page 1408 high.
    QImage tall(800, 1100, QImage::Format_RGB32);
    tall.fill(Blue);
    ASSERT_TRUE(tall.save(dir + "tall.bmp", "BMP"));
    page = QImage(WorkDir + c->ImportPage(dir + "tall.bmp"));
    // The width decides here: 1024 / 800 = 1.28, and 1100 * 1.28 = 1408.
    ASSERT_EQ(page.size(), QSize(1024, 1408));
    for (QPoint p : {QPoint(0, 0), QPoint(1023, 1407), QPoint(512, 704)})
        EXPECT_TRUE(Near(page.pixel(p), Blue)) << p.x() << "," << p.y();

    // A sliver 2 x 4000 would need a page 2 million pixels high: the page
    // stops at 16384 and the picture narrows, centred on grey.
    QImage sliver(2, 4000, QImage::Format_RGB32);
    sliver.fill(Red);
    ASSERT_TRUE(sliver.save(dir + "sliver.bmp", "BMP"));
    page = QImage(WorkDir + c->ImportPage(dir + "sliver.bmp"));
    ASSERT_EQ(page.size(), QSize(1024, 16384));
    // At the height limit the scale is 16384 / 4000 = 4.096, so the picture is only about 8 pixels
    // wide around column 512 and column 0 is untouched background.
    EXPECT_EQ(page.pixel(0, 8000), Grey);
    EXPECT_TRUE(Near(page.pixel(512, 8000), Red));

    // Unreadable pictures add nothing.
    ASSERT_TRUE(pdffix::WriteBytes(dir + "broken.bmp", "BM not really"));
    // The file starts with the BMP signature but has no valid header after it, so the failure
    // comes from decoding, not from a missing file.
    const int pages = int(NoteList.size());
    EXPECT_TRUE(c->ImportPage(dir + "broken.bmp").isEmpty());
    EXPECT_EQ(NoteList.size(), pages);
}

TEST_F(PdfImport, ImportedNamesCountThePagesAndNeverOverwriteOne)
{
    Board1024();
    // Moving on from the last page adds one, so the loop ends with at least four pages and the
    // next free number is 4.
    while (NoteList.size() < 4)
        c->LoadNote(1);
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Red);
    ASSERT_TRUE(img.save(dir + "shot.png", "PNG"));
    QStringList names;
    for (int i = 0; i < 3; ++i)
        names << c->ImportPage(dir + "shot.png");
    EXPECT_EQ(names, (QStringList{"004.png", "005.png", "006.png"}));

    // With the first page gone the count is 6 again, and 006 is still a page.
    const QByteArray kept = Bytes(WorkDir + "006.png");
    // Both lists lose the same entry so that their indexes still match. The count drops from 7 to
    // 6, which makes 006 the first candidate name again.
    NoteList.removeAt(0);
    CacheNoteList.removeAt(0);
    // A different colour, so writing over 006.png would change its bytes and show in the
    // comparison below.
    img.fill(Blue);
    ASSERT_TRUE(img.save(dir + "other.png", "PNG"));
    EXPECT_EQ(c->ImportPage(dir + "other.png"), "007.png");
    EXPECT_EQ(Bytes(WorkDir + "006.png"), kept);
}

TEST_F(PdfImport, ARangeOfAPdfBecomesPagesAfterTheLastWithTheFirstOneShown)
{
    const QString pdf = dir + "lesson notes.pdf";
    ASSERT_TRUE(pdffix::WriteLetterPdf(pdf, 5));
    // Makes the help window appear; the driver ticks its box, which must turn this setting off
    // again.
    Info.ShowImportMsg = true;
    const int n = int(NoteList.size());
    const int events = EMList[0].Count();
    TImportDriver driver(pdf, 3);
    c->DocumentPrint();

    EXPECT_TRUE(driver.helpShown);
    EXPECT_FALSE(Info.ShowImportMsg);
    EXPECT_TRUE(driver.boxes.isEmpty()) << driver.boxes.join('|').toStdString();
    EXPECT_EQ(driver.progress, (QList<int>{3, 4, 5}));
    ASSERT_EQ(NoteList.size(), n + 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(NoteList[n + i], QStringLiteral("%1.bmp").arg(n + i, 3, 10, QLatin1Char('0')));
    // CurrNote counts from 1 while NoteList is indexed from 0, so n + 1 is the first imported
    // page, NoteList[n].
    EXPECT_EQ(c->CurrNote(), n + 1);
    // Three pages arrive, but only one event is recorded: the change to the first of them.
    ASSERT_EQ(EMList[0].Count(), events + 1);
    const TEventMaster *em = EMList[0].Last();
    EXPECT_EQ(em->Kind, ekNoteChange);
    // The event stores the page name as ANSI text without its extension, for example "001" for
    // 001.bmp when n is 1.
    EXPECT_EQ(scrivo::cp::FromAnsi(em->NoteName), QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')));
    EXPECT_FLOAT_EQ(em->Scale, 1.0f);
    EXPECT_EQ(em->VScroll, 0);
    EXPECT_EQ(em->HScroll, 0);
    // The board shows page 3 of the document; each page file holds its page.
    ASSERT_EQ(c->MemBMP.width(), c->width());
    EXPECT_TRUE(Near(c->MemBMP.pixel(c->width() / 2, 200), pdffix::Shade(3)));
    for (int i = 0; i < 3; ++i) {
        const QImage page(WorkDir + NoteList[n + i]);
        EXPECT_TRUE(Near(page.pixel(page.width() / 2, page.height() / 2), pdffix::Shade(3 + i))) << i;
    }
    EXPECT_TRUE(ImportFolders().isEmpty()) << ImportFolders().join(' ').toStdString();
    EXPECT_TRUE(QFile::exists(pdf));
}

TEST_F(PdfImport, CancelledOrRefusedImportsLeaveTheDocumentAsItWas)
{
    const QString good = dir + "good.pdf";
    ASSERT_TRUE(pdffix::WriteLetterPdf(good, 2));
    const QString million = dir + "million.pdf";
    ASSERT_TRUE(pdffix::WriteBytes(million, pdffix::MillionPagesPdf()));
    const QString text = dir + "text.pdf";
    ASSERT_TRUE(pdffix::WriteBytes(text, "plain words\n"));
    // In order: the open dialog cancelled, the PDF dialog cancelled, a PDF claiming a million
    // pages, and a text file named .pdf. Only the last two must show a message.
    const struct {
        QString file;
        int from;
        bool message;
    } cases[] = {{QString(), 1, false}, {good, 0, false}, {million, 1, true}, {text, 1, true}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.file.toStdString() + " " + std::to_string(k.from));
        const QStringList pages = NoteList;
        const int current = c->CurrNote();
        const int events = EMList[0].Count();
        // A new driver for each case, so the pressed flag and the collected messages start empty.
        TImportDriver driver(k.file, k.from);
        c->DocumentPrint();
        EXPECT_EQ(NoteList, pages);
        EXPECT_EQ(c->CurrNote(), current);
        EXPECT_EQ(EMList[0].Count(), events);
        EXPECT_EQ(driver.boxes.size(), k.message ? 1 : 0) << driver.boxes.join('|').toStdString();
        EXPECT_TRUE(ImportFolders().isEmpty());
    }
}

TEST_F(PdfImport, APictureWithoutTheVirtualPrinterSaysSo)
{
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Red);
    ASSERT_TRUE(img.save(dir + "photo.png", "PNG"));
    const QStringList pages = NoteList;
    TImportDriver driver(dir + "photo.png", 1);
    c->DocumentPrint();
    EXPECT_EQ(driver.boxes, QStringList{LangText("Messages", 150)});
    // The refusal must not leave a picture waiting to be printed later.
    EXPECT_FALSE(ImagePrintPending);
    EXPECT_EQ(NoteList, pages);
}

TEST_F(PdfImport, SortFileRenamesEntriesInTheOrderOfTheirTimes)
{
    const QString d = pdffix::FreshDir("sort");
    const QDateTime base = QDateTime::currentDateTime().addSecs(-3600);
    const struct {
        const char *name;
        int offsetMs;
    } files[] = {{"c.bmp", 2500}, {"a.bmp", 0}, {"b.tif", 1200}};
    for (const auto &f : files) {
        // Each file contains its own old name, so after renaming the contents tell which file went
        // where.
        ASSERT_TRUE(pdffix::WriteBytes(d + f.name, f.name));
        QFile file(d + f.name);
        // setFileTime works only on an open file.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(base.addMSecs(f.offsetMs), QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(c->SortFile(d), 3);
    // The new name joins the stamp of the file's own time with its place in time order, and the
    // extension becomes .bmp even for b.tif. The files were created in the order c, a, b, so
    // creation order would give other numbers.
    const QStringList want{DateTimeStamp(base) + "_001.bmp", DateTimeStamp(base.addMSecs(1200)) + "_002.bmp",
                           DateTimeStamp(base.addMSecs(2500)) + "_003.bmp"};
    EXPECT_EQ(QDir(d).entryList(QDir::Files, QDir::Name), want);
    EXPECT_EQ(Bytes(d + want[0]), "a.bmp");
    EXPECT_EQ(Bytes(d + want[2]), "c.bmp");
}

}  // namespace
