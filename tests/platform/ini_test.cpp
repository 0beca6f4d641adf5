/*
 * Pins how TIniFile parses, edits and saves a settings file, mostly by comparing the exact bytes
 * on disk. A test usually prepares a file in a temporary folder, works on it through one or more
 * instances, calls UpdateFile and reads the file back without the class. Writes stay in memory
 * until UpdateFile or the destructor, so the order of writing, saving and comparing matters. The
 * later tests cover text encodings, links and file modes, and saves that cannot succeed.
 */
#include "platform/ini_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A file that cannot be opened gives the same empty result as an empty one, so comparing with
// non-empty content also proves that the file exists.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE needs that. A failed assertion leaves only this helper, not the
// calling test. The file is closed on return, so a TIniFile made afterwards finds all the bytes.
void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

class IniTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so each starts with an empty folder,
    // which is removed together with the object.
    QTemporaryDir dir;
    QString path(const QString &name = QStringLiteral("Config.ini")) { return dir.filePath(name); }
};

// One file holds all the reading rules: a byte order mark, a key before the first section, odd
// quoting, both kinds of line end and a last line without one. Because the cases share it, a
// changed line can affect several of the tables below.
TEST_F(IniTest, ReadRules)
{
    // Longer than the 2047 characters that ReadString hands back below, so the cut is visible.
    const QByteArray longValue(3000, 'x');
    WriteAll(path(),
             "\xEF\xBB\xBF"
             "orphan=before any section\r\n"
             "[Pen]\r\n"
             "Color = 255 \r\n"
             "color=1\r\n"
             "Quoted=\"  two blanks  \"\r\n"
             "Single='abc'\r\n"
             "Mixed='abc\"\r\n"
             "Lone=\"\r\n"
             "Empty=\r\n"
             "Blanks=   \r\n"
             "NoEquals line\r\n"
             "; Comment=9\r\n"
             "  Width\t=\t7\t\r\n"
             "Hex=0x1F\r\n"
             "Neg=-12\r\n"
             "Word=abc\r\n"
             "Float=1.5\r\n"
             "Huge=99999999999\r\n"
             "Long="
                 + longValue
                 + "\r\n"
                   "Text=caf\xC3\xA9\r\n"
                   "[ pen ]\r\n"
                   "Other=from duplicate section\r\n"
                   "[Spot]\r\n"
                   "; nothing here\r\n"
                   "[Option]\n"
                   "Eraser=0\n"
                   "Record=2\n"
                   "Bad=yes\n"
                   "Neg=-1");
    // Nothing is written through this instance, so the file keeps its bytes throughout the test.
    TIniFile ini(path());

    struct StrCase {
        const char *section, *key, *expected;
    };
    const StrCase strings[] = {
        {"Pen", "Color", "255"},  // first occurrence wins, blanks trimmed
        {"PEN", "COLOR", "255"},  // case-insensitive
        {"pen", "Quoted", "  two blanks  "},
        {"Pen", "Single", "abc"},
        {"Pen", "Mixed", "'abc\""},  // quotes only go in matching pairs
        {"Pen", "Lone", "\""},
        {"Pen", "Empty", ""},  // present but empty: not the default
        {"Pen", "Blanks", ""},
        {"Pen", "Width", "7"},
        {"Pen", "Other", "<def>"},  // the duplicate section is not read
        {"Pen", "NoEquals line", "<def>"},
        {"Pen", "; Comment", "<def>"},
        {"Pen", "orphan", "<def>"},
        {"Missing", "Color", "<def>"},
    };
    for (const auto &c : strings)
        EXPECT_EQ(ini.ReadString(c.section, c.key, "<def>"), QString::fromUtf8(c.expected))
            << c.section << "/" << c.key;

    // A long value is cut to its first 2047 characters, not refused or replaced by the default.
    EXPECT_EQ(ini.ReadString("Pen", "Long", {}), QString(2047, u'x'));
    EXPECT_EQ(ini.ReadString("Pen", "Text", {}), QString::fromUtf8("caf\xC3\xA9"));

    struct IntCase {
        const char *section, *key;
        int def, expected;
    };
    // The whole value must be a number that fits an int: "1.5" is not read as 1, and 99999999999
    // is beyond the 32-bit range, so both give 42. An empty value gives the default here, although
    // ReadString returns it as empty. Hex 0x1F is 1 * 16 + 15 = 31.
    const IntCase ints[] = {
        {"Pen", "Color", -1, 255}, {"Pen", "Hex", -1, 31},  {"Pen", "Neg", 0, -12},   {"Pen", "Word", 42, 42},
        {"Pen", "Float", 42, 42},  {"Pen", "Huge", 42, 42}, {"Pen", "Empty", 42, 42}, {"Pen", "Missing", 42, 42},
    };
    for (const auto &c : ints)
        EXPECT_EQ(ini.ReadInteger(c.section, c.key, c.def), c.expected) << c.key;

    struct BoolCase {
        const char *key;
        bool def, expected;
    };
    const BoolCase bools[] = {
        {"Eraser", true, false}, {"Record", false, true},  // any non-zero number
        {"Neg", false, true},    {"Bad", true, true},      // not a number: the default
        {"Bad", false, false},   {"Missing", true, true},
    };
    for (const auto &c : bools)
        EXPECT_EQ(ini.ReadBool("Option", c.key, c.def), c.expected) << c.key;

    EXPECT_TRUE(ini.ValueExists("pen", "empty"));
    // This key stands only under the second pen header, which lookups by key pass over.
    EXPECT_FALSE(ini.ValueExists("Pen", "Other"));
    EXPECT_TRUE(ini.SectionExists("OPTION"));
    EXPECT_FALSE(ini.SectionExists("Spot"));  // a header without keys
    EXPECT_FALSE(ini.SectionExists("Warp"));
    // Names come in file order with their first spelling. "[ pen ]" counts as a repeat of "Pen"
    // and is not listed again, while the keyless "Spot" is listed although SectionExists denies
    // it.
    EXPECT_EQ(ini.Sections(), (QStringList{"Pen", "Spot", "Option"}));
    EXPECT_EQ(ini.ReadSection("option"), (QStringList{"Eraser", "Record", "Bad", "Neg"}));
    // "Color" and "color" are one key, so the list holds it once.
    EXPECT_EQ(
        ini.ReadSection("Pen").filter(QRegularExpression("^color$", QRegularExpression::CaseInsensitiveOption)).size(),
        1);
}

