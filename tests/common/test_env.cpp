/*
 * Gives the test program private homes and prepares the environment for programs it starts.
 * isolateHome makes numbered folders under one temporary root and rewrites this process's
 * variables; ProgramEnvironment copies them, so it has to be called after isolateHome to carry the
 * private home along.
 */
#include "tests/common/test_env.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace testenv {

namespace {

// The homes of this test program; kept until removeHomes, as programs the
// tests start may still write there.
QTemporaryDir *homesRoot = nullptr;

}  // namespace

void removeHomes()
{
    // Deleting the QTemporaryDir removes the whole tree. With the pointer null again, a second
    // call does nothing and a later isolateHome makes a new root.
    delete homesRoot;
    homesRoot = nullptr;
}

void keepFailurePicture(const QImage &shot, const QString &name)
{
    const QString dir = QDir::current().absoluteFilePath(QStringLiteral("failure-pictures"));
    QDir().mkpath(dir);
    const QString path = dir + "/" + name;
    if (shot.save(path))
        std::fprintf(stderr, "screen shot of the failure: %s\n", qPrintable(path));
}

QString isolateHome()
{
    if (!homesRoot)
        homesRoot = new QTemporaryDir();
    // Counts for the life of the process, so successive calls give home1, home2 and so on, without
    // sharing files.
    static int n = 0;
    const QString home = homesRoot->filePath(QStringLiteral("home%1").arg(++n));
    QDir().mkpath(home + "/Documents");
    QDir().mkpath(home + "/.local/share");
    QDir().mkpath(home + "/.config");
    QDir().mkpath(home + "/.cache");
    QDir().mkpath(home + "/run");
    // The XDG rules want the runtime folder open to its owner alone.
    QFile::setPermissions(home + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setenv("HOME", home.toLocal8Bit().constData(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").toLocal8Bit().constData(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").toLocal8Bit().constData(), 1);
    setenv("XDG_CACHE_HOME", (home + "/.cache").toLocal8Bit().constData(), 1);
    setenv("XDG_DOCUMENTS_DIR", (home + "/Documents").toLocal8Bit().constData(), 1);
    setenv("XDG_RUNTIME_DIR", (home + "/run").toLocal8Bit().constData(), 1);
    return home;
}

QProcessEnvironment ProgramEnvironment(const QString &platform)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SCRIVO_TRACE"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    return env;
}

}  // namespace testenv
