// Messages, window look-up and the named mutex between real processes, and
// the frame format of the local sockets.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QtEndian>

#include <memory>

#include "platform/form.h"
#include "platform/ipc_channel.h"
#include "platform/ipc_wire.h"
#include "platform/messages.h"
#include "platform/single_instance.h"
#include "tests/platform/peer_process.h"

using namespace scrivo::ipc;

using namespace peertest;

// The handle and the COPYDATASTRUCT are used twice: first against the live peer, which answers 77
// and exits, then against the dead one, where every call has to fail cleanly.
TEST(IpcProcess, CopyDataPathReachesTheFirstInstance)
{
    Peer peer(Window(QStringLiteral("TfrmCanvas"), QStringLiteral("Scrivo"))
              << QStringLiteral("--exit-after-copydata"));
    const HWND expected = peer.Ready();
    ASSERT_NE(expected, 0u);

    const HWND h = FindWindow(QStringLiteral("TfrmCanvas"), QString());
    ASSERT_EQ(h, expected);
    // A window handle carries the process id of its owner, so the owner can be read from the
    // handle alone and compared with the pid of the started process.
    EXPECT_EQ(scrivo::msg::HandleProcess(h), peer.proc.processId());
    EXPECT_TRUE(IsWindow(h));
    EXPECT_EQ(GetClassName(h), QStringLiteral("TfrmCanvas"));
    EXPECT_FALSE(IsWindowVisible(h));

    // A 512-byte path buffer: UTF-16 text and a NUL, rest zero.
    const QString path = QStringLiteral("/home/anna/Unterricht/Lektion \u00fc 1.vpj");
    // The path has 37 UTF-16 units, so the copy fills bytes 0 to 73 and the zeros from byte 74 on
    // end the string. A path of 256 units or more would leave no room for the NUL in 512 bytes.
    QByteArray buffer(512, '\0');
    memcpy(buffer.data(), path.utf16(), path.size() * 2);
    COPYDATASTRUCT cds{1, 512, buffer.constData()};
    EXPECT_EQ(SendMessage(h, WM_COPYDATA, 0, LPARAM(&cds)), 77);
    // The peer prints the id and the full size of 512, but the text only up to the NUL, so the
    // padding must have crossed with the data without showing up in the string.
    EXPECT_EQ(peer.Expect(QStringLiteral("COPYDATA ")), QStringLiteral("1 512 ") + path);
    ASSERT_TRUE(peer.Finished());
    EXPECT_EQ(peer.proc.exitCode(), 0);

    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(FindWindow(QStringLiteral("TfrmCanvas"), QString()), 0u);
    // 0 is the result of a send that reached nobody, which is why the peer answers with 77 and not
    // with 0 above.
    EXPECT_EQ(SendMessage(h, WM_COPYDATA, 0, LPARAM(&cds)), 0);

    // Payloads over the cap are not sent at all.
    QByteArray big(CopyDataMaxBytes + 1, 'x');
    COPYDATASTRUCT tooBig{1, quint32(big.size()), big.constData()};
    Peer other(Window(QStringLiteral("TfrmCanvas"), QString()));
    const HWND h2 = other.Ready();
    // A dead peer would give 0 as well. The IsWindow check after it shows that the window is still
    // there and that the payload, one byte over the cap, was the reason.
    EXPECT_EQ(SendMessage(h2, WM_COPYDATA, 0, LPARAM(&tooBig)), 0);
    EXPECT_TRUE(IsWindow(h2));
}

TEST(IpcProcess, PostedMessagesArriveInOrderWithTheirParameters)
{
    Peer peer(Window(QStringLiteral("TPeerPost"), QString()));
    const HWND h = peer.Ready();
    ASSERT_NE(h, 0u);
    EXPECT_TRUE(PostMessage(h, WM_USER + 1, 0x1122334455667788ull, -42));
    EXPECT_TRUE(PostMessage(h, WM_USER + 2, 1, 2));
    EXPECT_TRUE(PostMessage(h, WM_USER + 3, ~0ull, LPARAM(-1)));
    // Copy data holds a pointer that is good only during a send, so posting it is refused at once.
    // The list below has no line for it.
    EXPECT_FALSE(PostMessage(h, WM_COPYDATA, 0, 0));
    // This message makes the peer print BYE and exit. It must be posted last, since Finished waits
    // for that exit.
    EXPECT_TRUE(PostMessage(h, WM_USER + 99, 0, 0));
    ASSERT_TRUE(peer.Finished());
    // The whole list is compared, so a lost, extra or swapped message fails. The first wParam has
    // eight different bytes, 0x1122334455667788 being 1234605616436508552, and would expose a cut
    // or a wrong byte order; the -1 pair shows that wParam stays unsigned and lParam signed.
    EXPECT_EQ(peer.lines,
              (QStringList{QStringLiteral("READY %1").arg(h), QStringLiteral("MSG 1025 1234605616436508552 -42"),
                           QStringLiteral("MSG 1026 1 2"), QStringLiteral("MSG 1027 18446744073709551615 -1"),
                           QStringLiteral("BYE")}));
    EXPECT_FALSE(PostMessage(h, WM_USER + 1, 0, 0));
}

