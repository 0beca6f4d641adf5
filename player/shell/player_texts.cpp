/*
 * Keeps the player's interface texts in one flat array and gives forms the font and direction of
 * the language. A table of sections and key ranges fixes the array's order: the loader walks it to
 * fill the slots from the language file, and the lookup walks it again to find a slot. PlayerText
 * returns what was loaded last, so the table must be loaded before captions are set from it.
 */
#include "player/shell/player_texts.h"

#include <QFont>
#include <QWidget>

#include <cstring>

#include "foundation/texts.h"
#include "foundation/types.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/trace.h"

std::array<QString, PlayerTextCount> PlayerLanguageTexts;

namespace {

// First and Last both belong to the range, so {"Common", 1, 5} takes five slots. Sections may
// share numbers, as Progress and Note do from 1100, so a key means nothing without its section.
struct TTextRange {
    const char *Section;
    int First, Last;
};

// clang-format off
constexpr TTextRange PlayerTextRanges[] = {
    {"Common", 1, 5},        {"Messages", 100, 106},   {"Print", 600, 605},     {"Save Note", 700, 709},
    {"Progress", 1100, 1104}, {"Menu", 200, 223},       {"Hint", 300, 313},      {"Bookmark", 400, 411},
    {"RecentFiles", 500, 505}, {"TabControl", 800, 802}, {"Config", 900, 922},  {"Note", 1100, 1105},
    {"BookmarkManager", 1200, 1206},
};
// clang-format on

constexpr int CountTexts()
{
    int n = 0;
    for (const TTextRange &r : PlayerTextRanges)
        n += r.Last - r.First + 1;
    return n;
}
// Stops the build when a range changes without PlayerTextCount; with too small a count the loader
// would write past the end of the array.
static_assert(CountTexts() == PlayerTextCount);

QString &LanguageDirOverride()
{
    static QString dir;
    return dir;
}

}  // namespace

QString PlayerLanguageFolder()
{
    const QString &dir = LanguageDirOverride();
    if (dir.isEmpty())
        return scrivo::paths::DataDir() + QStringLiteral("player/Language/");
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

void SetPlayerLanguageDirForTests(const QString &dir) { LanguageDirOverride() = dir; }

QString PlayerLanguageFileName(int code)
{
    return PlayerLanguageFolder() + LanguageCode(code) + QStringLiteral(".lng");
}

void LoadPlayerLanguageTable(int code)
{
    const QString fileName = PlayerLanguageFileName(code);
    scrivo::Trace("LoadPlayerLanguageTable", fileName);
    const TIniFile ini(fileName);
    int i = 0;
    for (const TTextRange &r : PlayerTextRanges)
        for (int key = r.First; key <= r.Last; ++key)
            PlayerLanguageTexts[i++] = ini.ReadString(QString::fromLatin1(r.Section), QString::number(key), QString());
}

// Adds up the sizes of the ranges passed over, then the offset within the matching one. For
// "Messages" 104 that is 5 for Common plus 104 - 100, so slot 9. Section names must match in case.
int PlayerTextIndex(const char *section, int key)
{
    if (!section)
        return -1;
    int i = 0;
    for (const TTextRange &r : PlayerTextRanges) {
        if (std::strcmp(r.Section, section) == 0 && key >= r.First && key <= r.Last)
            return i + key - r.First;
        i += r.Last - r.First + 1;
    }
    return -1;
}

QString PlayerText(const char *section, int key)
{
    const int i = PlayerTextIndex(section, key);
    if (i < 0) {
        scrivo::Trace("PlayerText",
                      QStringLiteral("no text %1 %2").arg(QString::fromUtf8(section ? section : "")).arg(key));
        return QString();
    }
    return PlayerLanguageTexts[i];
}

QString PlayerMenuCaption(int key, const QString &keyName) { return PlayerText("Menu", key) + QChar(8) + keyName; }

namespace player {

void ApplyLanguageFont(QWidget *form)
{
    if (!form)
        return;
    // The named fonts first, then what Debian has.
    QStringList families{QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")};
    int size = 8;
    // The cases are Windows language ids: 1028, 2052 and 4100 are Chinese, 1041 is Japanese. These
    // get 9 points, the rest 8.
    switch (LanguageID) {
    case 1028:
    case 2052:
    case 4100:
        families = {QStringLiteral("simsun"), QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Zen Hei")};
        size = 9;
        break;
    case 1041:
        families = {QStringLiteral("MS UI Gothic"), QStringLiteral("Noto Sans CJK JP"), QStringLiteral("IPAGothic")};
        size = 9;
        break;
    default: break;
    }
    // Starting from the form's own font keeps its other attributes, such as weight. Child widgets
    // without a font of their own take it over.
    QFont font = form->font();
    font.setFamilies(families);
    font.setPointSize(size);
    form->setFont(font);
    // Left to right is set explicitly too, so a form turned for Arabic turns back after a language
    // change.
    const bool rightToLeft = LanguageID == 1025 || LanguageID == 1065;
    form->setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
}

}  // namespace player
