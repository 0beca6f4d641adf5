/*
 * Fits the shared update check to the board: a profile of file names, paths and message numbers
 * goes to the base class, and the one override asks the user through the board's message box.
 */
#include "toolwindows/update_thread.h"

#include "foundation/messages_ids.h"
#include "foundation/sysutils.h"
#include "foundation/texts.h"
#include "foundation/types.h"
#include "toolwindows/board_access.h"

namespace {

TUpdateProfile BoardProfile()
{
    TUpdateProfile p;
    p.VersionFileName = QStringLiteral("LumeoUpgrade.inf");
    p.ServerFileName = QStringLiteral("Lumeo4Server.inf");
    // A function and not a string, so that LanguageID is read at each call.
    p.ServerSection = [] { return GetLangSection(LanguageID); };
    p.ServerListPath = [] { return ServerListPath(); };
    p.KeptVersionFile = [] { return KeptVersionFilePath(); };
    p.ServerListReadyMessage = WM_SERVERLIST_READY;
    p.UpdateAcceptedMessage = WM_UPDATE_ACCEPTED;
    return p;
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
    // After a miss the Spanish ids are found by arithmetic: 3082 - 1034 = 2048 is a multiple of
    // 1024 and gives ESN, while 1035 leaves 1 and ends at ENU.
    for (const Row &r : table)
        if (r.id == languageId)
            return QLatin1String(r.section);
    // Spanish: 1034 and every 1024 above it, up to 1034 + 20 x 1024.
    if (languageId >= 1034 && languageId <= 1034 + 20 * 1024 && (languageId - 1034) % 1024 == 0)
        return QStringLiteral("ESN");
    return QStringLiteral("ENU");
}

TUpdateThread::TUpdateThread(HWND owner, bool createSuspended, QObject *parent)
    : TUpdateCheck(BoardProfile(), owner, true, parent)
{
    // Set before Resume(), so that the flag is in place when the check starts.
    isRun = true;  // the board always asks
    if (!createSuspended)
        Resume();
}

// Only the result 6 counts as consent; any other, or no board, gives false.
bool TUpdateThread::AskForUpdate() { return Board && Board->DisplayMsg(LangText("Messages", 157), 32, 4) == 6; }
