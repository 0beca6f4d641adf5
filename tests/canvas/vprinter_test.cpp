// Pages printed to the virtual printer: the TIFF import window on the board
// (fitting, rotation, cancel, hostile files, a job during an import), and the
// whole way through a private CUPS scheduler with our backend and notifiers.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <cups/cups.h>
#include <gtest/gtest.h>

#include "foundation/messages_ids.h"
#include "foundation/printer_helpers.h"
#include "platform/ipc_channel.h"
#include "platform/paths.h"
#include "tests/canvas/canvas_fixture.h"
#include "tests/common/private_cups.h"
#include "tests/fixtures/tiff_writer.h"
#include "toolwindows/tiff_import.h"

namespace {

using namespace canvastest;

// RGB32 has no transparency, so an opaque c reads back exactly until the page is scaled or
// printed. The tests tell pages apart by this colour.
QImage Filled(int w, int h, QColor c)
{
    QImage i(w, h, QImage::Format_RGB32);
    i.fill(c);
    return i;
}

bool Write(const QString &path, const QByteArray &bytes)
{
    // QFile::write gives -1 on failure and the number of bytes otherwise, so a short write also
    // returns false. The file is closed as f goes out of scope, before a caller passes the path
    // on.
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Mostly this colour: each channel within tolerance.
bool Near(QRgb p, QColor c, int tol = 40)
{
    // Scaling and printing may shift a colour a little. With the default of 40 a pixel (30, 230,
    // 10) still counts as green (0, 255, 0), while (50, 255, 0) does not, its red being 50 away.
    return std::abs(qRed(p) - c.red()) <= tol && std::abs(qGreen(p) - c.green()) <= tol
        && std::abs(qBlue(p) - c.blue()) <= tol;
}

// Gives each test a prepared home, a running board and the import folder. The helpers play the
// printer's side: Put places a file, JobStarts announces a job to the board, and SendPath hands
// the file to the import window. Snap and ExpectUnchanged bracket a job that must leave no trace
// on the board.
class VPrinterBoard : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = PrepareHome({});
        c = StartBoard();
        folder = scrivo::paths::VirtualPrinterImportDir();
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    void TearDown() override { DestroyForms(); }

    void SendPath(HWND to, TCopyDataKind kind, const QString &path)
    {
        // b stays a named local until SendMessage returns, because COPYDATASTRUCT carries only a
        // pointer to its data. SendMessage comes back after the receiver has handled the message,
        // so callers can check the window on the next line.
        const TCopyDataPath b = TCopyDataPath::Encode(path);
        const COPYDATASTRUCT cds = b.Message(kind);
        SendMessage(to, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
    }
    // A print job starts: the window made and set waiting.
    TfrmTiffImport *JobStarts()
    {
        // The start message goes to the board, as the import window may not exist yet. The window
        // may show later than the call returns, hence the wait.
        SendPath(c->Handle(), cdPrintStarted, folder);
        EXPECT_TRUE(testenv::WaitFor([] { return frmTiffImport && frmTiffImport->isVisible(); }));
        return frmTiffImport;
    }
    static bool Waiting(const TfrmTiffImport *w)
    {
        // All five signs must hold, so a single change ends the waiting state. isHidden reads a
        // widget's own flag: the image and the label do not count as hidden merely because the
        // window around them is.
        return w->Animate1->Active() && !w->btnImport->isEnabled() && !w->btnCancel->isEnabled()
            && w->Image321->isHidden() && w->lblPageInfo->isHidden();
    }
    QString Put(const QString &name, const QByteArray &bytes)
    {
        // The two parts are joined without a separator, so folder has to end with a slash.
        const QString p = folder + name;
        EXPECT_TRUE(Write(p, bytes));
        return p;
    }
    struct TSnapshot {
        QStringList Notes, Cached;
        int Curr = 0;
        QImage Board;
        int Events = 0;
    };
    // The values stand in the order of TSnapshot's members. copy() takes pixels of its own, so
    // later drawing on MemBMP cannot reach the snapshot.
    TSnapshot Snap() const { return {NoteList, CacheNoteList, c->CurrNote(), c->MemBMP.copy(), EMList[0].Count()}; }
    void ExpectUnchanged(const TSnapshot &s, const QString &what) const
    {
        // Both lists are compared by names and order, the events by their number, the bitmap by
        // size and pixels. The label tells which case of a loop failed.
        EXPECT_EQ(NoteList, s.Notes) << what.toStdString();
        EXPECT_EQ(CacheNoteList, s.Cached) << what.toStdString();
        EXPECT_EQ(c->CurrNote(), s.Curr) << what.toStdString();
        EXPECT_EQ(EMList[0].Count(), s.Events) << what.toStdString();
        EXPECT_TRUE(c->MemBMP == s.Board) << what.toStdString();
    }

    QString home, folder;
    TfrmCanvas *c = nullptr;
};

// FitPage is static and gets the board's size as an argument, so these cases need neither a home
// nor a window.
TEST(TiffFit, PagesFitTheBoardByOrientationAndPictureImport)
{
    struct Case {
        QSize page, board;
        bool pending;
        QSize result;
        QRect drawn;  // where the page's colour must be
    };
    // The 1000 x 900 page is scaled by 768 / 900 to a width of 853, and (1024 - 853) / 2 leaves 85
    // at the left. For picture import 600 x 800 becomes 576 x 768 with 224 on either side, while
    // 3000 x 1000 becomes 2304 x 768 and makes the page wider than the board.
    const Case cases[] = {
        // Portrait A4 at 150 dpi on 1024 x 768: full width, taller than the board (1448.5 rounds to even).
        {{1240, 1754}, {1024, 768}, false, {1024, 1448}, {0, 0, 1024, 1448}},
        // Landscape narrower than the board's proportion: centred at full height.
        {{1000, 900}, {1024, 768}, false, {1024, 768}, {85, 0, 853, 768}},
        // Landscape wider than the board's proportion: stretched to exactly the board.
        {{3000, 1000}, {1024, 768}, false, {1024, 768}, {0, 0, 1024, 768}},
        // Picture import: full height; wider pictures make a wider page.
        {{600, 800}, {1024, 768}, true, {1024, 768}, {224, 0, 576, 768}},
        {{3000, 1000}, {1024, 768}, true, {2304, 768}, {0, 0, 2304, 768}},
        // A scale of exactly 1.
        {{1024, 1500}, {1024, 768}, false, {1024, 1500}, {0, 0, 1024, 1500}},
    };
    for (const Case &k : cases) {
        const QImage out = TfrmTiffImport::FitPage(Filled(k.page.width(), k.page.height(), Qt::blue), k.board,
                                                   k.pending);
        ASSERT_EQ(out.size(), k.result) << k.page.width() << "x" << k.page.height();
        // Two pixels are taken off each side, since scaling may blend the outermost ones with the
        // white ground.
        const QRect in = k.drawn.adjusted(2, 2, -2, -2);
        EXPECT_TRUE(Near(out.pixel(in.topLeft()), Qt::blue)) << k.page.width();
        EXPECT_TRUE(Near(out.pixel(in.bottomRight()), Qt::blue)) << k.page.width();
        // Only the two centred cases get here, with left edges at 85 and 224. Checking both outer
        // columns shows that the page has a margin on each side.
        if (k.drawn.left() > 2) {
            EXPECT_EQ(out.pixel(0, out.height() / 2), qRgb(255, 255, 255));
            EXPECT_EQ(out.pixel(out.width() - 1, out.height() / 2), qRgb(255, 255, 255));
        }
    }
    // A page so thin that its fitted height is beyond any board: refused.
    EXPECT_TRUE(TfrmTiffImport::FitPage(Filled(1, 60000, Qt::blue), {1024, 768}, false).isNull());
}

TEST_F(VPrinterBoard, ImportAppendsEveryPageFittedAndDeletesOnlyThePrintedFile)
{
    // Both turns use the same board, and the second finds the first one's three pages in the list.
    // All expectations are therefore relative to counts taken within the turn.
    for (const bool rotate : {false, true}) {
        SCOPED_TRACE(rotate ? "rotated" : "upright");
        const QString other = Put(QStringLiteral("keep.txt"), "not printed");
        const QString tif = Put(
            QStringLiteral("job.tif"),
            fixtures::TiffBytes({Filled(250, 300, Qt::red), Filled(250, 300, Qt::green), Filled(250, 300, Qt::blue)}));
        TfrmTiffImport *w = JobStarts();
        EXPECT_TRUE(Waiting(w));
        SendPath(w->Handle(), cdPrintedFile, tif);
        EXPECT_FALSE(Waiting(w));
        EXPECT_EQ(w->lblPageInfo->text(), QStringLiteral("Page 1 of 3"));
        EXPECT_TRUE(w->btnImport->isEnabled());
        const int before = int(NoteList.size());
        const int events = EMList[0].Count();
        if (rotate) {
            // setChecked does not emit clicked, so the click handler is called by hand.
            w->chkRotate->setChecked(true);
            w->chkRotateClick();
        }
        w->btnImportClick();
        EXPECT_FALSE(w->isVisible());
        ASSERT_EQ(NoteList.size(), before + 3);
        // CurrNote counts from 1, NoteList from 0. With one note before the import, the new pages
        // have the indexes 1 to 3 and the board goes to note 2, the first of them. The three pages
        // together add a single event.
        EXPECT_EQ(c->CurrNote(), before + 1);
        EXPECT_EQ(EMList[0].Count(), events + 1);
        const QSize board = c->size();
        const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
        for (int p = 0; p < 3; ++p) {
            const QImage page(CacheDir + NoteList[before + p]);
            ASSERT_FALSE(page.isNull());
            EXPECT_EQ(page.width(), board.width());
            if (rotate) {  // 300 x 250 after turning: centred at the board's height
                EXPECT_EQ(page.height(), board.height());
                // On a 1024 x 768 board the turned page would be about 922 wide, with some 51 free
                // on each side, so column 1 lies in the margin.
                EXPECT_EQ(page.pixel(1, board.height() / 2), qRgb(255, 255, 255));
            } else {
                // The upright page fills the width: on a board 1000 wide it becomes 300 * 1000 /
                // 250 = 1200 high. lrint normally rounds a half to the even neighbour.
                EXPECT_EQ(page.height(), int(std::lrint(300.0 * board.width() / 250.0)));
            }
            EXPECT_TRUE(Near(page.pixel(page.width() / 2, page.height() / 2), colours[p])) << p;
            EXPECT_TRUE(QFile::exists(WorkDir + NoteList[before + p]));
        }
        EXPECT_FALSE(QFile::exists(tif));
        EXPECT_TRUE(QFile::exists(other));
    }
}

TEST_F(VPrinterBoard, CancelChangesNothingAndDeletesThePrintedFile)
{
    const QString tif = Put(QStringLiteral("job.tif"), fixtures::TiffBytes({Filled(200, 300, Qt::red)}));
    // Taken before the job starts, so that the opening of the window and the loading of the page
    // are covered too, not just the cancel.
    const TSnapshot s = Snap();
    TfrmTiffImport *w = JobStarts();
    SendPath(w->Handle(), cdPrintedFile, tif);
    ASSERT_EQ(w->lblPageInfo->text(), QStringLiteral("Page 1 of 1"));
    // click() does nothing on a disabled button, so this step also needs the page's arrival to
    // have enabled it.
    w->btnCancel->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(QFile::exists(tif));
    ExpectUnchanged(s, QStringLiteral("cancel"));
}

TEST_F(VPrinterBoard, HostileFilesLeaveTheBoardAsItWas)
{
    QTemporaryDir outside;
    const QString outsideTif = outside.filePath(QStringLiteral("elsewhere.tif"));
    ASSERT_TRUE(Write(outsideTif, fixtures::TiffBytes({Filled(50, 50, Qt::red)})));
    QByteArray truncated = fixtures::TiffBytes({Filled(200, 200, Qt::red), Filled(200, 200, Qt::green)});
    truncated.truncate(truncated.size() / 3);
    QByteArray png;
    {
        // The inner block ends the buffer's life before png is used below.
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        Filled(20, 20, Qt::red).save(&buf, "PNG");
    }
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("sub")));
    // Both links lie inside the folder by name but lead out of it: one is a link to the file
    // itself, the other to the directory that holds it.
    QFile::link(outsideTif, folder + QStringLiteral("link.tif"));
    QFile::link(outside.path(), folder + QStringLiteral("away"));

