#pragma once
// The player's interface texts: 128 entries of its own language files (other
// sections and numbers than the main program's), and the language font.
#include <QString>
#include <array>

class QWidget;

constexpr int PlayerTextCount = 128;

// The texts in force, one per (section, key) in file order; empty until
// LoadPlayerLanguageTable, and empty for anything a file lacks.
extern std::array<QString, PlayerTextCount> PlayerLanguageTexts;

// Folder of the player's language files (<data>/player/Language/) unless a
// test points it elsewhere (empty restores the default); final '/'.
QString PlayerLanguageFolder();
void SetPlayerLanguageDirForTests(const QString &dir);
// "<folder>/<code>.lng" for a language code ("ENU" for codes without a file).
QString PlayerLanguageFileName(int code);
// Reads every text of the language file of code; a missing file, section or
// key gives the empty text.
void LoadPlayerLanguageTable(int code);

// Index into PlayerLanguageTexts, or -1 for a pair that is not a player text.
int PlayerTextIndex(const char *section, int key);
// The text in force for (section, key); an unknown pair gives the empty text.
QString PlayerText(const char *section, int key);
// A menu caption: the text, the character 8, then the key name.
QString PlayerMenuCaption(int key, const QString &keyName);

namespace player {
// The font of LanguageID on the form (right to left for Arabic and Farsi).
void ApplyLanguageFont(QWidget *form);
}
