#pragma once
// The player's update check: the shared check with the player's files
// ("LumeoPlayer4Server.inf", "LumeoPlayerUpgrade.inf"), the server-list
// section of the system's default language, its own ServerList.dat, a GET
// whose answer is dropped before each file's HEAD, the player's messages,
// and a question only with isRun.
#include "foundation/update_check.h"

namespace player {

// Section of the server-list file for a system language id ("ENU" for any
// language without its own).
QString GetLangSection(int languageId);
// The player's server list, in its own folder of the user's data folder.
QString ServerListPath();

class TUpdateThread : public TUpdateCheck {
    Q_OBJECT
public:
    TUpdateThread(HWND Owner, bool CreateSuspended, QObject *parent = nullptr);

protected:
    // Messages 104 over the player's main window; true for Yes.
    bool AskForUpdate() override;
    // The server that offered the update is the one the updater is given.
    void UpdateAccepted() override;
};

}  // namespace player
