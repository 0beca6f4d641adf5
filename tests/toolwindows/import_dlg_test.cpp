// The PDF import dialog with the real interpreter: the chosen range rendered
// into a private folder, progress as the interpreter reports it, large pages
// rendered smaller, hostile files refused without touching anything else, and
// the help window's file by language.
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QSpinBox>
#include <QTextBrowser>
#include <QTimer>
#include <gtest/gtest.h>

#include "foundation/sysutils.h"
#include "foundation/types.h"
#include "tests/common/pdf_fixtures.h"
#include "tests/common/test_env.h"
#include "toolwindows/import_dlg.h"
#include "toolwindows/import_msg.h"

namespace {

// Compares each colour channel on its own and ignores alpha: with the default tolerance, a wanted
// red of 200 accepts 194 to 206.
bool Near(QRgb p, QColor want, int tol = 6)
{
    return std::abs(qRed(p) - want.red()) <= tol && std::abs(qGreen(p) - want.green()) <= tol
        && std::abs(qBlue(p) - want.blue()) <= tol;
}

// Closes every message box that opens while it lives and keeps its text.
class TBoxCloser {
public:
    // The code under test blocks while its message box is open, so the box has to be closed from a
    // timer, which still fires in the box's own event loop. The timer is a member, so the
    // connection ends with the object and the captured pointer is not used after that.
    TBoxCloser()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                texts.append(box->text());
                box->done(QMessageBox::Ok);
            }
        });
        timer_.start(20);
    }
    QStringList texts;

private:
    QTimer timer_;
};

