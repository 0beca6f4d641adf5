// Version texts, processes, volumes, cursors, pictures and JPEG writing.
#include "foundation/archive_headers.h"
#include "foundation/sysutils.h"

#include "platform/codepage.h"
#include "platform/cursors.h"
#include "platform/ini_file.h"
#include "platform/media/media_devices.h"
#include "platform/paths.h"
#include "platform/resources.h"
#include "platform/rounding.h"
#include "platform/trace.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#include <turbojpeg.h>

#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

std::shared_ptr<scrivo::volume::Endpoint> SpeakerEndpointVolume, MicEndpointVolume;

namespace {

QString ProgramVersionText() { return QString::fromLatin1(ProgramVersion.data(), qsizetype(ProgramVersion.size())); }

int ReadVolume(scrivo::volume::Direction dir, std::shared_ptr<scrivo::volume::Endpoint> &keep, const char *what)
{
    auto ep = scrivo::volume::Endpoint::Default(dir);
    float level = 0;
    if (!ep || !ep->GetMasterLevel(level))
        throw EVolumeError(what);
    // Stored only after a successful read, so a failure leaves the endpoint kept earlier in place.
    keep = ep;
    return scrivo::RoundHalfEven(double(level) * 100.0);
}

}  // namespace

QString GetFileVersionText(const QString &fileName)
{
    if (fileName.isEmpty())
        return ProgramVersionText();
    // Canonical paths resolve links and relative parts, so different spellings of the program's
    // own path match. A file that does not exist has an empty canonical path, and the isEmpty test
    // keeps two such results from counting as equal.
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    const QString other = QFileInfo(fileName).canonicalFilePath();
    return !self.isEmpty() && self == other ? ProgramVersionText() : QString();
}

int GetWindowsVersion() { return 15; }

QString WindowsVersionName(int code)
{
    static const char *const names[] = {"Unknown",          "Windows 3.1",    "Windows 9x",    "Windows 95",
                                        "Windows 95 OSR 2", "Windows 98",     "Windows 98 SE", "Windows Me",
                                        "Windows NT",       "Windows NT 3.5", "Windows NT 4",  "Windows 2000",
                                        "Windows XP",       "Vista",          "Win7",          "Win8"};
    return QString::fromLatin1(code >= 0 && code <= 15 ? names[code] : names[0]);
}

QString GetWindowsVersionName() { return WindowsVersionName(GetWindowsVersion()); }

bool IsPlayerInstalled()
{
    const QFileInfo beside(scrivo::paths::ProgramDir() + QStringLiteral("ScrivoPlayer"));
    if (beside.isFile() && beside.isExecutable())
        return true;
    // The installed player's desktop entry in the XDG data folders.
    return !QStandardPaths::locate(QStandardPaths::ApplicationsLocation, QStringLiteral("ScrivoPlayer.desktop"))
                .isEmpty();
}

bool IsWMEncoderInstalled()
{
    return scrivo::media::ElementsInstalled({"ximagesrc", "videoconvert", "videorate", "avenc_wmv2", "pulsesrc",
                                             "audioconvert", "audioresample", "avenc_wmav2", "asfmux", "filesink"});
}

int GetSpeakerVolume()
{
    return ReadVolume(scrivo::volume::Direction::Render, SpeakerEndpointVolume, "No sound output device");
}

int GetMicVolume()
{
    return ReadVolume(scrivo::volume::Direction::Capture, MicEndpointVolume, "No sound input device");
}

bool SaveBitmapAsJpeg(const QImage &bitmap, const QString &fileName)
{
    // JPEG stores width and height in 16 bits, which gives the limit of 65535.
    if (bitmap.isNull() || bitmap.width() > 65535 || bitmap.height() > 65535)
        return false;
    const QImage rgb = bitmap.convertToFormat(QImage::Format_RGB888);
    tjhandle tj = tjInitCompress();
    if (!tj)
        return false;
    unsigned char *jpeg = nullptr;
    unsigned long size = 0;
    // The row stride must be passed because QImage pads rows to multiples of 4 bytes: 5 pixels
    // take 15 bytes, but the row occupies 16. With jpeg null and size 0 the library allocates the
    // buffer, which is why tjFree has to release it.
    const int rc = tjCompress2(tj, rgb.constBits(), rgb.width(), int(rgb.bytesPerLine()), rgb.height(), TJPF_RGB, &jpeg,
                               &size, TJSAMP_420, 90, TJFLAG_ACCURATEDCT);
    bool ok = rc == 0 && jpeg && size > 0;
    if (ok) {
        // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed
        // write leaves an existing picture as it was.
        QSaveFile out(fileName);
        ok = out.open(QIODevice::WriteOnly)
            && out.write(reinterpret_cast<const char *>(jpeg), qint64(size)) == qint64(size) && out.commit();
    }
    if (!ok)
        scrivo::Trace("SaveBitmapAsJpeg", "cannot write " + fileName);
    tjFree(jpeg);
    tjDestroy(tj);
    return ok;
}

void ListProcesses(QList<TProcessEntry> &list) { list.append(scrivo::process::List()); }

bool IsProcessRunning(const QString &exeName)
{
    if (scrivo::process::FindStarted(exeName) != 0)
        return true;
    const QString wanted = exeName.toUpper();
    for (const TProcessEntry &p : scrivo::process::List())
        if (p.Pid != 0 && p.Name.toUpper() == wanted)
            return true;
    return false;
}

// Ends only a process that FindStarted reports. One that IsProcessRunning finds merely by name in
// the process list is not touched, and the result is then false.
bool KillProcess(const QString &exeName)
{
    const qint64 pid = scrivo::process::FindStarted(exeName.trimmed());
    return pid != 0 && scrivo::process::Terminate(pid);
}

