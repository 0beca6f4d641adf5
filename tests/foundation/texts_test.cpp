/*
 * Checks the table of built-in English texts, the choice of a language file for a locale, the
 * reading of such files and the form font per language. The plain tests look texts up with nothing
 * loaded beforehand, so they rely on the English texts being in force. The fixture tests write
 * small files into a private folder, call LoadLanguageTable and look at the result through
 * LangText or LanguageTexts. The language folder, the loaded texts and LanguageID are shared by
 * the whole process, so a test that changes one has to put it back.
 */
#include <QFile>
#include <QFont>
#include <QSet>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include "foundation/texts.h"
#include "foundation/types.h"

namespace {

// The language file the table stands for: sections in order, one line per key;
// a value with blanks at either end is quoted so that it survives reading.
QByteArray EnglishFileText()
{
    QByteArray out;
    const char *section = nullptr;
    for (const TLanguageText &t : LanguageTextTable) {
        // Compares the names by content, not by pointer. Entries of one section must stand
        // together in the table: a section that came back later would get a second header.
        if (!section || qstrcmp(section, t.Section) != 0) {
            if (section)
                out += "\n";
            section = t.Section;
            out += "[" + QByteArray(section) + "]\n";
        }
        QByteArray value(t.Default);
        // trimmed() also strips tabs, so "Unable to delete all notes.\t" is written in quotes.
        // Quotes inside a value are copied as they are, without escaping.
        if (value != value.trimmed())
            value = '"' + value + '"';
        out += QByteArray::number(t.Key) + "=" + value + "\n";
    }
    return out;
}

// Gives each test its own language folder and puts the built-in English texts back afterwards.
class LanguageFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        SetLanguageDirForTests(dir.path());
    }
    void TearDown() override
    {
        // The order matters here. With an empty folder there is no file to read, so loading 1033
        // leaves just the built-in texts. The folder override is cleared last, before the
        // temporary folder is deleted at the end of this scope.
        QTemporaryDir empty;
        SetLanguageDirForTests(empty.path());
        LoadLanguageTable(1033);
        SetLanguageDirForTests(QString());
    }
    // Replaces a file of that name if there is one. The file is closed when f goes out of scope,
    // so the loader sees all the bytes. A failed open ends only this helper; the test itself runs
    // on with the failure recorded.
    void Write(const QString &name, const QByteArray &bytes)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QTemporaryDir dir;
};

}  // namespace

TEST(LanguageTexts, TableHasEveryPairOnce)
{
    QSet<QString> pairs;
    for (const TLanguageText &t : LanguageTextTable) {
        // A key number need only be unique within its section, so the section is part of the pair.
        const QString pair = QString::fromLatin1(t.Section) + "/" + QString::number(t.Key);
        EXPECT_FALSE(pairs.contains(pair)) << pair.toStdString();
        pairs.insert(pair);
        // The pointer difference is the position of the entry in the table. The lookup by section
        // and key must lead back to that same position.
        EXPECT_EQ(&t - LanguageTextTable.data(), LanguageTextIndex(t.Section, t.Key));
    }
    EXPECT_EQ(pairs.size(), 362);

    struct Count {
        const char *Section;
        int N;
    };
    // These counts add up to 362, the number of pairs checked above, so an entry under a section
    // not listed here cannot go unnoticed. Adding a text means changing both its section's count
    // and the total.
    for (Count c : {Count{"Common", 5},
                    {"Messages", 69},
                    {"Add Gallery", 3},
                    {"Config", 81},
                    {"Clipart", 6},
                    {"Note List", 2},
                    {"Print", 6},
                    {"Save Note", 11},
                    {"Menu", 27},
                    {"Hint", 78},
                    {"Progress", 5},
                    {"Spot", 9},
                    {"Popup", 16},
                    {"Import", 4},
                    {"NotePreview", 1},
                    {"SelRecType", 12},
                    {"ShowImportMsg", 2},
                    {"TiffImport", 6},
                    {"Upload", 19}}) {
        int n = 0;
        for (const TLanguageText &t : LanguageTextTable)
            n += qstrcmp(t.Section, c.Section) == 0;
        EXPECT_EQ(n, c.N) << c.Section;
    }
}

