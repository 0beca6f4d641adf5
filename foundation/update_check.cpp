/*
 * Runs an update check as a chain of network requests in which each step receives the next one as
 * a callback. Resume claims the single running slot and queues CheckForUpdate, which fetches the
 * server list and then either notifies the owner or goes on to the version file and CheckVersion.
 * The member flag selects the file and must be set before DownloadInfFile, which reads it at once.
 * Fetched files pass between the steps through TempDir, and End gives the slot back and schedules
 * the object's deletion.
 */
#include "foundation/update_check.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QUrl>
#include <memory>

#include "foundation/sysutils.h"
#include "foundation/types.h"
#include "platform/codepage.h"
#include "platform/ini_file.h"
#include "platform/trace.h"

namespace {

int g_running = 0;  // checks resumed and not ended

QNetworkRequest Request(const QString &url)
{
    QNetworkRequest q{QUrl(url, QUrl::StrictMode)};
    q.setTransferTimeout(TUpdateCheck::ReadTimeoutMs);
    // Redirects are not followed: a 302 arrives as a finished reply and then fails the 2xx test in
    // Succeeded.
    q.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    q.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // Byte counts are checked against Content-Length: nothing is unpacked on the way.
    q.setRawHeader("Accept-Encoding", "identity");
    return q;
}

// -1 when the reply announces no length.
qint64 AnnouncedLength(const QNetworkReply *r)
{
    const QVariant v = r->header(QNetworkRequest::ContentLengthHeader);
    return v.isValid() ? v.toLongLong() : -1;
}

bool Succeeded(const QNetworkReply *r)
{
    // Without an HTTP status the attribute converts to 0 and the reply fails. An unannounced
    // length is -1 and passes the size limit here; Get rejects it by its own comparison.
    const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return r->error() == QNetworkReply::NoError && status >= 200 && status <= 299
        && AnnouncedLength(r) <= TUpdateCheck::MaxFileBytes;
}

bool WriteWhole(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file, and commit() renames it over the target. After a short
    // write commit() is not reached, so the old file survives.
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
}

}  // namespace

// ServerList.dat from the fetched server list: the servers of the language's
// section that may be used; none (or a count below 1) deletes the file.
void TUpdateCheck::WriteServerList() const
{
    const TIniFile ini(TempDir + profile_.ServerFileName);
    const QString section = profile_.ServerSection();
    // Entries are numbered from 1. A Count of 5000 is read as 1000, and a zero or negative one
    // skips the loop and leaves the text empty.
    const int count = std::min(ini.ReadInteger(section, QStringLiteral("Count"), 0), TUpdateCheck::MaxServers);
    const QString path = profile_.ServerListPath();
    std::string text;
    for (int i = 1; i <= count; ++i) {
        const QString url = ini.ReadString(section, QStringLiteral("Server%1").arg(i), {});
        // A skipped entry leaves no gap in the output, so line numbers in the file need not match
        // the Server numbers.
        if (!IsAuthenticatedUpdateUrl(url)) {
            scrivo::Trace("update", QStringLiteral("server %1 skipped: %2").arg(i).arg(url));
            continue;
        }
        const QString alias = ini.ReadString(section, QStringLiteral("Alias%1").arg(i), {});
        text += scrivo::cp::ToAnsi(url + QLatin1Char(';') + alias) + "\r\n";
    }
    if (text.empty())
        QFile::remove(path);
    else if (!WriteWhole(path, QByteArray::fromStdString(text)))
        scrivo::Trace("update", QStringLiteral("ServerList.dat not written"));
}

// Without createSuspended, Resume runs before the caller can set UpdateServer, isGetList or isRun.
// The check itself is queued, so values set before control returns to the event loop still count.
TUpdateCheck::TUpdateCheck(TUpdateProfile profile, HWND owner, bool createSuspended, QObject *parent)
    : QObject(parent), FOwner(owner), profile_(std::move(profile))
{
    if (!createSuspended)
        Resume();
}

TUpdateCheck::~TUpdateCheck()
{
    // Covers deletion in the middle of a check, for example by the parent. After End running_ is
    // false, so the count does not drop twice.
    if (running_)
        --g_running;
}

bool TUpdateCheck::CheckRunning() { return g_running > 0; }

void TUpdateCheck::Resume()
{
    if (running_)
        return;
    // The slot is taken by another object, so this one goes without ever counting itself, and the
    // caller must not keep its pointer.
    if (g_running > 0) {
        deleteLater();
        return;
    }
    running_ = true;
    ++g_running;
    IdHTTP = new QNetworkAccessManager(this);
    // Queued because a refused address makes the chain run through without waiting for the
    // network; the caller gets control back first.
    QMetaObject::invokeMethod(this, &TUpdateCheck::CheckForUpdate, Qt::QueuedConnection);
}

void TUpdateCheck::End()
{
    // The slot is freed here rather than in the destructor, so a new check can start before this
    // object is gone.
    if (running_) {
        running_ = false;
        --g_running;
    }
    deleteLater();
}

void TUpdateCheck::CheckForUpdate()
{
    InitTempDir();
    UpdateServerList([this] {
        if (isGetList) {
            const HWND owner = FOwner;
            const UINT ready = profile_.ServerListReadyMessage;
            End();  // the check the notice starts is the next one
            SendMessage(owner, ready, 0, 0);
            return;
        }
        flag = 0;
        DownloadInfFile([this](bool ok) {
            // CheckVersion can show a question and message the owner, and the object may be
            // deleted meanwhile. The guarded pointer keeps End from running on a dead object.
            const QPointer<TUpdateCheck> self(this);
            if (ok)
                CheckVersion();
            if (self)
                End();
        });
    });
}

