#pragma once
// What the settings dialog shows and edits, as plain values: the board fills
// one from its settings, the dialog shows it and hands back the edited copy.
// -1 in an index (and 0 in LogoPos, ToolPos) means nothing is selected.
#include <QString>
#include <QStringList>
#include <array>

struct TConfigValues {
    // Folder
    QString DocFolder;
    // Pen: thinnest .. thickest, 1..10
    std::array<int, 4> FPenWidth{1, 1, 1, 1};
    // Note
    int NoteColor = -1;  // index into NoteColorTable
    QString LogoFile;
    int LogoPos = 0;  // Tag 1..9 of the pressed logo-position button
    int LogoTrans = 0;
    QString BGFile;
    int BGTrans = 0;
    // Dual display
    bool UseDual = false;
    bool DualEnabled = false;  // more than one monitor
    // Record
    QString RecFolder;
    bool AskRecName = false;
    bool ConfirmRec = false;
    int ContentsType = -1;
    QStringList VideoDeviceNames;  // empty: the video controls are disabled
    int VideoDevice = -1;
    int InputType = -1;
    bool UseDVAudio = false;
    QString VideoProfile;  // file name; the dialog selects it in its profile list
    int VideoPos = -1;
    QStringList AudioDeviceNames;  // empty: the audio controls are disabled
    int AudioDevice = -1;
    QString AudioProfile;
    // Read back only: the rows of the chosen profiles, -1 when none is chosen
    // (the profile text is then empty).
    int VideoProfileIndex = -1;
    int AudioProfileIndex = -1;
    // Upload contents
    QString ServerIP;
    QString ServerPort;  // as typed
    // Option
    bool ConfirmAllEraser = false;
    bool ShowCursor = false;
    bool RememberToolPos = false;
    int ToolPos = 0;  // 1 bottom, 2 top, 3 left, 4 right, 5 floating
    bool ShowImportMsg = false;
    int LanguageIndex = -1;  // row of the language list
    bool LanguageTouched = false;  // the user picked a row
    // Update
    bool UseDefaultUpdateServer = true;
    QStringList ServerAliases;  // field 1 of each server-list line
    int UpdateServerIndex = -1;
};
