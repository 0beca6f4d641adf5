#pragma once
// The exchange between the settings record and the settings dialog, as plain
// functions: the values the dialog is filled with, and what its edited values
// change in the record and on the board. No widgets.
#include <QString>
#include <QStringList>

#include "foundation/types.h"
#include "toolwindows/config_values.h"

namespace scrivo::settings {

// Field 1 (the display name, blanks trimmed) of every line of the server list
// at FileName, one entry per line so rows match the server lines (a line
// without ";" gives an empty name). Empty when the file is missing or cannot
// be read; at most 1 MiB of it is read.
QStringList ReadServerAliases(const QString &FileName);

// The dialog's values from Info. The language row is that of LanguageId (0 when
// the list has none); a logo position outside 1..9 shows as 9; an update-server
// index of -1 shows as 0.
TConfigValues ConfigValuesFromInfo(const TInfo &Info, int LanguageId, const QStringList &ServerAliases,
                                   const QStringList &VideoDevices, const QStringList &AudioDevices,
                                   bool SeveralMonitors);

// What the board must do after a copy-back.
struct TConfigEffects {
    bool ColourChanged = false;           // NoteColor changed: ModifyNoteColor
    bool PageSettingsChanged = false;     // colour, logo or background: recolour and rebuild the pages
    TToolPosition ToolPosition = fpNone;  // the chosen tool-bar position (fpNone: none chosen)
};

// Copies the edited values into Info. A value the user left as shown keeps
// Info's value; an index with nothing selected (-1), a logo or tool position
// of 0, an empty profile and an untouched language list keep it too. A port
// that is not a number is stored as 0.
TConfigEffects CopyBackConfigValues(const TConfigValues &Shown, const TConfigValues &Edited, TInfo &Info);

}  // namespace scrivo::settings