void TUpdateCheck::UpdateServerList(std::function<void()> next)
{
    flag = 1;
    DownloadInfFile([this, next = std::move(next)](bool ok) {
        if (ok)
            WriteServerList();
        // Goes on after a failure too: the previous server list stays, and the version check does
        // not depend on it.
        next();
    });
}

void TUpdateCheck::DownloadInfFile(std::function<void(bool)> done)
{
    const QString name = flag == 0 ? profile_.VersionFileName : profile_.ServerFileName;
    const QString url = UpdateServer + name;
    // The base address and file name are joined as they are, hence the closing slash UpdateServer
    // needs. A refusal calls done before this method returns.
    if (TempDir.isEmpty() || !IsAuthenticatedUpdateUrl(url)) {
        scrivo::Trace("update", QStringLiteral("%1 refused").arg(url));
        done(false);
        return;
    }
    QStringList targets{TempDir + name};
    if (flag == 0 && profile_.KeptVersionFile)
        targets << profile_.KeptVersionFile();  // fetched over an authenticated connection
    // Captures copies, because the replies arrive after this method has returned. The HEAD request
    // rejects a bad status or an oversized announced length before the body is fetched.
    auto fetch = [this, url, targets, done]() {
        Probe(true, url, [this, url, targets, done](bool ok) {
            if (ok)
                Get(url, targets, done);
            else
                done(false);
        });
    };
    if (!profile_.DiscardedGetFirst) {
        fetch();
        return;
    }
    // Here the order is GET, HEAD, GET, and a failure at one step skips the rest. The callback
    // done can be moved because fetch already holds its own copy.
    Probe(false, url, [fetch = std::move(fetch), done = std::move(done)](bool ok) {
        if (ok)
            fetch();
        else
            done(false);
    });
}

void TUpdateCheck::Probe(bool head, const QString &url, std::function<void(bool)> done)
{
    QNetworkReply *r = head ? IdHTTP->head(Request(url)) : IdHTTP->get(Request(url));
    if (!head) {
        // The answer is read and dropped; a body too big ends the transfer as failed.
        r->setReadBufferSize(MaxFileBytes + 1);
        // Shared because both connections below hold a copy of the lambda and must add to one
        // count.
        auto seen = std::make_shared<qint64>(0);
        auto drop = [r, seen] {
            *seen += r->readAll().size();
            if (AnnouncedLength(r) > MaxFileBytes || *seen > MaxFileBytes)
                r->abort();
        };
        connect(r, &QNetworkReply::metaDataChanged, this, drop);
        connect(r, &QNetworkReply::readyRead, this, drop);
    }
    connect(r, &QNetworkReply::finished, this, [r, head, url, done = std::move(done)] {
        r->deleteLater();
        const bool ok = Succeeded(r);
        if (!ok)
            scrivo::Trace(
                "update",
                QStringLiteral("%1 %2 failed: %3").arg(QLatin1String(head ? "HEAD" : "GET"), url, r->errorString()));
        done(ok);
    });
}

void TUpdateCheck::Get(const QString &url, const QStringList &targets, std::function<void(bool)> done)
{
    QNetworkReply *r = IdHTTP->get(Request(url));
    // Qt buffers at most 65537 bytes, one more than the limit, while take moves the data on into
    // body.
    r->setReadBufferSize(MaxFileBytes + 1);
    auto body = std::make_shared<QByteArray>();
    // Stops a file that is, or grows, too big; abort() ends it as failed.
    auto take = [r, body] {
        // An announced length above the limit is caught when the headers arrive, before any of the
        // body is kept. The second test catches a body that grows past the limit unannounced.
        if (AnnouncedLength(r) <= MaxFileBytes)
            body->append(r->readAll());
        if (AnnouncedLength(r) > MaxFileBytes || body->size() > MaxFileBytes)
            r->abort();
    };
    connect(r, &QNetworkReply::metaDataChanged, this, take);
    connect(r, &QNetworkReply::readyRead, this, take);
    connect(r, &QNetworkReply::finished, this, [r, body, url, targets, done = std::move(done)] {
        r->deleteLater();
        // An aborted reply is already closed and must not be read; otherwise this collects what
        // came after the last readyRead.
        if (r->isOpen())
            body->append(r->readAll());
        const qint64 announced = AnnouncedLength(r);
        // Complete only as announced: a reply without a length does not count.
        bool ok = Succeeded(r) && body->size() <= MaxFileBytes && announced == body->size();
        // Stops at the first target that cannot be written, so later ones keep their old file.
        for (const QString &t : targets)
            ok = ok && WriteWhole(t, *body);
        if (!ok)
            scrivo::Trace("update", QStringLiteral("GET %1 failed: %2").arg(url, r->errorString()));
        done(ok);
    });
}

void TUpdateCheck::CheckVersion()
{
    const TIniFile ini(TempDir + profile_.VersionFileName);
    const QString newVersion = ini.ReadString(QStringLiteral("Update"), QStringLiteral("NewVersion"), {});
    // Compared as text, with no notion of higher or lower: "2.0" and "2.0.0" count as different.
    if (newVersion.isEmpty() || newVersion == GetFileVersionText())
        return;
    UpdateAvailable = true;
    if (!isRun)
        return;
    const HWND owner = FOwner;
    const UINT accepted = profile_.UpdateAcceptedMessage;
    if (AskForUpdate()) {
        // Calls the virtual method, which hides the global flag of the same name inside this
        // class. It comes before the message so that the owner finds its effects in place.
        UpdateAccepted();
        SendMessage(owner, accepted, 0, 0);
    }
}
