/*
 * Installs the build tree once per process into a temporary prefix and gives tests the list of
 * what arrived there. RunTool runs the outside programs, the install included, and FilesUnder
 * lists the result. For tests that start programs from the prefix, DesktopEnvironment builds an
 * environment with its own home folders, which ApplyToThisProcess can make the test's own.
 */
#include "tests/install/install_fixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace installtest {

// Relative paths in sorted order, so lists from different roots can be compared directly. Hidden
// and special files count too.
QStringList FilesUnder(const QString &dir)
{
    QStringList files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(dir).relativeFilePath(it.next());
    files.sort();
    return files;
}

QString RunTool(const QString &program, const QStringList &args, const QProcessEnvironment &env, int *rc, QString *err,
                int timeoutMs)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    const bool ended = p.waitForStarted(10000) && p.waitForFinished(timeoutMs);
    // -1 stands for a program that did not start, ran out of time or crashed, so 0 means a normal,
    // successful end.
    if (rc)
        *rc = ended && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    if (err)
        *err = QString::fromLocal8Bit(p.readAllStandardError());
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

const TInstalled &Installed()
{
    static TInstalled installed;
    static QTemporaryDir root;  // removed when the process ends
    // Prefix is set before the install runs, so a failed install isn't tried again: later callers
    // get the same Error.
    if (!installed.Prefix.isEmpty())
        return installed;
    installed.Prefix = root.filePath(QStringLiteral("prefix"));
    int rc = 0;
    QString err;
    const QString out = RunTool(
        QStringLiteral(SCRIVO_CMAKE),
        {QStringLiteral("--install"), QStringLiteral(SCRIVO_BUILD_DIR), QStringLiteral("--prefix"), installed.Prefix},
        QProcessEnvironment::systemEnvironment(), &rc, &err);
    // The line break keeps Error non-empty even when the tool printed nothing.
    if (!root.isValid() || rc != 0)
        installed.Error = out + u'\n' + err;
    for (const QString &line : out.split(u'\n')) {
        // "-- Installing: /p/bin/x" adds "/p/bin/x"; other lines are passed over.
        for (const QLatin1String said : {QLatin1String("-- Installing: "), QLatin1String("-- Up-to-date: ")})
            if (line.startsWith(said))
                installed.Written << line.mid(said.size());
    }
    installed.Files = FilesUnder(installed.Prefix);
    return installed;
}

QProcessEnvironment DesktopEnvironment(const QString &prefix, const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Desktop tools choose their behaviour by these variables, so the tester's own session would
    // change the results.
    for (const char *session : {"XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                                "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID", "XDG_MENU_PREFIX", "BROWSER"})
        env.remove(QString::fromLatin1(session));
    QDir().mkpath(home + QStringLiteral("/data"));
    QDir().mkpath(home + QStringLiteral("/config"));
    QDir().mkpath(home + QStringLiteral("/config-dirs"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    // The prefix comes first here and in PATH, so its files win over the system's.
    env.insert(QStringLiteral("XDG_DATA_DIRS"), prefix + QStringLiteral("/share:/usr/share"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CONFIG_DIRS"), home + QStringLiteral("/config-dirs"));
    env.insert(QStringLiteral("PATH"), prefix + QStringLiteral("/bin:") + env.value(QStringLiteral("PATH")));
    env.insert(QStringLiteral("SCRIVO_TRACE"), QStringLiteral("1"));
    return env;
}

void ApplyToThisProcess(const QProcessEnvironment &env)
{
    // Variables absent from `env` are removed first, since setting alone would leave them behind.
    // Other threads must not read the environment meanwhile.
    const QProcessEnvironment now = QProcessEnvironment::systemEnvironment();
    for (const QString &name : now.keys())
        if (!env.contains(name))
            ::unsetenv(name.toLocal8Bit().constData());
    for (const QString &name : env.keys())
        ::setenv(name.toLocal8Bit().constData(), env.value(name).toLocal8Bit().constData(), 1);
}

// An unreadable file and an empty one both give an empty array.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace installtest