TEST_F(IniTest, MissingFileGivesDefaultsAndFirstWriteCreatesIt)
{
    // Neither opening nor reading may create the file; only the save further down does.
    TIniFile ini(path());
    EXPECT_EQ(ini.ReadInteger("Position", "FloatingY", 27), 27);
    EXPECT_FALSE(QFile::exists(path()));
    ini.WriteInteger("Position", "FloatingY", -3);
    ini.WriteBool("Position", "UseDual", true);
    ini.WriteBool("Record", "Nameing", false);
    ini.WriteString("Record", "Name", "A;B");
    EXPECT_TRUE(ini.UpdateFile());
    // Sections and keys appear in the order they were first written, booleans as 1 or 0, and the
    // semicolon inside a value does not start a comment.
    EXPECT_EQ(ReadAll(path()),
              "[Position]\r\nFloatingY=-3\r\nUseDual=1\r\n"
              "[Record]\r\nNameing=0\r\nName=A;B\r\n");

    // A new instance has to parse the file, which shows that the saved text can be read back, here
    // with names in another case.
    TIniFile again(path());
    EXPECT_EQ(again.ReadInteger("position", "floatingy", 0), -3);
    EXPECT_TRUE(again.ReadBool("Position", "UseDual", false));
}

TEST_F(IniTest, WriteKeepsTheRestOfTheFile)
{
    WriteAll(path(),
             "\xEF\xBB\xBF; settings\n"
             "[Pen]\n"
             "COLOR = 5\n"
             "Width=1\n"
             "\n"
             "[Note]\n"
             "Color=16\n"
             "[pen]\n"
             "Color=99\n");
    // The file comes with bare line feeds, and saving turns every line end into CRLF. The byte
    // order mark, the comment, the blank line and the second pen section must survive.
    TIniFile ini(path());
    ini.WriteInteger("pen", "color", 7);         // replaces the first, keeps its spelling
    ini.WriteInteger("Pen", "EraserSize", 30);   // added at the end of its section
    ini.WriteString("Option", "Language", "0");  // new section at the end
    // A line break inside a value becomes a blank. Kept as it is, it would start a new line and
    // add a key called "Injected".
    ini.WriteString("Note", "LogoFile", "line1\nInjected=1");
    ASSERT_TRUE(ini.UpdateFile());
    // EraserSize goes after the last key of its section and before the blank line, so the gap in
    // front of the next header stays.
    EXPECT_EQ(ReadAll(path()),
              "\xEF\xBB\xBF; settings\r\n"
              "[Pen]\r\n"
              "COLOR=7\r\n"
              "Width=1\r\n"
              "EraserSize=30\r\n"
              "\r\n"
              "[Note]\r\n"
              "Color=16\r\n"
              "LogoFile=line1 Injected=1\r\n"
              "[pen]\r\n"
              "Color=99\r\n"
              "[Option]\r\n"
              "Language=0\r\n");
    EXPECT_FALSE(ini.ValueExists("Note", "Injected"));

    ini.DeleteKey("PEN", "width");
    // Removes the header with its keys. The blank line before it belongs to the Pen section and
    // therefore remains.
    ini.EraseSection("note");
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(ReadAll(path()),
              "\xEF\xBB\xBF; settings\r\n"
              "[Pen]\r\n"
              "COLOR=7\r\n"
              "EraserSize=30\r\n"
              "\r\n"
              "[pen]\r\n"
              "Color=99\r\n"
              "[Option]\r\n"
              "Language=0\r\n");
}

