/*
 * Runs a CUPS scheduler of its own in a temporary folder as a child process. The constructor does
 * the whole start: it remembers two environment variables, lays out the folder, writes the
 * configuration, points this process at the private socket, then polls until the socket exists and
 * lpstat exits with 0. A failure it detects leaves its reason in error_ and running_ false.
 * AddQueue and WaitJobsDone both work through Client, whose programs inherit the changed
 * environment and so reach this scheduler. The destructor stops the child before it puts the
 * environment back.
 */
#include "tests/common/private_cups.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cstdlib>
#include <cups/cups.h>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace {

constexpr int StartMs = 20000;
constexpr int ClientMs = 30000;

bool WriteText(const QString &path, const QString &text)
{
    QFile f(path);
    // The count compared is that of the UTF-8 bytes, not of the QString's characters, so text
    // beyond ASCII is checked correctly too.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) == text.toUtf8().size();
}

// Links the files one by one into a real folder, so that a test's own backend can be put beside
// them without touching the system's folder.
void LinkEntries(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    for (const QFileInfo &fi : QDir(from).entryInfoList(QDir::Files | QDir::NoDotAndDotDot))
        QFile::link(fi.absoluteFilePath(), to + u'/' + fi.fileName());
}

// The had flag is needed because a variable set to nothing and one not set both read back as an
// empty value; only the flag tells whether to set or unset it.
void RestoreEnv(const char *name, bool had, const QByteArray &value)
{
    if (had)
        ::setenv(name, value.constData(), 1);
    else
        ::unsetenv(name);
}

}  // namespace

TPrivateCups::TPrivateCups() : TPrivateCups(TOptions{}) {}

