/*
 * Decides which language's texts the program shows. SelectLanguage takes the id set in Info, or
 * else asks SystemDefaultLanguageID, which turns the system's interface locale into a Windows
 * locale id through the two tables below. MapToSupportedLanguage then folds that id into one of
 * the languages with texts, and that table is loaded. The global LanguageID keeps the id from
 * before the folding, so the regional variant is still known afterwards.
 */
#include "foundation/language.h"

#include <QLocale>
#include <QString>

#include "foundation/texts.h"
#include "foundation/types.h"
#include "platform/trace.h"

namespace {

// Holds the id set by SetSystemLanguageIDForTests. 0 means that no override is set, so 0 itself
// can't be forced as a system id.
int &SystemIdOverride()
{
    static int id = 0;
    return id;
}

// One row of the exact-match table. Both language and territory must agree, since a territory can
// appear under several languages: Switzerland is 2055 with German, 4108 with French and 2064 with
// Italian. Windows ids of one language differ by multiples of 1024, as in 1031 + 1024 = 2055.
struct TRegionalId {
    QLocale::Language Language;
    QLocale::Territory Territory;
    int Id;
};

// Regional variants with an id of their own.
const TRegionalId RegionalIds[] = {
    {QLocale::Arabic, QLocale::SaudiArabia, 1025},
    {QLocale::Arabic, QLocale::Iraq, 2049},
    {QLocale::Arabic, QLocale::Egypt, 3073},
    {QLocale::Arabic, QLocale::Libya, 4097},
    {QLocale::Arabic, QLocale::Algeria, 5121},
    {QLocale::Arabic, QLocale::Morocco, 6145},
    {QLocale::Arabic, QLocale::Tunisia, 7169},
    {QLocale::Arabic, QLocale::Oman, 8193},
    {QLocale::Arabic, QLocale::Yemen, 9217},
    {QLocale::Arabic, QLocale::Syria, 10241},
    {QLocale::Arabic, QLocale::Jordan, 11265},
    {QLocale::Arabic, QLocale::Lebanon, 12289},
    {QLocale::Arabic, QLocale::Kuwait, 13313},
    {QLocale::Arabic, QLocale::UnitedArabEmirates, 14337},
    {QLocale::Arabic, QLocale::Bahrain, 15361},
    {QLocale::Arabic, QLocale::Qatar, 16385},
    {QLocale::Chinese, QLocale::Taiwan, 1028},
    {QLocale::Chinese, QLocale::China, 2052},
    {QLocale::Chinese, QLocale::HongKong, 3076},
    {QLocale::Chinese, QLocale::Singapore, 4100},
    {QLocale::Chinese, QLocale::Macao, 5124},
    {QLocale::German, QLocale::Germany, 1031},
    {QLocale::German, QLocale::Switzerland, 2055},
    {QLocale::German, QLocale::Austria, 3079},
    {QLocale::German, QLocale::Luxembourg, 4103},
    {QLocale::German, QLocale::Liechtenstein, 5127},
    {QLocale::English, QLocale::UnitedStates, 1033},
    {QLocale::English, QLocale::UnitedKingdom, 2057},
    {QLocale::English, QLocale::Australia, 3081},
    {QLocale::English, QLocale::Canada, 4105},
    {QLocale::English, QLocale::NewZealand, 5129},
    {QLocale::English, QLocale::Ireland, 6153},
    {QLocale::English, QLocale::SouthAfrica, 7177},
    {QLocale::English, QLocale::Jamaica, 8201},
    {QLocale::English, QLocale::Belize, 10249},
    {QLocale::English, QLocale::TrinidadAndTobago, 11273},
    {QLocale::English, QLocale::Zimbabwe, 12297},
    {QLocale::English, QLocale::Philippines, 13321},
    {QLocale::English, QLocale::India, 16393},
    {QLocale::English, QLocale::Malaysia, 17417},
    {QLocale::English, QLocale::Singapore, 18441},
    {QLocale::Dutch, QLocale::Netherlands, 1043},
    {QLocale::Dutch, QLocale::Belgium, 2067},
    {QLocale::Spanish, QLocale::Mexico, 2058},
    {QLocale::Spanish, QLocale::Spain, 3082},
    {QLocale::Spanish, QLocale::Guatemala, 4106},
    {QLocale::Spanish, QLocale::CostaRica, 5130},
    {QLocale::Spanish, QLocale::Panama, 6154},
    {QLocale::Spanish, QLocale::DominicanRepublic, 7178},
    {QLocale::Spanish, QLocale::Venezuela, 8202},
    {QLocale::Spanish, QLocale::Colombia, 9226},
    {QLocale::Spanish, QLocale::Peru, 10250},
    {QLocale::Spanish, QLocale::Argentina, 11274},
    {QLocale::Spanish, QLocale::Ecuador, 12298},
    {QLocale::Spanish, QLocale::Chile, 13322},
    {QLocale::Spanish, QLocale::Uruguay, 14346},
    {QLocale::Spanish, QLocale::Paraguay, 15370},
    {QLocale::Spanish, QLocale::Bolivia, 16394},
    {QLocale::Spanish, QLocale::ElSalvador, 17418},
    {QLocale::Spanish, QLocale::Honduras, 18442},
    {QLocale::Spanish, QLocale::Nicaragua, 19466},
    {QLocale::Spanish, QLocale::PuertoRico, 20490},
    {QLocale::Spanish, QLocale::UnitedStates, 21514},
    {QLocale::French, QLocale::France, 1036},
    {QLocale::French, QLocale::Belgium, 2060},
    {QLocale::French, QLocale::Canada, 3084},
    {QLocale::French, QLocale::Switzerland, 4108},
    {QLocale::French, QLocale::Luxembourg, 5132},
    {QLocale::French, QLocale::Monaco, 6156},
    {QLocale::Italian, QLocale::Italy, 1040},
    {QLocale::Italian, QLocale::Switzerland, 2064},
    {QLocale::Portuguese, QLocale::Brazil, 1046},
    {QLocale::Portuguese, QLocale::Portugal, 2070},
    {QLocale::Swedish, QLocale::Sweden, 1053},
    {QLocale::Swedish, QLocale::Finland, 2077},
    {QLocale::Mongolian, QLocale::Mongolia, 1104},
    {QLocale::Mongolian, QLocale::China, 2128},
};

// One row of the fallback table, which is searched by language alone. Chinese has no row because
// LocaleToLanguageID settles it by script before getting here.
struct TLanguageId {
    QLocale::Language Language;
    int Id;
};

// A language in a region without an id of its own takes its main id.
// clang-format off
const TLanguageId LanguageIds[] = {
    {QLocale::Arabic, 1025},     {QLocale::Bulgarian, 1026},       {QLocale::Czech, 1029},
    {QLocale::Danish, 1030},     {QLocale::German, 1031},          {QLocale::English, 1033},
    {QLocale::Spanish, 3082},    {QLocale::Finnish, 1035},         {QLocale::French, 1036},
    {QLocale::Italian, 1040},    {QLocale::Japanese, 1041},        {QLocale::Korean, 1042},
    {QLocale::Dutch, 1043},      {QLocale::NorwegianBokmal, 1044}, {QLocale::Polish, 1045},
    {QLocale::Portuguese, 1046}, {QLocale::Romanian, 1048},        {QLocale::Russian, 1049},
    {QLocale::Swedish, 1053},    {QLocale::Indonesian, 1057},      {QLocale::Lithuanian, 1063},
    {QLocale::Persian, 1065},    {QLocale::Vietnamese, 1066},      {QLocale::Mongolian, 1104},
    {QLocale::NorwegianNynorsk, 2068},
};
// clang-format on

}  // namespace

