#include "toolwindows/update_thread.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QUrl>
#include <memory>

#include "foundation/messages_ids.h"
#include "foundation/sysutils.h"
#include "foundation/texts.h"
#include "foundation/types.h"
#include "platform/codepage.h"
#include "platform/ini_file.h"
#include "platform/trace.h"
#include "toolwindows/board_access.h"

namespace {

int g_running = 0;  // checks resumed and not ended

const char VersionFileName[] = "LumeoUpgrade.inf";
const char ServerFileName[] = "Lumeo4Server.inf";

QNetworkRequest Request(const QString &url)
{
    QNetworkRequest q{QUrl(url, QUrl::StrictMode)};
    q.setTransferTimeout(TUpdateThread::ReadTimeoutMs);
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
    const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return r->error() == QNetworkReply::NoError && status >= 200 && status <= 299 &&
           AnnouncedLength(r) <= TUpdateThread::MaxFileBytes;
}

bool WriteWhole(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
}

// ServerList.dat from the fetched server list: the servers of the language's
// section that may be used; none (or a count below 1) deletes the file.
void WriteServerList()
{
    const TIniFile ini(TempDir + QLatin1String(ServerFileName));
    const QString section = GetLangSection(LanguageID);
    const int count = std::min(ini.ReadInteger(section, QStringLiteral("Count"), 0), TUpdateThread::MaxServers);
    std::string text;
    for (int i = 1; i <= count; ++i) {
        const QString url = ini.ReadString(section, QStringLiteral("Server%1").arg(i), {});
        if (!IsAuthenticatedUpdateUrl(url)) {
            scrivo::Trace("update", QStringLiteral("server %1 skipped: %2").arg(i).arg(url));
            continue;
        }
        const QString alias = ini.ReadString(section, QStringLiteral("Alias%1").arg(i), {});
        text += scrivo::cp::ToAnsi(url + QLatin1Char(';') + alias) + "\r\n";
    }
    if (text.empty())
        QFile::remove(ServerListPath());
    else if (!WriteWhole(ServerListPath(), QByteArray::fromStdString(text)))
        scrivo::Trace("update", QStringLiteral("ServerList.dat not written"));
}

}  // namespace

QString GetLangSection(int languageId)
{
    struct Row {
        int id;
        const char *section;
    };
    static constexpr Row table[] = {
        {1026, "BGR"}, {1030, "DAN"}, {1031, "DEU"}, {2055, "DEU"}, {3079, "DEU"}, {4103, "DEU"}, {5127, "DEU"},
        {1036, "FRA"}, {2060, "FRA"}, {3084, "FRA"}, {4108, "FRA"}, {5132, "FRA"}, {6156, "FRA"}, {1040, "ITA"},
        {2064, "ITA"}, {1041, "JPN"}, {1042, "KOR"}, {1045, "PLK"}, {1046, "PTB"}, {2070, "PTB"}, {1049, "RUS"},
        {1057, "IND"}, {1063, "LTH"}, {1104, "MNN"}, {2052, "CHS"}, {4100, "CHS"},
    };
    for (const Row &r : table)
        if (r.id == languageId)
            return QLatin1String(r.section);
    // Spanish: 1034 and every 1024 above it, up to 1034 + 20 x 1024.
    if (languageId >= 1034 && languageId <= 1034 + 20 * 1024 && (languageId - 1034) % 1024 == 0)
        return QStringLiteral("ESN");
    return QStringLiteral("ENU");
}

TUpdateThread::TUpdateThread(HWND owner, bool createSuspended, QObject *parent) : QObject(parent), FOwner(owner)
{
    if (!createSuspended)
        Resume();
}

TUpdateThread::~TUpdateThread()
{
    if (running_)
        --g_running;
}

bool TUpdateThread::CheckRunning() { return g_running > 0; }

void TUpdateThread::Resume()
{
    if (running_)
        return;
    if (g_running > 0) {
        deleteLater();
        return;
    }
    running_ = true;
    ++g_running;
    IdHTTP = new QNetworkAccessManager(this);
    QMetaObject::invokeMethod(this, &TUpdateThread::CheckForUpdate, Qt::QueuedConnection);
}

