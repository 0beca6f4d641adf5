#include "player/shell/player_config.h"

#include <QDir>

#include <variant>

#include "foundation/language.h"
#include "foundation/types.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/trace.h"
#include "player/shell/player_texts.h"

TPlayerConfig PlayerConfig;

namespace {

struct TConfigKey {
    const char *Section;
    const char *Key;
    std::variant<bool TPlayerConfig::*, int TPlayerConfig::*> Field;
};

// clang-format off
const TConfigKey ConfigKeys[] = {
    {"Config", "UsePlayPos", &TPlayerConfig::UsePlayPos},
    {"Config", "JumpTime", &TPlayerConfig::JumpTime},
    {"Config", "CtrlJumpTime", &TPlayerConfig::CtrlJumpTime},
    {"Config", "ShiftJumpTime", &TPlayerConfig::ShiftJumpTime},
    {"Config", "UseShortKey", &TPlayerConfig::UseShortKey},
    {"Config", "UseAutoUpdate", &TPlayerConfig::UseAutoUpdate},
    {"UpdateServer", "UseDefaultServer", &TPlayerConfig::UseDefaultServer},
    {"UpdateServer", "ServerIndex", &TPlayerConfig::ServerIndex},
    {"Option", "Language", &TPlayerConfig::Language},
};
// clang-format on

QString PlayerDocumentsFolder() { return scrivo::paths::DocumentsDir() + QStringLiteral("Scrivo Player/"); }

}  // namespace

QString PlayerConfigFileName() { return PlayerDocumentsFolder() + QStringLiteral("Config.ini"); }

void LoadPlayerConfig()
{
    QDir().mkpath(PlayerDocumentsFolder());
    const TIniFile ini(PlayerConfigFileName());
    const TPlayerConfig defaults;
    for (const TConfigKey &k : ConfigKeys) {
        const QString section = QString::fromLatin1(k.Section), key = QString::fromLatin1(k.Key);
        if (const auto *b = std::get_if<bool TPlayerConfig::*>(&k.Field))
            PlayerConfig.*(*b) = ini.ReadBool(section, key, defaults.*(*b));
        else if (const auto *i = std::get_if<int TPlayerConfig::*>(&k.Field))
            PlayerConfig.*(*i) = ini.ReadInteger(section, key, defaults.*(*i));
    }
}

bool SavePlayerConfig()
{
    QDir().mkpath(PlayerDocumentsFolder());
    TIniFile ini(PlayerConfigFileName());
    for (const TConfigKey &k : ConfigKeys) {
        const QString section = QString::fromLatin1(k.Section), key = QString::fromLatin1(k.Key);
        if (const auto *b = std::get_if<bool TPlayerConfig::*>(&k.Field))
            ini.WriteBool(section, key, PlayerConfig.*(*b));
        else if (const auto *i = std::get_if<int TPlayerConfig::*>(&k.Field))
            ini.WriteInteger(section, key, PlayerConfig.*(*i));
    }
    if (ini.UpdateFile())
        return true;
    scrivo::Trace("SavePlayerConfig", ini.LastError());
    return false;
}

int PlayerLanguageCode(int languageId)
{
    // The player has Mongolian texts for both of its identifiers.
    return languageId == 2128 ? 1104 : MapToSupportedLanguage(languageId);
}

int SelectPlayerLanguage()
{
    LanguageID = PlayerConfig.Language != 0 ? PlayerConfig.Language : SystemDefaultLanguageID();
    const int code = PlayerLanguageCode(LanguageID);
    scrivo::Trace("SelectPlayerLanguage", QStringLiteral("%1 -> %2").arg(LanguageID).arg(code));
    ApplyPlayerLanguage(code);
    return code;
}

void ApplyPlayerLanguage(int code) { LoadPlayerLanguageTable(code); }
