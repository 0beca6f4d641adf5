#pragma once
// Interface texts of the main program: one entry per (section, key) of the
// language files, with the English text built in for every entry a file lacks.
#include <QString>
#include <array>

class QWidget;

struct TLanguageText {
    const char *Section = nullptr;
    int Key = 0;
    const char *Default = nullptr;  // English text; "" where there is none
};

constexpr int LanguageTextCount = 362;

// Every entry in file order, with its English default.
extern const std::array<TLanguageText, LanguageTextCount> LanguageTextTable;
// The texts in force, in the order of LanguageTextTable. They hold the
// English defaults until LoadLanguageTable replaces every entry.
extern std::array<QString, LanguageTextCount> LanguageTexts;

// Three-letter code of the language file for a locale id ("ENU" for any id
// without a file of its own).
QString LanguageCode(int locale);
// "<folder>/<code>.lng"; the file need not exist.
QString LanguageFileName(int locale);
// Fills LanguageTexts from the language file of the locale: a missing file or
// key gives the English default, a key with an empty value the empty text.
void LoadLanguageTable(int locale);

// Index into LanguageTexts, or -1 for an unknown pair.
int LanguageTextIndex(const char *section, int key);
// The text in force for (section, key), e.g. LangText("Messages", 166).
// An unknown pair gives the empty text and a trace line.
QString LangText(const char *section, int key);

// Font (and for Arabic and Farsi the right-to-left direction) of LanguageID,
// set on the control itself; children that take their parent's font follow.
void ApplyLanguageFont(QWidget *control);

// Folder of the language files: scrivo::paths::LanguageDir() unless a test
// points it elsewhere (empty restores the default).
QString LanguageFolder();
void SetLanguageDirForTests(const QString &dir);
