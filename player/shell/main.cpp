// Entry of ScrivoPlayer: one instance per user; a second start hands its
// first argument to the running player and ends without a window.
#include <QApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <memory>

#include "foundation/messages_ids.h"
#include "platform/form_owner.h"
#include "platform/ipc_channel.h"
#include "platform/paths.h"
#include "platform/session.h"
#include "platform/single_instance.h"
#include "platform/trace.h"
#include "player/shell/player_main.h"

namespace {

// The running player answers at once; this only bounds a busy one.
constexpr int FindPlayerMs = 2000;

// Sends the first argument (absolute, cut to 255 characters) to the running
// player and brings it to the front. Without a player window yet the
// argument is lost, as the player is still starting.
void HandOverToRunningPlayer(int argc, char **argv)
{
    const HWND player = FindWindow(QStringLiteral("TfrmPlayerMain"), QString(), FindPlayerMs);
    if (!player)
        return;
    QString path;
    if (argc > 1 && *argv[1])
        path = QFileInfo(QFile::decodeName(argv[1])).absoluteFilePath();
    const TCopyDataPath buffer = TCopyDataPath::Encode(path);
    const COPYDATASTRUCT cds = buffer.Message(cdPlayerOpenFile);
    SendMessage(player, WM_COPYDATA, ApplicationHandle(), reinterpret_cast<LPARAM>(&cds));
    SetForegroundWindow(player);
}

}  // namespace

int main(int argc, char **argv)
{
    // Without a display Qt would abort.
    if (const QString problem = scrivo::session::DisplayProblem(argc, argv); !problem.isEmpty()) {
        std::fprintf(stderr, "Scrivo Player: %s\n", problem.toUtf8().constData());
        return 1;
    }
    QApplication app(argc, argv);
    if (scrivo::ipc::SocketDir().isEmpty()) {
        std::fprintf(stderr, "Scrivo Player: the private folder \"%s\" cannot be used.\n",
                     scrivo::paths::RuntimeDirPlace().toUtf8().constData());
        return 1;
    }
    TNamedMutex mutex(QStringLiteral("Scrivo Player"));
    if (!mutex.Acquire()) {
        HandOverToRunningPlayer(argc, argv);
        mutex.Close();
        return 0;
    }

    QApplication::setApplicationName(QStringLiteral("Scrivo Player"));
    TFormOwner::Instance().Adopt(std::make_unique<TfrmPlayerMain>(), frmPlayerMain)->SetMainForm();
    scrivo::Trace("form created", frmPlayerMain->ClassName());
    scrivo::session::OnSessionEnd([] {
        if (frmPlayerMain)
            frmPlayerMain->close();
        QCoreApplication::quit();
    });
    frmPlayerMain->show();
    const int rc = app.exec();
    TFormOwner::Instance().DestroyAll();
    mutex.Close();
    return rc;
}