// Both instances exist before the file does. Each must notice what the other saved, and the save
// by b must keep the key that a wrote, or two users of one settings file would undo each other's
// changes.
TEST_F(IniTest, SeesWritesOfAnotherInstance)
{
    TIniFile a(path());
    TIniFile b(path());
    a.WriteInteger("Option", "ToolPos", 3);
    a.UpdateFile();
    EXPECT_EQ(b.ReadInteger("Option", "ToolPos", 5), 3);
    b.WriteInteger("Option", "Language", 1);
    b.UpdateFile();
    EXPECT_EQ(a.ReadInteger("Option", "ToolPos", 5), 3);
    EXPECT_EQ(a.ReadInteger("Option", "Language", 0), 1);
}

TEST_F(IniTest, WritesReachTheDiskOnUpdateFileOrDestruction)
{
    WriteAll(path(), "[Pen]\r\nColor=5\r\n");
    {
        // The inner block ends the life of this instance, so the last write below reaches the disk
        // through the destructor alone.
        TIniFile ini(path());
        ini.WriteInteger("Pen", "Color", 6);
        ini.WriteInteger("Pen", "Width", 2);
        EXPECT_EQ(ReadAll(path()), "[Pen]\r\nColor=5\r\n");
        EXPECT_TRUE(ini.UpdateFile());
        EXPECT_EQ(ReadAll(path()), "[Pen]\r\nColor=6\r\nWidth=2\r\n");
        ini.WriteInteger("Pen", "Width", 3);
    }
    EXPECT_EQ(ReadAll(path()), "[Pen]\r\nColor=6\r\nWidth=3\r\n");
}

TEST_F(IniTest, FileInTheCodePageIsWrittenBackInIt)
{
    // windows-1252: E9 is e acute, 80 the euro sign, 81 unassigned.
    const QByteArray head = "[Folder]\r\nDocFolder=/srv/Caf\xE9 \x80\x81\r\n";
    // This section is never written to, yet its text must be converted too when the file changes
    // to UTF-8; otherwise one file would mix two encodings.
    const QByteArray tail = "[Gallery]\r\nUser=na\xEFve\r\n";
    struct Case {
        const char *value;
        QByteArray written;  // the whole file afterwards
    };
    // The first value has a code page form, so E9, 80 and 81 stay single bytes. The second has
    // none, so the whole file is rewritten and those bytes become C3 A9, E2 82 AC and C2 81. In
    // both cases Name lands at the end of its section.
    const Case cases[] = {
        {"N\xC3\xA9"
         "e",
         head
             + "Name=N\xE9"
               "e\r\n"
             + tail},  // fits: written in the code page
        {"\xE6\x97\xA5",
         "[Folder]\r\nDocFolder=/srv/Caf\xC3\xA9 \xE2\x82\xAC\xC2\x81\r\n"
         "Name=\xE6\x97\xA5\r\n[Gallery]\r\nUser=na\xC3\xAFve\r\n"},  // does not: all UTF-8
    };
    for (const Case &c : cases) {
        WriteAll(path(), head + tail);
        TIniFile ini(path());
        EXPECT_EQ(ini.ReadString("Folder", "DocFolder", {}),
                  QString::fromUtf8("/srv/Caf\xC3\xA9 \xE2\x82\xAC\xC2\x81"));
        // Writing back the value just read must not alter its bytes, not even the unassigned 81.
        ini.WriteString("Folder", "DocFolder", ini.ReadString("Folder", "DocFolder", {}));
        ini.WriteString("Folder", "Name", QString::fromUtf8(c.value));
        ASSERT_TRUE(ini.UpdateFile());
        EXPECT_EQ(ReadAll(path()), c.written) << c.value;
        EXPECT_EQ(TIniFile(path()).ReadString("Gallery", "User", {}), QString::fromUtf8("na\xC3\xAFve"));
    }
}