class ImportDlg : public ::testing::Test {
protected:
    void SetUp() override
    {
        testenv::isolateHome();
        InitTempDir();
        ASSERT_FALSE(TempDir.isEmpty());
        // Named after the running test, so tests do not see each other's files.
        dir = pdffix::FreshDir(QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    }
    // Every entry below TempDir.
    static QStringList TempEntries()
    {
        // Hidden entries are included, so a leftover cannot go unnoticed. The list is sorted
        // because the iterator promises no order and two snapshots must compare equal when nothing
        // changed. It holds paths only, not contents.
        QStringList all;
        QDirIterator it(TempDir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            all << it.next();
        all.sort();
        return all;
    }
    // Ends with a slash; tests append file names to it directly.
    QString dir;
};

TEST_F(ImportDlg, RangeRendersOnlyItsPagesNumberedFromOneWithTheInterpretersProgress)
{
    const QString pdf = dir + "notes.pdf";
    ASSERT_TRUE(pdffix::WriteLetterPdf(pdf, 5));
    TfrmImportDlg dlg;
    dlg.GetPageCount(pdf);
    EXPECT_EQ(dlg.lblTotal->text(), "5");
    EXPECT_EQ(dlg.lblSelected->text(), "notes.pdf");
    EXPECT_EQ(dlg.UpDown1->value(), 1);
    EXPECT_EQ(dlg.UpDown2->value(), 5);

    // The range rules: From never above To, To never below From.
    dlg.UpDown2->setValue(2);
    // With To at 2, a From of 3 is turned back to 1. To has to be raised first, as the next lines
    // do, before From can become 3.
    dlg.UpDown1->setValue(3);
    EXPECT_EQ(dlg.UpDown1->value(), 1);
    dlg.UpDown2->setValue(5);
    dlg.UpDown1->setValue(3);
    dlg.UpDown2->setValue(2);
    EXPECT_EQ(dlg.UpDown2->value(), 5);
    EXPECT_EQ(dlg.edtFrom->text(), "3");

    QList<int> progress;
    QObject::connect(&dlg, &TfrmImportDlg::PageReported, [&progress](int v) { progress << v; });
    dlg.btnOkClick();
    EXPECT_EQ(dlg.ModalResult, 1);
    EXPECT_EQ(dlg.ProgressBar->maximum(), 3);
    // The signal carries the document's page numbers, while the bar counts the pages of the range:
    // 3, 4, 5 against 1 to 3.
    EXPECT_EQ(progress, (QList<int>{3, 4, 5}));
    EXPECT_EQ(dlg.ProgressBar->value(), 3);
    ASSERT_TRUE(dlg.ImportList);
    ASSERT_EQ(dlg.ImportList->size(), 3);
    const QString folder = QFileInfo(dlg.ImportList->at(0)).absolutePath() + u'/';
    EXPECT_TRUE(folder.startsWith(TempDir)) << folder.toStdString();
    EXPECT_NE(QFileInfo(folder).fileName(), "notes");
    for (int i = 0; i < 3; ++i) {
        // Files are numbered from 001 whatever the first page was, so 001.bmp holds page 3, which
        // the shade check below confirms.
        EXPECT_EQ(dlg.ImportList->at(i), folder + QStringLiteral("00%1.bmp").arg(i + 1));
        const QImage page(dlg.ImportList->at(i));
        ASSERT_FALSE(page.isNull());
        EXPECT_EQ(page.size(), QSize(2550, 3300));  // letter at 300 dpi
        EXPECT_TRUE(Near(page.pixel(1275, 1650), pdffix::Shade(i + 3))) << i;
    }
    // The dialog leaves the rendered folder to its caller, so each test that imports removes it.
    DeleteFolderTree(folder);
}

TEST_F(ImportDlg, TwoImportsOfOneDocumentRenderIntoTheirOwnFolders)
{
    const QString pdf = dir + "a.b.pdf";
    ASSERT_TRUE(pdffix::WriteLetterPdf(pdf, 1));
    TfrmImportDlg one, two;
    // Both dialogs have read the document before either one renders, so neither can rely on being
    // the only import. The dot inside the name checks that it does not upset the folder's name.
    one.GetPageCount(pdf);
    two.GetPageCount(pdf);
    one.btnOkClick();
    two.btnOkClick();
    ASSERT_EQ(one.ModalResult, 1);
    ASSERT_EQ(two.ModalResult, 1);
    const QString f1 = QFileInfo(one.ImportList->at(0)).absolutePath();
    const QString f2 = QFileInfo(two.ImportList->at(0)).absolutePath();
    EXPECT_NE(f1, f2);
    // The second import must not have removed the first one's page.
    EXPECT_TRUE(QFile::exists(one.ImportList->at(0)));
    DeleteFolderTree(f1);
    DeleteFolderTree(f2);
}

TEST_F(ImportDlg, APageOfTwoHundredInchesRendersBelowTheRasterCap)
{
    const QString pdf = dir + "poster.pdf";
    ASSERT_TRUE(pdffix::WritePdf(pdf, {{QSizeF(14400, 14400), QColor(200, 30, 30)}}));
    TfrmImportDlg dlg;
    dlg.GetPageCount(pdf);
    ASSERT_EQ(dlg.lblTotal->text(), "1");
    dlg.btnOkClick();
    ASSERT_EQ(dlg.ModalResult, 1);
    ASSERT_EQ(dlg.ImportList->size(), 1);
    // Reads the size from the file without decoding 100 million pixels.
    const QSize size = QImageReader(dlg.ImportList->at(0)).size();
    EXPECT_EQ(size, QSize(10000, 10000));  // 50 dpi instead of 300
    DeleteFolderTree(QFileInfo(dlg.ImportList->at(0)).absolutePath());
}

TEST(ImportDlgResolution, LargePagesGetTheResolutionThatKeepsThemUnderTheCap)
{
    // points2 is the page's area in square points, and 5184 of them make a square inch. The 200 x
    // 20 inch page has 4000 square inches; 100 million pixels over 4000 is 25000, whose root is
    // 158.1, rounded down to 158. The last page would get 5 dpi, which is too low, so the answer
    // is 0.
    struct Case {
        double points2;
        int dpi;
    } cases[] = {
        {612.0 * 792, 300},      // letter
        {2400.0 * 2400, 300},    // 33 in square: 100 MP at 300 dpi exactly
        {14400.0 * 14400, 50},   // 200 in square
        {14400.0 * 1440, 158},   // 200 x 20 in
        {144000.0 * 144000, 0},  // beyond the cap even at the lowest resolution
    };
    for (const Case &c : cases)
        EXPECT_EQ(TfrmImportDlg::RenderDpi(c.points2), c.dpi) << c.points2;
}

TEST_F(ImportDlg, HostileDocumentsImportNothingAndLeaveOtherFilesAlone)
{
    QByteArray good;
    {
        // Written as a real document first, so that its first third makes a file that begins
        // correctly and then breaks off.
        ASSERT_TRUE(pdffix::WriteLetterPdf(dir + "good.pdf", 3));
        QFile f(dir + "good.pdf");
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        good = f.readAll();
    }
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"truncated.pdf", good.left(good.size() / 3)},
        {"text.pdf", "This is a letter, not a document.\n"},
        {"empty.pdf", ""},
        {"locked.pdf", pdffix::LockedPdf()},
        {"million.pdf", pdffix::MillionPagesPdf()},
    };
    // Files a careless import would reuse or delete.
    QDir().mkpath(TempDir + "truncated");
    // The folder has the base name of truncated.pdf, and 001.bmp has the name of a first rendered
    // page, so an import that worked directly in TempDir would hit one of them.
    ASSERT_TRUE(pdffix::WriteBytes(TempDir + "truncated/keep.bmp", "x"));
    ASSERT_TRUE(pdffix::WriteBytes(TempDir + "001.bmp", "y"));
    // Taken after the two files are in place; every case must leave exactly this list behind.
    const QStringList before = TempEntries();

    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString pdf = dir + c.name;
        ASSERT_TRUE(pdffix::WriteBytes(pdf, c.bytes));
        // Created before the dialog, so it is already running for any box that opens from here on.
        TBoxCloser boxes;
        TfrmImportDlg dlg;
        // A bad file may be refused at either of two points: GetPageCount throws an error that
        // names the file, or the page count is accepted and OK then ends with result 2 and no
        // pages.
        bool refused = false;
        try {
            dlg.GetPageCount(pdf);
        } catch (const EImportError &e) {
            refused = true;
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(c.name)) << e.what();
        }
        if (!refused) {
            dlg.btnOkClick();
            EXPECT_EQ(dlg.ModalResult, 2);
            EXPECT_TRUE(!dlg.ImportList || dlg.ImportList->isEmpty());
        }
        EXPECT_TRUE(QFile::exists(pdf));
        // Also catches a render folder that was created and not removed when the import failed.
        EXPECT_EQ(TempEntries(), before);
    }
}

