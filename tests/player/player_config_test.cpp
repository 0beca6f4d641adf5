// The player's settings file, its language choice and its texts.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>
#include <gtest/gtest.h>

#include "foundation/language.h"
#include "foundation/types.h"
#include "platform/ini_file.h"
#include "player/shell/player_config.h"
#include "player/shell/player_texts.h"
#include "tests/common/test_env.h"

namespace {

// These tests drive the player's settings record, its language choice and its text table through
// global state: PlayerConfig, LanguageID and the loaded texts. Settings go from memory to
// Config.ini and back, while a language identifier is mapped to a code, the code to a .lng file,
// and the file to texts looked up by section and number. As the globals outlive a test, the tests
// set what they depend on first, and several put it back at the end.
void WriteFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A failed ASSERT in a helper returns from the helper only, so the calling test would go on
    // without its file.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

TEST(PlayerConfigFile, MissingFileGivesDefaultsAndMakesTheFolder)
{
    const QString home = testenv::isolateHome();
    // Starts from values other than the defaults, so a load that left the record alone when the
    // file is missing would fail the comparison.
    PlayerConfig = TPlayerConfig{.UsePlayPos = false, .JumpTime = 1, .Language = 7};
    LoadPlayerConfig();
    EXPECT_EQ(PlayerConfig, TPlayerConfig());
    EXPECT_TRUE(QDir(home + "/Documents/Scrivo Player").exists());
    EXPECT_EQ(PlayerConfigFileName(), home + "/Documents/Scrivo Player/Config.ini");
}

TEST(PlayerConfigFile, WrittenValuesReadBackAndBadValuesTakeDefaults)
{
    testenv::isolateHome();
    const TPlayerConfig changed{.UsePlayPos = false,
                                .JumpTime = 5,
                                .CtrlJumpTime = 30,
                                .ShiftJumpTime = 120,
                                .UseShortKey = false,
                                .UseAutoUpdate = false,
                                .UseDefaultServer = false,
                                .ServerIndex = -1,
                                .Language = 1042};
    PlayerConfig = changed;
    ASSERT_TRUE(SavePlayerConfig());
    TIniFile ini(PlayerConfigFileName());
    EXPECT_EQ(ini.ReadString("Config", "UseShortKey", "?"), "0");
    EXPECT_EQ(ini.ReadString("UpdateServer", "ServerIndex", "?"), "-1");
    // Memory goes back to the defaults before the load, so the match with the changed values can
    // come only from the file.
    PlayerConfig = TPlayerConfig();
    LoadPlayerConfig();
    EXPECT_EQ(PlayerConfig, changed);

    // Another program's keys stay; values that are no numbers give the defaults.
    WriteFile(PlayerConfigFileName(),
              "[config]\r\nJumpTime=abc\r\nCtrlJumpTime=\r\nUsePlayPos=0\r\n[Other]\r\nKeep=1\r\n");
    // The file just written spells its section [config], so reading UsePlayPos as false also shows
    // that section names match without regard to case. The number tests cover two kinds of bad
    // value: letters and an empty value.
    LoadPlayerConfig();
    EXPECT_EQ(PlayerConfig.JumpTime, 10);
    EXPECT_EQ(PlayerConfig.CtrlJumpTime, 60);
    EXPECT_FALSE(PlayerConfig.UsePlayPos);
    ASSERT_TRUE(SavePlayerConfig());
    EXPECT_EQ(TIniFile(PlayerConfigFileName()).ReadString("Other", "Keep", ""), "1");
}

TEST(PlayerLanguage, ConfiguredOrSystemIdentifierChoosesTheTexts)
{
    SetPlayerLanguageDirForTests(QString());
    struct Case {
        int configured, system, code;
        const char *file;
    };
    const Case cases[] = {
        {1042, 1033, 1042, "KOR"}, {9999, 1042, 1033, "ENU"}, {0, 2058, 3082, "ESN"}, {0, 12289, 1025, "ARA"},
        {0, 1043, 1033, "ENU"},    {0, 2128, 1104, "MNN"},    {0, 1044, 2068, "NON"}, {0, 5124, 1028, "CHT"},
    };
    // A configured identifier wins over the system's, and 0 defers to the system. For {9999, 1042}
    // the unknown 9999 gives English, 1033, and not the system's Korean. For {0, 2058} the
    // function returns 3082 while LanguageID still holds 2058.
    for (const Case &c : cases) {
        PlayerConfig.Language = c.configured;
        SetSystemLanguageIDForTests(c.system);
        EXPECT_EQ(SelectPlayerLanguage(), c.code) << c.configured << " " << c.system;
        EXPECT_EQ(LanguageID, c.configured ? c.configured : c.system);  // kept before mapping
        EXPECT_TRUE(PlayerLanguageFileName(c.code).endsWith(QStringLiteral("/player/Language/%1.lng").arg(c.file)));
    }
    // Both overrides are process-wide and would otherwise steer later tests.
    SetSystemLanguageIDForTests(0);
    PlayerConfig = TPlayerConfig();
}

TEST(PlayerLanguage, EnglishFileHasEveryText)
{
    SetPlayerLanguageDirForTests(QString());
    ASSERT_TRUE(QFile::exists(PlayerLanguageFileName(1033))) << PlayerLanguageFileName(1033).toStdString();
    LoadPlayerLanguageTable(1033);
    for (int i = 0; i < PlayerTextCount; ++i)
        EXPECT_FALSE(PlayerLanguageTexts[i].isEmpty()) << i;
    // "Progress" and "Note" share numbers and keep apart.
    EXPECT_NE(PlayerText("Progress", 1100), PlayerText("Note", 1100));
    EXPECT_TRUE(PlayerText("Messages", 103).contains("%s"));
    // A number without an entry gives an empty text, not an error.
    EXPECT_EQ(PlayerText("Menu", 199), QString());
    EXPECT_EQ(PlayerMenuCaption(200, "F2"), PlayerText("Menu", 200) + QChar(8) + "F2");
}

TEST(PlayerLanguage, MissingSectionsAndFilesGiveEmptyTexts)
{
    const QString dir = testenv::isolateHome() + "/lang";
    // The file begins with a UTF-8 byte order mark. If it were taken as part of the first line,
    // [Common] would not be found and text 1 would be empty.
    WriteFile(dir + "/KOR.lng", "\xEF\xBB\xBF[Common]\r\n1=\xED\x99\x95\xEC\x9D\xB8\r\n");
    SetPlayerLanguageDirForTests(dir);
    LoadPlayerLanguageTable(1042);
    EXPECT_EQ(PlayerText("Common", 1), QString::fromUtf8("\xED\x99\x95\xEC\x9D\xB8"));
    EXPECT_EQ(PlayerText("Common", 2), QString());
    EXPECT_EQ(PlayerMenuCaption(212, "Alt + F4"), QChar(8) + QStringLiteral("Alt + F4"));  // the bare key name
    LoadPlayerLanguageTable(1041);                                                         // no file at all
    // Loading a language without a file also clears the table, so no Korean text is left from the
    // load before.
    EXPECT_EQ(PlayerText("Common", 1), QString());
    SetPlayerLanguageDirForTests(QString());
}

TEST(PlayerLanguage, FontFollowsTheConfiguredIdentifier)
{
    struct Case {
        int id;
        const char *family;
        int size;
        Qt::LayoutDirection direction;
    };
    const Case cases[] = {
        {1033, "Tahoma", 8, Qt::LeftToRight}, {1025, "Tahoma", 8, Qt::RightToLeft},
        {1065, "Tahoma", 8, Qt::RightToLeft}, {3073, "Tahoma", 8, Qt::LeftToRight},  // Arabic texts, left to right
        {1028, "simsun", 9, Qt::LeftToRight}, {1041, "MS UI Gothic", 9, Qt::LeftToRight},
    };
    // Each case gets a new widget, so no font or direction carries over from the one before.
    for (const Case &c : cases) {
        QWidget form;
        LanguageID = c.id;
        player::ApplyLanguageFont(&form);
        // This reads the family that was asked for, not the one the system resolved, so the fonts
        // need not be installed.
        EXPECT_EQ(form.font().families().value(0), c.family) << c.id;
        EXPECT_EQ(form.font().pointSize(), c.size) << c.id;
        EXPECT_EQ(form.layoutDirection(), c.direction) << c.id;
    }
    LanguageID = 0;
}

}  // namespace