TPrivateCups::TPrivateCups(const TOptions &options)
{
    hadServer_ = std::getenv("CUPS_SERVER") != nullptr;
    oldServer_ = qgetenv("CUPS_SERVER");
    hadServerRoot_ = std::getenv("CUPS_SERVERROOT") != nullptr;
    oldServerRoot_ = qgetenv("CUPS_SERVERROOT");
    if (!dir_.isValid()) {
        error_ = QStringLiteral("no temporary folder");
        return;
    }
    const QString d = dir_.path();
    // The scheduler's children (running as another user when we are root) pass through.
    QFile::setPermissions(d,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                              | QFile::ReadOther | QFile::ExeOther);
    for (const char *sub : {"etc", "etc/ppd", "spool", "spool/tmp", "cache", "state", "log", "bin"})
        QDir(d).mkpath(QString::fromLatin1(sub));
    LinkEntries(QStringLiteral("/usr/lib/cups/filter"), d + QStringLiteral("/bin/filter"));
    LinkEntries(QStringLiteral("/usr/lib/cups/backend"), d + QStringLiteral("/bin/backend"));
    // Nothing is added to these folders, so one link to each whole folder is enough.
    for (const char *sub : {"cgi-bin", "daemon", "monitor", "notifier", "driver"})
        QFile::link(QStringLiteral("/usr/lib/cups/") + QLatin1String(sub),
                    d + QStringLiteral("/bin/") + QLatin1String(sub));
    const bool root = ::geteuid() == 0;
    for (const QString &b : options.Backends) {
        const QString target = d + QStringLiteral("/bin/backend/") + QFileInfo(b).fileName();
        // QFile::copy refuses to overwrite, and LinkEntries may already have put a link of this
        // name here. Removing it takes away the link only, not the system's backend.
        QFile::remove(target);
        if (!QFile::copy(b, target)) {
            error_ = QStringLiteral("cannot copy the backend %1").arg(b);
            return;
        }
        // A backend that only its owner may run is run by a root scheduler as root.
        QFile::setPermissions(target,
                              root ? (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
                                   : (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                      | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    }

    // MaxLogSize 0 turns log rotation off, so Log() finds all messages in the one error_log.
    QString conf = QStringLiteral("Listen %1\nLogLevel debug\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
                                  "MaxLogSize 0\nPreserveJobFiles %2\nPreserveJobHistory Yes\n")
                       .arg(Socket(), options.PreserveJobFiles ? QStringLiteral("Yes") : QStringLiteral("No"));
    conf += QStringLiteral("<Location />\n  Order allow,deny\n  Allow all\n</Location>\n<Policy default>\n");
    // This limit names queue removal only; the other operations fall under the Limit All block
    // added next.
    if (options.RefuseDeletePrinter)
        conf += QStringLiteral("  <Limit CUPS-Delete-Printer>\n    AuthType Default\n    Require user no-such-user\n   "
                               " Order deny,allow\n  </Limit>\n");
    conf += QStringLiteral("  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
    // The single arg call fills every %1, which keeps all these paths under the temporary folder.
    QString files = QStringLiteral("ServerRoot %1/etc\nRequestRoot %1/spool\nTempDir %1/spool/tmp\nCacheDir %1/cache\n"
                                   "StateDir %1/state\nServerBin %1/bin\nErrorLog %1/log/error_log\n"
                                   "AccessLog %1/log/access_log\nPageLog %1/log/page_log\nPrintcap %1/etc/printcap\n"
                                   "FileDevice Yes\nSandboxing Relaxed\n")
                        .arg(d);
    for (const auto &[name, value] : options.SetEnv)
        files += QStringLiteral("SetEnv %1 %2\n").arg(name, value);
    // Without root the scheduler cannot switch to another account, so it is given the user and
    // group it already runs as. If either lookup fails, the lines are left out.
    if (!root) {
        const passwd *pw = ::getpwuid(::getuid());
        const group *gr = ::getgrgid(::getgid());
        if (pw && gr)
            files += QStringLiteral("User %1\nGroup %2\nSystemGroup %2\n")
                         .arg(QString::fromLocal8Bit(pw->pw_name), QString::fromLocal8Bit(gr->gr_name));
    }
    const QString confPath = d + QStringLiteral("/etc/cupsd.conf");
    const QString filesPath = d + QStringLiteral("/etc/cups-files.conf");
    if (!WriteText(confPath, conf) || !WriteText(filesPath, files)
        || !WriteText(d + QStringLiteral("/etc/client.conf"), QStringLiteral("ServerName %1\n").arg(Socket()))) {
        error_ = QStringLiteral("cannot write the configuration");
        return;
    }
    ::setenv("CUPS_SERVER", Socket().toLocal8Bit().constData(), 1);
    ::setenv("CUPS_SERVERROOT", (d + QStringLiteral("/etc")).toLocal8Bit().constData(), 1);
    cupsSetServer(nullptr);  // the library keeps the server it found first

    cupsd_.setProcessChannelMode(QProcess::MergedChannels);
    cupsd_.setStandardOutputFile(d + QStringLiteral("/log/cupsd.out"));
    // The -f option keeps cupsd in the foreground. If it went into the background, cupsd_ would be
    // watching a parent process that had already ended.
    cupsd_.start(QStringLiteral("/usr/sbin/cupsd"),
                 {QStringLiteral("-f"), QStringLiteral("-c"), confPath, QStringLiteral("-s"), filesPath});
    if (!cupsd_.waitForStarted(StartMs)) {
        error_ = QStringLiteral("cupsd did not start: %1").arg(cupsd_.errorString());
        return;
    }
    QElapsedTimer t;
    t.start();
    // The limit is tested only between passes, so an lpstat call begun just before 20 seconds can
    // carry the wait beyond them.
    while (t.elapsed() < StartMs) {
        if (cupsd_.state() != QProcess::Running) {
            error_ = QStringLiteral("cupsd ended: %1").arg(Log());
            return;
        }
        // The file test comes first, so no lpstat is started while the socket is still absent.
        if (QFileInfo::exists(Socket()) && Client(QStringLiteral("lpstat"), {QStringLiteral("-r")}) == 0) {
            running_ = true;
            return;
        }
        QThread::msleep(50);
    }
    error_ = QStringLiteral("cupsd did not answer: %1").arg(Log());
}

// Asks cupsd to end and kills it only after ten seconds. This has to happen here, before the
// members go: dir_ deletes the folder the scheduler is working in.
TPrivateCups::~TPrivateCups()
{
    if (cupsd_.state() != QProcess::NotRunning) {
        cupsd_.terminate();
        if (!cupsd_.waitForFinished(10000)) {
            cupsd_.kill();
            cupsd_.waitForFinished(5000);
        }
    }
    RestoreEnv("CUPS_SERVER", hadServer_, oldServer_);
    RestoreEnv("CUPS_SERVERROOT", hadServerRoot_, oldServerRoot_);
    // Must follow the two restores, so that the next lookup of a server sees the old settings.
    cupsSetServer(nullptr);
}

QString TPrivateCups::Log() const
{
    QFile f(dir_.path() + QStringLiteral("/log/error_log"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Returns -1 when the program does not start, runs out of time or crashes, so -1 is never a real
// exit code. Starting and finishing each get ClientMs. On a failed start or a timeout *out is left
// untouched.
int TPrivateCups::Client(const QString &program, const QStringList &args, QString *out) const
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted(ClientMs) || !p.waitForFinished(ClientMs)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    if (out)
        *out = QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

bool TPrivateCups::AddQueue(const QString &name, const QString &description, const QString &deviceUri,
                            const QString &ppd)
{
    // The place of -E matters: after the queue name lpadmin takes it as enable and accept, while
    // ahead of -p it would ask for encryption.
    QStringList args{QStringLiteral("-p"), name,      QStringLiteral("-D"), description,
                     QStringLiteral("-v"), deviceUri, QStringLiteral("-E")};
    if (ppd.isEmpty())
        args << QStringLiteral("-m") << QStringLiteral("raw");
    else
        args << QStringLiteral("-P") << ppd;
    QString out;
    if (Client(QStringLiteral("lpadmin"), args, &out) != 0) {
        error_ = QStringLiteral("lpadmin: %1").arg(out);
        return false;
    }
    return true;
}

// Polls lpstat -o, where empty output with exit code 0 means no unfinished job. A failed call
// counts as not done yet, and a timeout of 0 gives false without asking at all.
bool TPrivateCups::WaitJobsDone(int timeoutMs) const
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        QString out;
        if (Client(QStringLiteral("lpstat"), {QStringLiteral("-o")}, &out) == 0 && out.trimmed().isEmpty())
            return true;
        QThread::msleep(100);
    }
    return false;
}
