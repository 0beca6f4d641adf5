/*
 * Checks that the program's work folders are created empty and private, that deletion stays inside
 * the private temp base and does not follow links, and that time stamps have a fixed layout. The
 * fixture sets up the global TempDir before each of its tests; CreateWorkAreas then derives
 * WorkDir, SaveDir and CacheDir from it. Tests that plant links point them at folders elsewhere
 * that hold a canary file, and read the canary afterwards to see whether a deletion went through
 * the link. The DeleteFolderFiles and DateTimeStamp tests need no fixture.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "foundation/sysutils.h"
#include "foundation/types.h"
#include "platform/paths.h"
#include "tests/common/test_env.h"

namespace {

// ASSERT_TRUE needs a function returning void and leaves only this helper: a failed open is
// reported, but the calling test goes on.
void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// The marker text keeps a file that cannot be opened apart from an empty one.
QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Hidden and System widen the listing, since dot files, sockets and the like would otherwise go
// unnoticed; without NoDotAndDotDot no folder would ever count as empty.
bool IsRealEmptyDir(const QString &path)
{
    const QFileInfo fi(path);
    return fi.isDir() && !fi.isSymLink()
        && QDir(path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

// A folder outside the private base holding a canary file.
struct Outside {
    QTemporaryDir dir;
    QString canary() const { return dir.filePath("canary.txt"); }
    Outside() { WriteFile(canary(), "alive"); }
    // Compares the content, so a canary that was deleted, emptied or overwritten fails alike.
    bool intact() const { return ReadFile(canary()) == "alive"; }
};

// isolateHome comes first, so that InitTempDir and PrivateTempBase both run in the environment it
// sets up. A fatal failure in SetUp skips the test body. That matters for an empty base: base +
// "import" would then be a relative path, and the tests would create and delete in the current
// folder.
struct WorkFolders : ::testing::Test {
    void SetUp() override
    {
        testenv::isolateHome();
        InitTempDir();
        base = scrivo::paths::PrivateTempBase();
        ASSERT_FALSE(base.isEmpty());
    }
    QString base;
};

TEST_F(WorkFolders, CreateWorkAreasTwiceLeavesEmptyFoldersWithTheirNames)
{
    EXPECT_EQ(TempDir, base);
    // The folder names are appended with a plain +, so without the final slash they would run into
    // the last part of the base path.
    ASSERT_TRUE(TempDir.endsWith(u'/'));
    CreateWorkAreas();
    EXPECT_EQ(WorkDir, TempDir + "$tmp_Lumeo4/");
    EXPECT_EQ(SaveDir, TempDir + "$tmp_Lumeo4_save/");
    EXPECT_EQ(CacheDir, TempDir + "$tmp_CacheNote/");
    for (const QString &d : {WorkDir, SaveDir, CacheDir}) {
        EXPECT_TRUE(IsRealEmptyDir(d)) << d.toStdString();
        // A folder with mode 0700 passes; 0755 fails because group and others may read it.
        EXPECT_EQ(QFileInfo(d).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);
        // Leaves a plain file, a nested tree and a hidden file behind, so that the second
        // CreateWorkAreas has each kind to clear away.
        WriteFile(d + "page.bmp", "x");
        ASSERT_TRUE(QDir(d).mkpath("sub/deeper"));
        WriteFile(d + "sub/deeper/EM_0.dat", "y");
        WriteFile(d + ".hidden", "z");
    }
    CreateWorkAreas();
    for (const QString &d : {WorkDir, SaveDir, CacheDir})
        EXPECT_TRUE(IsRealEmptyDir(d)) << d.toStdString();
}

TEST_F(WorkFolders, PlantedLinksAreReplacedAndTheirTargetsUntouched)
{
    Outside asWorkDir, insideCache, fileTarget;
    // The work folder itself is a link to a folder outside the base.
    ASSERT_TRUE(QFile::link(asWorkDir.dir.path(), base + "$tmp_Lumeo4"));
    // The cache folder is real but holds links to outside things.
    ASSERT_TRUE(QDir(base).mkdir("$tmp_CacheNote"));
    ASSERT_TRUE(QFile::link(insideCache.dir.path(), base + "$tmp_CacheNote/dirlink"));
    ASSERT_TRUE(QFile::link(fileTarget.canary(), base + "$tmp_CacheNote/filelink"));
    // The save folder is a link to a file outside.
    ASSERT_TRUE(QFile::link(fileTarget.canary(), base + "$tmp_Lumeo4_save"));

    CreateWorkAreas();

    EXPECT_TRUE(asWorkDir.intact());
    EXPECT_TRUE(insideCache.intact());
    EXPECT_TRUE(fileTarget.intact());
    EXPECT_TRUE(QFileInfo(asWorkDir.dir.path()).isDir());
    for (const QString &d : {WorkDir, SaveDir, CacheDir})
        EXPECT_TRUE(IsRealEmptyDir(d)) << d.toStdString();
}

TEST_F(WorkFolders, DeleteFolderTreeRefusesPathsOutsideTheBase)
{
    Outside outside;
    // The folder sub must exist, or base + "link/sub" would be refused merely as missing and not
    // because the path runs through a link.
    ASSERT_TRUE(QDir(outside.dir.path()).mkdir("sub"));
    ASSERT_TRUE(QFile::link(outside.dir.path(), base + "link"));
    const QString escapes[] = {
        outside.dir.path(),        // plainly outside
        outside.dir.path() + "/",  // with the final separator
        base,                      // the base itself
        base + "x/../..",          // climbs out
        base + "link/sub",         // through a link inside the base
        QString(),
    };
    // False is also the answer for a missing folder, so the checks after the loop prove that
    // nothing was removed.
    for (const QString &p : escapes)
        EXPECT_FALSE(DeleteFolderTree(p)) << p.toStdString();
    EXPECT_TRUE(outside.intact());
    EXPECT_TRUE(QFileInfo(outside.dir.path() + "/sub").isDir());
    EXPECT_TRUE(QFileInfo(base).isDir());
}

TEST_F(WorkFolders, DeleteFolderTreeWithAndWithoutFinalSeparator)
{
    // Each pass builds the tree anew, because the pass before has deleted it.
    for (const QString &suffix : {QString(), QStringLiteral("/"), QStringLiteral("//")}) {
        const QString dir = base + "import";
        ASSERT_TRUE(QDir().mkpath(dir + "/a/b"));
        WriteFile(dir + "/a/b/001.bmp", "x");
        EXPECT_TRUE(DeleteFolderTree(dir + suffix)) << suffix.toStdString();
        EXPECT_FALSE(QFileInfo::exists(dir));
        EXPECT_FALSE(DeleteFolderTree(dir + suffix)) << "missing folder";
    }
}

TEST_F(WorkFolders, DeleteFolderTreeRemovesALinkAsALink)
{
    Outside outside;
    ASSERT_TRUE(QFile::link(outside.dir.path(), base + "shortcut"));
    // With a final separator, POSIX path lookup goes through the link to its target. The separator
    // must therefore be dropped before the path is examined, or the outside folder would be the
    // one emptied.
    EXPECT_TRUE(DeleteFolderTree(base + "shortcut/"));
    EXPECT_FALSE(QFileInfo(base + "shortcut").isSymLink());
    EXPECT_TRUE(outside.intact());
}

TEST_F(WorkFolders, CreateWorkAreasOnAStaleTempDirFailsWithTheMessage)
{
    QTemporaryDir elsewhere;
    TempDir = elsewhere.path() + "/";
    // A try block in place of EXPECT_THROW, because the text of the message is checked too.
    try {
        CreateWorkAreas();
        FAIL() << "no error";
    } catch (const EWorkAreaError &e) {
        EXPECT_STREQ(e.what(), "Cannot Create Work Area!");
    }
    // The refusal has to come before anything is created in the foreign folder.
    EXPECT_FALSE(QFileInfo::exists(elsewhere.path() + "/$tmp_Lumeo4"));
    TempDir.clear();
    EXPECT_THROW(CreateWorkAreas(), EWorkAreaError);
}

TEST(DeleteFolderFiles, DeletesFilesAndLinksButNotSubFoldersOrLinkTargets)
{
    Outside outside;
    QTemporaryDir tmp;
    const QString dir = tmp.filePath("Imported");
    ASSERT_TRUE(QDir().mkpath(dir + "/keep"));
    WriteFile(dir + "/001.bmp", "a");
    WriteFile(dir + "/.x", "b");
    WriteFile(dir + "/keep/inner.bmp", "c");
    ASSERT_TRUE(QFile::link(outside.canary(), dir + "/filelink"));
    ASSERT_TRUE(QFile::link(outside.dir.path(), dir + "/dirlink"));

    // The folder lies outside the private base: unlike DeleteFolderTree, this function is not
    // confined to it.
    DeleteFolderFiles(dir + "/");

    EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
              QStringList{"keep"});
    EXPECT_EQ(ReadFile(dir + "/keep/inner.bmp"), "c");
    EXPECT_TRUE(outside.intact());

    // A folder given as a link is not followed; a missing one is ignored.
    ASSERT_TRUE(QFile::link(outside.dir.path(), tmp.filePath("alias")));
    DeleteFolderFiles(tmp.filePath("alias"));
    DeleteFolderFiles(tmp.filePath("missing"));
    EXPECT_TRUE(outside.intact());
}

// Two digits each for year, month, day, hour, minute and second, then three for milliseconds:
// 2009-03-07 04:05:06.007 becomes 09 03 07 04 05 06 007. The century is lost, so a stamp from 1999
// sorts after one from 2000.
TEST(DateTimeStamp, FifteenDigitsWithoutSeparators)
{
    const struct {
        QDateTime t;
        const char *want;
    } cases[] = {
        {QDateTime(QDate(2009, 3, 7), QTime(4, 5, 6, 7)), "090307040506007"},
        {QDateTime(QDate(2000, 1, 1), QTime(0, 0, 0, 0)), "000101000000000"},
        {QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 999)), "991231235959999"},
        {QDateTime(QDate(2024, 11, 30), QTime(13, 1, 2, 30)), "241130130102030"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DateTimeStamp(c.t), QString::fromLatin1(c.want));
}

}  // namespace
