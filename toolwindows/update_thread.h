#pragma once
// The board's update check: the shared check with the board's files
// ("Lumeo4Server.inf", "LumeoUpgrade.inf", the version file kept for the
// updater's digest), the server-list section of the interface language, the
// board's messages, and always a question through the board's message box
// when a newer version is found.
#include "foundation/update_check.h"

// Section of the server-list file for an interface language id ("ENU" for
// any language without its own).
QString GetLangSection(int languageId);

class TUpdateThread : public TUpdateCheck {
    Q_OBJECT
public:
    TUpdateThread(HWND Owner, bool CreateSuspended, QObject *parent = nullptr);

protected:
    bool AskForUpdate() override;
};
