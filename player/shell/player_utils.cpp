/*
 * Manages the player's folders: a work folder with a new GUID name, two cache folders with fixed
 * names, and a list file of work folder names through which leftovers are deleted later.
 * CreateWorkFolders adds to the list, and CleanOldWorkFolders works through it and empties it.
 * Both need AppDataDir, and the resulting paths are shared through the player namespace. A
 * formatter for media positions stands apart from this.
 */
#include "player/shell/player_utils.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUuid>

#include <sys/stat.h>

#include <cctype>
#include <cmath>

#include "foundation/sysutils.h"
#include "foundation/types.h"
#include "platform/file_replace.h"
#include "platform/paths.h"
#include "platform/trace.h"

namespace {

// A folder itself, not a link to one.
bool IsRealFolder(const QString &path)
{
    // lstat does not follow links, so a link to a folder gives false and the callers leave it
    // alone. A missing path gives false as well.
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

QString WorkFolderListPath() { return player::AppDataDir + QLatin1String(WorkFolderListName); }

}  // namespace

QString PlayerAppDataDir()
{
    QString dir = scrivo::paths::UserDataDir() + QStringLiteral("Scrivo Player/");
    if (!QDir().mkpath(dir))
        return QString();
    return dir;
}

bool IsWorkFolderName(const QString &line)
{
    // Only upper-case digits match, which is why CreateWorkFolders upper-cases the GUID: QUuid
    // writes lower case, and such a name would be dropped at clean-up.
    static const QRegularExpression form(
        QStringLiteral("^\\$\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    return form.match(line).hasMatch();
}

QStringList LoadWorkFolderList()
{
    QFile f(WorkFolderListPath());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    // Takes LF as well as CR LF. Splitting "a\r\n" gives "a" and an empty piece; only that last
    // piece is removed below, and blank lines in between stay.
    for (QByteArray line : f.readAll().split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        lines << QString::fromUtf8(line);
    }
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool SaveWorkFolderList(const QStringList &lines)
{
    QByteArray data;
    for (const QString &l : lines)
        data += l.toUtf8() + "\r\n";
    QString error;
    if (scrivo::WriteReplacing(QFile::encodeName(WorkFolderListPath()), data, true, error))
        return true;
    scrivo::Trace("WorkFolder.dat", error);
    return false;
}

// The new name is listed before the caches are made, so a failure there still leaves the work
// folder on the list for a later clean-up.
void CreateWorkFolders()
{
    if (!player::WorkDir.isEmpty() && IsRealFolder(player::WorkDir))
        DeleteFolderTree(player::WorkDir);
    const QString name = QLatin1Char('$') + QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    player::WorkDir = RecreateWorkFolder(name, WorkFolderErrorText);
    QStringList list = LoadWorkFolderList();
    list << name;
    if (player::AppDataDir.isEmpty() || !SaveWorkFolderList(list))
        throw EWorkAreaError(QStringLiteral("Cannot write \"%1\".").arg(WorkFolderListPath()).toStdString());
    player::CacheDir = RecreateWorkFolder(QLatin1String(PlayerCacheName), CacheFolderErrorText);
    player::CacheDir2 = RecreateWorkFolder(QLatin1String(PlayerCache2Name), CacheFolderErrorText);
}

// Run this before CreateWorkFolders: the current work folder is on the list too and would be
// deleted with the old ones.
void CleanOldWorkFolders()
{
    if (player::AppDataDir.isEmpty() || !QFile::exists(WorkFolderListPath()))
        return;
    const QStringList lines = LoadWorkFolderList();
    InitTempDir();
    for (const QString &line : lines) {
        // Only names of our own form, directly in the private base: a line
        // that names anything else is never used as a path.
        if (TempDir.isEmpty() || !IsWorkFolderName(line)) {
            scrivo::Trace("CleanOldWorkFolders", QStringLiteral("dropped line \"%1\"").arg(line));
            continue;
        }
        if (IsRealFolder(TempDir + line))
            DeleteFolderTree(TempDir + line);
    }
    SaveWorkFolderList({});
}

// 3725.9 seconds gives "1:02:05", and 90000 seconds, a day and an hour, gives "1:00:00". Zero,
// negative and NaN positions give "0:00:00".
QString MediaPosToTimeStr(double seconds)
{
    // Whole milliseconds by way of 100-ns units, then a time of day.
    const double units = std::nearbyint(seconds * 10000000.0);
    qint64 ms = 0;
    // Capped because converting a double beyond the range of qint64 is undefined.
    if (units > 0)
        ms = units >= 9.0e18 ? qint64(9000000000000000000LL) / 10000 : static_cast<qint64>(units) / 10000;
    ms %= 86400000;
    const qint64 s = ms / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600)
        .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

void ClearNoteCache()
{
    if (!player::CacheDir2.isEmpty())
        DeleteFolderFiles(player::CacheDir2);
}

int GetPlayerWindowsVersion() { return 13; }

QString GetPlayerWindowsVersionName() { return QStringLiteral("Vista"); }
