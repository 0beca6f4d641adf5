// The upload dialog against scripted servers on 127.0.0.1: login, categories,
// requests, the file's bytes on the wire, progress, cancel, and servers that
// misbehave.
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "foundation/types.h"
#include "tests/common/lesson_recording.h"
#include "tests/common/test_env.h"
#include "tests/toolwindows/upload_peer.h"
#include "toolwindows/send_contents.h"
#include "toolwindows/upload_packet.h"

using namespace uploadtest;
using lessontest::Button;

namespace {

// Runs the upload dialog against a TPeer whose script plays the server over a local socket.
// Welcome and ServeFiles are the two halves of a normal session, login with categories and then
// file requests, and scripts combine them or break off to act out a failure. A script records what
// it receives as notes, while the test fills in the dialog, calls its button handlers and reads
// its panels and the caught message boxes. Where a whole session's notes are compared, the test
// first closes the dialog and waits for peer.Done, because the script may still be adding to them.
const QString Password = QStringLiteral("Zq7-secret-pass");

// Joins the parts of a packet as command|value|text, so the header of a 5000-byte file reads
// \"10|5000|second.vcn\".
QString Note(const TPacket &p) { return QStringLiteral("%1|%2|%3").arg(p.Command).arg(p.Value).arg(p.Text); }

// A file that cannot be opened gives the hash of empty input rather than an error.
QByteArray Sha(const QString &path)
{
    QFile f(path);
    QCryptographicHash h(QCryptographicHash::Sha256);
    if (f.open(QIODevice::ReadOnly))
        h.addData(&f);
    return h.result();
}

// Reads the login and accepts it, then lists Maths, Art and Music.
bool Welcome(TConn &c, TPeer &p)
{
    TPacket k;
    if (!c.ReadPacket(k))
        return false;
    // Notes the command code alone, because the text of the login packet carries the password.
    p.Note(QStringLiteral("login %1").arg(k.Command));
    // The percent signs check that the name is shown as it stands and never used as a format; the
    // window title must contain them unchanged.
    c.Send(4, QStringLiteral("Ms Smith %d %s"));
    if (!c.ReadPacket(k))
        return false;
    p.Note(Note(k));
    // The empty entry sends code 6 without text, ahead of the list. \"broken\" has no semicolon
    // and must be dropped, which leaves three categories. \"20;Art;Design\" must be split at the
    // first semicolon only, into the ID 20 and the name \"Art;Design\".
    for (const char *item : {"", "10;Maths", "broken", "20;Art;Design", "30;Music"})
        if (*item)
            c.Send(7, QString::fromLatin1(item));
        else
            c.Send(6);
    return true;
}

// Serves requests: "ready", the file read in pieces, "done".
void ServeFiles(TConn &c, TPeer &p, int files, qint64 piece = 1 << 20, int pauseMs = 0)
{
    TPacket k;
    for (int i = 0; i < files; ++i) {
        if (!c.ReadPacket(k))
            return;
        p.Note(Note(k));
        c.Send(8);
        if (!c.ReadPacket(k))
            return;
        // This second packet announces the file by size and name. Its size is not passed on to
        // ReadFile, so the length noted below is a separate check of what came over the wire.
        p.Note(Note(k));
        qint64 length = -1;
        const QByteArray sha = c.ReadFile(length, piece, pauseMs);
        p.Note(QStringLiteral("file %1 %2").arg(length).arg(QString::fromLatin1(sha.toHex())));
        // Sent after the hash has been noted, so the file's note exists before the client can
        // learn that the upload is done.
        c.Send(11);
    }
}

// Gives each test its own home folder, reset globals, a scratch folder for upload files and an
// answerer for message boxes. The helpers work through the dialog's own edits and handlers, so its
// checks and enabling rules run as they would for a user.
class UploadDialog : public ::testing::Test {
public:
    void SetUp() override
    {
        home = testenv::isolateHome();
        ResetAllGlobals();
        ASSERT_TRUE(dir.isValid());
        Info.ServerIP = QStringLiteral("127.0.0.1");
        // The timeout is static and one test lowers it, so it is set again before each test.
        TfrmSendContents::ConnectTimeoutMs = 10000;
    }

