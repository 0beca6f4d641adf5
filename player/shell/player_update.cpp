/*
 * Fits the shared update check to the player. A profile supplies file names, lookups and message
 * numbers to the base class, and the thread class overrides the question to the user and what
 * follows a yes. On acceptance the thread's server goes into the shared UpdateServerURL, from
 * which the main window later starts the updater.
 */
#include "player/shell/player_update.h"

#include <QMessageBox>

#include "foundation/language.h"
#include "foundation/types.h"
#include "platform/form.h"
#include "platform/paths.h"
#include "player/shell/player_messages.h"
#include "player/shell/player_texts.h"

namespace player {

namespace {

TUpdateProfile PlayerProfile()
{
    TUpdateProfile p;
    p.VersionFileName = QStringLiteral("LumeoPlayerUpgrade.inf");
    p.ServerFileName = QStringLiteral("LumeoPlayer4Server.inf");
    // The section and the path are given as functions, so they are worked out when called, not
    // when the profile is built.
    p.ServerSection = [] { return GetLangSection(SystemDefaultLanguageID()); };
    p.ServerListPath = [] { return ServerListPath(); };
    p.ServerListReadyMessage = WM_PLAYER_SERVERLIST_READY;
    p.UpdateAcceptedMessage = WM_PLAYER_UPDATE_ACCEPTED;
    p.DiscardedGetFirst = true;
    return p;
}

}  // namespace

// Regional variants share a section: 3079 gives DEU like 1031. Spanish goes by rule: 2058 is 1034
// + 1024 and gives ESN, while 2057 misses the step and falls to ENU.
QString GetLangSection(int languageId)
{
    struct Row {
        int id;
        const char *section;
    };
    static constexpr Row table[] = {
        {1030, "DAN"}, {1031, "DEU"}, {2055, "DEU"}, {3079, "DEU"}, {4103, "DEU"}, {5127, "DEU"},
        {1036, "FRA"}, {2060, "FRA"}, {3084, "FRA"}, {4108, "FRA"}, {5132, "FRA"}, {6156, "FRA"},
        {1040, "ITA"}, {2064, "ITA"}, {1041, "JPN"}, {1042, "KOR"}, {1045, "PLK"}, {1046, "PTB"},
        {2070, "PTB"}, {1049, "RUS"}, {1104, "MNN"}, {2128, "MNN"}, {2052, "CHS"}, {4100, "CHS"},
    };
    for (const Row &r : table)
        if (r.id == languageId)
            return QLatin1String(r.section);
    // Spanish: 1034 and every 1024 above it, up to 1034 + 20 x 1024.
    if (languageId >= 1034 && languageId <= 1034 + 20 * 1024 && (languageId - 1034) % 1024 == 0)
        return QStringLiteral("ESN");
    return QStringLiteral("ENU");
}

QString ServerListPath() { return scrivo::paths::UserDataDir() + QStringLiteral("player/ServerList.dat"); }

TUpdateThread::TUpdateThread(HWND owner, bool createSuspended, QObject *parent)
    : TUpdateCheck(PlayerProfile(), owner, true, parent)
{
    // Without createSuspended the check is resumed here, before the caller can set UpdateServer or
    // isGetList.
    if (!createSuspended)
        Resume();
}

bool TUpdateThread::AskForUpdate()
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("Scrivo Player"), PlayerText("Messages", 104),
                    QMessageBox::Yes | QMessageBox::No, TForm::FromHandle(FOwner));
    box.setObjectName(QStringLiteral("UpdateQuestion"));
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    // Anything but Yes, such as leaving the box with Escape, counts as a refusal.
    return box.exec() == QMessageBox::Yes;
}

void TUpdateThread::UpdateAccepted() { UpdateServerURL = UpdateServer; }

}  // namespace player
