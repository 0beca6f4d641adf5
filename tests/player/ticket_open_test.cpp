// Download tickets in the player window: the contents named by a ticket is
// fetched from a small HTTP server on 127.0.0.1 and opened; a missing file,
// a cut-off or oversized download and an address other than http(s) are
// refused with a message, leaving no file behind.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <map>

#include "foundation/types.h"
#include "platform/media/media_player.h"
#include "player/modules/playback_module.h"
#include "player/modules/playback_state.h"
#include "player/shell/player_bookmarks.h"
#include "player/shell/player_config.h"
#include "player/shell/player_main.h"
#include "player/shell/player_progress.h"
#include "tests/common/test_env.h"
#include "tests/fixtures/bookmark_fixtures.h"
#include "tests/fixtures/contents_fixtures.h"
#include "tests/fixtures/header_fixtures.h"
#include "tests/player/player_window_test.h"

namespace {

using fixtures::Bytes;

// Answers GET requests from a table of paths; anything else is a 404.
class TinyHttpServer : public QObject {
public:
    // DeclaredLength and SendBytes are separate so that a reply can promise more than it delivers:
    // an 800-byte Body with SendBytes 100 goes out under "Content-Length: 800" and stops after 100
    // bytes.
    struct Reply {
        QByteArray Body;
        qint64 DeclaredLength = -1;  // -1: the body's; -2: none (ends at close)
        qint64 SendBytes = -1;       // -1: the whole body, then close
        bool KeepOpen = false;       // hold the connection after sending
    };
    // Keyed by the path as it stands in the request line, leading slash included. It is looked up
    // anew for each request, so a test may add or replace a route after the server has started.
    std::map<QString, Reply> Routes;
    // Counts requests whose head has arrived in full, 404 answers included. A count that stays the
    // same shows that an address was refused before anything was fetched.
    int Requests = 0;

    TinyHttpServer()
    {
        // Port 0 lets the system pick a free port. Url() reads the chosen one back, so addresses
        // are built from a live server and cannot be constants.
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting connections, so the queue is
            // emptied until it returns null.
            while (QTcpSocket *s = server_.nextPendingConnection()) {
                // The sockets stay children of this object until it goes. Their addresses serve as
                // keys in buffers_, and a later connection cannot get the address of one still
                // held.
                s->setParent(this);
                connect(s, &QTcpSocket::readyRead, this, [this, s] { Serve(s); });
            }
        });
    }
    QString Url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
    }

private:
    void Serve(QTcpSocket *s)
    {
        // A request head may arrive in pieces. They are gathered per socket, and nothing is
        // answered before the blank line that ends the head.
        buffers_[s] += s->readAll();
        if (!buffers_[s].contains("\r\n\r\n"))
            return;
        ++Requests;
        // "GET /lesson.vcn HTTP/1.1" split at the spaces gives "/lesson.vcn" at index 1. value()
        // yields an empty array when there is no second word, which then ends as a 404.
        const QByteArray path = buffers_[s].split(' ').value(1);
        const auto it = Routes.find(QString::fromLatin1(path));
        if (it == Routes.end()) {
            s->write("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found");
        } else {
            const Reply &r = it->second;
            QByteArray head = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
            // Without a length the client learns the end of the body from the close alone.
            // Otherwise -1 gives the size of Body, even when SendBytes cuts the sending short.
            if (r.DeclaredLength != -2)
                head += "Content-Length: " + QByteArray::number(r.DeclaredLength < 0 ? r.Body.size() : r.DeclaredLength)
                    + "\r\n";
            s->write(head + "\r\n");
            s->write(r.SendBytes < 0 ? r.Body : r.Body.left(r.SendBytes));
            // Returning here leaves the socket open, so the client sees neither more bytes nor an
            // end and has to wait.
            if (r.KeepOpen)
                return;
        }
        s->flush();
        // The close comes after the bytes still queued have been written. With a short SendBytes
        // the client therefore receives that part and then an early end.
        s->disconnectFromHost();
    }
    QTcpServer server_;
    std::map<QTcpSocket *, QByteArray> buffers_;
};