    QString MakeFile(const QString &name, qint64 size, bool random = true)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        if (random) {
            QByteArray b(int(size), '\0');
            // The fixed seed gives the same bytes on every run. Only whole 4-byte words are
            // filled, so up to three bytes at the end stay zero: of 307217 bytes, 307216 are
            // random and the last is 0.
            QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(b.data()), int(size / 4));
            f.write(b);
        } else {
            // The 2 GB file must take this branch, because its size does not fit the int used for
            // the buffer above.
            f.resize(size);  // sparse
        }
        return path;
    }

    std::unique_ptr<TfrmSendContents> Open(quint16 port)
    {
        Info.ServerPort = port;
        auto d = std::make_unique<TfrmSendContents>();
        d->show();
        return d;
    }

    static void Login(TfrmSendContents &d, const QString &id = QStringLiteral("teacher"))
    {
        d.edtUserID->setText(id);
        d.edtPW->setText(Password);
        d.btnLoginClick();
    }

    // Waits for exactly three entries, so a script used with this helper has to send three valid
    // categories.
    static bool WaitForCategories(TfrmSendContents &d)
    {
        return testenv::WaitFor([&] { return d.cbCategory->count() == 3; }, 15000);
    }

    // A category of -1 selects nothing, which is how a test asks for the refusal of a request
    // without a subject.
    static void Request(TfrmSendContents &d, const QString &path, int category, const QString &title,
                        const QString &desc = {})
    {
        d.edtFileName->setText(path);
        d.cbCategory->setCurrentIndex(category);
        d.edtTitle->setText(title);
        d.edtDesc->setText(desc);
        d.btnTransClick();
    }

    bool WaitForBox(const QString &text, int timeoutMs = 20000)
    {
        return testenv::WaitFor([&] { return boxes.Texts.contains(text); }, timeoutMs);
    }

    static QString State(TfrmSendContents &d) { return d.Panels[0]->text(); }

    QString home;
    QTemporaryDir dir;
    QString answerNo;  // the question answered No; every other box Yes or OK
    // Called for each box and reads answerNo at that moment, so a test can change its answer
    // between two boxes. The comparison with answerNo comes first; otherwise a cancel question
    // would get Yes even when No is wanted.
    lessontest::TBoxAnswerer boxes{[this](const QString &t) {
        return std::pair{t == answerNo ? Button::No : t.contains("cancel?") ? Button::Yes : Button::Ok, 0};
    }};
};

