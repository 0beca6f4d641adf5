// The message server of a peer process under load and bad behaviour: bursts
// of connections that never finish a frame, requests whose replies are never
// read, and peers that hang.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QtEndian>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/ipc_channel.h"
#include "platform/ipc_wire.h"
#include "platform/messages.h"
#include "tests/platform/peer_process.h"

using namespace scrivo::ipc;
using namespace peertest;

namespace {

// Resident memory of a process in KiB, from /proc/<pid>/status.
qint64 RssKiB(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// A raw non-blocking connection to a process's socket, retried while the
// server's queue is full (for at most a second); -1 when refused.
int RawConnect(qint64 pid)
{
    const QByteArray path = QFile::encodeName(SocketPath(pid));
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
    for (int attempt = 0; attempt < 500; ++attempt) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0)
            return fd;
        const int err = errno;
        ::close(fd);
        if (err != EAGAIN)
            return -1;
        ::usleep(2000);
    }
    return -1;
}

// Writes as much of data as the socket takes now.
void SendSome(int fd, const QByteArray &data) { (void)::send(fd, data.constData(), size_t(data.size()), MSG_NOSIGNAL); }

struct Fds {
    std::vector<int> fds;
    ~Fds() { Close(); }
    void Close()
    {
        for (int fd : fds)
            ::close(fd);
        fds.clear();
    }
};

// Limits the child to the usual 1,024 descriptors.
void UsualFdLimit()
{
    rlimit rl{1024, 1024};
    ::setrlimit(RLIMIT_NOFILE, &rl);
}

void RaiseOwnFdLimit()
{
    rlimit rl{};
    ::getrlimit(RLIMIT_NOFILE, &rl);
    rl.rlim_cur = rl.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &rl);
}

}  // namespace

TEST(IpcLoad, BurstsOfUnfinishedFramesNeitherKillTheServerNorPileUpMemory)
{
    RaiseOwnFdLimit();
    Peer peer(Window(QStringLiteral("TBurstTarget"), QString()), UsualFdLimit);
    const HWND h = peer.Ready();
    ASSERT_NE(h, 0u);
    const qint64 pid = peer.proc.processId();
    const qint64 before = RssKiB(pid);

    // More connections than the peer has descriptors, each never finishing a frame.
    Fds burst;
    for (int i = 0; i < 1100; ++i)
        if (const int fd = RawConnect(pid); fd >= 0) {
            burst.fds.push_back(fd);
            SendSome(fd, QByteArray("\x20\x00", 2));
        }
    EXPECT_EQ(burst.fds.size(), 1100u);
    EXPECT_EQ(SendMessage(h, WM_USER + 2, 7, 8, 20000), 15);
    burst.Close();
    EXPECT_EQ(SendMessage(h, WM_USER + 2, 1, 2, 20000), 3);

    // Then 3,000 half-sent frames of the largest size.
    char len[4];
    qToLittleEndian<quint32>(quint32(MaxRequestBody), len);
    const QByteArray half = QByteArray(len, 4) + QByteArray(MaxRequestBody - 1, 'h');
    Fds halves;
    for (int i = 0; i < 3000; ++i) {
        if (const int fd = RawConnect(pid); fd >= 0) {
            halves.fds.push_back(fd);
            SendSome(fd, half);
        }
    }
    EXPECT_GT(halves.fds.size(), 2900u);
    EXPECT_EQ(SendMessage(h, WM_USER + 3, 2, 2, 20000), 4);
    const qint64 after = RssKiB(pid);
    EXPECT_LT(after - before, 40 * 1024) << before << " KiB before, " << after << " KiB after";
    halves.Close();

    EXPECT_TRUE(QFile::exists(SocketPath(pid)));
    EXPECT_EQ(SendMessage(h, WM_USER + 4, 3, 3, 20000), 6);
    EXPECT_EQ(peer.proc.state(), QProcess::Running);
}

