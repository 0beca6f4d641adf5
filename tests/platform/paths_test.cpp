/*
 * Checks where the path functions place the program, data, user and private folders, and which
 * existing folders they refuse to use. The fixture gives each test its own home and temp folder
 * through environment variables. Some tests change these variables halfway, so the functions must
 * read them anew on each call. The private folder tests first put a link, a file, a wide mode or
 * another owner's folder in the way, then ask for the folder and look at the result on disk with
 * LStat. The two tables at the end check paths and names as text and set up no folders.
 */
#include "platform/paths.h"

#include "tests/common/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

namespace {

namespace paths = scrivo::paths;

// Gives the bytes that C calls expect. The result is a temporary, so its constData() may be used
// only within the same expression.
QByteArray N(const QString &p) { return QFile::encodeName(p); }

struct StatInfo {
    bool isDir = false, isLink = false;
    unsigned mode = 0;
    uid_t uid = 0;
};

// lstat does not follow a link in the last part of the path, so a link is reported as a link and
// not as the folder it points to. Gives nullopt when the call fails, for instance when nothing is
// there.
std::optional<StatInfo> LStat(const QString &p)
{
    struct stat st {};
    if (::lstat(N(p).constData(), &st) != 0)
        return std::nullopt;
    // The mask 07777 keeps the setuid, setgid and sticky bits besides the permissions, so a
    // comparison with 0700 fails on those as well.
    return StatInfo{S_ISDIR(st.st_mode), S_ISLNK(st.st_mode), st.st_mode & 07777u, st.st_uid};
}

// The ASSERT lines leave only this helper. The calling test goes on after a failure here.
void ExpectPrivate(const QString &dir)
{
    ASSERT_FALSE(dir.isEmpty());
    EXPECT_TRUE(dir.endsWith(u'/'));
    // The closing slash has to go: with it lstat would follow a link to its folder, and the isLink
    // check could never fail.
    const auto st = LStat(dir.chopped(1));
    ASSERT_TRUE(st.has_value()) << dir.toStdString();
    EXPECT_TRUE(st->isDir);
    EXPECT_FALSE(st->isLink);
    EXPECT_EQ(st->mode, 0700u);
    EXPECT_EQ(st->uid, ::getuid());
}

// Fresh HOME/XDG folders and a private TMPDIR for each test.
class PathsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = testenv::isolateHome();
        // The text is copied at once, because the setenv below may invalidate the pointer that
        // getenv returned.
        const char *t = std::getenv("TMPDIR");
        if (t)
            oldTmp = t;
        tmp = home + "/tmp";
        // The chmod that follows sets 01777 regardless of the umask, which is the usual mode of a
        // shared temp folder: open to everybody, with the sticky bit.
        ASSERT_TRUE(QDir().mkpath(tmp));
        ::chmod(N(tmp).constData(), 01777);
        setenv("TMPDIR", N(tmp).constData(), 1);
        run = home + "/run";
        uid = QString::number(::getuid());
    }
    void TearDown() override
    {
        // An empty optional means that TMPDIR was not set before. It is then removed, not set to
        // an empty text.
        if (oldTmp)
            setenv("TMPDIR", oldTmp->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    QString home, tmp, run, uid;
    std::optional<std::string> oldTmp;
};

TEST_F(PathsTest, ProgramDataAndUserFolders)
{
    EXPECT_EQ(paths::ProgramDir(), QDir::cleanPath(SCRIVO_BIN_DIR) + "/");
    // cleanPath resolves the ".." and leaves no slash at the end, so the slash that the functions
    // promise is added here.
    EXPECT_EQ(paths::DataDir(), QDir::cleanPath(SCRIVO_BIN_DIR "/../share/scrivo") + "/");
    EXPECT_EQ(paths::LanguageDir(), paths::DataDir() + "Language/");
    // The program's own libraries, in the build tree as in an installed one.
    EXPECT_EQ(paths::LibraryDir(), QDir::cleanPath(SCRIVO_BIN_DIR "/../lib/scrivo") + "/");
    EXPECT_EQ(paths::DocumentsDir(), home + "/Documents/");
    EXPECT_EQ(paths::UserDataDir(), home + "/.local/share/scrivo/");
    // Without the XDG variables the defaults below the home folder apply, which here are the same
    // places as before.
    unsetenv("XDG_DOCUMENTS_DIR");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(paths::DocumentsDir(), home + "/Documents/");
    EXPECT_EQ(paths::UserDataDir(), home + "/.local/share/scrivo/");
}

TEST_F(PathsTest, PrivateFoldersAtTheirPlaces)
{
    EXPECT_EQ(paths::PrivateTempBase(), run + "/scrivo-tmp/");
    ExpectPrivate(paths::PrivateTempBase());
    EXPECT_EQ(paths::RuntimeDir(), run + "/scrivo/");
    ExpectPrivate(paths::RuntimeDir());

    // A runtime folder others may write to is not used.
    ::chmod(N(run).constData(), 0777);
    // The fallback name carries the user id, for example scrivo-1000 for user 1000, so that users
    // sharing one temp folder do not collide. The temp folder is itself writable by others but has
    // the sticky bit.
    EXPECT_EQ(paths::PrivateTempBase(), tmp + "/scrivo-" + uid + "/");
    ExpectPrivate(paths::PrivateTempBase());
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(paths::RuntimeDir(), tmp + "/scrivo-" + uid + "-run/");
    ExpectPrivate(paths::RuntimeDir());
}

TEST_F(PathsTest, WideModeOfOurOwnFolderIsTightened)
{
    const QString base = run + "/scrivo-tmp";
    // mkdir is subject to the umask, so a separate chmod sets the wide mode exactly. The folder
    // belongs to this user and its parent is private, so it is repaired and kept, not replaced.
    ASSERT_EQ(::mkdir(N(base).constData(), 0700), 0);
    ::chmod(N(base).constData(), 0777);
    EXPECT_EQ(paths::PrivateTempBase(), base + "/");
    ExpectPrivate(base + "/");
}

TEST_F(PathsTest, PlantedLinksAreRefused)
{
    // A link at each preferred place, pointing to a folder someone else picked.
    const QString target = home + "/elsewhere";
    ASSERT_TRUE(QDir().mkpath(target));
    ::chmod(N(target).constData(), 0777);
    ASSERT_EQ(::symlink(N(target).constData(), N(run + "/scrivo-tmp").constData()), 0);
    ASSERT_EQ(::symlink(N(target).constData(), N(run + "/scrivo").constData()), 0);

    const QString base = paths::PrivateTempBase();
    ExpectPrivate(base);
    EXPECT_NE(base, run + "/scrivo-tmp/");
    // canonicalFilePath resolves links, so a base that led into the target by a detour would be
    // noticed.
    EXPECT_FALSE(paths::IsInside(QFileInfo(base).canonicalFilePath(), target));
    EXPECT_EQ(paths::PrivateTempBase(), base);  // the same fallback every time
    // The runtime folder must be found again by every process: refused, not replaced.
    EXPECT_EQ(paths::RuntimeDir(), QString());
    // Setting the mode through the link would have changed this to 0700.
    EXPECT_EQ(LStat(target)->mode, 0777u);  // the link's target is left alone
    EXPECT_TRUE(LStat(run + "/scrivo-tmp")->isLink);

    // Same in the shared temp folder, and a plain file in the way.
    unsetenv("XDG_RUNTIME_DIR");
    // Without XDG_RUNTIME_DIR the preferred places are in the temp folder. The temp base now meets
    // a link there, and the runtime folder meets an ordinary file.
    ASSERT_EQ(::symlink(N(target).constData(), N(tmp + "/scrivo-" + uid).constData()), 0);
    QFile blocker(tmp + "/scrivo-" + uid + "-run");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ExpectPrivate(paths::PrivateTempBase());
    EXPECT_NE(paths::PrivateTempBase(), tmp + "/scrivo-" + uid + "/");
    EXPECT_EQ(paths::RuntimeDir(), QString());
    // The file in the way must be neither deleted nor turned into a folder.
    EXPECT_TRUE(QFileInfo(tmp + "/scrivo-" + uid + "-run").isFile());
}

TEST_F(PathsTest, FolderOfAnotherOwnerIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a folder of another owner";
    unsetenv("XDG_RUNTIME_DIR");
    const QString theirs = tmp + "/scrivo-" + uid;
    // The mode is already right, so the owner is the only thing left that can cause the refusal.
    ASSERT_EQ(::mkdir(N(theirs).constData(), 0700), 0);
    ASSERT_EQ(::chown(N(theirs).constData(), 65534, 65534), 0);
    const QString base = paths::PrivateTempBase();
    ExpectPrivate(base);
    EXPECT_NE(base, theirs + "/");
    const auto st = LStat(theirs);
    EXPECT_EQ(st->uid, 65534u);  // not taken over
    EXPECT_EQ(st->mode, 0700u);
}

TEST(Paths, IsInside)
{
    struct Case {
        QString path, base;
        bool inside;
    };
    // Paths are judged after "." and ".." are resolved: "/tmp/b/x/../../b2/y" becomes "/tmp/b2/y"
    // and is outside. A shared beginning is not enough, as "/tmp/bb/x" shows, and the base does
    // not count as inside itself. A null character is refused because C calls would stop reading
    // there and see a different path.
    const Case cases[] = {
        {"/tmp/b/x", "/tmp/b", true},
        {"/tmp/b/x", "/tmp/b/", true},
        {"/tmp/b/x/y/../z", "/tmp/b", true},
        {"/tmp/b/./x", "/tmp/b", true},
        {"/tmp/b", "/tmp/b", false},
        {"/tmp/b/", "/tmp/b", false},
        {"/tmp/b/x/..", "/tmp/b", false},
        {"/tmp/b/../c", "/tmp/b", false},
        {"/tmp/b/x/../../b2/y", "/tmp/b", false},
        {"/tmp/bb/x", "/tmp/b", false},
        {"/tmp", "/tmp/b", false},
        {"/etc/passwd", "/", true},
        {"", "/tmp/b", false},
        {"/tmp/b/x", "", false},
        {QStringLiteral("/tmp/b/x") + QChar(0) + "/../../etc", "/tmp/b", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(paths::IsInside(c.path, c.base), c.inside) << c.path.toStdString() << " in " << c.base.toStdString();
}

TEST(Paths, IsPlainName)
{
    struct Case {
        QString name;
        bool plain;
    };
    // Only the exact names "." and ".." are special, so "..." and ".hidden" pass. The backslash is
    // refused although Linux allows it in file names.
    const Case cases[] = {
        {"Page1.png", true},
        {".hidden", true},
        {"...", true},
        {"a b", true},
        {"", false},
        {".", false},
        {"..", false},
        {"a/b", false},
        {"/abs", false},
        {"a\\b", false},
        {"..\\x", false},
        {QString(QChar(0)), false},
        {QStringLiteral("a") + QChar(0) + "b", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(paths::IsPlainName(c.name), c.plain) << c.name.toStdString();
}

}  // namespace
