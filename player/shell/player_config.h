#pragma once
// The player's settings (PlayerConfig), kept in Config.ini of the folder
// "Scrivo Player" in the user's documents folder, and the choice of the
// interface language at start.
#include <QString>

struct TPlayerConfig {
    bool UsePlayPos = true;
    int JumpTime = 10;  // seconds
    int CtrlJumpTime = 60;
    int ShiftJumpTime = 300;
    bool UseShortKey = true;
    bool UseAutoUpdate = true;
    bool UseDefaultServer = true;
    int ServerIndex = 0;  // -1: none chosen
    int Language = 0;     // language identifier; 0 follows the system
    bool operator==(const TPlayerConfig &) const = default;
};
extern TPlayerConfig PlayerConfig;

// DocumentsDir + "Scrivo Player/Config.ini".
QString PlayerConfigFileName();
// Makes the folder when missing and reads every key; a missing file or key
// (or a value that is not a number) gives the default.
void LoadPlayerConfig();
// Writes every key (Booleans as 1 and 0); false when the file cannot be written.
bool SavePlayerConfig();

// A language identifier to the language code whose texts the player shows;
// everything without texts of its own gives 1033.
int PlayerLanguageCode(int languageId);
// LanguageID := PlayerConfig.Language, or the system's identifier when that
// is 0; then ApplyPlayerLanguage of its code. Returns the code.
int SelectPlayerLanguage();
// Loads the interface texts of the code (the forms are the same in every
// language, so switching them always succeeds).
void ApplyPlayerLanguage(int code);