    struct Case {
        const char *what;
        QString path;
        bool accepted;  // the window leaves its waiting state (with a message)
    };
    // The whole list is built before the loop, so the files of all cases lie in the folder from
    // the first turn on. The length 8 is given because a QByteArray made from the bare literal
    // would end at the first zero byte.
    const std::vector<Case> cases = {
        {"truncated", Put(QStringLiteral("t.tif"), truncated), true},
        {"no page", Put(QStringLiteral("z.tif"), QByteArray("II*\0\0\0\0\0", 8)), true},
        {"100000 pages", Put(QStringLiteral("m.tif"), fixtures::TiffManyPages(100000)), true},
        {"100000 x 100000",
         Put(QStringLiteral("h.tif"), fixtures::TiffBytes({{Filled(4, 4, Qt::red), 100000, 100000}})), true},
        {"png named tif", Put(QStringLiteral("p.tif"), png), true},
        {"outside", outsideTif, false},
        {"link to outside", folder + QStringLiteral("link.tif"), false},
        {"through a folder link", folder + QStringLiteral("away/elsewhere.tif"), false},
        {"dot dot", folder + QStringLiteral("sub/../../../") + QFileInfo(outsideTif).fileName(), false},
        {"missing", folder + QStringLiteral("none.tif"), false},
        {"the folder itself", folder, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        const TSnapshot s = Snap();
        TfrmTiffImport *w = JobStarts();
        QString error;  // the application's error box, caught
        // With the message caught, no box waits for a user. The hook is set anew in each turn
        // because it refers to that turn's error.
        w->BoardHooks.Error = [&](const QString &m) { error = m; };
        SendPath(w->Handle(), cdPrintedFile, k.path);
        EXPECT_EQ(!Waiting(w), k.accepted);
        if (k.accepted) {
            // A file that was taken but has no usable page must replace the usual prompt with
            // another text. The handler is called directly, since click() would do nothing on a
            // disabled button. The import then has to report an error and still delete the file.
            EXPECT_NE(w->lblInfo->text(), QStringLiteral("Please check direction of document."));
            w->btnImportClick();
            EXPECT_FALSE(error.isEmpty());
            EXPECT_FALSE(QFile::exists(k.path));
        } else {
            // For a refused path the window is still waiting with both buttons disabled, so
            // closing it is the way to end the turn.
            w->close();
        }
        ExpectUnchanged(s, QString::fromLatin1(k.what));
        // Checked in every turn, so that a failure names the path through which the outside file
        // was lost.
        EXPECT_TRUE(QFile::exists(outsideTif));
    }
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("sub")).isDir());
}

