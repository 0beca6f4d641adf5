// Bookmarks written back into a contents archive: the two members replaced,
// every other member kept as stored, and an archive that cannot or must not
// be written left byte-identical with no temp file beside it.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "player/shell/bookmark_archive.h"
#include "tests/common/archive_members.h"
#include "tests/fixtures/bookmark_fixtures.h"
#include "tests/fixtures/contents_fixtures.h"

namespace {

using fixtures::Bytes;

// A linear congruential generator whose unsigned arithmetic wraps, so equal seeds give equal bytes
// on each run. The byte is taken from bits 16 to 23, as the low bits repeat quickly: seed 1
// becomes 1103527590 and gives 198 first.
Bytes Noise(size_t n, uint32_t seed)
{
    Bytes b(n);
    for (uint8_t &c : b) {
        seed = seed * 1103515245u + 12345u;
        c = uint8_t(seed >> 16);
    }
    return b;
}

// The constructor copies the bytes, so passing a temporary is fine.
QByteArray Q(const Bytes &b) { return QByteArray(reinterpret_cast<const char *>(b.data()), qsizetype(b.size())); }

class BookmarkArchive : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp keeps the test body from running without its archive.
    void SetUp() override
    {
        path = dir.filePath("lesson.vcn");
        ASSERT_TRUE(fixtures::WriteFile(path.toStdString(), Original()));
    }
    static Bytes Original()
    {
        return fixtures::StoredZip(
            {{.Name = "VCN.dat", .Data = Noise(528, 1)},
             {.Name = "Bookmark.dat", .Data = fixtures::BookmarkFile({{"old", 1, "0:00:01", "a"}})},
             {.Name = "$Audio.wma", .Data = Noise(200000, 2)},
             {.Name = "Notes.inx", .Data = {'A', '\r', '\n'}}});
    }
    // Hidden entries are included so that a temp file whose name starts with a dot is noticed as
    // well.
    QStringList Entries() const
    {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    QTemporaryDir dir;
    QString path;
    // Bookmark.dat is already in the original archive and ViewTime.dat is not, so one call covers
    // both replacing a member and adding one.
    const std::vector<player::TArchiveMember> fresh{
        {"Bookmark.dat", Q(fixtures::BookmarkFile({{"B1", 3.5, "0:00:03", "NoteA"}, {"B2", 9, "0:00:09", "NoteB"}}))},
        {"ViewTime.dat", "754.32"}};
};

TEST_F(BookmarkArchive, ReplacesTheTwoMembersAndKeepsTheOthersAsStored)
{
    const auto before = testzip::ArchiveStats(path);
    ASSERT_EQ(before.size(), 4u);
    ::chmod(QFile::encodeName(path).constData(), 0640);
    QString error;
    ASSERT_TRUE(player::ReplaceArchiveMembers(path, fresh, error)) << error.toStdString();
    const auto after = testzip::ArchiveStats(path);
    // Four members, one replaced in place of the old and one added, make five. A second
    // Bookmark.dat entry would not be caught by a map of names, but its contents are checked
    // below.
    EXPECT_EQ(after.size(), 5u);
    for (const char *kept : {"VCN.dat", "$Audio.wma", "Notes.inx"})
        EXPECT_EQ(after.at(kept), before.at(kept)) << kept;
    EXPECT_EQ(testzip::ArchiveMember(path, "Bookmark.dat"), fresh[0].second);
    EXPECT_EQ(testzip::ArchiveMember(path, "ViewTime.dat"), QByteArray("754.32"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(Entries(), QStringList{"lesson.vcn"});
}

TEST_F(BookmarkArchive, ALinkIsFollowedAndStaysALink)
{
    const QString link = dir.filePath("link.vcn");
    ASSERT_TRUE(QFile::link(path, link));
    QString error;
    ASSERT_TRUE(player::ReplaceArchiveMembers(link, fresh, error)) << error.toStdString();
    // Renaming a new file over the link's own name would turn it into a plain file. Reading the
    // member through path then shows that the linked archive received the change.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(testzip::ArchiveMember(path, "ViewTime.dat"), QByteArray("754.32"));
}

TEST_F(BookmarkArchive, WhatCannotBeWrittenStaysByteIdentical)
{
    const Bytes original = Original();
    const QByteArray file = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(dir.path());
    // Arrange and restore come as a pair because the cases share one file and one folder: each
    // must leave both usable for the next.
    struct Case {
        const char *what;
        std::function<void()> arrange, restore;
        std::vector<player::TArchiveMember> members;
    };
    const std::vector<Case> cases = {
        {"read-only file", [&] { ::chmod(file.constData(), 0444); }, [&] { ::chmod(file.constData(), 0644); }, fresh},
        {"read-only folder", [&] { ::chmod(folder.constData(), 0555); }, [&] { ::chmod(folder.constData(), 0755); },
         fresh},
        {"not an archive", [&] { fixtures::WriteFile(path.toStdString(), Noise(5000, 3)); },
         [&] { fixtures::WriteFile(path.toStdString(), original); }, fresh},
        {"member name with a folder", [] {}, [] {}, {{"../Bookmark.dat", "x"}}},
        // The new archive is larger than the file size limit: its write fails.
        {"failed write",
         [&] {
             std::signal(SIGXFSZ, SIG_IGN);
             // The soft limit leaves 16 bytes above the original size, far too few for the 100000
             // bytes of Big.dat. The hard limit stays open so that restore can lift the soft one.
             const rlimit lim{rlim_t(original.size() + 16), RLIM_INFINITY};
             ::setrlimit(RLIMIT_FSIZE, &lim);
         },
         [&] {
             const rlimit lim{RLIM_INFINITY, RLIM_INFINITY};
             ::setrlimit(RLIMIT_FSIZE, &lim);
         },
         {{"Big.dat", Q(Noise(100000, 4))}}},
    };
    for (const Case &c : cases) {
        const Bytes before = fixtures::ReadFile(path.toStdString());
        c.arrange();
        QString error;
        const bool ok = player::ReplaceArchiveMembers(path, c.members, error);
        // Runs before the checks, so that modes and limits are back to normal when they read the
        // folder and report.
        c.restore();
        EXPECT_FALSE(ok) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
        EXPECT_EQ(fixtures::ReadFile(path.toStdString()), before) << c.what;
        EXPECT_EQ(Entries(), QStringList{"lesson.vcn"}) << c.what;
    }
    // A path without a file is an error too.
    QString error;
    EXPECT_FALSE(player::ReplaceArchiveMembers(dir.filePath("missing.vcn"), fresh, error));
}

}  // namespace
