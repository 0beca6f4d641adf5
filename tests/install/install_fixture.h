#pragma once
// The build tree installed with `cmake --install` into a private prefix, once
// per test process, and the environment that makes the desktop's tools see
// that prefix and nothing of the user's.
#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace installtest {

struct TInstalled {
    QString Prefix;       // no final '/'
    QStringList Files;    // every file installed, relative to Prefix, sorted
    QStringList Written;  // the paths `cmake --install` reported writing
    QString Error;        // not empty when the install failed
};

// Installs the build tree (once per process) into a fresh temporary prefix.
const TInstalled &Installed();

// Files (not folders) under dir, relative to it, sorted.
QStringList FilesUnder(const QString &dir);

// The environment for the desktop's tools and our programs: XDG data folders
// in the prefix first (then the system's), user data and settings in a fresh
// home, the prefix's bin first on PATH, no desktop session, tracing on.
QProcessEnvironment DesktopEnvironment(const QString &prefix, const QString &home);
// Puts that environment into this process (programs it starts inherit it).
void ApplyToThisProcess(const QProcessEnvironment &env);

// Runs program with args to its end; returns its standard output (trimmed)
// and, through rc and err, its exit code and standard error.
QString RunTool(const QString &program, const QStringList &args, const QProcessEnvironment &env, int *rc = nullptr,
                QString *err = nullptr, int timeoutMs = 120000);

// The whole file; empty when it cannot be read.
QByteArray ReadAll(const QString &path);

}  // namespace installtest