TEST(LanguageTexts, EnglishDefaults)
{
    struct Case {
        const char *Section;
        int Key;
        const char *Text;
    };
    // The texts are compared exactly as they stand, with trailing tabs, doubled quotes and odd
    // spellings such as "Confirguration". Correcting one in the table makes this test fail.
    for (Case c : {
             Case{"Common", 1, "Ok"},
             {"Messages", 112, "Characters such as \\ / ; * ? \"\" < > | can not be used for folder naming."},
             {"Messages", 124, "Unable to delete all notes.\t"},
             {"Messages", 134, ""},
             {"Messages", 166, "The selected profile is not for DV camera. Video recording cannot be available."},
             {"Messages", 169, "If you continue lecture, select \"Yes\", if you finish it, select \"No\"."},
             {"Messages", 170, "It is under transmitting the contents, Will you do  cancel?"},
             {"Config", 318, "This function will be activated after restarting Lumeo."},
             {"Config", 351, "Background Transparency\t"},
             {"Config", 374, "Show \"\"How to import\"\" window"},
             {"Menu", 808, ""},
             {"Menu", 810, "Confirguration"},
             {"Menu", 8063, "Blind"},
             {"Hint", 961, "Intelligente Mode"},
             {"Popup", 1309, "Return to Initial Shape"},
             {"TiffImport", 2004, "90 degree Rotation(It will be also applied to other note)"},
             {"Upload", 2218, "Welcome %s"},
         })
        EXPECT_EQ(LangText(c.Section, c.Key), QString::fromUtf8(c.Text)) << c.Section << " " << c.Key;
}

TEST(LanguageTexts, UnknownPairIsEmpty)
{
    // Key 113 is a gap in the numbering of an existing section. The result is a null string, which
    // is stricter than merely empty.
    EXPECT_TRUE(LangText("Messages", 113).isNull());
    EXPECT_TRUE(LangText("messages", 166).isEmpty());  // section names are exact at call sites
    EXPECT_TRUE(LangText("Nothing", 1).isEmpty());
    EXPECT_TRUE(LangText(nullptr, 1).isEmpty());
    EXPECT_EQ(LanguageTextIndex("TiffImport", 2002), -1);
}

TEST(LanguageTexts, LocaleCodes)
{
    struct Case {
        int Locale;
        const char *Code;
    };
    // The low ten bits of a locale number give its language: 16385 is 16 * 1024 + 1 and 1025 is
    // 1024 + 1, so both yield ARA. Chinese needs the whole number, since 1028 gives CHT but 2052
    // gives CHS. Numbers without a language of their own here, among them 0 and -1, fall back to
    // ENU.
    for (Case c : {Case{1025, "ARA"}, {16385, "ARA"}, {1026, "BGR"},  {1028, "CHT"}, {3076, "CHT"}, {5124, "CHT"},
                   {1029, "CSY"},     {1030, "DAN"},  {1031, "DEU"},  {2055, "DEU"}, {5127, "DEU"}, {1033, "ENU"},
                   {18441, "ENU"},    {1043, "ENU"},  {2067, "ENU"},  {0, "ENU"},    {-1, "ENU"},   {9999, "ENU"},
                   {1034, "ESN"},     {3082, "ESN"},  {21514, "ESN"}, {1035, "FIN"}, {1036, "FRA"}, {6156, "FRA"},
                   {1040, "ITA"},     {2064, "ITA"},  {1041, "JPN"},  {1042, "KOR"}, {1044, "NON"}, {2068, "NON"},
                   {1045, "PLK"},     {1046, "PTB"},  {2070, "PTB"},  {1048, "ROM"}, {1049, "RUS"}, {1053, "SVE"},
                   {2077, "SVE"},     {1057, "IND"},  {1063, "LTH"},  {1065, "FAR"}, {1066, "VIT"}, {1104, "MNN"},
                   {2128, "MNN"},     {2052, "CHS"},  {4100, "CHS"}})
        EXPECT_EQ(LanguageCode(c.Locale), QString::fromLatin1(c.Code)) << c.Locale;
}

TEST_F(LanguageFileTest, FileValuesReplaceDefaults)
{
    const QString longValue(3000, QLatin1Char('x'));
    // Covers CRLF line ends, UTF-8 letters and a section name in other case: "[messages]" must
    // still fill "Messages", although LangText itself is strict about case. A key with nothing
    // after the equals sign replaces the default with an empty text.
    Write("DEU.lng",
          "[Common]\r\n1=Gut\r\n2=\r\n"
          "[messages]\r\n166=Das gewählte Profil ist für keine DV-Kamera.\r\n171=\r\n"
          "[Upload]\r\n2218=Willkommen %s\r\n2200="
              + longValue.toUtf8() + "\r\n");
    LoadLanguageTable(2055);
    EXPECT_EQ(LangText("Common", 1), "Gut");
    EXPECT_EQ(LangText("Common", 2), "");
    EXPECT_EQ(LangText("Messages", 166), QString::fromUtf8("Das gewählte Profil ist für keine DV-Kamera."));
    EXPECT_EQ(LangText("Messages", 171), "");
    EXPECT_EQ(LangText("Upload", 2218), "Willkommen %s");
    // A value is cut after 2047 characters, so the last 953 of the 3000 are dropped.
    EXPECT_EQ(LangText("Upload", 2200), longValue.left(2047));
    // Keys the file lacks keep their English text.
    EXPECT_EQ(LangText("Common", 5), "Yes");
    EXPECT_EQ(LangText("Messages", 124), "Unable to delete all notes.\t");

    // A locale without a file of its own: every entry is English again.
    LoadLanguageTable(1043);
    // The folder holds only DEU.lng, so nothing is read for 1043, and no German value may linger
    // from the load before.
    for (int i = 0; i < LanguageTextCount; ++i)
        ASSERT_EQ(LanguageTexts[i], QString::fromUtf8(LanguageTextTable[i].Default)) << i;
}

