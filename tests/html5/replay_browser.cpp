#include "tests/html5/replay_browser.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

namespace html5test {

namespace {

QByteArray ContentType(const QString &name)
{
    const QString n = name.toLower();
    if (n.endsWith(".php") || n.endsWith(".html") || n.endsWith(".htm"))
        return "text/html; charset=utf-8";
    if (n.endsWith(".js"))
        return "text/javascript; charset=utf-8";
    if (n.endsWith(".jpg") || n.endsWith(".jpeg"))
        return "image/jpeg";
    if (n.endsWith(".png"))
        return "image/png";
    return "application/octet-stream";
}

// The spy goes right after "<head>" so that it runs before any script of the page.
QByteArray Inject(const QByteArray &page, const QByteArray &script)
{
    const QByteArray tag = "<script>" + script + "</script>";
    const qsizetype head = page.toLower().indexOf("<head>");
    if (head < 0)
        return tag + page;
    QByteArray out = page;
    out.insert(head + 6, tag);
    return out;
}

}  // namespace

class TServerThread : public QThread {
public:
    explicit TServerThread(QString folder) : folder_(std::move(folder)) {}

    quint16 Port() const { return port_; }
    void SetInjection(const QByteArray &s)
    {
        QMutexLocker lock(&mutex_);
        injection_ = s;
    }
    QStringList Requests() const
    {
        QMutexLocker lock(&mutex_);
        return requests_;
    }
    void WaitReady() { ready_.acquire(); }

protected:
    void run() override
    {
        QTcpServer server;
        if (server.listen(QHostAddress::LocalHost, 0))
            port_ = server.serverPort();
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
            while (QTcpSocket *s = server.nextPendingConnection())
                Serve(s);
        });
        ready_.release();
        exec();
    }

private:
    void Serve(QTcpSocket *s)
    {
        QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
            s->setProperty("req", s->property("req").toByteArray() + s->readAll());
            const QByteArray req = s->property("req").toByteArray();
            if (!req.contains("\r\n\r\n") || s->property("done").toBool())
                return;
            s->setProperty("done", true);
            Answer(s, req.left(req.indexOf("\r\n")));
        });
    }

    void Answer(QTcpSocket *s, const QByteArray &requestLine)
    {
        const QList<QByteArray> parts = requestLine.split(' ');
        QByteArray target = parts.size() > 1 ? parts[1] : QByteArray();
        if (const qsizetype q = target.indexOf('?'); q >= 0)
            target.truncate(q);
        const QString name = QUrl::fromPercentEncoding(target.mid(1));
        const bool plain = target.startsWith('/') && !name.isEmpty() && !name.contains('/') && name != ".."
            && name != ".";
        QFile f(folder_ + "/" + name);
        const bool found = parts.value(0) == "GET" && plain && f.open(QIODevice::ReadOnly);
        QByteArray body = found ? f.readAll() : QByteArray("not found");
        const QByteArray type = found ? ContentType(name) : QByteArray("text/plain");
        {
            QMutexLocker lock(&mutex_);
            requests_ << QStringLiteral("%1 %2").arg(found ? 200 : 404).arg(QString::fromUtf8(target));
            if (found && type.startsWith("text/html"))
                body = Inject(body, injection_);
        }
        s->write(QByteArray("HTTP/1.1 ") + (found ? "200 OK" : "404 Not Found") + "\r\nContent-Type: " + type
                 + "\r\nContent-Length: " + QByteArray::number(body.size())
                 + "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + body);
        s->disconnectFromHost();
    }

    const QString folder_;
    quint16 port_ = 0;
    QSemaphore ready_;
    mutable QMutex mutex_;
    QByteArray injection_;
    QStringList requests_;
};

TReplayServer::TReplayServer(const QString &folder) : thread_(std::make_unique<TServerThread>(folder))
{
    thread_->start();
    thread_->WaitReady();
}

TReplayServer::~TReplayServer()
{
    thread_->quit();
    thread_->wait();
}

bool TReplayServer::Listening() const { return thread_->Port() != 0; }

QString TReplayServer::Url(const QString &pathAndQuery) const
{
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(thread_->Port()).arg(pathAndQuery);
}

void TReplayServer::SetInjection(const QByteArray &script) { thread_->SetInjection(script); }

QStringList TReplayServer::Requests() const { return thread_->Requests(); }

