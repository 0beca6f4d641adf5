#pragma once
// Opens the replay pages of a contents archive in headless Chromium, served
// from a real HTTP server on 127.0.0.1, and reads back what the page did.
//
// The server answers GET requests for the plain file names of one folder
// (".php" and ".html" as text/html; anything else, "/range.css" of the iOS
// page included, is a 404). Into every HTML page it serves it puts, right
// after "<head>", a spy script that records window errors (and errors thrown
// by the page's timer functions, which it runs itself), the messages the
// page gives the Android host (`HybridApp.setMessage`) and, at chosen times
// after load, the result of small probe functions such as the pixels of the
// page's canvases. Time is the spy's own: it runs the page's timers in the
// order of their deadlines, waiting for pictures that are loading, and it runs
// the visit scripts ("<digits>.js") inline when the page appends them, so a
// probe at T sees exactly what the page drew by T. The spy writes its record,
// percent-encoded JSON, into the DOM, which the browser dumps at the end of
// its virtual time budget.
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace html5test {

class TServerThread;

// The HTTP server, running in its own thread while the test waits for the browser.
class TReplayServer {
public:
    explicit TReplayServer(const QString &folder);
    ~TReplayServer();
    TReplayServer(const TReplayServer &) = delete;
    TReplayServer &operator=(const TReplayServer &) = delete;

    bool Listening() const;
    // "http://127.0.0.1:<port>/" followed by pathAndQuery.
    QString Url(const QString &pathAndQuery) const;
    // The script put into HTML pages from now on (without the script tags).
    void SetInjection(const QByteArray &script);
    // Every request so far as "<status> <path>", e.g. "404 /range.css".
    QStringList Requests() const;

private:
    std::unique_ptr<TServerThread> thread_;
};

// Something the spy does at `At` ms of its clock (0: the page has just been
// read): runs the function body `Js` and keeps what it returns under `Name`.
// A probe runs before the page's timers due at the same time.
// `shot()` returns the PNG data URLs of the page's canvases by id (costly:
// a few per run); `px([[canvasId, x, y], ...])` the [r, g, b, a] of pixels.
struct TProbe {
    int At = 0;
    QString Name;
    QString Js = QStringLiteral("return shot();");
};

struct TBrowserOptions {
    int EndMs = 6000;      // the page's timers run up to this time
    int BudgetMs = 60000;  // Chromium's virtual time budget (idle time costs nothing)
    QString UserAgent;     // Chromium's own when empty
    std::vector<TProbe> Probes;
};

struct TBrowserRun {
    bool Finished = false;  // the browser ended by itself and the spy ran every timer up to EndMs
    bool Done = false;      // the spy's "done" entry
    QString Log;            // what went wrong with the run itself
    QStringList Errors;     // window errors: "message @file:line"
    // HybridApp.setMessage calls: the spy's time and the argument as text.
    QList<QPair<int, QString>> HostMessages;
    QJsonObject Values;  // probe name -> {"t": spy time, "v": result}
    QStringList Loads;   // visit scripts as the page appended them: "3500.js at 3490"

    // The canvas `canvasId` as captured by the shot probe `probe` (null when absent).
    QImage Layer(const QString &probe, const QString &canvasId) const;
};

// The spy script for these options (what the server injects).
QByteArray SpyScript(const TBrowserOptions &options);

// Points the server's injection at the options' spy, runs Chromium on
// server.Url(pathAndQuery) and parses the spy's record.
TBrowserRun RunBrowser(TReplayServer &server, const QString &pathAndQuery, const TBrowserOptions &options);

// An Android phone's user agent.
QString AndroidUserAgent();

}  // namespace html5test