TEST_F(UploadDialog, SendsTwoFilesOverOneConnection)
{
    const QString one = MakeFile(QStringLiteral("lesson.vcn"), 300 * 1024 + 17);
    const QString two = MakeFile(QStringLiteral("second.vcn"), 5000);
    TPeer peer([](TConn &c, TPeer &p) {
        if (!Welcome(c, p))
            return;
        ServeFiles(c, p, 2);
        p.Note(c.ClosedByClient() ? "closed" : "still open");
    });
    auto d = Open(peer.Port);
    EXPECT_EQ(State(*d), "Not connected");
    EXPECT_FALSE(d->btnTrans->isEnabled());
    Login(*d);
    ASSERT_TRUE(WaitForCategories(*d));
    EXPECT_EQ(State(*d), "Connected");
    EXPECT_EQ(d->btnLogin->text(), "Logout");
    EXPECT_FALSE(d->edtUserID->isEnabled());
    EXPECT_EQ(d->windowTitle(), "Remote Transmission - Welcome Ms Smith %d %s");
    // The IDs are kept beside the visible names in the same order, so an index in the combo box
    // also finds the ID to send.
    EXPECT_EQ(d->CategoryIDs, QStringList({"10", "20", "30"}));
    EXPECT_EQ(d->cbCategory->itemText(1), "Art;Design");
    EXPECT_EQ(d->cbCategory->currentIndex(), -1);

    // Speed and remaining time of one timer tick: chunks of 32768 bytes, KB of
    // 1000 bytes, seconds rounded half to even; no chunk leaves both as they were.
    const struct {
        int Left;
        int Chunks;
        const char *Speed;
        const char *Remaining;
    } ticks[] = {
        {100000000, 3, "Speed: 98.30 KB/s", "Remaining time: 00:16:57"},
        {81920, 1, "Speed: 32.77 KB/s", "Remaining time: 00:00:02"},   // 2.5 s
        {114688, 1, "Speed: 32.77 KB/s", "Remaining time: 00:00:04"},  // 3.5 s
        {5, 0, "Speed: 32.77 KB/s", "Remaining time: 00:00:04"},
    };
    for (const auto &t : ticks) {
        // The fixed 1000 stands for bytes already sent, which leaves t.Left to go. In the first
        // row 3 chunks are 98304 bytes, shown as 98.30 KB/s, and 100000000 / 98304 is about 1017
        // seconds, or 00:16:57.
        d->MaxValue = t.Left + 1000;
        d->PrevWorkCount = 1000;
        // Timer1Timer is called directly while nothing is being sent, so the figures depend on
        // these three fields and not on the clock.
        d->SendCount = t.Chunks;
        d->Timer1Timer();
        EXPECT_EQ(d->Panels[1]->text(), t.Speed);
        EXPECT_EQ(d->Panels[2]->text(), t.Remaining);
    }

    Request(*d, one, 1, QStringLiteral("Fractions"));
    ASSERT_TRUE(WaitForBox("Uploading is finished."));
    EXPECT_EQ(State(*d), "Connected");
    EXPECT_FALSE(d->ProgressBar->isVisible());
    EXPECT_TRUE(d->btnTrans->isEnabled());
    EXPECT_EQ(d->btnClose->text(), "Close");

    // The texts pile up, so without this the next wait would be satisfied at once by the first
    // upload's message.
    boxes.Texts.clear();
    Request(*d, two, 2, QStringLiteral("Ratios"), QStringLiteral("Part two"));
    ASSERT_TRUE(WaitForBox("Uploading is finished."));
    d->btnCloseClick();
    ASSERT_TRUE(testenv::WaitFor([&] { return peer.Done.load(); }, 15000));
    // Category index 1 is sent as its ID, 20. The first request has no description, so its title
    // appears twice, while the second carries its own. Both uploads follow a single login, which
    // shows that the connection was reused.
    EXPECT_EQ(peer.Notes(),
              QStringList({"login 3", "6|0|", "8|0|lesson.vcn;20;Fractions;Fractions", "10|307217|lesson.vcn",
                           "file 307217 " + Sha(one).toHex(), "8|0|second.vcn;30;Ratios;Part two", "10|5000|second.vcn",
                           "file 5000 " + Sha(two).toHex(), "closed"}));
    EXPECT_FALSE(d->isVisible());
    // The box for remembering the ID was never ticked, so closing must leave no ID behind.
    EXPECT_FALSE(Info.SaveID);
    EXPECT_EQ(Info.SavedID, "");
}