// clang-format off
int MapToSupportedLanguage(int id)
{
    // Each value returned here has to be in SupportedLanguageIDs, as SelectLanguage passes it
    // straight to LoadLanguageTable. A new language therefore needs an entry there and a case
    // here, or its id falls through to 1033.
    switch (id) {
    case 1025: case 2049: case 3073: case 4097: case 5121: case 6145: case 7169: case 8193:
    case 9217: case 10241: case 11265: case 12289: case 13313: case 14337: case 15361: case 16385:
        return 1025;
    // Chinese is split in two: Taiwan, Hong Kong and Macao share 1028, while China and Singapore
    // share 2052 further down.
    case 1028: case 3076: case 5124:
        return 1028;
    case 1031: case 2055: case 3079: case 4103: case 5127:
        return 1031;
    // Neither locale table yields 1034, so it can only come in from elsewhere, such as
    // Info.Language. It joins the other Spanish ids under 3082.
    case 1034: case 2058: case 3082: case 4106: case 5130: case 6154: case 7178: case 8202:
    case 9226: case 10250: case 11274: case 12298: case 13322: case 14346: case 15370: case 16394:
    case 17418: case 18442: case 19466: case 20490: case 21514:
        return 3082;
    case 1036: case 2060: case 3084: case 4108: case 5132: case 6156:
        return 1036;
    case 1040: case 2064:
        return 1040;
    // Both Norwegian ids use the one set of Norwegian texts, listed under 2068.
    case 1044: case 2068:
        return 2068;
    case 1046: case 2070:
        return 1046;
    case 1053: case 2077:
        return 1053;
    case 2052: case 4100:
        return 2052;
    case 1026: case 1029: case 1030: case 1035: case 1041: case 1042: case 1045: case 1048:
    case 1049: case 1057: case 1063: case 1065: case 1066: case 1104:
        return id;
    // Catches the English variants, such as 2057, together with languages that have an id but no
    // texts, such as Dutch 1043.
    default:
        return 1033;
    }
}
// clang-format on

