/*
 * Runs a saved lesson page in headless Chromium and collects what it did. RunBrowser builds a spy
 * script from the options and hands it to the server, whose thread puts it into the HTML pages it
 * answers with. Inside the page the spy replaces the timers and appends its findings to the DOM as
 * encoded "pre" elements. Chromium prints the final DOM, and ParseRecord turns those elements back
 * into a TBrowserRun. The injection must therefore be set before the browser starts; it and the
 * request list are shared between threads under a mutex.
 */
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

// Goes by the ending, whatever its case. A .php file is sent as HTML with its source as it stands,
// since nothing here runs PHP.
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
    // The search runs on a lower-cased copy, whose offsets also fit the original. A head tag with
    // attributes does not match, and the script then goes before the whole page.
    const qsizetype head = page.toLower().indexOf("<head>");
    if (head < 0)
        return tag + page;
    QByteArray out = page;
    // 6 is the length of "<head>": with the tag at offset 15 the script goes in at 21.
    out.insert(head + 6, tag);
    return out;
}

}  // namespace

// The HTTP server on a thread of its own, so that it keeps answering while the caller blocks
// waiting for the browser. The public methods are for the calling thread; Serve and Answer run on
// this one.
class TServerThread : public QThread {
public:
    explicit TServerThread(QString folder) : folder_(std::move(folder)) {}

    quint16 Port() const { return port_; }
    // Takes effect for HTML answers built after this call; pages already sent keep the earlier
    // script.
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
    // run() releases a single permit, so one call per started thread returns; a second would
    // block.
    void WaitReady() { ready_.acquire(); }

protected:
    void run() override
    {
        // Created here and not in the constructor because a socket object belongs to the thread
        // that makes it, and its signals need the event loop started below.
        QTcpServer server;
        // Port 0 lets the system pick a free one. If listening fails, port_ stays 0, which is what
        // Listening() tests.
        if (server.listen(QHostAddress::LocalHost, 0))
            port_ = server.serverPort();
        // One signal may stand for several waiting connections, hence the loop.
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
            while (QTcpSocket *s = server.nextPendingConnection())
                Serve(s);
        });
        // Released after a failed listen too, or the constructor of TReplayServer would hang. It
        // also publishes port_, which is why Port() can read it without the mutex.
        ready_.release();
        exec();
    }

