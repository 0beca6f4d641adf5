/*
 * Works out the program's folders from the place of the executable, and the user's folders from
 * environment variables with fixed fallbacks. The work and socket folders are also created and
 * checked for owner and mode on each request, under one mutex. Folders are returned with a final
 * slash through WithSlash, except by RuntimeDirPlace, and an empty string reports that no
 * acceptable private folder was found. Two helpers at the end test paths and names by their text
 * alone.
 */
#include "platform/paths.h"

#include "platform/handles.h"
#include "platform/trace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>

namespace scrivo::paths {
namespace {

// Empty stays empty, so a failed lookup does not turn into the root folder.
QString WithSlash(const QString &dir)
{
    if (dir.isEmpty() || dir.endsWith(u'/'))
        return dir;
    return dir + u'/';
}

// Unset, empty and relative values all give an empty string, which callers take as "use the
// default".
QString EnvDir(const char *name)
{
    const char *v = std::getenv(name);
    if (!v || !*v)
        return {};
    const QString s = QFile::decodeName(v);
    return QDir::isAbsolutePath(s) ? QDir::cleanPath(s) : QString();
}

QString HomeDir()
{
    const QString h = EnvDir("HOME");
    return h.isEmpty() ? QDir::homePath() : h;
}

QByteArray Native(const QString &path) { return QFile::encodeName(path); }

// A directory we own that no one else may write to (a usable XDG_RUNTIME_DIR).
bool IsOwnSafeDir(const QString &dir)
{
    // lstat looks at the entry itself, so a symbolic link fails the folder test; 022 covers the
    // write bits of group and others.
    struct stat st {};
    if (::lstat(Native(dir).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 022) == 0;
}

// Makes dir (one level) or accepts an existing one when it is a real folder
// of ours with mode 0700; a folder of ours with a wider mode is tightened.
bool EnsurePrivateDir(const QString &dir)
{
    const QByteArray n = Native(dir);
    if (::mkdir(n.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    // The checks and the mode change go through one descriptor, so they apply to the same folder
    // even if the name is replaced meanwhile. O_NOFOLLOW makes the open fail when the last part of
    // the path is a link.
    const TFd fd(::open(n.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) {
        Trace("paths", "refused " + dir);
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd.Get(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
    // The mask includes the set-id and sticky bits, so 0755 and 01700 are both reset to 0700.
    if (ok && (st.st_mode & 07777) != 0700)
        ok = ::fchmod(fd.Get(), 0700) == 0;
    if (!ok)
        Trace("paths", "refused " + dir);
    return ok;
}

QString TempRoot()
{
    const QString t = EnvDir("TMPDIR");
    return t.isEmpty() ? QStringLiteral("/tmp") : t;
}

// A private folder at the preferred place, else a fresh one made by mkdtemp
// (kept for the life of the process and checked on every call).
QString PrivateDir(const QString &preferred, const QString &fallbackPrefix, QString &fallback)
{
    if (EnsurePrivateDir(preferred))
        return WithSlash(preferred);
    if (!fallback.isEmpty() && EnsurePrivateDir(fallback))
        return WithSlash(fallback);
    // mkdtemp writes the chosen name over the X's in templ, which is why the buffer is decoded
    // again afterwards.
    QByteArray templ = Native(TempRoot() + u'/' + fallbackPrefix + QStringLiteral("-XXXXXX"));
    if (!::mkdtemp(templ.data())) {
        fallback.clear();
        return {};
    }
    fallback = QFile::decodeName(templ);
    return EnsurePrivateDir(fallback) ? WithSlash(fallback) : QString();
}

// Held by PrivateTempBase and RuntimeDir during the whole check-and-create; it also guards
// g_tempFallback.
std::mutex g_mutex;
QString g_tempFallback;

}  // namespace

QString ProgramDir()
{
    if (QCoreApplication::instance())
        return WithSlash(QCoreApplication::applicationDirPath());
    char buf[PATH_MAX];
    // readlink adds no terminating zero, so the path is built from the returned length.
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return WithSlash(QDir::currentPath());
    return WithSlash(QFileInfo(QFile::decodeName(QByteArray(buf, static_cast<int>(n)))).absolutePath());
}

// With the program in /usr/bin/ this gives /usr/share/scrivo/.
QString DataDir() { return WithSlash(QDir::cleanPath(ProgramDir() + QStringLiteral("../share/scrivo"))); }

QString LibraryDir() { return WithSlash(QDir::cleanPath(ProgramDir() + QStringLiteral("../lib/scrivo"))); }

QString LanguageDir() { return DataDir() + QStringLiteral("Language/"); }

QString DocumentsDir()
{
    QString d = EnvDir("XDG_DOCUMENTS_DIR");
    if (d.isEmpty()) {
        d = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // A documents location equal to the home folder counts as not set, which keeps documents
        // out of the top level of the home folder.
        if (d.isEmpty() || QDir::cleanPath(d) == QDir::cleanPath(HomeDir()))
            d = HomeDir() + QStringLiteral("/Documents");
    }
    return WithSlash(QDir::cleanPath(d));
}

QString UserDataDir()
{
    QString base = EnvDir("XDG_DATA_HOME");
    if (base.isEmpty())
        base = HomeDir() + QStringLiteral("/.local/share");
    return WithSlash(QDir::cleanPath(base + QStringLiteral("/scrivo")));
}

QString VirtualPrinterImportDir()
{
    QString base = EnvDir("XDG_DATA_HOME");
    if (base.isEmpty())
        base = HomeDir() + QStringLiteral("/.local/share");
    return WithSlash(QDir::cleanPath(base + QStringLiteral("/TarvikVPrinter/Imported")));
}

QString PrivateTempBase()
{
    std::lock_guard lock(g_mutex);
    const QString uid = QString::number(::getuid());
    const QString run = EnvDir("XDG_RUNTIME_DIR");
    const QString preferred = !run.isEmpty() && IsOwnSafeDir(run) ? run + QStringLiteral("/scrivo-tmp")
                                                                  : TempRoot() + QStringLiteral("/scrivo-") + uid;
    return PrivateDir(preferred, QStringLiteral("scrivo-") + uid, g_tempFallback);
}

QString RuntimeDirPlace()
{
    const QString run = EnvDir("XDG_RUNTIME_DIR");
    return !run.isEmpty() && IsOwnSafeDir(run)
        ? run + QStringLiteral("/scrivo")
        : TempRoot() + QStringLiteral("/scrivo-") + QString::number(::getuid()) + QStringLiteral("-run");
}

QString RuntimeDir()
{
    // One fixed place per user, never a fresh one: a second start must find
    // the first. A squatted or linked place is refused rather than avoided.
    std::lock_guard lock(g_mutex);
    const QString dir = RuntimeDirPlace();
    return EnsurePrivateDir(dir) ? WithSlash(dir) : QString();
}

bool IsInside(const QString &path, const QString &base)
{
    if (path.isEmpty() || base.isEmpty() || path.contains(QChar(0)) || base.contains(QChar(0)))
        return false;
    // Relative paths are taken from the current directory, so the answer for them changes with it.
    const QString p = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    const QString b = QDir::cleanPath(QDir::current().absoluteFilePath(base));
    // The root already ends in the separator that the general test below looks for after the base.
    if (b == u"/")
        return p.size() > 1 && p.startsWith(u'/');
    // The character after the base must be a slash: /a/bc starts with /a/b but is not inside it.
    // The base itself does not count as inside.
    return p.size() > b.size() + 1 && p.startsWith(b) && p[b.size()] == u'/';
}

bool IsPlainName(const QString &name)
{
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    // The backslash is refused as well, though Linux allows it in file names.
    for (QChar c : name)
        if (c == u'/' || c == u'\\' || c.unicode() == 0)
            return false;
    return true;
}

}  // namespace scrivo::paths