// Builds a small 4.3 lesson in memory. It is called once for the served body and again for the
// expected bytes, so it has to give the same result at each call. Its header title differs from
// the ticket's on purpose of the title check in ExpectOpened.
QByteArray Archive43()
{
    fixtures::ContentsHeaderValues v;
    v.MediaKind = 1;
    v.Title = u"In the archive";
    v.Version = u"4.3.0.5";
    v.BoardWidth = 800;
    v.BoardHeight = 600;
    const Bytes header = fixtures::ContentsHeaderBytes(v);
    const std::string notes = "Note1.jpg\r\n";
    const Bytes zip = fixtures::StoredZip({{.Name = "VCN.dat", .Data = header},
                                           {.Name = "StrData.dat", .Data = {}},
                                           {.Name = "Notes.inx", .Data = Bytes(notes.begin(), notes.end())}});
    return QByteArray(reinterpret_cast<const char *>(zip.data()), qsizetype(zip.size()));
}

class PlayerTicket : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip here leaves frm null, and TearDown still runs afterwards; Boxes() does not touch
        // frm and reset() accepts null.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display";
        home = testenv::isolateHome();
        frm = std::make_unique<TfrmPlayerMain>();
        http.Routes[QStringLiteral("/lesson.vcn")] = {.Body = Archive43()};
    }
    void TearDown() override
    {
        // Message boxes left by a test that stopped early are closed before the window goes, so
        // that they do not count in the next test.
        Boxes();
        frm.reset();
    }
    // The path is the same at each call, so a new ticket replaces the one before. The check is an
    // EXPECT because a function that returns a value cannot use ASSERT.
    QString WriteTicket(const Bytes &b)
    {
        const QString path = home + QStringLiteral("/lesson.vcx");
        EXPECT_TRUE(fixtures::WriteFile(path.toStdString(), b));
        return path;
    }
    // The fields are the title, the media address, the contents address and the file name. Title
    // and media address are fixed, which is why ExpectOpened can check them for any ticket made
    // here.
    Bytes Wide(const QString &contentsUrl, std::u16string name = u"lesson.vcn", uint8_t used = 0)
    {
        return fixtures::WideTicketBytes(
            {u"Ticket lesson", http.Url("/media.wma").toStdU16String(), contentsUrl.toStdU16String(), name}, used);
    }
    // Returns the texts of the visible message boxes and closes them, so a size of 1 means one
    // message since the last call. It relies on the boxes still being up after OpenPlayerFile has
    // returned.
    QStringList Boxes()
    {
        QStringList texts;
        QApplication::processEvents();
        // topLevelWidgets() returns a list of its own, so closing boxes inside the loop does not
        // disturb the iteration.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                texts << box->text();
                box->close();
            }
        QApplication::processEvents();
        return texts;
    }
    // The common end state of a ticket that worked. An ASSERT that fails in here leaves this
    // helper, not the calling test.
    void ExpectOpened(const QString &ticket)
    {
        EXPECT_TRUE(Boxes().isEmpty());
        // The ticket file is gone once used, yet ContentsPath below still names it and not the
        // downloaded archive.
        EXPECT_FALSE(QFile::exists(ticket));
        ASSERT_TRUE(frm->Module);
        EXPECT_EQ(frm->Module->Version(), cv43);
        EXPECT_EQ(frm->OpenedKind, 2);
        EXPECT_EQ(frm->ContentsPath, ticket);
        // The title comes from the ticket; the archive's own header says "In the archive".
        EXPECT_EQ(frm->windowTitle(), QStringLiteral("Scrivo Player - [ Ticket lesson ]"));
        // TempDir is joined with no slash between, so it has to end in one.
        QFile downloaded(TempDir + QStringLiteral("lesson.vcn"));
        ASSERT_TRUE(downloaded.open(QIODevice::ReadOnly));
        EXPECT_EQ(downloaded.readAll(), Archive43());
        EXPECT_FALSE(QFile::exists(TempDir + QStringLiteral("lesson.vcn.part")));
        EXPECT_EQ(frm->MediaPlayer->URL(), http.Url("/media.wma"));
    }
    QString home;
    TinyHttpServer http;
    std::unique_ptr<TfrmPlayerMain> frm;
};

TEST_F(PlayerTicket, AWideTicketIsDownloadedAndOpened)
{
    // Folder parts of the file name are dropped: the download lands in TempDir.
    const QString ticket = WriteTicket(Wide(http.Url("/lesson.vcn"), u"..\\..\\lesson.vcn"));
    // Window and server share this thread. The request can be answered only because OpenPlayerFile
    // lets events run while it downloads, and the result is complete when it returns.
    frm->OpenPlayerFile(ticket);
    ExpectOpened(ticket);
    EXPECT_EQ(frm->Ticket.ContentsName, QStringLiteral("lesson.vcn"));
}