TEST_F(VPrinterBoard, AJobArrivingDuringAnImportWaitsForIt)
{
    const QString first = Put(QStringLiteral("a.tif"),
                              fixtures::TiffBytes({Filled(200, 300, Qt::red), Filled(200, 300, Qt::green)}));
    const QString second = Put(QStringLiteral("b.tif"), fixtures::TiffBytes({Filled(200, 300, Qt::blue)}));
    TfrmTiffImport *w = JobStarts();
    SendPath(w->Handle(), cdPrintedFile, first);
    const int before = int(NoteList.size());
    // The next job's two messages come in while the first page is being made.
    const auto logo = w->BoardHooks.DrawLogo;
    bool sent = false;
    w->BoardHooks.DrawLogo = [&](QImage &page) {
        logo(page);
        // The hook runs for further pages and stays installed for the second import, so the flag
        // lets the two messages out only once.
        if (sent)
            return;
        sent = true;
        SendPath(c->Handle(), cdPrintStarted, folder);
        SendPath(w->Handle(), cdPrintedFile, second);
        // Both messages have been handled by now, and the first import must still be under way.
        EXPECT_TRUE(w->Importing());
    };
    w->btnImportClick();
    // Two and not three: the page of the waiting job must not be mixed into the running import.
    EXPECT_EQ(NoteList.size(), before + 2);
    EXPECT_FALSE(QFile::exists(first));
    // Then the waiting job gets the window, with its own file.
    ASSERT_TRUE(testenv::WaitFor([&] { return w->isVisible() && w->lblPageInfo->text() == "Page 1 of 1"; }, 10000));
    // The awaited text "Page 1 of 1" cannot be left over from the first job, which had two pages.
    w->btnImportClick();
    EXPECT_EQ(NoteList.size(), before + 3);
    EXPECT_TRUE(Near(QImage(CacheDir + NoteList.last()).pixel(100, 100), Qt::blue));
}