void TUpdateThread::End()
{
    if (running_) {
        running_ = false;
        --g_running;
    }
    deleteLater();
}

void TUpdateThread::CheckForUpdate()
{
    InitTempDir();
    UpdateServerList([this] {
        if (isGetList) {
            const HWND owner = FOwner;
            End();  // the check the notice starts is the next one
            SendMessage(owner, WM_SERVERLIST_READY, 0, 0);
            return;
        }
        flag = 0;
        DownloadInfFile([this](bool ok) {
            const QPointer<TUpdateThread> self(this);
            if (ok)
                CheckVersion();
            if (self)
                End();
        });
    });
}

void TUpdateThread::UpdateServerList(std::function<void()> next)
{
    flag = 1;
    DownloadInfFile([next = std::move(next)](bool ok) {
        if (ok)
            WriteServerList();
        next();
    });
}

void TUpdateThread::DownloadInfFile(std::function<void(bool)> done)
{
    const QLatin1String name(flag == 0 ? VersionFileName : ServerFileName);
    const QString url = UpdateServer + name;
    if (TempDir.isEmpty() || !IsAuthenticatedUpdateUrl(url)) {
        scrivo::Trace("update", QStringLiteral("%1 refused").arg(url));
        done(false);
        return;
    }
    QStringList targets{TempDir + name};
    if (flag == 0)
        targets << KeptVersionFilePath();  // fetched over an authenticated connection
    Head(url, [this, url, targets, done = std::move(done)](bool ok) {
        if (ok)
            Get(url, targets, done);
        else
            done(false);
    });
}

void TUpdateThread::Head(const QString &url, std::function<void(bool)> done)
{
    QNetworkReply *r = IdHTTP->head(Request(url));
    connect(r, &QNetworkReply::finished, this, [r, url, done = std::move(done)] {
        r->deleteLater();
        const bool ok = Succeeded(r);
        if (!ok)
            scrivo::Trace("update", QStringLiteral("HEAD %1 failed: %2").arg(url, r->errorString()));
        done(ok);
    });
}

void TUpdateThread::Get(const QString &url, const QStringList &targets, std::function<void(bool)> done)
{
    QNetworkReply *r = IdHTTP->get(Request(url));
    r->setReadBufferSize(MaxFileBytes + 1);
    auto body = std::make_shared<QByteArray>();
    // Stops a file that is, or grows, too big; abort() ends it as failed.
    auto take = [r, body] {
        if (AnnouncedLength(r) <= MaxFileBytes)
            body->append(r->readAll());
        if (AnnouncedLength(r) > MaxFileBytes || body->size() > MaxFileBytes)
            r->abort();
    };
    connect(r, &QNetworkReply::metaDataChanged, this, take);
    connect(r, &QNetworkReply::readyRead, this, take);
    connect(r, &QNetworkReply::finished, this, [r, body, url, targets, done = std::move(done)] {
        r->deleteLater();
        if (r->isOpen())
            body->append(r->readAll());
        const qint64 announced = AnnouncedLength(r);
        // Complete only as announced: a reply without a length does not count.
        bool ok = Succeeded(r) && body->size() <= MaxFileBytes && announced == body->size();
        for (const QString &t : targets)
            ok = ok && WriteWhole(t, *body);
        if (!ok)
            scrivo::Trace("update", QStringLiteral("GET %1 failed: %2").arg(url, r->errorString()));
        done(ok);
    });
}

void TUpdateThread::CheckVersion()
{
    const TIniFile ini(TempDir + QLatin1String(VersionFileName));
    const QString newVersion = ini.ReadString(QStringLiteral("Update"), QStringLiteral("NewVersion"), {});
    if (newVersion.isEmpty() || newVersion == GetFileVersionText())
        return;
    UpdateAvailable = true;
    AskForUpdate();
}

void TUpdateThread::AskForUpdate()
{
    const HWND owner = FOwner;
    if (Board && Board->DisplayMsg(LangText("Messages", 157), 32, 4) == 6)
        SendMessage(owner, WM_UPDATE_ACCEPTED, 0, 0);
}
