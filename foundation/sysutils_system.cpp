// Version texts, processes, volumes, cursors, pictures and JPEG writing.
#include "foundation/archive_headers.h"
#include "foundation/sysutils.h"
#include "platform/cursors.h"
#include "platform/paths.h"
#include "platform/resources.h"
#include "platform/rounding.h"
#include "platform/trace.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QSaveFile>
#include <QStandardPaths>

#include <turbojpeg.h>

#include <cstdio>

std::shared_ptr<scrivo::volume::Endpoint> SpeakerEndpointVolume, MicEndpointVolume;

namespace {

QString ProgramVersionText() { return QString::fromLatin1(ProgramVersion.data(), qsizetype(ProgramVersion.size())); }

int ReadVolume(scrivo::volume::Direction dir, std::shared_ptr<scrivo::volume::Endpoint> &keep, const char *what)
{
    auto ep = scrivo::volume::Endpoint::Default(dir);
    float level = 0;
    if (!ep || !ep->GetMasterLevel(level))
        throw EVolumeError(what);
    keep = ep;
    return scrivo::RoundHalfEven(double(level) * 100.0);
}

}  // namespace

QString GetFileVersionText(const QString &fileName)
{
    if (fileName.isEmpty())
        return ProgramVersionText();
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
    return !QStandardPaths::findExecutable(QStringLiteral("ScrivoPlayer")).isEmpty();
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
    if (bitmap.isNull() || bitmap.width() > 65535 || bitmap.height() > 65535)
        return false;
    const QImage rgb = bitmap.convertToFormat(QImage::Format_RGB888);
    tjhandle tj = tjInitCompress();
    if (!tj)
        return false;
    unsigned char *jpeg = nullptr;
    unsigned long size = 0;
    const int rc = tjCompress2(tj, rgb.constBits(), rgb.width(), int(rgb.bytesPerLine()), rgb.height(), TJPF_RGB, &jpeg,
                               &size, TJSAMP_420, 90, TJFLAG_ACCURATEDCT);
    bool ok = rc == 0 && jpeg && size > 0;
    if (ok) {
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

void InstallFetchedUpdater()
{
    const QString updater = UpdaterPath();
    const QString fetched = scrivo::paths::UserDataDir() + QStringLiteral("temp/AutoUpdate");
    if (!QFileInfo(fetched).isFile())
        return;
    // Copied beside the installed one, then renamed over it.
    const QString part = updater + QStringLiteral(".part");
    QFile::remove(part);
    if (QFile::copy(fetched, part) && std::rename(QFile::encodeName(part), QFile::encodeName(updater)) == 0)
        QFile::remove(fetched);
    else
        QFile::remove(part);
}