// --- through the private scheduler ---

QString Bin(const char *name) { return QStringLiteral(SCRIVO_BIN_DIR "/") + QLatin1String(name); }

// A PDF of A4 pages, each filled with its colour.
void WritePdf(const QString &path, const QList<QColor> &pages)
{
    QPdfWriter pdf(path);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    // At 72 dots per inch one unit is one point, which makes an A4 page about 595 x 842 units, the
    // rectangle filled below.
    pdf.setResolution(72);
    QPainter p(&pdf);
    for (int i = 0; i < pages.size(); ++i) {
        // A painter on a PDF writer already stands on the first page, so a new one is begun only
        // between colours: three colours, two calls.
        if (i)
            pdf.newPage();
        p.fillRect(QRect(0, 0, 595, 842), pages[i]);
    }
}

// Adds a CUPS scheduler of its own to the board. The messages that VPrinterBoard's tests send by
// hand come from real print jobs here.
class VPrinterCups : public VPrinterBoard {
protected:
    // The runtime folder whose socket this process listens on: the one of the
    // first home a board of this process had (the server stays where it began).
    QString ListeningRuntimeDir() const
    {
        // Only the socket's file name is taken from here; the loop looks for it under each sibling
        // home. If home is .../home3 and the socket lies in .../home1/run/scrivo, the result is
        // .../home1/run, without the last folder. When none has it, the current environment
        // decides.
        const QString socket = QFileInfo(scrivo::ipc::SocketPath(QCoreApplication::applicationPid())).fileName();
        QDir root(home);
        root.cdUp();
        for (const QString &h : root.entryList({QStringLiteral("home*")}, QDir::Dirs))
            if (QFileInfo::exists(root.filePath(h + QStringLiteral("/run/scrivo/") + socket)))
                return root.filePath(h + QStringLiteral("/run"));
        return qEnvironmentVariable("XDG_RUNTIME_DIR");
    }
    void SetUp() override
    {
        // The board comes first: it sets home, which ListeningRuntimeDir reads for the options
        // below.
        VPrinterBoard::SetUp();
        TPrivateCups::TOptions o;
        o.Backends = {Bin("scrivo-vprinter")};
        // CUPS starts a backend with an environment of its own choosing, so these paths have to be
        // handed to the scheduler explicitly.
        o.SetEnv = {{QStringLiteral("SCRIVO_VPRINTER_RUNTIME_DIR"), ListeningRuntimeDir()},
                    {QStringLiteral("SCRIVO_VPRINTER_DATA_HOME"), qEnvironmentVariable("XDG_DATA_HOME")},
                    {QStringLiteral("SCRIVO_VPRINTER_TOOLS"), QStringLiteral(SCRIVO_BIN_DIR)}};
        cups = std::make_unique<TPrivateCups>(o);
        ASSERT_TRUE(cups->Running()) << cups->Error().toStdString();
    }
    void TearDown() override
    {
        // The scheduler object goes before the forms, so that it does not outlive the board it
        // prints to.
        cups.reset();
        VPrinterBoard::TearDown();
    }
    void AddVirtualPrinter()
    {
        // CUPS picks the backend by the scheme of the device URI, so the scheme must match the
        // program name given in Backends. The queue is not added in SetUp because one test begins
        // without it.
        ASSERT_TRUE(cups->AddQueue(QStringLiteral("Scrivo_Virtual_Printer"), VirtualPrinterName,
                                   QStringLiteral("scrivo-vprinter:/")))
            << cups->Error().toStdString();
    }
    std::unique_ptr<TPrivateCups> cups;
};