TEST_F(UploadDialog, LargeFileToASlowReaderShowsProgressAndCanBeCancelled)
{
    const QString big = MakeFile(QStringLiteral("big.vcn"), 64 << 20);
    TPeer peer([](TConn &c, TPeer &p) {
        if (!Welcome(c, p))
            return;
        // 64 MB in pieces of 256 KB makes 256 pieces, and a 12 ms pause for each stretches the
        // transfer to about 3 seconds. That leaves time for speed readings to appear.
        ServeFiles(c, p, 1, 256 << 10, 12);
        TPacket k;
        // The second request is answered with a ready but never with a done, so it cannot finish
        // and is still running when the test cancels it.
        if (c.ReadPacket(k)) {
            p.Note(Note(k));
            c.Send(8);
        }
        p.Note(c.ClosedByClient(20000) ? "closed" : "still open");
    });
    auto d = Open(peer.Port);
    Login(*d);
    ASSERT_TRUE(WaitForCategories(*d));
    Request(*d, big, 0, QStringLiteral("Big"));
    ASSERT_TRUE(testenv::WaitFor([&] { return d->bSending; }, 10000));
    EXPECT_EQ(State(*d), "On transmission");
    EXPECT_EQ(d->btnClose->text(), "Cancel");
    EXPECT_FALSE(d->btnLogin->isEnabled());
    EXPECT_FALSE(d->close());  // the window's own close is refused
    EXPECT_TRUE(d->isVisible());

    QList<int> seen;
    QStringList speeds;
    QStringList remaining;
    ASSERT_TRUE(testenv::WaitFor(
        [&] {
            // A value is stored only when it differs from the last one, so the size of the list
            // counts visible steps and a step backwards would break the sorted order checked
            // below.
            if (seen.isEmpty() || seen.last() != d->ProgressBar->value())
                seen << d->ProgressBar->value();
            if (!d->Panels[1]->text().isEmpty() && !speeds.contains(d->Panels[1]->text())) {
                // Both lists grow together, so their first entries are read in the same pass.
                speeds << d->Panels[1]->text();
                remaining << d->Panels[2]->text();
            }
            return boxes.Texts.contains("Uploading is finished.");
        },
        60000, 5));
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_GT(seen.size(), 10);  // the window kept up with the transfer
    EXPECT_EQ(seen.last(), 100);
    ASSERT_FALSE(speeds.isEmpty());
    EXPECT_TRUE(QRegularExpression(R"(^Speed: \d+\.\d\d KB/s$)").match(speeds.first()).hasMatch())
        << speeds.first().toStdString();
    EXPECT_TRUE(QRegularExpression(R"(^Remaining time: \d\d:[0-5]\d:[0-5]\d$)").match(remaining.first()).hasMatch())
        << remaining.first().toStdString();

    // A second one, cancelled: No keeps it going, Yes ends it.
    boxes.Texts.clear();
    answerNo = "It is under transmitting the contents, Will you do  cancel?";
    Request(*d, big, 0, QStringLiteral("Again"));
    ASSERT_TRUE(testenv::WaitFor([&] { return d->bSending; }, 10000));
    d->btnCloseClick();
    EXPECT_TRUE(boxes.Texts.contains(answerNo));
    EXPECT_TRUE(d->bSending);
    EXPECT_TRUE(d->isVisible());
    // With no question marked for No, the answerer falls through to its rule for cancel questions
    // and says Yes.
    answerNo.clear();
    d->btnCloseClick();
    EXPECT_FALSE(d->isVisible());
    EXPECT_FALSE(d->bSending);
    ASSERT_TRUE(testenv::WaitFor([&] { return peer.Done.load(); }, 30000));
    EXPECT_EQ(peer.Notes().last(), "closed");
    // The texts were cleared before this upload, so a finished message here could come only from
    // the cancelled one.
    EXPECT_EQ(boxes.Texts.filter("finished").size(), 0);
}

