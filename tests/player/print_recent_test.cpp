// Printing notes from the player window to a private CUPS queue, and the
// recent-file list: its file, its page and the real program keeping it.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "foundation/print_dialog.h"
#include "platform/form.h"
#include "platform/media/media_player.h"
#include "player/modules/playback_state.h"
#include "player/shell/player_main.h"
#include "player/shell/player_utils.h"
#include "player/shell/recent_files.h"
#include "tests/common/print_answer.h"
#include "tests/common/private_cups.h"
#include "tests/common/test_env.h"
#include "tests/fixtures/contents_fixtures.h"
#include "tests/fixtures/header_fixtures.h"
#include "tests/fixtures/image_fixtures.h"
#include "tests/player/player_window_test.h"

namespace {

using fixtures::Bytes;
using fixtures::SolidJpeg;
using scrivo::media::wmppsPaused;
using scrivo::media::wmppsPlaying;
using testenv::WaitFor;

// The order is part of the test: page p must show entry p - 1. Any two colours differ by at least
// 170 in two channels, so a match within Near's tolerance of 50 cannot take one note for another.
const QColor kNoteColours[] = {QColor(220, 30, 30), QColor(30, 200, 30), QColor(30, 30, 220)};

// A 4.3 contents of three plain notes with five seconds of sound.
Bytes ThreeNoteLesson()
{
    fixtures::ContentsHeaderValues v;
    v.Version = u"4.3.1.12";
    v.MediaKind = 1;
    v.BoardWidth = 640;
    v.BoardHeight = 480;
    std::string list;
    std::vector<fixtures::ZipMember> members = {{.Name = "VCN.dat", .Data = fixtures::ContentsHeaderBytes(v)},
                                                {.Name = "StrData.dat", .Data = {}},
                                                {.Name = "$Audio.wma", .Data = fixtures::EncodedWma(216, 0.1)}};
    // The names are gathered in the order of the images, each ended by CR LF, so the list starts
    // "Note1.jpg", "Note2.jpg". The index file can be added only after the loop, when the list is
    // complete.
    for (int i = 1; i <= 3; ++i) {
        const std::string name = "Note" + std::to_string(i) + ".jpg";
        list += name + "\r\n";
        members.push_back({.Name = name, .Data = SolidJpeg({640, 480}, kNoteColours[i - 1])});
    }
    members.push_back({.Name = "Notes.inx", .Data = Bytes(list.begin(), list.end())});
    return fixtures::StoredZip(members);
}

// Compares channel by channel, since JPEG coding and page rendering shift colours a little. With
// the default tolerance, (220, 30, 30) accepts a red of 170 or more with green and blue up to 80.
bool Near(QRgb p, QColor c, int tol = 50)
{
    return std::abs(qRed(p) - c.red()) <= tol && std::abs(qGreen(p) - c.green()) <= tol
        && std::abs(qBlue(p) - c.blue()) <= tol;
}

// Renders one page, counted from 1, with pdftoppm. The same number as first and last page limits
// the run to that page, and -singlefile keeps the page number out of the name, so the result is
// base + ".png". The image is loaded before the temporary folder goes away on return. When the
// tool fails the result is a null image, which the caller has to check.
QImage RenderPage(const QString &pdf, int page)
{
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("p"));
    QProcess p;
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-png"), QStringLiteral("-f"),
             QString::number(page), QStringLiteral("-l"), QString::number(page), QStringLiteral("-singlefile"), pdf,
             base});
    p.waitForFinished(60000);
    return QImage(base + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

class PlayerPrint : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip or a failed ASSERT here leaves SetUp at once and the test body does not run, but
        // TearDown still does, so it has to cope with members that were never set.
        if (const QString why = PlayerWindowUnavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        home = testenv::isolateHome();
        cups = std::make_unique<TPrivateCups>();
        ASSERT_TRUE(cups->Running()) << cups->Error().toStdString();
        frm = std::make_unique<TfrmPlayerMain>();
        frm->show();
        const QString path = home + QStringLiteral("/lesson.vcn");
        ASSERT_TRUE(fixtures::WriteFile(path.toStdString(), ThreeNoteLesson()));
        frm->OpenPlayerFile(path);
        ASSERT_TRUE(frm->Module);
        // Opening returns before the thumbnails are done. Both conditions matter: three listed
        // notes alone would not show that the thumbnail work has ended.
        ASSERT_TRUE(WaitFor([] { return player::CacheNotesList.size() == 3 && !player::ThumbnailsBusy; }));
    }
    void TearDown() override
    {
        // The window goes before the print server it talks to, the reverse of SetUp. Either
        // pointer may still be null after an early exit, and resetting a null unique_ptr does
        // nothing.
        frm.reset();
        cups.reset();
    }
    QString home;
    std::unique_ptr<TPrivateCups> cups;
    std::unique_ptr<TfrmPlayerMain> frm;
};