TEST_F(VPrinterCups, PicturesPrintOnlyWithTheQueueAndPageSetupIsTheUsersOwn)
{
    QTemporaryDir docs;
    const QString png = docs.filePath(QStringLiteral("pic.png"));
    ASSERT_TRUE(Filled(300, 200, Qt::red).save(png));
    // Without the queue both calls must report failure. Once it exists, a picture file that is
    // missing must still be refused.
    EXPECT_FALSE(c->PrintImageToVirtualPrinter(png));
    EXPECT_FALSE(SetPrinterPage(VirtualPrinterName, true));

    AddVirtualPrinter();
    EXPECT_FALSE(c->PrintImageToVirtualPrinter(docs.filePath(QStringLiteral("none.png"))));
    // The user's own options of the queue, read back as the library keeps them.
    const auto option = [](const char *name) {
        cups_dest_t *dests = nullptr;
        const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
        const cups_dest_t *d = cupsGetDest("Scrivo_Virtual_Printer", nullptr, n, dests);
        // d points into dests, so the text is copied into a QString before the list is freed. A
        // missing queue or option gives an empty string.
        const QString v = d ? QString::fromUtf8(cupsGetOption(name, d->num_options, d->options)) : QString();
        cupsFreeDests(n, dests);
        return v;
    };
    // In IPP, orientation 3 is portrait and 4 landscape, and quality 4 is normal. So false asks
    // for landscape, and the later call with true has to replace the stored value.
    ASSERT_TRUE(SetPrinterPage(VirtualPrinterName, false));
    EXPECT_EQ(option("orientation-requested"), QStringLiteral("4"));
    EXPECT_EQ(option("media"), QStringLiteral("A4"));
    EXPECT_EQ(option("print-quality"), QStringLiteral("4"));
    ASSERT_TRUE(SetPrinterPage(VirtualPrinterName, true));
    EXPECT_EQ(option("orientation-requested"), QStringLiteral("3"));

    // Set before printing, and expected to be cleared by the import, so that it holds for this one
    // job.
    ImagePrintPending = true;
    ASSERT_TRUE(c->PrintImageToVirtualPrinter(png));
    ASSERT_TRUE(testenv::WaitFor(
        [] { return frmTiffImport && frmTiffImport->lblPageInfo->text() == "Page 1 of 1" && !Waiting(frmTiffImport); },
        60000))
        << (frmTiffImport ? (frmTiffImport->lblInfo->text() + " | " + frmTiffImport->lblPageInfo->text()).toStdString()
                          : std::string("no window"));
    const int before = int(NoteList.size());
    frmTiffImport->btnImportClick();
    ASSERT_EQ(NoteList.size(), before + 1);
    EXPECT_FALSE(ImagePrintPending);
    const QImage page(CacheDir + NoteList.last());
    // A picture import fills the board's height but may be wider than the board, so only the
    // height is compared.
    EXPECT_EQ(page.height(), c->height());
    EXPECT_TRUE(Near(page.pixel(page.width() / 2, page.height() / 2), Qt::red));
}