TEST_F(ImportDlg, AwkwardFileNamesImport)
{
    // Spaces, brackets, quotes and non-Latin letters test how the path is handed to the
    // interpreter; the percent signs matter where a name is taken for a numbering pattern, as
    // "%03d" would be.
    const char *const names[] = {"two words.pdf",       "(draft) 1.pdf",   "100% sure.pdf",
                                 "it's \"quoted\".pdf", "한국어 문서.pdf", "%03d.pdf"};
    for (const char *n : names) {
        const QString name = QString::fromUtf8(n);
        SCOPED_TRACE(n);
        // The folder gets the awkward name too, less the four characters of ".pdf", so the whole
        // path is tested and not just its last part.
        const QString sub = dir + name.left(name.size() - 4) + u'/';
        QDir().mkpath(sub);
        const QString pdf = sub + name;
        ASSERT_TRUE(pdffix::WriteLetterPdf(pdf, 2));
        TfrmImportDlg dlg;
        dlg.GetPageCount(pdf);
        ASSERT_EQ(dlg.lblTotal->text(), "2");
        EXPECT_EQ(dlg.lblSelected->text(), name);
        dlg.btnOkClick();
        ASSERT_EQ(dlg.ModalResult, 1);
        ASSERT_EQ(dlg.ImportList->size(), 2);
        // Checks the second page, so a name that made both pages land in one file would show up.
        EXPECT_TRUE(Near(QImage(dlg.ImportList->at(1)).pixel(100, 100), pdffix::Shade(2)));
        DeleteFolderTree(QFileInfo(dlg.ImportList->at(0)).absolutePath());
    }
}

TEST_F(ImportDlg, AMissingInterpreterIsAnErrorOfItsOwn)
{
    const QString pdf = dir + "one.pdf";
    ASSERT_TRUE(pdffix::WriteLetterPdf(pdf, 1));
    // The program's path is static and shared by all dialogs, so it has to be put back.
    // EXPECT_THROW catches whatever is thrown and does not leave the test, so the line that
    // restores it is reached.
    const QString kept = TfrmImportDlg::ConverterProgram;
    TfrmImportDlg::ConverterProgram = dir + "no-such-interpreter";
    TfrmImportDlg dlg;
    EXPECT_THROW(dlg.GetPageCount(pdf), EOSError);
    TfrmImportDlg::ConverterProgram = kept;
}

TEST(ImportHelp, TheLanguagesFileOrTheEnglishOne)
{
    // This test has no fixture, so it sets up its own home folder.
    testenv::isolateHome();
    const struct {
        int id;
        const char *file;
    } cases[] = {{1033, "HelpImport_ENU.html"},
                 {1043, "HelpImport_ENU.html"},
                 {1042, "HelpImport_KOR.html"},
                 {1031, "HelpImport_ENU.html"},  // no German file: English
                 {9999, "HelpImport_ENU.html"}};
    for (const auto &c : cases) {
        const QString f = TfrmImportMsg::HelpFileName(c.id);
        EXPECT_TRUE(f.endsWith(QString::fromLatin1("/Import/") + c.file)) << c.id << " " << f.toStdString();
        EXPECT_TRUE(QFile::exists(f)) << f.toStdString();
    }
    // Set before the window is created, because its text is already loaded when the constructor
    // returns.
    LanguageID = 1042;
    TfrmImportMsg msg;
    EXPECT_TRUE(msg.RichEdit1->toPlainText().contains(QString::fromUtf8("문서")))
        << msg.RichEdit1->toPlainText().toStdString();
    EXPECT_TRUE(msg.RichEdit1->isReadOnly());
    // The language is global; resetting it keeps Korean out of the tests that follow.
    LanguageID = 0;
}

}  // namespace