TEST_F(PlayerPrint, PrintAllIsOneJobOfEveryNoteInOrderAndOnlyWhileNotPlaying)
{
    // The lesson starts by itself after opening, so the test waits for that state before it looks
    // at the print button.
    ASSERT_TRUE(WaitFor([&] { return frm->MediaPlayer->PlayState() == wmppsPlaying; }))
        << frm->MediaPlayer->Error().toStdString();
    EXPECT_FALSE(frm->btnPrint->isEnabled());
    // The same button plays and pauses; as the lesson is playing, this click pauses it.
    frm->btnPlayClick();
    ASSERT_TRUE(WaitFor([&] { return frm->MediaPlayer->PlayState() == wmppsPaused; }));
    EXPECT_TRUE(frm->btnPrint->isEnabled());

    // No queue yet: the dialog says so and offers no OK.
    AnswerPrintDialog(
        [](TfrmPrint *d) {
            EXPECT_EQ(d->cbPrinters->count(), 0);
            EXPECT_FALSE(d->lblNoPrinter->isHidden());
            EXPECT_FALSE(d->btnOk->isEnabled());
        },
        2);
    // The answer is set up before the click because its checks run on the dialog that this click
    // opens.
    frm->btnPrintClick();

    // The queue is added while the window stays open, so the second dialog must look up the
    // printers anew to find it. The dialog shows the description with a blank, not the queue name
    // with the underscore. The device discards the output; the checks below read the spooled
    // document instead.
    ASSERT_TRUE(cups->AddQueue(QStringLiteral("Class_Printer"), QStringLiteral("Class Printer"),
                               QStringLiteral("file:///dev/null")))
        << cups->Error().toStdString();
    AnswerPrintDialog([](TfrmPrint *d) {
        EXPECT_EQ(d->cbPrinters->currentText(), QStringLiteral("Class Printer"));
        EXPECT_EQ(d->udLastPage->value(), 3);
        d->rbEntirePage->click();
    });
    frm->btnPrintClick();
    ASSERT_TRUE(cups->WaitJobsDone(60000)) << cups->Log().right(2000).toStdString();
    // CUPS keeps a job's documents in spool files whose names begin with "d", beside control files
    // that begin with "c". One such file for three notes means they were sent together, not as
    // three jobs.
    const QStringList jobs = QDir(cups->SpoolDir()).entryList({QStringLiteral("d*")}, QDir::Files, QDir::Name);
    ASSERT_EQ(jobs.size(), 1);
    const QString pdf = cups->SpoolDir() + QLatin1Char('/') + jobs[0];
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    info.waitForFinished(60000);
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    // The blanks before the 3 and the line end after it keep counts such as 13 or 30 from
    // matching.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n")))) << text.toStdString();
    // pdftoppm counts pages from 1 and the colours from 0. The centre pixel is enough to tell the
    // notes apart and is clear of the page margins.
    for (int p = 1; p <= 3; ++p) {
        const QImage page = RenderPage(pdf, p);
        ASSERT_FALSE(page.isNull());
        EXPECT_GT(page.width(), page.height()) << p;  // the notes are wide
        EXPECT_TRUE(Near(page.pixel(page.width() / 2, page.height() / 2), kNoteColours[p - 1])) << p;
    }
}

// --- recent files ---

