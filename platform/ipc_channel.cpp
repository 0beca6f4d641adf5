#include "platform/ipc_channel.h"

#include "platform/paths.h"
#include "platform/trace.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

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

namespace scrivo::ipc {
namespace {

bool PeerCredentials(int fd, ucred &cr)
{
    socklen_t len = sizeof cr;
    return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cr, &len) == 0 && len == sizeof cr;
}

// Closes a descriptor when it goes out of scope.
struct Fd {
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

bool WriteAll(int fd, const QByteArray &data)
{
    qsizetype done = 0;
    while (done < data.size()) {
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

// One accepted connection: reads request frames and answers them on the
// main thread. A malformed frame closes the connection.
struct Connection {
    QByteArray buf;
    bool busy = false;
};

void Drop(QLocalSocket *c)
{
    c->abort();
    c->deleteLater();
}

void Pump(QLocalSocket *c, const std::shared_ptr<Connection> &st)
{
    if (st->busy)  // a handler runs a nested event loop; resumed after it returns
        return;
    QPointer<QLocalSocket> guard(c);
    st->buf += c->readAll();
    for (;;) {
        QByteArray body;
        const int got = TakeFrame(st->buf, body, RequestHeaderBytes, MaxRequestBody);
        if (got == 0)
            return;
        Request r;
        if (got < 0 || !DecodeRequest(body, r)) {
            Trace("ipc: malformed frame, connection closed");
            Drop(c);
            return;
        }
        st->busy = true;
        const Reply rep = HandleRequest(r);
        st->busy = false;
        if (!guard)
            return;
        if (r.kind != Kind::Post) {
            c->write(EncodeReply(rep));
            c->flush();
        }
        st->buf += c->readAll();
    }
}

void Serve(QLocalSocket *c)
{
    ucred cr{};
    if (!PeerCredentials(int(c->socketDescriptor()), cr) || cr.uid != ::getuid()) {
        Trace("ipc: connection of another user refused");
        Drop(c);
        return;
    }
    auto st = std::make_shared<Connection>();
    QObject::connect(c, &QLocalSocket::disconnected, c, &QObject::deleteLater);
    QObject::connect(c, &QLocalSocket::readyRead, c, [c, st] { Pump(c, st); });
    if (c->bytesAvailable() > 0)
        Pump(c, st);
}

} // namespace

QString SocketDir()
{
    const QString dir = scrivo::paths::RuntimeDir();
    if (dir.isEmpty())
        return {};
    struct stat st {};
    if (::lstat(QFile::encodeName(dir).constData(), &st) != 0 || !S_ISDIR(st.st_mode)
        || st.st_uid != ::getuid() || (st.st_mode & 0777) != 0700) {
        Trace("ipc: socket folder refused");
        return {};
    }
    return dir.endsWith(u'/') ? dir : dir + u'/';
}

QString SocketPath(qint64 pid)
{
    const QString dir = SocketDir();
    return dir.isEmpty() ? QString() : dir + QString::number(pid) + QStringLiteral(".sock");
}

bool StartServer()
{
    static QPointer<QLocalServer> server;
    if (server)
        return true;
    QCoreApplication *app = QCoreApplication::instance();
    const QString path = SocketPath(::getpid());
    if (!app || path.isEmpty())
        return false;
    auto *s = new QLocalServer(app);
    s->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(path);
    if (!s->listen(path)) {
        Trace(("ipc: cannot listen: " + s->errorString()).toLocal8Bit().constData());
        delete s;
        return false;
    }
    QObject::connect(s, &QLocalServer::newConnection, s, [s] {
        while (QLocalSocket *c = s->nextPendingConnection())
            Serve(c);
    });
    server = s;
    return true;
}

std::optional<Reply> Call(qint64 pid, const Request &r, bool wantReply, int timeoutMs)
{
    const QByteArray frame = EncodeRequest(r);
    const QByteArray path = QFile::encodeName(SocketPath(pid));
    sockaddr_un addr{};
    if (frame.size() - 4 > MaxRequestBody || path.isEmpty() || pid <= 0
        || size_t(path.size()) >= sizeof addr.sun_path)
        return std::nullopt;
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != ::getuid())
        return std::nullopt;

    const QDeadlineTimer deadline(std::max(timeoutMs, 1));
    Fd s{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    if (s.fd < 0)
        return std::nullopt;
    const qint64 ms = std::max(timeoutMs, 1);
    timeval tv{time_t(ms / 1000), suseconds_t((ms % 1000) * 1000)};
    ::setsockopt(s.fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);  // bounds connect and send
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
    if (::connect(s.fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0)
        return std::nullopt;
    ucred cr{};
    if (!PeerCredentials(s.fd, cr) || cr.uid != ::getuid() || cr.pid != pid) {
        Trace("ipc: socket of another user or process refused");
        return std::nullopt;
    }
    if (!WriteAll(s.fd, frame))
        return std::nullopt;
    if (!wantReply)
        return Reply{};
    QByteArray body;
    Reply rep;
    if (!ReadFrame(s.fd, body, MaxReplyBody, deadline) || !DecodeReply(body, rep))
        return std::nullopt;
    return rep;
}

QList<qint64> PeerProcesses()
{
    QList<qint64> pids;
    const QString dir = SocketDir();
    if (dir.isEmpty())
        return pids;
    const QStringList names = QDir(dir).entryList({QStringLiteral("*.sock")}, QDir::System | QDir::Files);
    for (const QString &name : names) {
        bool ok = false;
        const qint64 pid = name.chopped(5).toLongLong(&ok);
        if (!ok || pid <= 0 || pid == ::getpid())
            continue;
        if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH) {
            QFile::remove(dir + name);  // left behind by a process that died
            continue;
        }
        pids.append(pid);
    }
    std::sort(pids.begin(), pids.end());
    return pids;
}

} // namespace scrivo::ipc