TEST(IpcProcess, PeerAnswersTheWindowNamedInWParam)
{
    // This window lives in the test process. The peer gets its handle in wParam, sends WM_USER + 9
    // with 123 and posts WM_USER + 10 with 456 back to it.
    TForm mine(QStringLiteral("TTestSide"));
    bool sent = false, posted = false;
    mine.OnMessage(WM_USER + 9, [&](TMessage &m) {
        sent = m.WParam == 123;
        m.Result = 555;
    });
    mine.OnMessage(WM_USER + 10, [&](TMessage &m) { posted = m.WParam == 456; });

    Peer peer(Window(QStringLiteral("TPeerAnswer"), QString()));
    const HWND h = peer.Ready();
    ASSERT_TRUE(PostMessage(h, WM_USER + 8, mine.Handle(), 0));
    // Both handlers run in this process, so the wait has to keep handling messages; a plain sleep
    // would leave the peer's send without an answer.
    EXPECT_TRUE(SpinUntil([&] { return sent && posted; }));
    // The 555 set as m.Result went back across the process border as the return value of the
    // peer's send.
    EXPECT_EQ(peer.Expect(QStringLiteral("REPLY ")), QStringLiteral("555"));
}

TEST(IpcProcess, FindWindowByTitleAndBringToFront)
{
    Peer peer(Window(QStringLiteral("TSarnoMain"), QStringLiteral("Sarno2")));
    const HWND h = peer.Ready();
    ASSERT_NE(h, 0u);
    // A null class name matches any class. When both names are given both must match, and the
    // title is compared with case, as the next three look-ups show.
    EXPECT_EQ(FindWindow(QString(), QStringLiteral("Sarno2")), h);
    EXPECT_EQ(FindWindow(QStringLiteral("TSarnoMain"), QStringLiteral("Sarno2")), h);
    EXPECT_EQ(FindWindow(QString(), QStringLiteral("sarno2")), 0u);
    EXPECT_EQ(FindWindow(QStringLiteral("TOther"), QStringLiteral("Sarno2")), 0u);

    TForm board(QStringLiteral("TBoardSide"));
    // The peer returns wParam as its result, so a full handle makes the trip both ways. It prints
    // the message number in decimal, 0x07E8 being 2024.
    EXPECT_EQ(SendMessage(h, 0x07E8, board.Handle(), 0), LRESULT(board.Handle()));
    EXPECT_EQ(peer.Expect(QStringLiteral("MSG ")), QStringLiteral("2024 %1 0").arg(board.Handle()));

    EXPECT_FALSE(IsWindowVisible(h));
    EXPECT_TRUE(SetForegroundWindow(h));
    EXPECT_TRUE(IsWindowVisible(h));
    // The process is alive but has no window 999, so IsWindow must ask the peer and not merely
    // check the pid.
    EXPECT_FALSE(IsWindow(scrivo::msg::MakeHandle(peer.proc.processId(), 999)));

    // Socket files left by dead processes are cleared by the look-up.
    QProcess gone;
    gone.start(QStringLiteral("true"), {});
    ASSERT_TRUE(gone.waitForStarted(kWaitMs));
    // QProcess reports 0 once the process has ended, so the pid is read before waitForFinished.
    const qint64 deadPid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished(kWaitMs));
    const QString stale = SocketPath(deadPid);
    QFile(stale).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::exists(stale));
    // No window has this class, so the look-up cannot stop early at a match and has to come past
    // the stale entry.
    EXPECT_EQ(FindWindow(QStringLiteral("TNoSuchClass"), QString()), 0u);
    EXPECT_FALSE(QFile::exists(stale));
}