TEST(RecentFilesFile, PlainLinesLoadAndAwkwardNamesRoundTrip)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("RecentFiles.dat"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A row needs exactly three fields after empty ones are dropped:
    // "2015-08-22;;two.vcn;;/srv/x/" splits into five, loses two and is kept, while "only;two" and
    // the blank line fall short and are skipped.
    f.write("2015-08-20;lesson1.vcn;/srv/lessons/\n"
            "2015-08-21;a;b.vcn;/srv/\n"          // a fourth field: skipped
            "2015-08-22;;two.vcn;;/srv/x/\n"      // empty fields dropped
            "2015-08-23;\"q;uoted.vcn\";/srv/\n"  // quotes group text
            "only;two\n"
            "\n");
    // Closing flushes the buffered text, which the loader, opening the file by its path, would
    // otherwise not be sure to see.
    f.close();
    const std::vector<TRecentFile> rows = LoadRecentFileRows(path);
    const std::vector<TRecentFile> want = {{"2015-08-20", "lesson1.vcn", "/srv/lessons/"},
                                           {"2015-08-22", "two.vcn", "/srv/x/"},
                                           {"2015-08-23", "q;uoted.vcn", "/srv/"}};
    EXPECT_EQ(rows, want);
    // A list that does not exist yet loads as an empty one.
    EXPECT_TRUE(LoadRecentFileRows(dir.filePath(QStringLiteral("none.dat"))).empty());

    // Names with ";" or quotes are written quoted and load again.
    std::vector<TRecentFile> odd = {{"2020-01-02", "a;b.vcn", "/x;y/"},
                                    {"2020-01-03", "say \"hi\".vcn", "/srv/"},
                                    {"2020-01-04", "plain name.vcn", "/"}};
    // Saving replaces the whole file: the rows loaded above must not reappear.
    ASSERT_TRUE(SaveRecentFileRows(path, odd));
    EXPECT_EQ(LoadRecentFileRows(path), odd);
    QFile back(path);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    // Only fields that need quotes get them; a blank alone does not count. Quotes inside a field
    // are doubled, so say "hi".vcn is stored as "say ""hi"".vcn".
    EXPECT_EQ(back.readAll(),
              QByteArray("2020-01-02;\"a;b.vcn\";\"/x;y/\"\n"
                         "2020-01-03;\"say \"\"hi\"\".vcn\";/srv/\n"
                         "2020-01-04;plain name.vcn;/\n"));
}

TEST(RecentFilesFile, OpeningAgainKeepsOneRowWithTheLaterDate)
{
    std::vector<TRecentFile> rows;
    AddRecentFileRow(rows, QStringLiteral("/srv/a.vcn"), QDate(2020, 1, 2));
    AddRecentFileRow(rows, QStringLiteral("/b.vcn"), QDate(2020, 1, 3));
    // Same path as the first call, so that row takes the new date and no third row appears. The
    // path is split after its last slash, which leaves "/" as the folder of "/b.vcn".
    AddRecentFileRow(rows, QStringLiteral("/srv/a.vcn"), QDate(2020, 2, 29));
    const std::vector<TRecentFile> want = {{"2020-02-29", "a.vcn", "/srv/"}, {"2020-01-03", "b.vcn", "/"}};
    EXPECT_EQ(rows, want);
}

class RecentFilesPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const QString why = PlayerWindowUnavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        home = testenv::isolateHome();
        frm = std::make_unique<TfrmPlayerMain>();
        // A fixed date makes the rows predictable; it has to be set before a file is opened.
        frm->RecentFileToday = QDate(2021, 3, 4);
        frm->show();  // the first show reads the list
    }
    // Uses EXPECT because the ASSERT macros return without a value and cannot stand in a function
    // that returns a QString.
    QString Lesson(const QString &name)
    {
        const QString path = home + QLatin1Char('/') + name;
        EXPECT_TRUE(fixtures::WriteFile(path.toStdString(), ThreeNoteLesson()));
        return path;
    }
    void Click(QLabel *l)
    {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), l->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), l->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        // sendEvent delivers at once and does not take ownership, so the events may live on the
        // stack and the handlers have run when Click returns.
        QApplication::sendEvent(l, &press);
        QApplication::sendEvent(l, &release);
    }
    QString home;
    std::unique_ptr<TfrmPlayerMain> frm;
};