void LoadCustomCursors()
{
    static const struct {
        const char *name;
        int index;
    } cursors[] = {{"CR_DotPEN", crDotPen},
                   {"CR_Rotate", crRotate},
                   {"CR_ERASER1", crEraser1},
                   {"CR_ERASER2", crEraser2},
                   {"CR_ERASER3", crEraser3}};
    for (const auto &c : cursors) {
        const QPixmap picture = scrivo::res::LoadPixmap(QString::fromLatin1(c.name));
        if (picture.isNull()) {
            scrivo::Trace("LoadCustomCursors", "no picture " + QString::fromLatin1(c.name));
            continue;
        }
        scrivo::cursors::Register(c.index, scrivo::cursors::FromPixmap(picture));
    }
}

void LoadPngResource(QLabel *image, const QString &resourceName)
{
    if (image)
        image->setPixmap(scrivo::res::LoadPixmap(resourceName));
}

HWND FindSiblingPointerWindow() { return FindWindow(QString(), QStringLiteral("Sarno2")); }

QString UpdaterPath() { return scrivo::paths::UserDataDir() + QStringLiteral("AutoUpdate"); }

QString ServerListPath() { return scrivo::paths::UserDataDir() + QStringLiteral("ServerList.dat"); }

// Returns no value when the file cannot be opened and an empty list when it is empty, so callers
// can tell the two apart. At most 1 MiB is read, and anything beyond that is dropped.
std::optional<QStringList> ReadServerListLines(const QString &fileName)
{
    constexpr qint64 maxBytes = 1024 * 1024;
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = f.read(maxBytes);
    QString text = scrivo::cp::FromAnsi(std::string_view(bytes.constData(), size_t(bytes.size())));
    // CRLF has to be replaced before a lone CR, or each CRLF would end as two breaks. The bytes a,
    // CRLF, b, CR become two lines, a and b, once the empty last piece is removed.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();  // the break after the last line
    return lines;
}

QString KeptVersionFilePath() { return scrivo::paths::UserDataDir() + QStringLiteral("LumeoUpgrade.inf"); }

// Accepts https with any host, but plain http only for three loopback names. Leading spaces are
// skipped for the check alone; url itself is not changed.
bool IsAuthenticatedUpdateUrl(const QString &url)
{
    qsizetype start = 0;
    while (start < url.size() && url.at(start) == QLatin1Char(' '))
        ++start;
    const QUrl u(url.mid(start), QUrl::StrictMode);
    if (!u.isValid() || u.host().isEmpty())
        return false;
    const QString scheme = u.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    const QString host = u.host().toLower();
    return scheme == QLatin1String("http")
        && (host == QLatin1String("127.0.0.1") || host == QLatin1String("::1") || host == QLatin1String("localhost"));
}

namespace {

constexpr qint64 MaxUpdaterBytes = 256 * 1024 * 1024;

// The whole file when it is a regular file of ours (a link is refused), read
// through one descriptor so what is checked is what is read.
std::optional<QByteArray> ReadOwnRegularFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QFile f;
    // AutoCloseHandle makes f own the descriptor once open succeeds, so the later returns need no
    // close; only this failure path closes it by hand.
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid() || st.st_size > MaxUpdaterBytes)
        return std::nullopt;
    // One byte more than the limit is asked for, so a file that grew after fstat is noticed
    // instead of being silently cut.
    QByteArray bytes = f.read(MaxUpdaterBytes + 1);
    if (bytes.size() > MaxUpdaterBytes)
        return std::nullopt;
    return bytes;
}

bool WriteUpdater(const QByteArray &bytes)
{
    QSaveFile out(UpdaterPath());
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return false;
    // Set before commit, so the updater appears under its final name already executable and
    // without write access for group and others, which StartUpdater demands.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return out.commit();
}

}  // namespace

// Puts a fetched updater in place if its SHA-256 equals the digest kept in the version file. When
// writing fails, the fetched copy stays and a later call can try again.
void InstallFetchedUpdater()
{
    const QString fetched = scrivo::paths::UserDataDir() + QStringLiteral("temp/AutoUpdate");
    struct stat st {};
    if (::lstat(QFile::encodeName(fetched).constData(), &st) != 0)
        return;
    const std::optional<QByteArray> bytes = ReadOwnRegularFile(fetched);
    const QByteArray want = TIniFile(KeptVersionFilePath())
                                .ReadString(QStringLiteral("Update"), QStringLiteral("UpdaterSHA256"), {})
                                .trimmed()
                                .toLower()
                                .toLatin1();
    // A SHA-256 digest is 32 bytes, thus 64 hex digits, and toHex writes lower case, which is why
    // the kept value is lowered first. A missing entry is empty and fails the length test, so the
    // copy is deleted.
    const bool vouched = bytes && want.size() == 64
        && QCryptographicHash::hash(*bytes, QCryptographicHash::Sha256).toHex() == want;
    if (!vouched) {
        scrivo::Trace("update", QStringLiteral("updater copy without a matching digest deleted"));
        QFile::remove(fetched);
        return;
    }
    QDir().mkpath(scrivo::paths::UserDataDir());
    if (WriteUpdater(*bytes))
        QFile::remove(fetched);
}

bool StartUpdater(const QString &serverUrl, QChar mode)
{
    const QString path = UpdaterPath();
    struct stat st {};
    // lstat does not follow links, so a link in place of the updater fails the S_ISREG test. The
    // file must also belong to this user and be closed to writing by group and others.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()
        || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        scrivo::Trace("update", QStringLiteral("updater %1 refused").arg(path));
        return false;
    }
    return QProcess::startDetached(path, {mode + serverUrl});
}