// Each sequence resembles UTF-8 but breaks its rules, so every byte counts as one code page
// character: ED A0 80 becomes i acute, a no-break space and the euro sign.
TEST_F(IniTest, BytesThatAreNotStrictUtf8AreReadInTheCodePage)
{
    struct Case {
        const char *what;
        QByteArray bytes;
        const char *text;  // as UTF-8
    };
    const Case cases[] = {
        {"overlong slash", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
        {"surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC"},
        {"cut at the end", "\xC3", "\xC3\x83"},
    };
    for (const Case &c : cases) {
        const QByteArray file = "[Note]\r\nLogoFile=" + c.bytes + "\r\n[Pen]\r\nColor=1";
        WriteAll(path(), file);
        TIniFile ini(path());
        EXPECT_EQ(ini.ReadString("Note", "LogoFile", {}), QString::fromUtf8(c.text)) << c.what;
        // Changes a different key, so the odd bytes must come through the save untouched. The last
        // line, which had no line end, gains one.
        ini.WriteInteger("Pen", "Color", 2);
        ASSERT_TRUE(ini.UpdateFile());
        EXPECT_EQ(ReadAll(path()), "[Note]\r\nLogoFile=" + c.bytes + "\r\n[Pen]\r\nColor=2\r\n") << c.what;
    }
}

TEST_F(IniTest, WriteKeepsModeAndWritesThroughLinks)
{
    const QString real = path("real.ini");
    WriteAll(real, "[Pen]\r\nColor=5\r\n");
    ::chmod(QFile::encodeName(real).constData(), 0640);
    // The link target is relative and resolves in the folder of the link, where real.ini stands.
    ASSERT_EQ(::symlink("real.ini", QFile::encodeName(path()).constData()), 0);
    TIniFile ini(path());
    ini.WriteInteger("Pen", "Color", 9);
    EXPECT_TRUE(ini.UpdateFile());
    EXPECT_TRUE(QFileInfo(path()).isSymLink());
    EXPECT_EQ(ReadAll(real), "[Pen]\r\nColor=9\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // Just the link and its target may be there, so a save must leave no helper file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              (QStringList{"Config.ini", "real.ini"}));
}

// Runs fn in a child process that cannot bypass file modes (as root it
// becomes "nobody"); returns fn's result.
template <typename Fn>
int InUnprivilegedChild(Fn fn)
{
    // The result travels as an exit status, which holds 8 bits, so fn should return small numbers.
    // 99 means that the rights could not be dropped and 98 that the child did not end normally.
    // The child leaves by _exit, which skips the exit handlers and the destructors of the test's
    // objects; otherwise it would delete the temporary folders the parent still uses.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The group has to change first, because after setuid the process no longer has the right
        // to change it.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(99);
        ::_exit(fn());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

// QTemporaryDir makes its folder for the owner alone, so outer is opened to 0755; otherwise the
// unprivileged child could not reach the file at all.
TEST_F(IniTest, FailedWriteLeavesTheOldFile)
{
    // A folder everyone can read but no one can write.
    QTemporaryDir outer(QDir::tempPath() + "/ini-ro-XXXXXX");
    ::chmod(QFile::encodeName(outer.path()).constData(), 0755);
    const QString sub = outer.filePath("ro");
    ASSERT_TRUE(QDir().mkpath(sub));
    const QString file = sub + "/Config.ini";
    WriteAll(file, "[Pen]\r\nColor=5\r\n");
    ::chmod(QFile::encodeName(file).constData(), 0644);
    // Mode 0555 still allows listing and entering the folder but no creating, renaming or deleting
    // in it.
    ASSERT_EQ(::chmod(QFile::encodeName(sub).constData(), 0555), 0);
    // Expectations that fail in the child would not reach the parent's report, so the outcome
    // comes back as bits: 1 for a lost value in memory, 2 for a save that claimed success, 3 for
    // both.
    const int rc = InUnprivilegedChild([&] {
        TIniFile ini(file);
        ini.WriteInteger("Pen", "Color", 6);
        int r = 0;
        if (ini.ReadInteger("Pen", "Color", 0) != 6)
            r |= 1;  // memory keeps the new value
        if (ini.UpdateFile())
            r |= 2;  // the failure is reported
        return r;
    });
    ::chmod(QFile::encodeName(sub).constData(), 0700);
    // The folder is writable again by now, so that outer can remove its contents at the end.
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(ReadAll(file), "[Pen]\r\nColor=5\r\n");
    EXPECT_EQ(QDir(sub).entryList(QDir::Files | QDir::Hidden), QStringList{"Config.ini"});
}

// Saving does not create missing parent folders. As with the read-only folder, the value stays
// readable in memory after the failure.
TEST_F(IniTest, FailedWriteIntoMissingFolderReportsFalse)
{
    TIniFile ini(dir.filePath("no/such/folder/Config.ini"));
    ini.WriteBool("Option", "Eraser", true);
    EXPECT_FALSE(ini.UpdateFile());
    EXPECT_TRUE(ini.ReadBool("Option", "Eraser", false));
    EXPECT_FALSE(QFile::exists(dir.filePath("no")));
}

}  // namespace
