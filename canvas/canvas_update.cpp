// The update check as the board runs it: one check on the built-in server, or
// the server list first and then a check on the server the user chose; and
// the updater's start when the board closes for an accepted update.
#include <QFile>
#include <optional>

#include "canvas/canvas.h"
#include "foundation/sysutils.h"
#include "platform/trace.h"
#include "toolwindows/update_thread.h"

namespace {

const char BuiltInUpdateServer[] = "https://update.scrivo.example/test/Lumeo_4/";
// Starts one check; the board owns it until it ends.
void StartCheck(TfrmCanvas *board, const QString &server, bool getList)
{
    auto *thread = new TUpdateThread(board->Handle(), true, board);
    thread->isGetList = getList;
    thread->UpdateServer = server;
    thread->Resume();
}

}  // namespace

QString DefaultUpdateServer()
{
    QString s = qEnvironmentVariable("SCRIVO_UPDATE_SERVER");
    if (s.isEmpty())
        s = QString::fromLatin1(BuiltInUpdateServer);
    if (!s.endsWith(QLatin1Char('/')))
        s += QLatin1Char('/');
    return s;
}

void TfrmCanvas::StartUpdateCheck()
{
    if (TUpdateThread::CheckRunning())
        return;
    const QString server = DefaultUpdateServer();
    if (Info.UseDefaultUpdateServer)
        UpdateServerURL = server;
    StartCheck(this, server, !Info.UseDefaultUpdateServer);
}

void TfrmCanvas::WMServerListReady(TMessage &)
{
    const std::optional<QStringList> lines = ReadServerListLines(ServerListPath());
    if (!lines)
        return;
    if (Info.UpdateServerIndex == -1)
        Info.UpdateServerIndex = 0;
    const int index = Info.UpdateServerIndex;
    if (index < 0 || index >= lines->size()) {
        scrivo::Trace("update", QStringLiteral("no server line %1").arg(index));
        return;
    }
    QString url = lines->at(index).section(QLatin1Char(';'), 0, 0);
    while (url.startsWith(QLatin1Char(' ')))
        url.remove(0, 1);
    if (!IsAuthenticatedUpdateUrl(url) || TUpdateThread::CheckRunning()) {
        scrivo::Trace("update", QStringLiteral("server %1 not checked").arg(url));
        return;
    }
    UpdateServerURL = url;
    StartCheck(this, url, false);
}

void TfrmCanvas::StartAcceptedUpdate()
{
    if (!UpdateAvailable || !UpdateAccepted || updaterStarted_)
        return;
    updaterStarted_ = true;
    StartUpdater(UpdateServerURL);
}
