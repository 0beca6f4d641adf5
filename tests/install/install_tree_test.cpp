// The build tree installed into a private prefix: what lands where, the
// desktop entries, and the file types and their programs as the desktop's
// own tools see them.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "foundation/sysutils.h"
#include "tests/common/test_env.h"
#include "tests/fixtures/contents_fixtures.h"
#include "tests/fixtures/header_fixtures.h"
#include "tests/install/install_fixture.h"

namespace {

using installtest::Installed;
using installtest::ReadAll;
using installtest::RunTool;

TEST(InstallTree, ProgramsLibraryDataAndDesktopFilesUnderThePrefixOnly)
{
    const auto &in = Installed();
    ASSERT_TRUE(in.Error.isEmpty()) << in.Error.toStdString();

    // Everything the install wrote lies in the prefix.
    ASSERT_FALSE(in.Written.isEmpty());
    for (const QString &w : in.Written)
        EXPECT_TRUE(w.startsWith(in.Prefix + u'/')) << w.toStdString();

    // The programs, the library and the printer's tools, nothing else of the build.
    QStringList programs;
    for (const QString &f : in.Files)
        if (!f.startsWith(QLatin1String("share/")))
            programs << f;
    QStringList expected{
        "bin/Scrivo",         "bin/ScrivoPlayer",  "bin/scrivo-deskguard",       "lib/cups/backend/scrivo-vprinter",
        "lib/scrivo/Quorrel", "lib/scrivo/Vantlo", "lib/scrivo/libFramepress.so"};
    if (QFile::exists(SCRIVO_BUILD_DIR "/bin/Drevane"))
        expected << "bin/Drevane";
    expected.sort();
    EXPECT_EQ(programs, expected);
    for (const QString &p : expected)
        EXPECT_EQ(QFileInfo(in.Prefix + u'/' + p).isExecutable(), !p.endsWith(".so")) << p.toStdString();
    // The CUPS backend is for root alone.
    EXPECT_EQ(QFile::permissions(in.Prefix + "/lib/cups/backend/scrivo-vprinter") & 0x7777,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser
                  | QFileDevice::WriteUser | QFileDevice::ExeUser);

    // Program data: the build tree's data folder, byte for byte.
    const QStringList data = installtest::FilesUnder(SCRIVO_BUILD_DIR "/share/scrivo");
    ASSERT_TRUE(data.contains("Language/ENU.lng"));
    EXPECT_EQ(installtest::FilesUnder(in.Prefix + "/share/scrivo"), data);
    for (const QString &f : data)
        EXPECT_EQ(ReadAll(in.Prefix + "/share/scrivo/" + f), ReadAll(SCRIVO_BUILD_DIR "/share/scrivo/" + f))
            << f.toStdString();

    // Desktop entries, the MIME package and our icons.
    for (const char *f : {"share/applications/Scrivo.desktop", "share/applications/ScrivoPlayer.desktop",
                          "share/mime/packages/scrivo.xml", "share/icons/hicolor/scalable/apps/scrivo.svg",
                          "share/icons/hicolor/scalable/apps/scrivo-player.svg",
                          "share/icons/hicolor/scalable/mimetypes/application-x-scrivo-project.svg",
                          "share/icons/hicolor/scalable/mimetypes/application-x-scrivo-contents.svg",
                          "share/icons/hicolor/scalable/mimetypes/application-x-scrivo-ticket.svg"})
        EXPECT_TRUE(in.Files.contains(QString::fromLatin1(f))) << f;
    // No generated caches: the system's triggers or the user make those.
    for (const QString &f : in.Files)
        EXPECT_FALSE(f.startsWith("share/mime/") && !f.startsWith("share/mime/packages/")) << f.toStdString();
}

TEST(InstallTree, DesktopEntriesAreValid)
{
    const auto &in = Installed();
    ASSERT_TRUE(in.Error.isEmpty()) << in.Error.toStdString();
    for (const char *entry : {"Scrivo.desktop", "ScrivoPlayer.desktop"}) {
        SCOPED_TRACE(entry);
        int rc = -1;
        QString err;
        const QString out = RunTool("desktop-file-validate", {in.Prefix + "/share/applications/" + entry},
                                    QProcessEnvironment::systemEnvironment(), &rc, &err);
        EXPECT_EQ(rc, 0) << out.toStdString() << err.toStdString();
        EXPECT_FALSE(out.contains("error:") || out.contains("warning:")) << out.toStdString();
    }
    const QByteArray board = ReadAll(in.Prefix + "/share/applications/Scrivo.desktop");
    const QByteArray player = ReadAll(in.Prefix + "/share/applications/ScrivoPlayer.desktop");
    EXPECT_TRUE(board.contains("\nExec=Scrivo %f\n") && board.contains("\nIcon=scrivo\n"));
    EXPECT_TRUE(player.contains("\nExec=ScrivoPlayer %f\n") && player.contains("\nIcon=scrivo-player\n"));
    EXPECT_TRUE(board.contains("\nCategories=Education;Office;\n"));
    EXPECT_TRUE(player.contains("\nCategories=Education;Office;\n"));
}

// Each file is written by the fixtures; the desktop's tools name its type and
// the program that opens it.
TEST(InstallTree, FileTypesAndTheirProgramsWithTheDesktopTools)
{
    const auto &in = Installed();
    ASSERT_TRUE(in.Error.isEmpty()) << in.Error.toStdString();
    QTemporaryDir tmp;
    const QString home = testenv::isolateHome();
    const QProcessEnvironment env = installtest::DesktopEnvironment(in.Prefix, home);
    int rc = -1;
    QString err;
    // The database of the prefix's types, as the system's trigger builds it.
    RunTool("update-mime-database", {in.Prefix + "/share/mime"}, env, &rc, &err);
    ASSERT_EQ(rc, 0) << err.toStdString();

    const fixtures::Bytes project = fixtures::StoredZip(
        {{"VPJ.dat", fixtures::ProjectHeaderBytes({.Version = "4.3.0.30", .NoteCount = 1})}});
    const fixtures::Bytes contents = fixtures::OneNoteLesson43("lesson", 1, fixtures::Bytes(64, 0x30));
    const fixtures::Bytes ticket = fixtures::ScrambledTicketBytes(
        {"Lesson", "http://127.0.0.1/a.wma", "http://127.0.0.1/a.vcn", "a.vcn"});
    const fixtures::Bytes plainZip = fixtures::StoredZip({{"a.txt", fixtures::Bytes(4, 'a')}});
    struct TCase {
        const char *name;
        const fixtures::Bytes &bytes;
        const char *type;
        const char *program;
    };
    const TCase cases[] = {
        {"lesson.vpj", project, "application/x-scrivo-project", "Scrivo.desktop"},
        {"lesson.vcn", contents, "application/x-scrivo-contents", "ScrivoPlayer.desktop"},
        {"LESSON.VCN", contents, "application/x-scrivo-contents", "ScrivoPlayer.desktop"},
        {"ticket.vcx", ticket, "application/x-scrivo-ticket", "ScrivoPlayer.desktop"},
        // Our archives claim no ZIP magic: another archive stays a ZIP.
        {"other.zip", plainZip, "application/zip", nullptr},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = tmp.filePath(c.name);
        ASSERT_TRUE(fixtures::WriteFile(path.toStdString(), c.bytes));
        EXPECT_EQ(RunTool("xdg-mime", {"query", "filetype", path}, env, &rc, &err), c.type) << err.toStdString();
        if (c.program) {
            EXPECT_EQ(RunTool("xdg-mime", {"query", "default", c.type}, env, &rc, &err), c.program)
                << err.toStdString();
        }
    }
}

TEST(InstallTree, PlayerCountsAsInstalledByItsDesktopEntry)
{
    const auto &in = Installed();
    ASSERT_TRUE(in.Error.isEmpty()) << in.Error.toStdString();
    // This test program does not stand beside the player.
    ASSERT_FALSE(QFile::exists(QCoreApplication::applicationDirPath() + "/ScrivoPlayer"));
    const QString home = testenv::isolateHome();
    QDir().mkpath(home + "/empty");
    qputenv("XDG_DATA_DIRS", (home + "/empty").toLocal8Bit());
    EXPECT_FALSE(IsPlayerInstalled());

    // The system's data folders hold it.
    qputenv("XDG_DATA_DIRS", (home + "/empty:" + in.Prefix + "/share").toLocal8Bit());
    EXPECT_TRUE(IsPlayerInstalled());

    // Only the board's own entry: not the player.
    QDir().mkpath(home + "/board/applications");
    QFile::copy(in.Prefix + "/share/applications/Scrivo.desktop", home + "/board/applications/Scrivo.desktop");
    qputenv("XDG_DATA_DIRS", (home + "/board").toLocal8Bit());
    EXPECT_FALSE(IsPlayerInstalled());

    // The user's own data folder holds it.
    const QString userApps = qEnvironmentVariable("XDG_DATA_HOME") + "/applications";
    QDir().mkpath(userApps);
    ASSERT_TRUE(
        QFile::copy(in.Prefix + "/share/applications/ScrivoPlayer.desktop", userApps + "/ScrivoPlayer.desktop"));
    EXPECT_TRUE(IsPlayerInstalled());
}

}  // namespace
