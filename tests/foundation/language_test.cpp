/*
 * Checks the route from a locale or a configured setting to the language whose texts are shown. A
 * locale becomes a numeric language id, the id is mapped to a supported one, and that choice
 * decides which .lng file fills the text table. The settings, the text table and the two test
 * overrides are shared by the whole process, so the fixture puts them back after each of its
 * tests. The system language is read from environment variables, so that case runs in a child
 * process started with chosen ones.
 */
#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "foundation/language.h"
#include "foundation/texts.h"
#include "foundation/types.h"

TEST(Language, MapToSupported)
{
    struct Case {
        int Id;
        int Expected;
    };
    // Ids of one language share their low ten bits: 2055 is 0x807 and 1031 is 0x407, so both give
    // 1031. An id with no supported relative, such as 1043, gives 1033, and so do 0, -5 and 99999.
    for (Case c :
         {Case{1025, 1025}, {2049, 1025}, {16385, 1025}, {1028, 1028}, {3076, 1028},  {5124, 1028}, {1031, 1031},
          {2055, 1031},     {5127, 1031}, {1034, 3082},  {2058, 3082}, {21514, 3082}, {1036, 1036}, {6156, 1036},
          {2064, 1040},     {1044, 2068}, {2068, 2068},  {2070, 1046}, {2077, 1053},  {4100, 2052}, {2128, 1033},
          {1043, 1033},     {2067, 1033}, {2057, 1033},  {0, 1033},    {-5, 1033},    {99999, 1033}})
        EXPECT_EQ(MapToSupportedLanguage(c.Id), c.Expected) << c.Id;
    // Supported ids map to themselves, so mapping a result a second time changes nothing.
    for (int id : SupportedLanguageIDs)
        EXPECT_EQ(MapToSupportedLanguage(id), id);
    // Every supported language has a language file of its own (or is English).
    for (int id : SupportedLanguageIDs)
        EXPECT_TRUE(id == 1033 || LanguageCode(id) != "ENU") << id;
}

TEST(Language, LocaleIds)
{
    struct Case {
        const char *Name;
        int Id;
    };
    // A locale keeps its regional id here and is not yet reduced to a supported one: nl_NL gives
    // 1043, which the mapping above would turn into 1033. Some regions share the id of the
    // language's main region, as de_BE gives 1031 and fr_SN gives 1036.
    for (Case c :
         {Case{"de_CH", 2055}, {"de_DE", 1031}, {"de_BE", 1031},  {"en_US", 1033}, {"en_GB", 2057}, {"en_IN", 16393},
          {"en_DE", 1033},     {"nl_NL", 1043}, {"nl_BE", 2067},  {"ar_EG", 3073}, {"ar_SA", 1025}, {"ar_SD", 1025},
          {"es_ES", 3082},     {"es_MX", 2058}, {"es_US", 21514}, {"fr_CA", 3084}, {"fr_SN", 1036}, {"pt_PT", 2070},
          {"pt_BR", 1046},     {"zh_CN", 2052}, {"zh_TW", 1028},  {"zh_HK", 3076}, {"zh_SG", 4100}, {"zh_Hant", 1028},
          {"nb_NO", 1044},     {"nn_NO", 2068}, {"fa_IR", 1065},  {"mn_MN", 1104}, {"ja_JP", 1041}, {"ko_KR", 1042},
          {"sv_FI", 2077},     {"sr_RS", 1033}, {"C", 1033}})
        EXPECT_EQ(LocaleToLanguageID(QLocale(QString::fromLatin1(c.Name))), c.Id) << c.Name;
}

class SelectLanguageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        SetLanguageDirForTests(dir.path());
        savedInfo = Info.Language;
        savedId = LanguageID;
        // The only message in each file is the file's own code, so the text read back tells which
        // file was loaded.
        for (const char *code : {"DEU", "ARA", "NON", "ENU"}) {
            QFile f(dir.filePath(QString::fromLatin1(code) + ".lng"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("[Messages]\n166=") + code + "\n");
        }
        // English is left without a file, so that choosing it has to show the built-in default
        // text.
        QFile::remove(dir.filePath("ENU.lng"));
    }
    void TearDown() override
    {
        Info.Language = savedInfo;
        LanguageID = savedId;
        SetSystemLanguageIDForTests(0);
        QTemporaryDir empty;
        // The table is reloaded while the override points at an empty folder, so no .lng file can
        // supply texts and the defaults return. The override is cleared only after that.
        SetLanguageDirForTests(empty.path());
        LoadLanguageTable(1033);
        SetLanguageDirForTests(QString());
    }
    QTemporaryDir dir;
    int savedInfo = 0, savedId = 0;
};

TEST_F(SelectLanguageTest, ChoosesConfiguredOrSystemLanguage)
{
    const QString english = QString::fromUtf8(LanguageTextTable[LanguageTextIndex("Messages", 166)].Default);
    struct Case {
        int Configured;
        int System;
        int Selected;
        const char *Text;
    };
    // A configured id wins over the system id even when it is unsupported: 1043 with system 2055
    // gives 1033, not 1031. A configured 0 leaves the choice to the system id.
    for (Case c : {Case{0, 2055, 1031, "DEU"},
                   {1043, 2055, 1033, nullptr},
                   {0, 1043, 1033, nullptr},
                   {2049, 1033, 1025, "ARA"},
                   {0, 2049, 1025, "ARA"},
                   {1044, 1031, 2068, "NON"},
                   {1031, 1041, 1031, "DEU"},
                   {0, 4242, 1033, nullptr}}) {
        Info.Language = c.Configured;
        SetSystemLanguageIDForTests(c.System);
        EXPECT_EQ(SelectLanguage(), c.Selected) << c.Configured << "/" << c.System;
        // LanguageID holds the id before mapping: a configured 2049 stays 2049 while the selected
        // language is 1025.
        EXPECT_EQ(LanguageID, c.Configured ? c.Configured : c.System);
        EXPECT_EQ(LangText("Messages", 166), c.Text ? QString::fromLatin1(c.Text) : english)
            << c.Configured << "/" << c.System;
    }
}

// The real system language comes from the process environment, so it is
// checked in a child run of this program with a chosen locale.
TEST(Language, SystemLanguageFromEnvironment)
{
    // The variable is set only for the child and carries the expected id. Returning here keeps the
    // child from starting children of its own.
    const QByteArray expected = qgetenv("SCRIVO_TEST_SYSTEM_LANGUAGE");
    if (!expected.isEmpty()) {
        EXPECT_EQ(SystemDefaultLanguageID(), expected.toInt());
        return;
    }
    struct Case {
        const char *Lang;
        const char *Language;
        int Id;
    };
    for (Case c :
         {Case{"de_CH.UTF-8", "", 2055}, {"nl_NL.UTF-8", "", 1043}, {"en_US.UTF-8", "fr_CA", 3084}, {"C", "", 1033}}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // These variables take precedence over LANG, so inherited values would decide the result
        // instead of the case.
        for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
            env.remove(QString::fromLatin1(name));
        env.insert("LANG", c.Lang);
        if (*c.Language)
            env.insert("LANGUAGE", c.Language);
        env.insert("SCRIVO_TEST_SYSTEM_LANGUAGE", QString::number(c.Id));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        QProcess child;
        child.setProcessEnvironment(env);
        // The filter has to match this test's name, or the child would not run the comparison
        // above.
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=Language.SystemLanguageFromEnvironment"});
        ASSERT_TRUE(child.waitForFinished(60000));
        EXPECT_EQ(child.exitCode(), 0) << c.Lang << " " << c.Language << "\n"
                                       << child.readAllStandardOutput().toStdString();
    }
    // The override replaces the detected language, and 0 removes it again so that later tests see
    // the real one.
    SetSystemLanguageIDForTests(2055);
    EXPECT_EQ(SystemDefaultLanguageID(), 2055);
    SetSystemLanguageIDForTests(0);
}