TEST(IpcProcess, ReceiverSurvivesHostileFrames)
{
    Peer peer(Window(QStringLiteral("THostileTarget"), QString()));
    const HWND h = peer.Ready();
    ASSERT_NE(h, 0u);
    // Builds a frame from a little-endian length and a body without making them agree, so a case
    // can claim any length.
    auto frame = [](quint32 len, const QByteArray &body) {
        char b[4];
        qToLittleEndian(len, b);
        return QByteArray(b, 4) + body;
    };
    Request post{Kind::Post, scrivo::msg::HandleLocalId(h), WM_USER + 1, 1, 1, {}};
    QByteArray badKind = EncodeRequest(post);
    // Bytes 0 to 3 are the length, so byte 4 is the first of the body, where the kind is stored.
    badKind[4] = 9;
    Request copyPost = post;
    copyPost.msg = WM_COPYDATA;
    copyPost.payload = QByteArray(8, '\0');
    // The oversized cases send far fewer bytes than they announce, so the server must drop them on
    // the length alone. In the text case "GET " is read as the length 542,393,671.
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"length beyond the cap", frame(0xFFFFFFFFu, QByteArray(64, 'x'))},
        {"cap plus one", frame(MaxRequestBody + 1, QByteArray(1000, 'x'))},
        {"body shorter than a header", frame(3, "abc")},
        {"unknown kind", badKind},
        {"posted copy data", EncodeRequest(copyPost)},
        {"find with lying lengths", EncodeRequest({Kind::Find, 0, 0, 0, 0, frame(1000, "T")})},
        {"text", QByteArray("GET / HTTP/1.0\r\n\r\n")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QLocalSocket s;
        s.connectToServer(SocketPath(peer.proc.processId()));
        ASSERT_TRUE(s.waitForConnected(kWaitMs));
        s.write(c.bytes);
        s.flush();
        // The server may hang up during the flush already, and waitForDisconnected returns false
        // on a socket that is no longer connected, so the state is checked first.
        EXPECT_TRUE(s.state() == QLocalSocket::UnconnectedState || s.waitForDisconnected(kWaitMs));
        // The peer answers with the sum of both parameters. A result of 15 after each case shows
        // that the server still serves others.
        EXPECT_EQ(SendMessage(h, WM_USER + 2, 7, 8), 15);
    }
    {
        // A frame cut short, then the sender goes away.
        QLocalSocket s;
        s.connectToServer(SocketPath(peer.proc.processId()));
        ASSERT_TRUE(s.waitForConnected(kWaitMs));
        // Ten bytes are the length and six bytes of the body. The socket closes at the end of the
        // block, before the next send.
        s.write(EncodeRequest(post).left(10));
        s.waitForBytesWritten(kWaitMs);
    }
    EXPECT_EQ(SendMessage(h, WM_USER + 3, 1, 2), 3);
    EXPECT_EQ(peer.proc.state(), QProcess::Running);
    // Only the one valid frame of all that (the sends) reached the window.
    EXPECT_EQ(peer.Expect(QStringLiteral("MSG 1027 ")), QStringLiteral("1 2"));
    // The frames built from post carry WM_USER + 1, which would print as 1025. The 1027 line has
    // been read by now, so earlier output is already in peer.lines.
    EXPECT_FALSE(peer.lines.join(u'\n').contains(QStringLiteral("MSG 1025")));
}

