/*
 * Sends framed requests to other processes of the same user over Unix stream sockets and collects
 * their replies. A pid is turned into a socket path, the connection is checked against the
 * kernel's record of who is at the other end, the encoded frame goes out, and received bytes pile
 * up until TakeFrame cuts a whole body from them for DecodeReply. Call does this with blocking
 * sends for one peer; CallEach runs many connections in one poll loop. Nothing is kept between
 * calls: each request has its own connection, and the socket folder is checked anew each time a
 * path is built.
 */
#include "platform/ipc_channel.h"

#include "platform/handles.h"
#include "platform/paths.h"
#include "platform/trace.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace scrivo::ipc {
namespace {

bool PeerCredentials(int fd, ucred &cr)
{
    socklen_t len = sizeof cr;
    return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cr, &len) == 0 && len == sizeof cr;
}

// The process on the other end of fd when it runs as this user, else 0.
qint64 SameUserPeer(int fd)
{
    ucred cr{};
    return PeerCredentials(fd, cr) && cr.uid == ::getuid() ? qint64(cr.pid) : 0;
}

bool WriteAll(int fd, const QByteArray &data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        // The kernel may take only part of the data, hence the loop. MSG_NOSIGNAL makes a peer
        // that has closed show up as an error here instead of a SIGPIPE that could end the
        // process.
        const ssize_t n = ::send(fd, data.constData() + done, size_t(data.size() - done), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Reads until buf holds a whole frame or the deadline passes.
bool ReadFrame(int fd, QByteArray &body, int maxBody, QDeadlineTimer deadline)
{
    QByteArray buf;
    for (;;) {
        const int got = TakeFrame(buf, body, 0, maxBody);
        if (got != 0)
            return got > 0;
        pollfd p{fd, POLLIN, 0};
        // The remaining time is worked out afresh on each pass, so neither signals nor a reply
        // that trickles in can stretch the wait.
        const int r = ::poll(&p, 1, int(std::min<qint64>(deadline.remainingTime(), 1 << 30)));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        char chunk[4096];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        buf.append(chunk, n);
    }
}

}  // namespace

bool SameUser(int fd) { return SameUserPeer(fd) != 0; }

QString SocketDir()
{
    const QString dir = scrivo::paths::RuntimeDir();
    if (dir.isEmpty())
        return {};
    struct stat st {};
    // The mode must match exactly: 0755 is refused because others can enter, but so is 0500.
    if (::lstat(QFile::encodeName(dir).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()
        || (st.st_mode & 0777) != 0700) {
        Trace("ipc", QStringLiteral("socket folder refused: ") + dir);
        return {};
    }
    return dir.endsWith(u'/') ? dir : dir + u'/';
}

QString SocketPath(qint64 pid)
{
    const QString dir = SocketDir();
    return dir.isEmpty() ? QString() : dir + QString::number(pid) + QStringLiteral(".sock");
}

namespace {

// A socket connected to the server of process pid, checked to be that
// process of this user; -1 on failure. A blocking socket's connect and sends
// are bounded by timeoutMs; a non-blocking one fails at once when the
// server's queue is full.
int ConnectTo(qint64 pid, bool nonBlocking, int timeoutMs)
{
    const QByteArray path = QFile::encodeName(SocketPath(pid));
    sockaddr_un addr{};
    // The path must be shorter than sun_path: the zeroed address then keeps a NUL after the copied
    // bytes. An empty path means SocketDir refused the folder.
    if (path.isEmpty() || pid <= 0 || size_t(path.size()) >= sizeof addr.sun_path)
        return -1;
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != ::getuid())
        return -1;
    TFd s(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0), 0));
    if (!s)
        return -1;
    // At least 1 ms, because a zero timeval would mean no time limit at all. 1500 ms becomes 1 s
    // and 500000 µs.
    const qint64 ms = std::max(timeoutMs, 1);
    timeval tv{time_t(ms / 1000), suseconds_t((ms % 1000) * 1000)};
    ::setsockopt(s.Get(), SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
    if (::connect(s.Get(), reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0)
        return -1;
    // The checks above looked at a file name; this one asks who is really listening, so a leftover
    // or replaced socket file cannot pass for process pid.
    if (SameUserPeer(s.Get()) != pid) {
        Trace("ipc", QStringLiteral("socket of another user or process refused"));
        return -1;
    }
    // Ownership passes to the caller, which must put the descriptor into a TFd of its own.
    return s.Release();
}

// One request of CallEach in flight.
struct Pending {
    qint64 pid = 0;
    TFd fd;
    qsizetype sent = 0;
    QByteArray in;
};

// Sends what is left of frame without blocking; false when the socket failed.
bool SendSome(Pending &p, const QByteArray &frame)
{
    // True also covers a full socket buffer, so callers compare sent with the frame size to learn
    // whether the request is out.
    while (p.sent < frame.size()) {
        const ssize_t n = ::send(p.fd.Get(), frame.constData() + p.sent, size_t(frame.size() - p.sent),
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        if (n <= 0)
            return false;
        p.sent += n;
    }
    return true;
}

// Reads what has come; 1 with the reply once whole, 0 for more, -1 on failure.
int ReceiveSome(Pending &p, Reply &rep)
{
    char chunk[4096];
    const ssize_t n = ::recv(p.fd.Get(), chunk, sizeof chunk, MSG_DONTWAIT);
    // Nothing to read yet is no failure; the poll loop in CallEach comes back to this peer.
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
        return 0;
    if (n <= 0)
        return -1;
    p.in.append(chunk, n);
    QByteArray body;
    const int got = TakeFrame(p.in, body, 8, MaxReplyBody);
    if (got == 0)
        return 0;
    return got > 0 && DecodeReply(body, rep) ? 1 : -1;
}

}  // namespace

std::optional<Reply> Call(qint64 pid, const Request &r, bool wantReply, int timeoutMs)
{
    const QByteArray frame = EncodeRequest(r);
    // The limit is for the body, so the frame's other four bytes are not counted.
    if (frame.size() - 4 > MaxRequestBody)
        return std::nullopt;
    // Started before connecting: if connecting and sending take 300 of 1000 ms, the reply has 700
    // left.
    const QDeadlineTimer deadline(std::max(timeoutMs, 1));
    TFd s(ConnectTo(pid, false, timeoutMs));
    if (!s || !WriteAll(s.Get(), frame))
        return std::nullopt;
    if (!wantReply)
        return Reply{};
    QByteArray body;
    Reply rep;
    if (!ReadFrame(s.Get(), body, MaxReplyBody, deadline) || !DecodeReply(body, rep))
        return std::nullopt;
    return rep;
}

void CallEach(const QList<qint64> &pids, const Request &r, int timeoutMs,
              const std::function<bool(qint64, const Reply &)> &accept)
{
    const QByteArray frame = EncodeRequest(r);
    if (frame.size() - 4 > MaxRequestBody)
        return;
    const QDeadlineTimer deadline(std::max(timeoutMs, 1));
    std::vector<std::unique_ptr<Pending>> open;
    for (const qint64 pid : pids) {
        auto p = std::make_unique<Pending>();
        p->pid = pid;
        p->fd.Reset(ConnectTo(pid, true, timeoutMs));
        if (p->fd && SendSome(*p, frame))
            open.push_back(std::move(p));
    }
    while (!open.empty() && !deadline.hasExpired()) {
        std::vector<pollfd> fds;
        fds.reserve(open.size());
        // Built anew on each pass so that fds[i] belongs to open[i]. A peer is polled for writing
        // until its whole frame is out, and only then for its reply.
        for (const auto &p : open)
            fds.push_back({p->fd.Get(), short(p->sent < frame.size() ? POLLOUT : POLLIN), 0});
        const int n = ::poll(fds.data(), nfds_t(fds.size()), int(std::max<qint64>(deadline.remainingTime(), 0)));
        // After EINTR all revents are still zero, so the loop below skips every entry and polling
        // resumes with the time that is left.
        if (n < 0 && errno != EINTR)
            return;
        // Runs backwards because erasing entry i shifts only those behind it, which are already
        // handled; the pairs still to come keep their index.
        for (size_t i = fds.size(); i-- > 0;) {
            if (fds[i].revents == 0)
                continue;
            Pending &p = *open[i];
            Reply rep;
            int state = 0;
            if (p.sent < frame.size())
                state = SendSome(p, frame) ? 0 : -1;
            else
                state = ReceiveSome(p, rep);
            // A reply that accept turns down falls through to the erase, as that peer has nothing
            // more to give.
            if (state == 1 && accept(p.pid, rep))
                return;
            if (state != 0)
                open.erase(open.begin() + qsizetype(i));
        }
    }
}

QList<qint64> PeerProcesses()
{
    QList<qint64> pids;
    const QString dir = SocketDir();
    if (dir.isEmpty())
        return pids;
    // Qt lists sockets only when QDir::System is given.
    const QStringList names = QDir(dir).entryList({QStringLiteral("*.sock")}, QDir::System | QDir::Files);
    for (const QString &name : names) {
        bool ok = false;
        const qint64 pid = name.chopped(5).toLongLong(&ok);
        if (!ok || pid <= 0 || pid == ::getpid())
            continue;
        // Signal 0 only tests whether the process exists. Any error but ESRCH, such as EPERM,
        // still means that it does, so its file stays.
        if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH) {
            QFile::remove(dir + name);  // left behind by a process that died
            continue;
        }
        pids.append(pid);
    }
    // Sorts by number; as text, 1000.sock would come before 999.sock.
    std::sort(pids.begin(), pids.end());
    return pids;
}

}  // namespace scrivo::ipc