TEST_F(LanguageFileTest, ByteOrderMarkAndRegionalLocales)
{
    // The three bytes before "[Common]" are the UTF-8 byte order mark. If they were taken as part
    // of the header, the section would not be found. Locale 14337 is 14 * 1024 + 1, hence ARA.
    Write("ARA.lng", "\xEF\xBB\xBF[Common]\n1=\xD9\x85\xD9\x88\xD8\xA7\xD9\x81\xD9\x82\n");
    Write("ENU.lng", "[Common]\n1=Okay\n");
    // A decoy: the file exists, but no locale leads to it.
    Write("NLD.lng", "[Common]\n1=Goed\n");
    LoadLanguageTable(14337);
    EXPECT_EQ(LangText("Common", 1), QString::fromUtf8("موافق"));
    LoadLanguageTable(1043);  // Dutch has no file of its own
    EXPECT_EQ(LangText("Common", 1), "Okay");
    EXPECT_EQ(LanguageFileName(1043), dir.filePath("ENU.lng"));
}

TEST_F(LanguageFileTest, ShippedEnglishFileMatchesBuiltInTexts)
{
    const QString shipped = SCRIVO_SOURCE_DIR "/resources/Language/ENU.lng";
    QFile f(shipped);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray expected = EnglishFileText();
    // The comparison is byte for byte, so line ends and the blank lines between sections count
    // too. On a difference the expected text is saved in the build folder, ready to be compared or
    // copied.
    if (f.readAll() != expected) {
        const QString regenerated = SCRIVO_BIN_DIR "/ENU.lng.expected";
        QFile out(regenerated);
        if (out.open(QIODevice::WriteOnly))
            out.write(expected);
        FAIL() << "resources/Language/ENU.lng differs from the built-in texts; expected text in "
               << regenerated.toStdString();
    }
    // The build puts it where the program looks for it.
    SetLanguageDirForTests(QString());
    EXPECT_TRUE(QFile::exists(LanguageFileName(1033))) << LanguageFileName(1033).toStdString();
    SetLanguageDirForTests(dir.path());

    // Read back through the language loader, every entry is its default.
    Write("ENU.lng", "[Common]\n1=changed\n");
    // Makes one entry differ from its default first. Without this, the final comparison would pass
    // even if the second load did nothing.
    LoadLanguageTable(1033);
    SetLanguageDirForTests(SCRIVO_SOURCE_DIR "/resources/Language");
    LoadLanguageTable(1033);
    for (int i = 0; i < LanguageTextCount; ++i)
        EXPECT_EQ(LanguageTexts[i], QString::fromUtf8(LanguageTextTable[i].Default))
            << LanguageTextTable[i].Section << " " << LanguageTextTable[i].Key;
}

TEST(LanguageFont, FontAndDirectionByLanguage)
{
    struct Case {
        int Id;
        const char *Family;
        int Size;
        Qt::LayoutDirection Direction;
    };
    // LanguageID is global, and the checks below do not stop the test when they fail, so the
    // restoring line after the loop is reached.
    const int saved = LanguageID;
    // Direction follows the exact number, not the language part: 2049 shares that part with 1025
    // but stays left to right.
    for (Case c : {Case{1033, "Tahoma", 8, Qt::LeftToRight},
                   {1042, "Tahoma", 8, Qt::LeftToRight},
                   {1031, "Tahoma", 8, Qt::LeftToRight},
                   {1025, "Tahoma", 8, Qt::RightToLeft},
                   {1065, "Tahoma", 8, Qt::RightToLeft},
                   {2049, "Tahoma", 8, Qt::LeftToRight},
                   {1041, "MS UI Gothic", 9, Qt::LeftToRight},
                   {2052, "simsun", 9, Qt::LeftToRight},
                   {4100, "simsun", 9, Qt::LeftToRight}}) {
        LanguageID = c.Id;
        QWidget form;
        QWidget child(&form);
        // Bold is set beforehand to show that only family and size are replaced while the other
        // font attributes survive.
        QFont bold = form.font();
        bold.setBold(true);
        form.setFont(bold);
        ApplyLanguageFont(&form);
        // This is the family asked for, not the one the system found, so the fonts need not be
        // installed.
        EXPECT_EQ(form.font().families().value(0), c.Family) << c.Id;
        EXPECT_EQ(form.font().pointSize(), c.Size) << c.Id;
        EXPECT_TRUE(form.font().bold()) << c.Id;
        EXPECT_EQ(child.font().pointSize(), c.Size) << c.Id;
        EXPECT_EQ(form.layoutDirection(), c.Direction) << c.Id;
        EXPECT_EQ(child.layoutDirection(), c.Direction) << c.Id;
    }
    LanguageID = saved;
    // A null form must be accepted; only a crash would fail here.
    ApplyLanguageFont(nullptr);
}