private:
    void Serve(QTcpSocket *s)
    {
        QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        // A request may arrive in pieces, so the bytes are gathered in a property of the socket
        // until the blank line that ends the headers. "done" keeps later bytes on the same socket
        // from causing a second answer.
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
        // The query is dropped for the file lookup: "/a.html?x=1" reads a.html. The page's scripts
        // still see it in their own address.
        if (const qsizetype q = target.indexOf('?'); q >= 0)
            target.truncate(q);
        // Decoded before the checks, so "/a%2Fb" becomes "a/b" and is refused like a plain slash.
        const QString name = QUrl::fromPercentEncoding(target.mid(1));
        const bool plain = target.startsWith('/') && !name.isEmpty() && !name.contains('/') && name != ".."
            && name != ".";
        QFile f(folder_ + "/" + name);
        // The file is opened last, after the method and the name have passed; whatever fails ends
        // in the same 404.
        const bool found = parts.value(0) == "GET" && plain && f.open(QIODevice::ReadOnly);
        QByteArray body = found ? f.readAll() : QByteArray("not found");
        const QByteArray type = found ? ContentType(name) : QByteArray("text/plain");
        {
            // One lock covers both shared members. The log keeps the target undecoded and without
            // its query, as in "200 /a.html".
            QMutexLocker lock(&mutex_);
            requests_ << QStringLiteral("%1 %2").arg(found ? 200 : 404).arg(QString::fromUtf8(target));
            if (found && type.startsWith("text/html"))
                body = Inject(body, injection_);
        }
        // The length is taken after the injection, so it counts the script too. "no-store" makes a
        // later run fetch the page again with its own spy.
        s->write(QByteArray("HTTP/1.1 ") + (found ? "200 OK" : "404 Not Found") + "\r\nContent-Type: " + type
                 + "\r\nContent-Length: " + QByteArray::number(body.size())
                 + "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + body);
        // Closes once the pending bytes are written; the disconnected signal then deletes the
        // socket.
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
    // Without this wait the port could still be 0 when the first Url() is built.
    thread_->WaitReady();
}

TReplayServer::~TReplayServer()
{
    // quit() ends exec(), and wait() lets run() destroy its server before the thread object goes
    // away.
    thread_->quit();
    thread_->wait();
}

bool TReplayServer::Listening() const { return thread_->Port() != 0; }

QString TReplayServer::Url(const QString &pathAndQuery) const
{
    // The path is given without a leading slash. It is filled in last, so percent escapes in it,
    // such as "%20", are not taken for placeholders.
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(thread_->Port()).arg(pathAndQuery);
}

void TReplayServer::SetInjection(const QByteArray &script) { thread_->SetInjection(script); }

QStringList TReplayServer::Requests() const { return thread_->Requests(); }

QByteArray SpyScript(const TBrowserOptions &options)
{
    QByteArray probes;
    // The name is written as a one-element JSON array and indexed with [0], which yields a
    // correctly quoted JavaScript string. Js becomes a function body, so it has to use "return" to
    // deliver a value.
    for (const TProbe &p : options.Probes)
        probes += "probe(" + QByteArray::number(p.At) + ", "
            + QJsonDocument(QJsonArray{p.Name}).toJson(QJsonDocument::Compact) + "[0], function(){" + p.Js.toUtf8()
            + "});\n";
    // Each step runs the queued timer with the earliest deadline and sets the clock to it: with
    // timers at 100 and 40 the clock goes to 40, then 100, without real waiting. An interval is
    // queued again under its old id, so clearing it still works. When the queue is empty or its
    // earliest deadline lies past End, the spy records "done". Records are URI-encoded, so the DOM
    // dump has no markup in them to escape.
    return R"JS(
(function(){
// The page's timers run on a clock of their own, in the order of their
// deadlines, one per task; the clock moves on only when no picture is loading.
// So a probe at time T sees exactly the timers due at or before T, however
// slowly the browser runs (Chromium's virtual time alone lets timers slip).
var realTimeout = window.setTimeout.bind(window);
var End = )JS"
        + QByteArray::number(options.EndMs) + R"JS(;
var clock = 0, seq = 0, queue = [], pending = 0, stepping = false, parsed = false;
function now() { return clock; }
function record(entry) {
  var el = document.createElement("pre");
  el.className = "scrivo-spy";
  el.textContent = encodeURIComponent(JSON.stringify(entry));
  (document.body || document.documentElement).appendChild(el);
}
var channel = new MessageChannel();
channel.port1.onmessage = step;
// The clock starts once the whole page has been read (its start-up included).
function kick() { if (parsed && !stepping) { stepping = true; channel.port2.postMessage(0); } }
document.addEventListener("DOMContentLoaded", function() { parsed = true; kick(); });
function schedule(fn, delay, args, every) {
  var d = Number(delay) || 0;
  var e = {at: clock + Math.max(0, d), id: ++seq, fn: fn, args: args || [], every: every};
  queue.push(e);
  kick();
  return e.id;
}
function step() {
  if (pending > 0) { realTimeout(step, 2); return; }
  var best = -1;
  for (var i = 0; i < queue.length; i++)
    if (best < 0 || queue[i].at < queue[best].at || (queue[i].at == queue[best].at && queue[i].id < queue[best].id)) best = i;
  if (best < 0 || queue[best].at > End) { stepping = false; record({done: clock}); return; }
  var e = queue.splice(best, 1)[0];
  clock = Math.max(clock, e.at);
  if (e.every) queue.push({at: clock + Math.max(1, e.every), id: e.id, fn: e.fn, args: e.args, every: e.every});
  try {
    if (typeof e.fn === "string") (0, eval)(e.fn); else e.fn.apply(window, e.args);
  } catch (x) {
    record({error: String(x) + " @timer"});
  }
  channel.port2.postMessage(0);
}
window.setTimeout = function(fn, delay) { return schedule(fn, delay, Array.prototype.slice.call(arguments, 2)); };
window.setInterval = function(fn, delay) { return schedule(fn, delay, Array.prototype.slice.call(arguments, 2), Number(delay) || 1); };
window.clearTimeout = window.clearInterval = function(id) { queue = queue.filter(function(e) { return e.id !== id; }); };
// Pictures: the clock waits while one is loading.
var src = Object.getOwnPropertyDescriptor(HTMLImageElement.prototype, "src");
Object.defineProperty(HTMLImageElement.prototype, "src", {get: src.get, configurable: true, set: function(v) {
  pending++;
  var done = function() { pending--; };
  this.addEventListener("load", done, {once: true});
  this.addEventListener("error", done, {once: true});
  src.set.call(this, v);
}});
window.addEventListener("error", function(e) {
  record({error: String(e.message) + " @" + e.filename + ":" + e.lineno});
});
// A visit script ("<digits>.js") appended by the page is fetched at once and
// run inline, so its timers start when the page asks for it.
var append = Node.prototype.appendChild;
Node.prototype.appendChild = function(child) {
  if (!child || child.tagName !== "SCRIPT" || !/\/[0-9]+\.js$/.test(child.src || ""))
    return append.call(this, child);
  var x = new XMLHttpRequest();
  x.open("GET", child.src, false);
  x.send();
  if (x.status !== 200) record({error: child.src + " answered " + x.status});
  var inline = document.createElement("script");
  inline.text = x.responseText;
  record({load: child.src.split("/").pop(), t: now()});
  return append.call(this, inline);
};
window.HybridApp = {setMessage: function(m) { record({host: String(m), t: now()}); }};
function shot() {
  var out = {};
  var list = document.getElementsByTagName("canvas");
  for (var i = 0; i < list.length; i++) out[list[i].id] = list[i].toDataURL("image/png");
  return out;
}
function px(list) {
  var out = [];
  for (var i = 0; i < list.length; i++) {
    var d = document.getElementById(list[i][0]).getContext("2d").getImageData(list[i][1], list[i][2], 1, 1).data;
    out.push([d[0], d[1], d[2], d[3]]);
  }
  return out;
}
function probe(at, name, fn) {
  schedule(function() {
    var r;
    try { r = fn(); } catch (e) { r = "probe failed: " + e; }
    record({name: name, t: now(), v: r});
  }, at);
}
)JS" + probes
        + R"JS(})();
)JS";
}

