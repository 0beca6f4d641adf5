// The player's work folders and WorkFolder.dat: each contents file gets a
// fresh folder that is listed, and the start-up deletes only listed folders
// of the player's own form inside the private base.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>

#include "foundation/types.h"
#include "platform/paths.h"
#include "player/shell/player_utils.h"
#include "tests/common/test_env.h"

namespace {

// Gives each test a home of its own, a data folder for WorkFolder.dat and a private temp base. The
// functions under test take no paths, so SetUp hands these over through the globals
// player::AppDataDir and TempDir.
class PlayerFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = testenv::isolateHome();
        PlayerFolders.Reset();
        player::AppDataDir = PlayerAppDataDir();
        // A fatal failure in SetUp skips the test body, so no test creates or deletes folders from
        // an empty base path.
        ASSERT_FALSE(player::AppDataDir.isEmpty());
        TempDir = scrivo::paths::PrivateTempBase();
        ASSERT_FALSE(TempDir.isEmpty());
    }
    QString ListPath() const { return player::AppDataDir + "WorkFolder.dat"; }
    // A file that can't be opened reads as "<missing>", which keeps an absent list apart from an
    // empty one.
    static QByteArray Read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // The fatal assertions end only this helper, not the test that calls it.
    static void MakeFolderWithFile(const QString &dir)
    {
        ASSERT_TRUE(QDir().mkpath(dir));
        QFile f(dir + "/keep.txt");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    QString home;
};

TEST_F(PlayerFolderTest, EachCreationMakesAFreshListedFolderAndTheNextStartDeletesIt)
{
    ASSERT_FALSE(QFile::exists(ListPath()));
    CreateWorkFolders();
    const QString firstDir = player::WorkDir;
    EXPECT_TRUE(QFileInfo(firstDir).isDir());
    EXPECT_TRUE(QFileInfo(player::CacheDir).isDir());
    EXPECT_EQ(player::CacheDir, TempDir + "$tmp_LumeoPlayer4Cache/");
    EXPECT_EQ(player::CacheDir2, TempDir + "$tmp_LumeoPlayer4Cache2/");
    const QString firstName = QDir(firstDir).dirName();
    EXPECT_TRUE(IsWorkFolderName(firstName)) << firstName.toStdString();
    EXPECT_EQ(Read(ListPath()), firstName.toUtf8() + "\r\n");  // a missing list is made with one line

    // The second call removes the first folder from disk but leaves its name in the list. The list
    // then holds two names, oldest first, and the clean-up below meets one whose folder is already
    // gone.
    CreateWorkFolders();
    EXPECT_NE(player::WorkDir, firstDir);
    EXPECT_FALSE(QFileInfo::exists(firstDir));
    EXPECT_EQ(LoadWorkFolderList(), QStringList({firstName, QDir(player::WorkDir).dirName()}));

    // The next start deletes the second and empties the list.
    const QString secondDir = player::WorkDir;
    CleanOldWorkFolders();
    EXPECT_FALSE(QFileInfo::exists(secondDir));
    EXPECT_EQ(Read(ListPath()), QByteArray());
}

TEST_F(PlayerFolderTest, CleanUpDeletesOnlyWorkFoldersOfTheOwnFormInsideTheBase)
{
    const QString outside = home + "/outside";
    MakeFolderWithFile(outside);
    const QString guid = "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}";
    struct Case {
        QString line;
        QString folder;  // made before the clean-up; empty: none
        bool deleted;
    };
    // The third line differs from the first only in its lower-case hex digits, which is enough to
    // be refused. Rows without a folder have no check of their own in the loop; the outside file
    // and the emptied list stand for them.
    const Case cases[] = {
        {"$" + guid, TempDir + "$" + guid, true},
        {"${11111111-2222-3333-4444-555555555555}", "", false},  // already gone
        {"${0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}", TempDir + "${0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}", false},
        {"$tmp_LumeoPlayer4Cache", TempDir + "$tmp_LumeoPlayer4Cache", false},
        {"../outside", "", false},
        {outside, "", false},
        {"$" + guid + "/../..", "", false},
        {" $" + guid, "", false},
        {"", "", false},
    };
    QStringList lines;
    for (const Case &c : cases) {
        lines << c.line;
        if (!c.folder.isEmpty())
            MakeFolderWithFile(c.folder);
    }
    // A listed name that is a link to a folder elsewhere: the link goes, never what it points at.
    const QString linkName = "${FFFFFFFF-0000-0000-0000-000000000000}";
    // The link's name has the accepted form, so a check of the name alone lets it through. The
    // outside folder then survives only if the deletion doesn't follow the link.
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(TempDir + linkName).constData()), 0);
    lines << linkName;
    ASSERT_TRUE(SaveWorkFolderList(lines));

    CleanOldWorkFolders();
    for (const Case &c : cases) {
        if (!c.folder.isEmpty()) {
            EXPECT_EQ(QFileInfo::exists(c.folder + "/keep.txt"), !c.deleted) << c.line.toStdString();
        }
    }
    EXPECT_TRUE(QFile::exists(outside + "/keep.txt"));
    // Refused lines are dropped together with the handled ones, so they don't come up again at the
    // next start.
    EXPECT_EQ(Read(ListPath()), QByteArray());
}