TEST_F(UploadDialog, MisbehavingServersEndCleanly)
{
    const QString file = MakeFile(QStringLiteral("lesson.vcn"), 4 << 20);
    const QString huge = MakeFile(QStringLiteral("huge.vcn"), qint64(1) << 31, false);
    const QString cutOff = QStringLiteral("The network connection failure to facilitate the operation failed.");
    using TDrive = std::function<void(UploadDialog &, TfrmSendContents &)>;
    const auto login = [](UploadDialog &, TfrmSendContents &d) { Login(d); };
    const auto send = [&file](UploadDialog &, TfrmSendContents &d) {
        Login(d);
        ASSERT_TRUE(WaitForCategories(d));
        Request(d, file, 0, QStringLiteral("T"));
    };
    // Each row pairs a server script with the steps taken in the dialog, then gives the expected
    // error box, connection state and notes. A null script has no notes to check.
    const struct {
        const char *Name;
        bool Listen;
        TPeer::TScript Script;
        TDrive Drive;
        QString Box;    // the error shown, empty for none
        QString State;  // panel 0 at the end
        QStringList Notes;
    } cases[] = {
        {"login refused",
         true,
         [](TConn &c, TPeer &p) {
             TPacket k;
             c.ReadPacket(k);
             c.Send(5);
             p.Note(c.ClosedByClient() ? "closed" : "open");
         },
         login,
         "The ID is not registered or the ID, Password are wrong.",
         "Not connected",
         {"closed"}},
        {"unknown codes, a ready and a done nobody asked for",
         true,
         [](TConn &c, TPeer &p) {
             TPacket k;
             c.ReadPacket(k);
             // These codes arrive before the login is accepted, among them a ready (8) and a done
             // (11). The dialog has to pass over them and still take the late acceptance, which
             // the 6 that follows proves.
             for (int code : {0, 1, 2, 9, 99, 255, 8, 11})
                 c.Send(code, QStringLiteral("x"));
             c.Send(4, QStringLiteral("Late"));
             c.ReadPacket(k);
             p.Note(Note(k));
             for (const char *item : {"1;A", "2;B", "3;C"})
                 c.Send(7, QString::fromLatin1(item));
             // Listens for another 1.5 seconds, so a file packet prompted by the stray ready would
             // be noticed.
             p.Note(c.ReadPacket(k, 1500) ? Note(k) : QStringLiteral("nothing more"));
             c.ClosedByClient();
         },
         [](UploadDialog &, TfrmSendContents &d) {
             Login(d);
             ASSERT_TRUE(WaitForCategories(d));
         },
         {},
         "Connected",
         {"6|0|", "nothing more"}},
        {"silent for 6 s after the login",
         true,
         [](TConn &c, TPeer &p) {
             TPacket k;
             c.ReadPacket(k);
             // WaitForCategories allows 15 seconds, so the pause fits inside the wait; the dialog
             // must not give up on the connection by itself.
             std::this_thread::sleep_for(std::chrono::seconds(6));
             c.Send(4);
             c.ReadPacket(k);
             p.Note(Note(k));
             for (const char *item : {"1;A", "2;B", "3;C"})
                 c.Send(7, QString::fromLatin1(item));
             c.ClosedByClient();
         },
         [](UploadDialog &, TfrmSendContents &d) {
             Login(d);
             ASSERT_TRUE(WaitForCategories(d));
         },
         {},
         "Connected",
         {"6|0|"}},
        {"ready cut off half-way",
         true,
         [](TConn &c, TPeer &p) {
             Welcome(c, p);
             TPacket k;
             c.ReadPacket(k);
             // Sends just the first 200 bytes of a ready packet and then lets the script end, so
             // the client is left with an incomplete packet.
             c.Write(TConn::Packet(8).left(200));
         },
         send,
         cutOff,
         "Not connected",
         {}},
        {"stall, then a reset in the middle of the file",
         true,
         [](TConn &c, TPeer &p) {
             Welcome(c, p);
             TPacket k;
             c.ReadPacket(k);
             c.Send(8);
             c.ReadPacket(k);
             QByteArray some(100 * 1024, '\0');
             // Takes 100 KB of a 4 MB file and then stops reading, so the reset meets a client
             // that still has most of the file to send.
             p.Note(c.Read(some.data(), some.size()) ? "some read" : "nothing");
             std::this_thread::sleep_for(std::chrono::seconds(1));
             c.Reset();
         },
         send,
         cutOff,
         "Not connected",
         {"some read"}},
        {"ready for a request with no file name",
         true,
         [](TConn &c, TPeer &p) {
             Welcome(c, p);
             TPacket k;
             c.ReadPacket(k);
             p.Note(Note(k));
             c.Send(8);
             p.Note(c.ClosedByClient() ? "closed" : "open");
         },
         [](UploadDialog &, TfrmSendContents &d) {
             Login(d);
             ASSERT_TRUE(WaitForCategories(d));
             // An empty file name does not stop the request from going out; the failure comes when
             // the server's ready asks for a file that is not there.
             Request(d, {}, 2, QStringLiteral("T"), QStringLiteral("D"));
         },
         cutOff,
         "Not connected",
         {";30;T;D", "closed"}},
        {"requests refused before they go",
         true,
         [](TConn &c, TPeer &p) {
             Welcome(c, p);
             TPacket k;
             // Waits 3 seconds for a packet that must not come, since all four requests have to be
             // refused inside the dialog.
             p.Note(c.ReadPacket(k, 3000) ? Note(k) : QStringLiteral("no request"));
         },
         [&huge, &file](UploadDialog &t, TfrmSendContents &d) {
             Login(d);
             ASSERT_TRUE(WaitForCategories(d));
             Request(d, file, -1, QStringLiteral("T"));
             Request(d, file, 0, QStringLiteral("a;b"));
             Request(d, file, 0, QStringLiteral("T"), QStringLiteral("x;y"));
             // The file is exactly 2^31 bytes, one more than a signed 32-bit number can hold, so
             // it tests the limit itself.
             Request(d, huge, 0, QStringLiteral("T"));
             EXPECT_EQ(t.boxes.Texts,
                       QStringList({"Choose a subject first.", "Name and description may not contain \";\".",
                                    "Name and description may not contain \";\".",
                                    "The file is too large to send: it must be smaller than 2 GB."}));
             EXPECT_EQ(State(d), "Connected");
             // The row expects no error box, and the loop checks that the list is empty, so the
             // four refusals just verified are removed.
             t.boxes.Texts.clear();
         },
         {},
         "Connected",
         {"no request"}},
        {"nobody listening", false, nullptr, login, "Can not find server.", "Not connected", {}},
        {"a connect that never completes",
         true,
         nullptr,
         [](UploadDialog &, TfrmSendContents &d) {
             // The loop does not put the timeout back, so a row added after this one would also
             // run with 500 ms.
             TfrmSendContents::ConnectTimeoutMs = 500;
             Login(d);
             EXPECT_FALSE(d.btnLogin->isEnabled());
         },
         "Can not find server.",
         "Not connected",
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        boxes.Texts.clear();
        Info.ServerIP = QStringLiteral("127.0.0.1");
        {
            // Declared before the dialog, so it is destroyed after it and the server outlives the
            // client.
            TPeer peer(c.Script, c.Listen);
            auto d = Open(peer.Port);
            c.Drive(*this, *d);
            if (!c.Box.isEmpty()) {
                EXPECT_TRUE(WaitForBox(c.Box)) << boxes.Texts.join('\n').toStdString();
            } else {
                EXPECT_EQ(boxes.Texts, QStringList());
            }
            EXPECT_EQ(State(*d), c.State);
            EXPECT_FALSE(d->bSending);
            // Closing comes before the wait for Done, because several scripts end only once the
            // client has closed the connection.
            d->btnCloseClick();
            EXPECT_FALSE(d->isVisible());
            if (c.Script) {
                EXPECT_TRUE(testenv::WaitFor([&] { return peer.Done.load(); }, 20000));
            }
            // filter matches parts of strings, so an expected note may be a fragment, such as
            // \";30;T;D\" without the command and value before it. It must occur in exactly one
            // note.
            for (const QString &n : c.Notes)
                EXPECT_TRUE(peer.Notes().filter(n).size() == 1)
                    << n.toStdString() << " in " << peer.Notes().join(',').toStdString();
        }
    }
}

TEST_F(UploadDialog, ClosingWhileConnectingDoesNotWait)
{
    TPeer full(nullptr);  // its connects never complete
    // Goes through the dialog's Close handler first and the window's own close second. Unlike
    // during an upload, the window's close must be accepted here.
    for (const bool button : {true, false}) {
        auto d = Open(full.Port);
        Login(*d);
        ASSERT_FALSE(d->btnLogin->isEnabled());
        QCoreApplication::processEvents();
        EXPECT_EQ(d->TCPClient->state(), QAbstractSocket::ConnectingState);
        if (button)
            d->btnCloseClick();
        else
            EXPECT_TRUE(d->close());
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(State(*d), "Not connected");
        EXPECT_EQ(d->TCPClient->state(), QAbstractSocket::UnconnectedState);
        // Gives a late signal from the abandoned connect the chance to open an error box before
        // the list is checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(boxes.Texts, QStringList());
    }
}

TEST_F(UploadDialog, OnlyAContentsFileIsOffered)
{
    // The extension is matched without regard to case, and it needs its dot: \"/rec/vcn\" merely
    // ends in the same letters and is not offered.
    const std::pair<const char *, bool> cases[] = {
        {"/rec/lesson.vcn", true},  {"/rec/LESSON.VCN", true}, {"/rec/a.Vcn", true},
        {"/rec/screen.wmv", false}, {"/rec/vcn", false},       {"", false},
    };
    for (const auto &[name, offered] : cases) {
        // Set before the dialog is made, because the file name edit is already checked straight
        // after construction.
        ContentsFileName = QString::fromLatin1(name);
        TfrmSendContents d;
        EXPECT_EQ(d.edtFileName->text(), offered ? ContentsFileName : QString()) << name;
    }
}

TEST_F(UploadDialog, OnlyTheIdIsRememberedAndThePasswordIsWrittenNowhere)
{
    TPeer peer([](TConn &c, TPeer &p) {
        TPacket k;
        c.ReadPacket(k);
        // Noted before the refusal is sent, so the note is there once the error box appears and no
        // wait for Done is needed.
        p.Note(k.Text);
        c.Send(5);
    });
    {
        auto d = Open(peer.Port);
        d->chkSaveID->setChecked(true);
        Login(*d, QStringLiteral("teacher7"));
        ASSERT_TRUE(WaitForBox("The ID is not registered or the ID, Password are wrong."));
        d->btnCloseClick();
    }
    EXPECT_EQ(peer.Notes(), QStringList({"teacher7;" + Password}));  // in clear, to the server only
    EXPECT_TRUE(Info.SaveID);
    EXPECT_EQ(Info.SavedID, "teacher7");
    // Searches the home and scratch folders, hidden files included. The password is looked for
    // both as UTF-8 and as the 16-bit units QString holds in memory, since a file written in
    // either form would give it away.
    for (const QString &root : {home, dir.path()})
        for (QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
            QFile f(it.next());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            EXPECT_FALSE(
                bytes.contains(Password.toUtf8())
                || bytes.contains(QByteArray(reinterpret_cast<const char *>(Password.utf16()), Password.size() * 2)))
                << f.fileName().toStdString();
        }

    // A new dialog has to fill itself from Info: the tick and the ID come back, the password edit
    // stays empty. Closing it with the tick removed must also erase the stored ID.
    TfrmSendContents again;
    EXPECT_TRUE(again.chkSaveID->isChecked());
    EXPECT_EQ(again.edtUserID->text(), "teacher7");
    EXPECT_EQ(again.edtPW->text(), "");
    again.chkSaveID->setChecked(false);
    again.btnCloseClick();
    EXPECT_FALSE(Info.SaveID);
    EXPECT_EQ(Info.SavedID, "");
}

// The trace of a whole session names codes and lengths, never the password.
TEST(UploadTrace, ThePasswordNeverReachesTheTrace)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SCRIVO_TRACE"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    // Starts this same test program again with a filter for one test, so the trace setting applies
    // to the child alone and its entire output can be searched.
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_filter=UploadDialog.SendsTwoFilesOverOneConnection")});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QByteArray err = p.readAllStandardError();
    // The text after << is evaluated only when the check fails. On success the standard output is
    // therefore still unread for the last check below.
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString();
    // The 23 units are \"teacher\" (7), the semicolon (1) and the password (15). Finding this line
    // also proves that tracing was on, without which the search for the password would pass on an
    // empty trace.
    EXPECT_TRUE(err.contains("upload: send code 3, value 0, text of 23 units")) << err.toStdString();
    EXPECT_FALSE(err.contains(Password.toUtf8()));
    EXPECT_FALSE(p.readAllStandardOutput().contains(Password.toUtf8()));
}

}  // namespace