TEST_F(RecentFilesPage, OpenedFilesAreListedMovedOnesReportedAndTickedRowsDeleted)
{
    // The ";" in the name is the list's own separator, so this row also tests the quoting when the
    // list is saved and read back.
    const QString a = Lesson(QStringLiteral("a;1.vcn"));
    const QString b = Lesson(QStringLiteral("b.vcn"));
    frm->OpenPlayerFile(a);
    frm->OpenPlayerFile(b);
    // One day later, opening the first file again must change its date only; the other row keeps
    // 2021-03-04.
    frm->RecentFileToday = QDate(2021, 3, 5);
    frm->OpenPlayerFile(a);
    const std::vector<TRecentFile> want = {{"2021-03-05", "a;1.vcn", home + "/"}, {"2021-03-04", "b.vcn", home + "/"}};
    EXPECT_EQ(frm->RecentFileRows(), want);
    QTreeWidget *lv = frm->lvRecentFile;
    ASSERT_EQ(lv->topLevelItemCount(), 2);

    // A moved file: message 103 with its name; the row stays.
    ASSERT_TRUE(QFile::rename(b, home + QStringLiteral("/moved.vcn")));
    lv->setCurrentItem(lv->topLevelItem(1));
    frm->lvRecentFileDblClick();
    QMessageBox *box = nullptr;
    // The double click handler returns while the box is still open, so the box is looked up by its
    // object name and closed from here.
    ASSERT_TRUE(WaitFor([&] {
        box = frm->findChild<QMessageBox *>(QStringLiteral("PlayerMessageBox"));
        return box != nullptr;
    }));
    EXPECT_TRUE(box->text().contains(QStringLiteral("b.vcn"))) << box->text().toStdString();
    box->close();
    EXPECT_EQ(lv->topLevelItemCount(), 2);

    // Tick all through the label, untick the first, delete the ticked.
    Click(frm->lblRecentFileAllCheck);
    EXPECT_TRUE(frm->chkRecentFileAllCheck->isChecked());
    EXPECT_EQ(lv->topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(lv->topLevelItem(1)->checkState(0), Qt::Checked);
    // Leaves only the row of the moved file ticked, so the delete must remove that one and keep
    // "a;1.vcn".
    lv->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    Click(frm->lblRecentFileDelete);
    ASSERT_EQ(lv->topLevelItemCount(), 1);
    EXPECT_EQ(lv->topLevelItem(0)->text(1), QStringLiteral("a;1.vcn"));

    // The close writes the list; a new window reads it back.
    frm->close();
    frm.reset();
    TfrmPlayerMain again;
    again.show();
    QApplication::processEvents();
    EXPECT_EQ(again.RecentFileRows(), std::vector<TRecentFile>{want[0]});
}

TEST(RecentFilesProgram, TwoStartsOfThePlayerKeepTheList)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display";
    const QString home = testenv::isolateHome();
    const QString lesson = home + QStringLiteral("/lesson.vcn");
    ASSERT_TRUE(fixtures::WriteFile(lesson.toStdString(), ThreeNoteLesson()));
    const QString list = PlayerAppDataDir() + QLatin1String(RecentFilesName);
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // The first start opens the lesson and so creates the row; the second gets no file and must
    // load the list and leave it unchanged. That is why both passes expect the same content.
    for (const QStringList &args : {QStringList{lesson}, QStringList{}}) {
        SCOPED_TRACE(args.size());
        QProcess p;
        p.setProcessEnvironment(testenv::ProgramEnvironment());
        p.start(QStringLiteral(SCRIVO_BIN_DIR "/ScrivoPlayer"), args);
        ASSERT_TRUE(p.waitForStarted(10000));
        HWND player = 0;
        // The window can exist before it is shown, hence two waits.
        ASSERT_TRUE(WaitFor([&] { return (player = FindWindow("TfrmPlayerMain", QString())) != 0; }));
        ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(player); }));
        // The caption names the lesson once it is open and listed.
        if (!args.isEmpty()) {
            ASSERT_TRUE(WaitFor([] { return FindWindow("TfrmPlayerMain", "Scrivo Player  - [ lesson.vcn ]") != 0; }));
        }
        // A regular close rather than a kill, because the list is written on closing. The file is
        // read only after the process has ended.
        ASSERT_TRUE(PostMessage(player, WM_CLOSE, 0, 0));
        ASSERT_TRUE(p.waitForFinished(30000));
        QFile f(list);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), (today + QStringLiteral(";lesson.vcn;") + home + QStringLiteral("/\n")).toUtf8());
    }
}

}  // namespace
