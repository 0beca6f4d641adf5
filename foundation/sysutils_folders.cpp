// Work folders, folder deletion and time stamps.
#include "foundation/sysutils.h"
#include "foundation/types.h"
#include "platform/handles.h"
#include "platform/paths.h"
#include "platform/trace.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// A lone "/" is kept. The slash matters when opening: with one at the end, a link would be
// followed despite O_NOFOLLOW.
QString WithoutFinalSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

// Works on the text alone: "." and ".." are resolved without looking at links on disk.
QString CleanAbsolute(const QString &path) { return QDir::cleanPath(QDir::current().absoluteFilePath(path)); }

// Declared ahead because EmptyFolder and RemoveEntry call each other, once per folder level.
bool RemoveEntry(int dirFd, const char *name);

// Removes everything inside the open folder; closes fd.
bool EmptyFolder(scrivo::TFd fd)
{
    scrivo::TDirStream d(std::move(fd));
    if (!d)
        return false;
    // Names are gathered before anything is deleted, since changing a folder while reading it can
    // make entries appear or not. The stream stays open because its descriptor anchors the
    // deletions.
    std::vector<std::string> names;
    for (std::string n; d.Next(n);) {
        if (n != "." && n != "..")
            names.push_back(n);
    }
    // RemoveEntry stands left of the && so that one failure does not stop the remaining entries
    // from being tried.
    bool ok = true;
    for (const std::string &n : names)
        ok = RemoveEntry(d.Fd(), n.c_str()) && ok;
    return ok;
}

// Removes one entry of an open folder; a folder with its content, anything
// else (links included) as itself. Nothing is ever reached through a link.
bool RemoveEntry(int dirFd, const char *name)
{
    struct stat st {};
    if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (!S_ISDIR(st.st_mode))
        return ::unlinkat(dirFd, name, 0) == 0;
    // Should the entry have become a link since the check above, this open fails.
    scrivo::TFd fd(::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd)
        return false;
    const bool emptied = EmptyFolder(std::move(fd));
    // A folder must be empty to be removed, so its content goes first. The result is true only
    // when both steps succeed.
    return ::unlinkat(dirFd, name, AT_REMOVEDIR) == 0 && emptied;
}

// lstat also finds a link whose target is gone, which would still block mkdir.
bool Exists(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

}  // namespace

void InitTempDir() { TempDir = scrivo::paths::PrivateTempBase().trimmed(); }

QString RecreateWorkFolder(const QString &folderName, const char *message)
{
    // TempDir must still name the private base, and the folder must be a plain name, before
    // anything is deleted.
    const QString base = scrivo::paths::PrivateTempBase();
    if (base.isEmpty() || TempDir.isEmpty() || CleanAbsolute(TempDir) != CleanAbsolute(base)
        || !scrivo::paths::IsPlainName(folderName))
        throw EWorkAreaError(message);
    const QString path = CleanAbsolute(base) + u'/' + folderName;
    // The result can be ignored: a folder that could not be deleted makes mkdir fail, and that
    // throws.
    if (Exists(path))
        DeleteFolderTree(path);
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0)
        throw EWorkAreaError(message);
    return path + u'/';
}

void CreateWorkAreas()
{
    // Each global is set as soon as its folder exists, so after a throw the earlier ones already
    // hold their new paths.
    WorkDir = RecreateWorkFolder(QString::fromLatin1(WorkFolderName), WorkAreaErrorText);
    SaveDir = RecreateWorkFolder(QString::fromLatin1(SaveFolderName), WorkAreaErrorText);
    CacheDir = RecreateWorkFolder(QString::fromLatin1(CacheFolderName), CacheAreaErrorText);
}

bool DeleteFolderTree(const QString &folder)
{
    const QString base = scrivo::paths::PrivateTempBase();
    const QString path = WithoutFinalSlash(folder);
    if (base.isEmpty() || !scrivo::paths::IsInside(path, base)) {
        scrivo::Trace("DeleteFolderTree", "refused " + folder);
        return false;
    }
    const QString cleanBase = CleanAbsolute(base);
    // With base /t/u, the folder /t/u/a/b gives the parts "a" and "b". The base itself gives none
    // and is refused.
    const QStringList parts = CleanAbsolute(path).mid(cleanBase.size() + 1).split(u'/', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return false;
    // Walk down from the base one folder at a time, refusing links on the way.
    scrivo::TFd fd(::open(QFile::encodeName(cleanBase).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // Stops one short of the last part, which RemoveEntry deletes by name from its parent. A
    // failed open leaves fd invalid and ends the walk.
    for (int i = 0; fd && i + 1 < parts.size(); ++i)
        fd.Reset(::openat(fd.Get(), QFile::encodeName(parts[i]).constData(),
                          O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd)
        return false;
    return RemoveEntry(fd.Get(), QFile::encodeName(parts.last()).constData());
}

void DeleteFolderFiles(const QString &folder)
{
    scrivo::TDirStream d(scrivo::TFd(::open(QFile::encodeName(WithoutFinalSlash(folder)).constData(),
                                            O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)));
    if (!d)
        return;
    std::vector<std::string> names;
    for (std::string n; d.Next(n);)
        names.push_back(n);
    for (const std::string &n : names) {
        struct stat st {};
        // The type is that of the entry itself, so a link to a folder counts as a file and only
        // the link goes.
        if (n != "." && n != ".." && ::fstatat(d.Fd(), n.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0
            && !S_ISDIR(st.st_mode))
            ::unlinkat(d.Fd(), n.c_str(), 0);
    }
}

QString DateTimeStamp(const QDateTime &time)
{
    const QDate d = time.date();
    const QTime t = time.time();
    // The double remainder keeps two digits for negative years too: -1 gives 99. 5 March 2024,
    // 07:08:09.010 becomes "240305070809010".
    return QString::asprintf("%02d%02d%02d%02d%02d%02d%03d", ((d.year() % 100) + 100) % 100, d.month(), d.day(),
                             t.hour(), t.minute(), t.second(), t.msec());
}