TEST_F(PlayerFolderTest, MissingListSkipsTheCleanUp)
{
    CleanOldWorkFolders();
    EXPECT_FALSE(QFile::exists(ListPath()));
}

TEST_F(PlayerFolderTest, ClearNoteCacheDeletesFilesButNotFolders)
{
    ClearNoteCache();  // nothing set yet
    CreateWorkFolders();
    // A file one level down shows that the clearing neither removes the subfolder nor descends
    // into it.
    MakeFolderWithFile(player::CacheDir2 + "sub");
    QFile f(player::CacheDir2 + "note1.bmp");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ClearNoteCache();
    EXPECT_FALSE(QFile::exists(player::CacheDir2 + "note1.bmp"));
    EXPECT_TRUE(QFile::exists(player::CacheDir2 + "sub/keep.txt"));
}

TEST(PlayerUtils, MediaPosToTimeStr)
{
    // Fractions are cut off, not rounded: 59.9996 stays at 59 seconds. Hours wrap at a full day,
    // so 90000 s, which is 25 h, gives 1:00:00. Negative and NaN positions count as 0.
    const std::pair<double, const char *> cases[] = {
        {0, "0:00:00"},          {3725.4, "1:02:05"}, {59.9996, "0:00:59"},      {90000, "1:00:00"},
        {86399.999, "23:59:59"}, {-5, "0:00:00"},     {std::nan(""), "0:00:00"},
    };
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(MediaPosToTimeStr(seconds), QString::fromLatin1(text)) << seconds;
}

// The ticket writer's scrambling, written out independently.
QByteArray Scramble(const QByteArray &plain, quint16 key)
{
    QByteArray hex;
    quint16 k = key;
    for (char ch : plain) {
        const quint8 c = quint8(ch) ^ quint8(k >> 8);
        // Each byte must take exactly two digits; without the padding a value below 16 would shift
        // all the pairs after it.
        hex += QByteArray::number(c, 16).rightJustified(2, '0').toUpper();
        // The key moves on with the scrambled byte, not the plain one, so a reader can follow the
        // same key sequence from the hex text alone. Only the low 16 bits are kept.
        k = quint16((c + k) * TicketFieldC1 + TicketFieldC2);
    }
    return hex;
}

TEST(PlayerUtils, HexAndTicketFields)
{
    EXPECT_EQ(HexTextToBytes(""), QByteArray());
    EXPECT_EQ(HexTextToBytes("4a"), QByteArray("J"));
    EXPECT_EQ(HexTextToBytes("4A7"), QByteArray("J"));  // a last odd digit is ignored
    EXPECT_EQ(HexTextToBytes("4G"), std::nullopt);
    // A sign is no hex digit, though a general number parser would take "+1" as 1.
    EXPECT_EQ(HexTextToBytes("+1"), std::nullopt);
    const QByteArray plain = "http://127.0.0.1/lesson.vcn";
    EXPECT_EQ(UnscrambleTicketField(Scramble(plain, TicketFieldKey), TicketFieldKey), plain);
    const QByteArray longField(300, 'q');  // longer than a short string, unscrambled to its end
    EXPECT_EQ(UnscrambleTicketField(Scramble(longField, TicketFieldKey), TicketFieldKey), longField);
    EXPECT_EQ(UnscrambleTicketField("zz", TicketFieldKey), std::nullopt);
    EXPECT_EQ(GetPlayerWindowsVersionName(), "Vista");
}

}  // namespace