TEST(NamedMutex, OnlyOneLiveOwnerAndDeadOwnersAreTakenOver)
{
    // Constructing the object takes nothing; only Acquire does, so the first peer can still get
    // the name.
    TNamedMutex mine(QStringLiteral("Scrivo"));
    {
        Peer first({QStringLiteral("mutex"), QStringLiteral("Scrivo")});
        EXPECT_EQ(first.Expect(QStringLiteral("ACQUIRED ")), QStringLiteral("1"));
        EXPECT_FALSE(mine.Acquire());
        Peer second({QStringLiteral("mutex"), QStringLiteral("Scrivo")});
        EXPECT_EQ(second.Expect(QStringLiteral("ACQUIRED ")), QStringLiteral("0"));
        first.proc.closeWriteChannel();  // first ends normally
        ASSERT_TRUE(first.Finished());
    }
    EXPECT_TRUE(mine.Acquire());
    // Acquiring again through the owning object succeeds, but a second object in the same process
    // is refused: the owner is the object, not the process.
    EXPECT_TRUE(mine.Acquire());
    TNamedMutex again(QStringLiteral("Scrivo"));
    EXPECT_FALSE(again.Acquire());
    {
        Peer other({QStringLiteral("mutex"), QStringLiteral("Scrivo")});
        EXPECT_EQ(other.Expect(QStringLiteral("ACQUIRED ")), QStringLiteral("0"));
    }
    mine.Close();

    {
        Peer killed({QStringLiteral("mutex"), QStringLiteral("Scrivo")});
        EXPECT_EQ(killed.Expect(QStringLiteral("ACQUIRED ")), QStringLiteral("1"));
        killed.proc.kill();  // leaves its lock file behind
        // The process must be gone before the next Acquire, or its owner would still count as
        // alive.
        killed.proc.waitForFinished(kWaitMs);
    }
    EXPECT_TRUE(again.Acquire());
    again.Close();
    EXPECT_FALSE(TNamedMutex(QStringLiteral("../Scrivo")).Acquire());
    EXPECT_FALSE(TNamedMutex(QString()).Acquire());
}

TEST(IpcWire, RequestsRoundTripAndMalformedBodiesAreRejected)
{
    const Request ok[] = {
        {Kind::Post, 5, WM_USER + 1, ~0ull, -1, {}},
        {Kind::Send, 0xFFFFFF, WM_COPYDATA, 2, 0, QByteArray(8 + CopyDataMaxBytes, 'd')},
        {Kind::Find, 0, 0, 0, 0, EncodeFind(QStringLiteral("TfrmCanvas"), QStringLiteral("B\u00fchne"))},
        {Kind::Query, 1, QueryForeground, 0, 0, {}},
    };
    for (const Request &r : ok) {
        // The extra bytes stand for the start of a following frame. TakeFrame must cut off exactly
        // one frame and leave the rest in the buffer.
        QByteArray buf = EncodeRequest(r) + "tail", body;
        ASSERT_EQ(TakeFrame(buf, body, RequestHeaderBytes, MaxRequestBody), 1);
        EXPECT_EQ(buf, QByteArray("tail"));
        Request back;
        ASSERT_TRUE(DecodeRequest(body, back));
        EXPECT_EQ(back.kind, r.kind);
        EXPECT_EQ(back.target, r.target);
        EXPECT_EQ(back.msg, r.msg);
        EXPECT_EQ(back.wParam, r.wParam);
        EXPECT_EQ(back.lParam, r.lParam);
        EXPECT_EQ(back.payload, r.payload);
    }
    QString cls, title;
    ASSERT_TRUE(DecodeFind(ok[2].payload, cls, title));
    EXPECT_EQ(title, QStringLiteral("B\u00fchne"));

    // DecodeRequest takes the body alone, so the four length bytes are cut off.
    auto body = [](const Request &r) { return EncodeRequest(r).mid(4); };
    // Rules broken here, in order: copy data cannot be posted; a post has no payload; copy data
    // needs at least 8 payload bytes, and 7 are given; other sends have none; a find must use up
    // its payload; query codes 0 and QueryForeground + 1 are out of range; a body must hold a
    // whole header.
    const QByteArray bad[] = {
        body({Kind::Post, 1, WM_COPYDATA, 0, 0, {}}),
        body({Kind::Post, 1, WM_USER, 0, 0, "x"}),
        body({Kind::Send, 1, WM_COPYDATA, 0, 0, "1234567"}),
        body({Kind::Send, 1, WM_USER, 0, 0, "x"}),
        body({Kind::Find, 0, 0, 0, 0, EncodeFind("a", "b") + "x"}),
        body({Kind::Query, 1, 0, 0, 0, {}}),
        body({Kind::Query, 1, QueryForeground + 1, 0, 0, {}}),
        QByteArray(RequestHeaderBytes - 1, '\1'),
    };
    for (const QByteArray &b : bad) {
        Request r;
        EXPECT_FALSE(DecodeRequest(b, r)) << b.toHex().constData();
    }
    QByteArray partial = EncodeRequest(ok[0]).left(10), out;
    // 0 means that the frame is incomplete and more bytes are needed, as opposed to 1 for a frame
    // taken.
    EXPECT_EQ(TakeFrame(partial, out, RequestHeaderBytes, MaxRequestBody), 0);
}