TEST(IpcLoad, RepliesNeverReadDoNotPileUp)
{
    Peer peer(Window(QStringLiteral("TPipelineTarget"), QString()));
    const HWND h = peer.Ready();
    ASSERT_NE(h, 0u);
    const qint64 pid = peer.proc.processId();
    const qint64 before = RssKiB(pid);

    // Sends pipelined for several seconds; not one reply is read.
    QByteArray batch;
    for (int i = 0; i < 2000; ++i)
        batch += EncodeRequest(
            {Kind::Send, scrivo::msg::HandleLocalId(h), WM_USER + 50, 1, 1, {}});  // no handler, no output
    const int fd = RawConnect(pid);
    ASSERT_GE(fd, 0);
    QElapsedTimer t;
    t.start();
    qint64 sent = 0;
    while (t.elapsed() < 6000) {
        const qsizetype at = qsizetype(sent % batch.size());  // the batch holds whole frames
        const ssize_t n = ::send(fd, batch.constData() + at, size_t(batch.size() - at), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno != EAGAIN)
            break;  // dropped by the peer
        sent += std::max<ssize_t>(n, 0);
        ::usleep(1000);
    }
    const qint64 after = RssKiB(pid);
    ::close(fd);
    EXPECT_LT(after - before, 10 * 1024) << sent << " bytes sent; " << before << " KiB before, " << after
                                         << " KiB after";
    EXPECT_EQ(SendMessage(h, WM_USER + 2, 7, 8), 15);
}

TEST(IpcLoad, AFloodOfPostsLeavesMemoryFlat)
{
    Peer peer(Window(QStringLiteral("TFloodTarget"), QString()));
    const HWND h = peer.Ready();
    ASSERT_NE(h, 0u);
    const qint64 pid = peer.proc.processId();
    const qint64 before = RssKiB(pid);
    int delivered = 0;
    for (int i = 0; i < 100000; ++i)
        delivered += PostMessage(h, WM_USER + 50, WPARAM(i), 0);  // no handler, no output
    EXPECT_GT(delivered, 99000);
    EXPECT_EQ(SendMessage(h, WM_USER + 2, 7, 8, 20000), 15);
    const qint64 after = RssKiB(pid);
    EXPECT_LT(after - before, 10 * 1024) << before << " KiB before, " << after << " KiB after";
}

TEST(IpcLoad, HungPeersCostTheLookUpLittle)
{
    std::vector<std::unique_ptr<Peer>> hung;
    for (int i = 0; i < 3; ++i) {
        hung.push_back(std::make_unique<Peer>(Window(QStringLiteral("THung"), QStringLiteral("Sarno2"))
                                              << QStringLiteral("--hang")));
        ASSERT_NE(hung.back()->Ready(), 0u);
    }
    // A socket file of a live process that does not listen on it.
    QProcess sleeper;
    sleeper.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(sleeper.waitForStarted(kWaitMs));
    const QByteArray deaf = QFile::encodeName(SocketPath(sleeper.processId()));
    const int deafFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, deaf.constData(), size_t(deaf.size()));
    ASSERT_EQ(::bind(deafFd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);

    QElapsedTimer t;
    t.start();
    EXPECT_EQ(FindWindow(QStringLiteral("TNoSuchClass"), QString()), 0u);
    EXPECT_LT(t.elapsed(), 1000);

    Peer live(Window(QStringLiteral("TLive"), QStringLiteral("Sarno2")));
    const HWND h = live.Ready();
    t.restart();
    EXPECT_EQ(FindWindow(QStringLiteral("TLive"), QStringLiteral("Sarno2")), h);
    EXPECT_LT(t.elapsed(), 1000);
    t.restart();
    EXPECT_FALSE(PostMessage(scrivo::msg::MakeHandle(sleeper.processId(), 1), WM_USER + 1, 0, 0));
    EXPECT_LT(t.elapsed(), 1000);

    ::close(deafFd);
    QFile::remove(QFile::decodeName(deaf));
    sleeper.kill();
    sleeper.waitForFinished(kWaitMs);
}
