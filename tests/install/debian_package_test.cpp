// The Debian package made by cpack from the build tree: its dependencies are
// the runtime packages of scripts/runtime-packages and its files are those
// the install rules put into a prefix.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tests/install/install_fixture.h"

namespace {

using installtest::RunTool;

// Gives the package names in the order of the file. An unreadable file gives an empty list, which
// the test's check for two known names turns into a failure.
QStringList RuntimePackages()
{
    QFile f(QStringLiteral(SCRIVO_SOURCE_DIR "/scripts/runtime-packages"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList names;
    for (const QByteArray &line : f.readAll().split('\n')) {
        // Keeps what stands before the first '#': "xdg-utils  # opens links" gives "xdg-utils",
        // and a line that is all comment becomes empty and is skipped.
        const QString name = QString::fromUtf8(line).section(u'#', 0, 0).trimmed();
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

TEST(DebianPackage, RuntimeDependenciesAndTheInstalledFiles)
{
    const auto &in = installtest::Installed();
    ASSERT_TRUE(in.Error.isEmpty()) << in.Error.toStdString();
    // A fresh folder for cpack's output, so the count of packages below can't include one from an
    // earlier run.
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    int rc = -1;
    QString err;
    const QString said = RunTool(SCRIVO_CPACK,
                                 {"-G", "DEB", "--config", SCRIVO_BUILD_DIR "/CPackConfig.cmake", "-B", out.path()},
                                 env, &rc, &err, 280000);
    ASSERT_EQ(rc, 0) << said.toStdString() << err.toStdString();
    const QStringList debs = QDir(out.path()).entryList({"scrivo_*.deb"}, QDir::Files);
    ASSERT_EQ(debs.size(), 1) << said.toStdString();
    const QString deb = out.filePath(debs[0]);

    // The control data: runtime packages only, in the list's order.
    const QString info = RunTool("dpkg-deb", {"-I", deb}, env, &rc, &err);
    ASSERT_EQ(rc, 0) << err.toStdString();
    // dpkg-deb indents the control fields by one space; the line break and space in the pattern
    // keep "Pre-Depends:" from matching.
    const QRegularExpressionMatch depends = QRegularExpression("\\n Depends: ([^\\n]*)\\n").match(info);
    ASSERT_TRUE(depends.hasMatch()) << info.toStdString();
    const QStringList names = RuntimePackages();
    ASSERT_TRUE(names.contains("libqt6widgets6") && names.contains("xdg-utils"));
    // Compared as text and in order, so a version bound such as "xdg-utils (>= 1)" would fail too.
    EXPECT_EQ(depends.captured(1).split(", "), names);
    for (const QString &n : names)
        EXPECT_FALSE(n.endsWith("-dev") || n == "cmake" || n == "build-essential") << n.toStdString();
    EXPECT_TRUE(info.contains(" Package: scrivo\n")) << info.toStdString();

    // The same files as the install, under /usr; the backend root's alone.
    const QString contents = RunTool("dpkg-deb", {"-c", deb}, env, &rc, &err);
    ASSERT_EQ(rc, 0) << err.toStdString();
    QStringList files;
    QString backendLine;
    for (const QString &line : contents.split('\n')) {
        if (!line.startsWith('-'))
            continue;  // folders
        // Fields 0 to 4 are mode, owner, size, date and time; from field 5 on is the path, whole
        // even with spaces in it.
        const QString path = line.section(QRegularExpression("\\s+"), 5);
        ASSERT_TRUE(path.startsWith("./usr/")) << line.toStdString();
        // Drops the six characters of "./usr/", so "./usr/bin/x" becomes "bin/x", the form of the
        // paths in in.Files.
        files << path.mid(6);
        if (path.endsWith("/scrivo-vprinter"))
            backendLine = line;
    }
    // The archive has its own order, while in.Files is sorted.
    files.sort();
    EXPECT_EQ(files, in.Files);
    // CUPS runs a backend as root when others have no access to it, so mode and owner matter here.
    // If no backend was listed, the line is empty and this fails.
    EXPECT_TRUE(backendLine.startsWith("-rwx------ root/root")) << backendLine.toStdString();
    EXPECT_TRUE(files.contains("lib/cups/backend/scrivo-vprinter"));
}

}  // namespace