QByteArray SpyScript(const TBrowserOptions &options)
{
    QByteArray probes;
    for (const TProbe &p : options.Probes)
        probes += "probe(" + QByteArray::number(p.At) + ", "
            + QJsonDocument(QJsonArray{p.Name}).toJson(QJsonDocument::Compact) + "[0], function(){" + p.Js.toUtf8()
            + "});\n";
    return R"JS(
(function(){
var spy = {errors: [], host: [], values: {}};
var t0 = Date.now();
function now() { return Date.now() - t0; }
function flush() {
  var el = document.getElementById("scrivo-spy");
  if (!el) {
    el = document.createElement("pre");
    el.id = "scrivo-spy";
    (document.body || document.documentElement).appendChild(el);
  }
  el.textContent = encodeURIComponent(JSON.stringify(spy));
}
window.addEventListener("error", function(e) {
  spy.errors.push(String(e.message) + " @" + e.filename + ":" + e.lineno);
  flush();
});
window.HybridApp = {setMessage: function(t) { spy.host.push([now(), String(t)]); flush(); }};
function shot() {
  var out = {};
  var list = document.getElementsByTagName("canvas");
  for (var i = 0; i < list.length; i++) out[list[i].id] = list[i].toDataURL("image/png");
  return out;
}
function probe(at, name, fn) {
  setTimeout(function() {
    var r;
    try { r = fn(); } catch (e) { r = "probe failed: " + e; }
    spy.values[name] = {t: now(), v: r};
    flush();
  }, at);
}
window.__scrivoShot = shot;
)JS" + probes
        + R"JS(document.addEventListener("DOMContentLoaded", flush);
})();
)JS";
}

QString AndroidUserAgent()
{
    return QStringLiteral("Mozilla/5.0 (Linux; Android 13; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) "
                          "Chrome/120.0 Mobile Safari/537.36");
}

namespace {

bool ParseRecord(const QByteArray &dom, TBrowserRun &run)
{
    const QByteArray open = "<pre id=\"scrivo-spy\">";
    const qsizetype a = dom.indexOf(open);
    const qsizetype b = a < 0 ? -1 : dom.indexOf("</pre>", a);
    if (b < 0)
        return false;
    const QByteArray json = QByteArray::fromPercentEncoding(dom.mid(a + open.size(), b - a - open.size()));
    const QJsonObject rec = QJsonDocument::fromJson(json).object();
    if (rec.isEmpty())
        return false;
    for (const QJsonValue e : rec["errors"].toArray())
        run.Errors << e.toString();
    for (const QJsonValue m : rec["host"].toArray())
        run.HostMessages.append({m.toArray().at(0).toInt(), m.toArray().at(1).toString()});
    run.Values = rec["values"].toObject();
    return true;
}

}  // namespace

TBrowserRun RunBrowser(TReplayServer &server, const QString &pathAndQuery, const TBrowserOptions &options)
{
    TBrowserRun run;
    server.SetInjection(SpyScript(options));
    QTemporaryDir profile;
    QStringList args{"--headless",
                     "--no-sandbox",
                     "--disable-gpu",
                     "--no-first-run",
                     "--disable-extensions",
                     "--disable-background-networking",
                     "--disable-component-update",
                     "--disable-sync",
                     "--user-data-dir=" + profile.path(),
                     QStringLiteral("--virtual-time-budget=%1").arg(options.BudgetMs),
                     "--dump-dom"};
    if (!options.UserAgent.isEmpty())
        args << "--user-agent=" + options.UserAgent;
    args << server.Url(pathAndQuery);
    QProcess p;
    p.start(QStringLiteral("chromium"), args);
    if (!p.waitForStarted(30000)) {
        run.Log = "chromium could not be started: " + p.errorString();
        return run;
    }
    if (!p.waitForFinished(180000)) {
        p.kill();
        p.waitForFinished(5000);
        run.Log = QStringLiteral("chromium did not end within 180 s");
        return run;
    }
    const QByteArray dom = p.readAllStandardOutput();
    run.Finished = ParseRecord(dom, run);
    if (!run.Finished)
        run.Log = "no spy record in the page; exit " + QString::number(p.exitCode())
            + "; stderr tail: " + QString::fromUtf8(p.readAllStandardError().right(2000));
    return run;
}

QImage TBrowserRun::Layer(const QString &probe, const QString &canvasId) const
{
    const QString url = Values[probe].toObject()["v"].toObject()[canvasId].toString();
    const qsizetype comma = url.indexOf(',');
    if (comma < 0)
        return {};
    QImage img = QImage::fromData(QByteArray::fromBase64(url.mid(comma + 1).toLatin1()), "PNG");
    return img.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace html5test