QString AndroidUserAgent()
{
    return QStringLiteral("Mozilla/5.0 (Linux; Android 13; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) "
                          "Chrome/120.0 Mobile Safari/537.36");
}

namespace {

// Sorts the spy's records into run and returns whether there was at least one.
bool ParseRecord(const QByteArray &dom, TBrowserRun &run)
{
    const QByteArray open = "<pre class=\"scrivo-spy\">";
    bool any = false;
    for (qsizetype a = dom.indexOf(open); a >= 0; a = dom.indexOf(open, a + 1)) {
        const qsizetype b = dom.indexOf("</pre>", a);
        // An element without its end means the dump was cut short; the records before it are kept.
        if (b < 0)
            break;
        const QByteArray json = QByteArray::fromPercentEncoding(dom.mid(a + open.size(), b - a - open.size()));
        const QJsonObject e = QJsonDocument::fromJson(json).object();
        const int t = e["t"].toInt();
        // The key present tells the kind of record. Errors and "done" carry no time, so t is 0 for
        // them. A probe name used twice keeps its last value.
        if (e.contains("error"))
            run.Errors << e["error"].toString();
        else if (e.contains("host"))
            run.HostMessages.append({t, e["host"].toString()});
        else if (e.contains("load"))
            run.Loads << QStringLiteral("%1 at %2").arg(e["load"].toString()).arg(t);
        else if (e.contains("done"))
            run.Done = true;
        else if (e.contains("name"))
            run.Values[e["name"].toString()] = QJsonObject{{"t", t}, {"v", e["v"]}};
        any = true;
    }
    return any;
}

}  // namespace

TBrowserRun RunBrowser(TReplayServer &server, const QString &pathAndQuery, const TBrowserOptions &options)
{
    TBrowserRun run;
    server.SetInjection(SpyScript(options));
    // A fresh profile for each run, removed on return, so no cache or stored page data carries
    // over.
    QTemporaryDir profile;
    // BudgetMs limits the browser's virtual time, while EndMs limits the spy's own clock. If the
    // budget runs out before the spy records "done", the run counts as unfinished.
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
        // Gives the killed process time to end before the QProcess is destroyed.
        p.waitForFinished(5000);
        run.Log = QStringLiteral("chromium did not end within 180 s");
        return run;
    }
    const QByteArray dom = p.readAllStandardOutput();
    // ParseRecord has to run first, since it sets Done. Script errors on the page do not make a
    // run unfinished; they are listed in Errors.
    run.Finished = ParseRecord(dom, run) && run.Done;
    if (!run.Finished)
        run.Log = "the spy did not finish; exit " + QString::number(p.exitCode())
            + "; stderr tail: " + QString::fromUtf8(p.readAllStandardError().right(2000));
    return run;
}

QImage TBrowserRun::Layer(const QString &probe, const QString &canvasId) const
{
    // Expects a probe that returned the spy's shot(), a map from canvas id to data URL. A missing
    // probe or canvas gives an empty string, and so a null image.
    const QString url = Values[probe].toObject()["v"].toObject()[canvasId].toString();
    const qsizetype comma = url.indexOf(',');
    if (comma < 0)
        return {};
    // The image data follows the comma in "data:image/png;base64,...".
    QImage img = QImage::fromData(QByteArray::fromBase64(url.mid(comma + 1).toLatin1()), "PNG");
    return img.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace html5test