int LocaleToLanguageID(const QLocale &locale)
{
    const QLocale::Language language = locale.language();
    // The exact pair has to be tried before the language alone, or Swiss German would come out as
    // 1031 instead of 2055. Spanish in Cuba has no row here and goes on to 3082 below.
    for (const TRegionalId &r : RegionalIds)
        if (r.Language == language && r.Territory == locale.territory())
            return r.Id;
    // Reached only for Chinese in a territory outside the table above; a listed territory decides
    // by itself, whatever the script.
    if (language == QLocale::Chinese)
        return locale.script() == QLocale::TraditionalHanScript ? 1028 : 2052;
    for (const TLanguageId &l : LanguageIds)
        if (l.Language == language)
            return l.Id;
    return 1033;
}

int SystemDefaultLanguageID()
{
    // Checked on every call, so a changed override counts from the next call on; texts already
    // loaded stay until SelectLanguage runs again.
    if (SystemIdOverride() != 0)
        return SystemIdOverride();
    const QLocale system = QLocale::system();
    // The interface language comes first in uiLanguages (LANGUAGE, LC_MESSAGES).
    const QStringList ui = system.uiLanguages();
    // The first entry is the most preferred language. With de-CH in front this gives 2055, even if
    // the system's formats follow another locale. An empty list falls back to the system locale
    // itself.
    return LocaleToLanguageID(ui.isEmpty() ? system : QLocale(ui.first()));
}

void SetSystemLanguageIDForTests(int id) { SystemIdOverride() = id; }

int SelectLanguage()
{
    // Info.Language has to be filled in before this call. A nonzero value wins outright, and
    // neither the system locale nor the test override is then looked at.
    LanguageID = Info.Language != 0 ? Info.Language : SystemDefaultLanguageID();
    // With a stored 2055, LanguageID stays 2055 while the texts of 1031 are loaded and 1031 is
    // returned.
    const int language = MapToSupportedLanguage(LanguageID);
    // The forms are the program's own in every language; only the texts change.
    LoadLanguageTable(language);
    // The test spares building the message when tracing is off.
    if (scrivo::TraceEnabled())
        scrivo::Trace("SelectLanguage", QStringLiteral("%1 -> %2").arg(LanguageID).arg(language));
    return language;
}
