#pragma once
// A scripted HTTP/1.1 server on 127.0.0.1 for one test: each path gets a
// reply (status, body, announced length, a stall in the middle of the body);
// other paths get 404. Every request is logged as "HEAD /a/b". It runs on the
// thread that made it, so the test's event loop serves it. Needs Qt6::Network.
#include <QByteArray>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace testhttp {

struct Reply {
    int status = 200;
    QByteArray body;
    qint64 contentLength = -1;  // announced length; -1: the body's size
    int stallMs = 0;            // GET: half the body, this pause, then the rest
};

class Server : public QObject {
public:
    Server()
    {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = server_.nextPendingConnection())
                Serve(s);
        });
    }

    // "http://127.0.0.1:<port>" + path (path starts and ends with "/").
    QString Base(const QString &path = QStringLiteral("/")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
    }
    void Set(const QByteArray &path, Reply r) { replies_[path] = std::move(r); }
    QStringList Log;

private:
    void Serve(QTcpSocket *s)
    {
        s->setParent(this);
        auto request = std::make_shared<QByteArray>();
        QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, request] {
            request->append(s->readAll());
            const qsizetype end = request->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QList<QByteArray> first = request->left(request->indexOf("\r\n")).split(' ');
            request->clear();
            if (first.size() < 2)
                return s->disconnectFromHost();
            Log << QString::fromLatin1(first[0] + ' ' + first[1]);
            Answer(s, first[0] == "HEAD", replies_.value(first[1], Reply{404, "not found"}));
        });
    }

    static void Answer(QTcpSocket *s, bool head, const Reply &r)
    {
        const qint64 length = r.contentLength < 0 ? r.body.size() : r.contentLength;
        s->write("HTTP/1.1 " + QByteArray::number(r.status) + " X\r\nContent-Type: text/plain\r\nContent-Length: " +
                 QByteArray::number(length) + "\r\nConnection: close\r\n\r\n");
        if (head)
            return s->disconnectFromHost();
        if (r.stallMs <= 0) {
            s->write(r.body);
            return s->disconnectFromHost();
        }
        const qsizetype half = r.body.size() / 2;
        s->write(r.body.left(half));
        s->flush();
        QPointer<QTcpSocket> later(s);
        QTimer::singleShot(r.stallMs, s, [later, rest = r.body.mid(half)] {
            if (later) {
                later->write(rest);
                later->disconnectFromHost();
            }
        });
    }

    QTcpServer server_;
    QHash<QByteArray, Reply> replies_;
};

}  // namespace testhttp