TEST_F(VPrinterCups, APrintedPdfArrivesAsPagesOfTheBoard)
{
    AddVirtualPrinter();
    QTemporaryDir docs;
    const QString pdf = docs.filePath(QStringLiteral("three.pdf"));
    WritePdf(pdf, {Qt::red, Qt::green, Qt::blue});
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancel" : "import");
        // Taken anew in each turn, because the cancel turn starts with the pages the import turn
        // has added.
        const TSnapshot s = Snap();
        QString out;
        // An exit code of 0 only says that the job was queued; its pages arrive later, hence the
        // long wait below.
        ASSERT_EQ(cups->Client(QStringLiteral("lp"),
                               {QStringLiteral("-d"), QStringLiteral("Scrivo_Virtual_Printer"), pdf}, &out),
                  0)
            << out.toStdString();
        bool sawWaiting = false;
        ASSERT_TRUE(testenv::WaitFor(
            [&] {
                // The waiting state is passed through while polling, so it is remembered in a
                // flag. It shows that the window opened before the file was there.
                if (frmTiffImport && frmTiffImport->isVisible() && Waiting(frmTiffImport))
                    sawWaiting = true;
                return frmTiffImport && frmTiffImport->isVisible()
                    && frmTiffImport->lblPageInfo->text() == "Page 1 of 3" && !Waiting(frmTiffImport);
            },
            60000))
            << cups->Log().right(3000).toStdString();
        EXPECT_TRUE(sawWaiting);
        TfrmTiffImport *w = frmTiffImport;
        // The path is copied now, since it is needed after the window has finished with the file.
        // The folder is compared in canonical form, with links resolved.
        const QString printed = w->TiffName;
        EXPECT_TRUE(printed.startsWith(QFileInfo(folder).canonicalFilePath()));
        if (cancel) {
            w->btnCancel->click();
            ExpectUnchanged(s, QStringLiteral("cancel"));
        } else {
            // Turned A4 has a proportion of 842 / 595, about 1.42. That is wider than a 4:3 board,
            // so the page is stretched to exactly the board, without margins.
            w->chkRotate->setChecked(true);
            w->chkRotateClick();
            w->btnImportClick();
            ASSERT_EQ(NoteList.size(), s.Notes.size() + 3);
            const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
            for (int p = 0; p < 3; ++p) {
                const QImage page(CacheDir + NoteList[s.Notes.size() + p]);
                EXPECT_EQ(page.height(), c->height());  // A4 turned: landscape at the board's height
                EXPECT_EQ(page.width(), c->width());
                EXPECT_TRUE(Near(page.pixel(page.width() / 2, page.height() / 2), colours[p])) << p;
            }
        }
        EXPECT_FALSE(QFile::exists(printed));
        // The job has to be finished in the scheduler as well, so that the next turn does not
        // start beside it.
        EXPECT_TRUE(cups->WaitJobsDone(30000));
    }
}

}  // namespace