TEST_F(PlayerTicket, AScrambledTicketIsDownloadedAndOpened)
{
    // The same four fields in narrow strings and the other layout; the outcome must not differ
    // from that of the wide ticket.
    const QString ticket = WriteTicket(fixtures::ScrambledTicketBytes(
        {"Ticket lesson", http.Url("/media.wma").toStdString(), http.Url("/lesson.vcn").toStdString(), "lesson.vcn"}));
    frm->OpenPlayerFile(ticket);
    ExpectOpened(ticket);
}

TEST_F(PlayerTicket, FailedDownloadsAreRefusedWithoutLeavingAFile)
{
    const QByteArray body = Archive43();
    http.Routes[QStringLiteral("/cut.vcn")] = {.Body = body.left(800), .SendBytes = 100};  // under the cap
    http.Routes[QStringLiteral("/big.vcn")] = {.Body = body};
    http.Routes[QStringLiteral("/big-unsized.vcn")] = {.Body = body, .DeclaredLength = -2};
    // One byte less than the archive, the smallest excess there is. The 800-byte reply stays below
    // it and so fails for being cut off, not for its size.
    frm->DownloadLimits.MaxBytes = body.size() - 1;
    frm->DownloadLimits.TimeoutMs = 10000;
    struct Case {
        const char *label;
        QString url;
        bool reachesServer;
    };
    const Case cases[] = {
        {"404", http.Url("/missing.vcn"), true},
        {"cut off", http.Url("/cut.vcn"), true},
        {"over the cap", http.Url("/big.vcn"), true},
        {"over the cap, no length", http.Url("/big-unsized.vcn"), true},
        {"file address", QStringLiteral("file:///etc/passwd"), false},
        {"ftp address", QStringLiteral("ftp://127.0.0.1/lesson.vcn"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Taken anew in each round because the server keeps counting over the whole loop. The
        // comparison at the end asks for more requests, not for exactly one.
        const int before = http.Requests;
        const QString ticket = WriteTicket(Wide(c.url));
        frm->OpenPlayerFile(ticket);
        EXPECT_EQ(Boxes().size(), 1);
        EXPECT_FALSE(QFile::exists(ticket));
        EXPECT_FALSE(frm->Module);
        // The version is a global outside the window, so it is checked apart from Module.
        EXPECT_EQ(player::ContentsVersion, cvNone);
        EXPECT_EQ(frm->OpenedKind, 0);
        EXPECT_FALSE(QFile::exists(TempDir + QStringLiteral("lesson.vcn")));
        EXPECT_FALSE(QFile::exists(TempDir + QStringLiteral("lesson.vcn.part")));
        EXPECT_EQ(http.Requests > before, c.reachesServer);
    }
}

TEST_F(PlayerTicket, CancelInTheProgressWindowEndsTheDownload)
{
    http.Routes[QStringLiteral("/slow.vcn")] = {.Body = Archive43(), .SendBytes = 100, .KeepOpen = true};
    // Twice the limit checked below: a return within 30 s shows that the click ended the download
    // and not the timeout.
    frm->DownloadLimits.TimeoutMs = 60000;
    // The click comes while the download waits for the rest of the body.
    QTimer::singleShot(500, frm.get(), [this] {
        // This runs inside OpenPlayerFile, from the events it lets through, so the progress window
        // must be up at this moment.
        EXPECT_TRUE(frm->frmProgress->isVisible());
        EXPECT_TRUE(frm->frmProgress->btnCancel->isVisible());
        frm->frmProgress->btnCancel->click();
    });
    QElapsedTimer t;
    t.start();
    frm->OpenPlayerFile(WriteTicket(Wide(http.Url("/slow.vcn"))));
    EXPECT_LT(t.elapsed(), 30000);
    EXPECT_EQ(Boxes().size(), 1);
    EXPECT_FALSE(frm->Module);
    EXPECT_FALSE(frm->frmProgress->isVisible());
    EXPECT_FALSE(QFile::exists(TempDir + QStringLiteral("lesson.vcn")));
    EXPECT_FALSE(QFile::exists(TempDir + QStringLiteral("lesson.vcn.part")));
}

TEST_F(PlayerTicket, UsedOrMalformedTicketsOpenNothing)
{
    // Used: deleted quietly. An empty address: nothing to fetch.
    for (const Bytes &b : {Wide(http.Url("/lesson.vcn"), u"lesson.vcn", 1), Wide(QString())}) {
        const QString ticket = WriteTicket(b);
        frm->OpenPlayerFile(ticket);
        EXPECT_TRUE(Boxes().isEmpty());
        EXPECT_FALSE(QFile::exists(ticket));
        EXPECT_FALSE(frm->Module);
    }
    // Neither layout's size, a name that is no file name, a field that is not hex text.
    Bytes badHex = fixtures::ScrambledTicketBytes({"a", "b", "c", "d"});
    // One character of the scrambled text becomes a letter that is no hex digit; the rest of the
    // ticket stays well formed.
    badHex[1] = 'Z';
    for (const Bytes &b : {Bytes(1500, 1), Wide(http.Url("/lesson.vcn"), u"dir/.."), badHex}) {
        frm->OpenPlayerFile(WriteTicket(b));
        EXPECT_EQ(Boxes().size(), 1);
        EXPECT_FALSE(frm->Module);
    }
    // Covers both loops: even the tickets with a good address were turned away before any request.
    EXPECT_EQ(http.Requests, 0);
}

// A downloaded lesson that carries the members a contents file keeps its
// bookmarks and last position in: a ticket reads neither, asks nothing and
// writes nothing back.
TEST_F(PlayerTicket, ATicketLessonGetsNoBookmarksNoResumeAndWritesNothingBack)
{
    if (const QString why = PlayerWindowUnavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    // With the setting off, a missing resume question would prove nothing.
    PlayerConfig.UsePlayPos = true;
    QTemporaryDir members;
    // Both members have to be in the folder before OneNoteLesson43 packs it. They name the same
    // position, 3.5.
    ASSERT_TRUE(
        fixtures::WriteFile((members.path() + "/Bookmark.dat").toStdString(),
                            fixtures::BookmarkFile({{.Name = "Kept", .MediaPos = 3.5, .NoteName = "NoteA.jpg"}})));
    ASSERT_TRUE(fixtures::WriteFile((members.path() + "/ViewTime.dat").toStdString(), Bytes{'3', '.', '5'}));
    const Bytes lesson = fixtures::OneNoteLesson43(members.path().toStdString(), 1, fixtures::EncodedWma(216, 0.1));
    const QByteArray served(reinterpret_cast<const char *>(lesson.data()), qsizetype(lesson.size()));
    http.Routes[QStringLiteral("/lesson.vcn")] = {.Body = served};
    const Bytes sound = fixtures::EncodedWma(216, 0.1);
    // This test waits for playback, so the sound needs a route too; the others compare just the
    // address.
    http.Routes[QStringLiteral("/media.wma")] = {
        .Body = QByteArray(reinterpret_cast<const char *>(sound.data()), qsizetype(sound.size()))};
    // A resume question would wait for an answer: one is noted and refused.
    int questions = 0;
    QTimer watch;
    // The timer also fires while a modal box runs its own event loop, so a question cannot block
    // the test.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                ++questions;
                box->reject();
            }
    });
    watch.start(100);

    const QString ticket = WriteTicket(Wide(http.Url("/lesson.vcn")));
    frm->show();
    frm->OpenPlayerFile(ticket);
    ASSERT_TRUE(frm->Module);
    ASSERT_TRUE(testenv::WaitFor([&] { return frm->MediaPlayer->PlayState() == scrivo::media::wmppsPlaying; }))
        << frm->MediaPlayer->Error().toStdString();
    EXPECT_EQ(questions, 0);
    EXPECT_TRUE(player::BookmarkList.empty());
    // Gives the window a bookmark of its own, something it could write back when it closes.
    frm->lblBookmarkAddClick();
    EXPECT_EQ(player::BookmarkList.size(), 1U);

    const QString downloaded = TempDir + QStringLiteral("lesson.vcn");
    // Compared before closing as well, so that a later difference can only come from the closing.
    ASSERT_EQ(fixtures::ReadFile(downloaded.toStdString()), lesson);
    frm->close();
    EXPECT_EQ(questions, 0);
    EXPECT_FALSE(QFile::exists(ticket));
    // The file may be gone after the close; if it is still there, its bytes must be unchanged.
    if (QFile::exists(downloaded))
        EXPECT_EQ(fixtures::ReadFile(downloaded.toStdString()), lesson);
}

}  // namespace
