// The listening side of the local message sockets. One server per process;
// it holds up under a peer that misbehaves:
// - at most MaxConnections connections at once; at the cap a new one pushes
//   out the oldest that has had StaleMs to finish a frame and has not (others
//   wait in the server's queue, and then in the kernel's);
// - a connection must finish a frame within FrameDeadlineMs of being
//   accepted or of its previous frame, else it is dropped;
// - a connection is not read while more than MaxUnsentBytes of its replies
//   are waiting to be sent, and Qt buffers at most ReadBufferBytes of input;
// - when the server stops listening (QLocalServer closes itself when accept
//   fails, for example for lack of descriptors) it listens again.
#include "platform/ipc_channel.h"

#include "platform/trace.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <list>
#include <memory>

namespace scrivo::ipc {
namespace {

constexpr size_t MaxConnections = 32;
constexpr int FrameDeadlineMs = 2000;
constexpr qint64 MaxUnsentBytes = 64 * 1024;
constexpr qint64 ReadBufferBytes = 64 * 1024;
constexpr int StaleMs = 250;
constexpr int SweepMs = 100;

struct Connection {
    QPointer<QLocalSocket> socket;
    QByteArray buf;
    QElapsedTimer since;  // accepted, or its last whole frame taken
    bool busy = false;    // a handler runs (maybe a nested event loop)
};

class Server : public QObject {
public:
    explicit Server(const QString &path) : QObject(QCoreApplication::instance()), path_(path)
    {
        sweep_.setInterval(SweepMs);
        connect(&sweep_, &QTimer::timeout, this, [this] { Sweep(); });
        sweep_.start();
    }

    bool Listen()
    {
        if (server_) {
            server_->close();
            server_->deleteLater();  // may be the sender of the signal being handled
        }
        server_ = new QLocalServer(this);
        server_->setSocketOptions(QLocalServer::UserAccessOption);
        QLocalServer::removeServer(path_);
        if (!server_->listen(path_)) {
            Trace("ipc", QStringLiteral("cannot listen: ") + server_->errorString());
            return false;
        }
        connect(server_, &QLocalServer::newConnection, this, [this] { Accept(); });
        return true;
    }

private:
    void Accept()
    {
        while (server_->hasPendingConnections() && (conns_.size() < MaxConnections || DropOldestStale()))
            Serve(server_->nextPendingConnection());
        if (!server_->isListening())
            Relisten();
    }

    void Relisten()
    {
        Trace("ipc", QStringLiteral("server closed, listening again"));
        Listen();
    }

    void Serve(QLocalSocket *c)
    {
        if (!SameUser(int(c->socketDescriptor()))) {
            Trace("ipc", QStringLiteral("connection of another user refused"));
            c->abort();
            c->deleteLater();
            return;
        }
        c->setReadBufferSize(ReadBufferBytes);
        auto st = std::make_shared<Connection>();
        st->socket = c;
        st->since.start();
        conns_.push_back(st);
        connect(c, &QLocalSocket::disconnected, this, [this, st] { Forget(st.get()); });
        connect(c, &QLocalSocket::readyRead, this, [this, st] { Pump(st); });
        connect(c, &QLocalSocket::bytesWritten, this, [this, st] {
            if (st->socket && st->socket->bytesToWrite() <= MaxUnsentBytes / 2)
                Pump(st);
        });
        Pump(st);
    }

    void Drop(Connection *st)
    {
        if (QLocalSocket *c = st->socket) {
            c->disconnect(this);
            c->abort();
            c->deleteLater();
        }
        Forget(st);
    }

    void Forget(Connection *st)
    {
        // The list may hold the last reference: st is gone after the removal.
        const QPointer<QLocalSocket> socket = st->socket;
        conns_.remove_if([st](const std::shared_ptr<Connection> &p) { return p.get() == st; });
        if (socket)
            socket->deleteLater();
    }

    bool DropOldestStale()
    {
        const auto it = std::find_if(conns_.begin(), conns_.end(),
                                     [](const auto &p) { return !p->busy && p->since.hasExpired(StaleMs); });
        if (it == conns_.end())
            return false;
        Drop(it->get());
        return true;
    }

    // Drops connections past their deadline; listens again when needed.
    void Sweep()
    {
        std::vector<Connection *> late;
        for (const auto &p : conns_)
            if (!p->busy && p->since.hasExpired(FrameDeadlineMs))
                late.push_back(p.get());
        for (Connection *st : late)
            Drop(st);
        if (!server_ || !server_->isListening())
            Relisten();
        else
            Accept();
    }

    // Takes whole frames off the connection and answers them. A malformed
    // frame drops the connection.
    void Pump(const std::shared_ptr<Connection> &st)
    {
        if (st->busy)  // resumed after the handler returns
            return;
        for (;;) {
            QLocalSocket *c = st->socket;
            if (!c || c->bytesToWrite() > MaxUnsentBytes)
                return;  // resumed by bytesWritten
            st->buf += c->readAll();
            QByteArray body;
            const int got = TakeFrame(st->buf, body, RequestHeaderBytes, MaxRequestBody);
            if (got == 0)
                return;
            Request r;
            if (got < 0 || !DecodeRequest(body, r)) {
                Trace("ipc", QStringLiteral("malformed frame, connection closed"));
                Drop(st.get());
                return;
            }
            st->since.restart();
            st->busy = true;
            const Reply rep = HandleRequest(r);
            st->busy = false;
            if (!st->socket)
                return;
            if (r.kind != Kind::Post)
                st->socket->write(EncodeReply(rep));
        }
    }

    QString path_;
    QLocalServer *server_ = nullptr;
    std::list<std::shared_ptr<Connection>> conns_;  // oldest first
    QTimer sweep_;
};

}  // namespace

bool StartServer()
{
    static QPointer<Server> server;
    if (server)
        return true;
    const QString path = SocketPath(::getpid());
    if (!QCoreApplication::instance() || path.isEmpty())
        return false;
    auto s = std::make_unique<Server>(path);
    if (!s->Listen())
        return false;
    server = s.release();  // owned by the application object
    return true;
}

}  // namespace scrivo::ipc
