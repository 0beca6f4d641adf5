// The header members of project and contents archives, filled from the
// settings and the board and written into the staging folder.
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include "canvas/canvas.h"
#include "foundation/archive_headers.h"
#include "foundation/sysutils.h"
#include "platform/codepage.h"
#include "platform/file_replace.h"
#include "platform/trace.h"

namespace {

// Limit for stored file names, applied to characters in FileNamePart and to bytes after the code
// page conversion.
constexpr int kMaxNameChars = 255;

// Now as days since 1899-12-30, the fraction the local time of day.
double NowAsDays()
{
    // Read once, so date and time can't fall on different sides of midnight. Noon on 1900-01-01
    // gives 2 days plus 43200000 / 86400000, which is 2.5.
    const QDateTime now = QDateTime::currentDateTime();
    const qint64 days = QDate(1899, 12, 30).daysTo(now.date());
    return double(days) + now.time().msecsSinceStartOfDay() / 86400000.0;
}

// The cut keeps the start, so a name over the limit loses its end, extension included. An empty
// path gives an empty name, which CopyPicture then skips.
QString FileNamePart(const QString &path) { return QFileInfo(path).fileName().left(kMaxNameChars); }

// Copies a picture into folder under name, replacing a file of that name;
// failures (nothing set, file missing) are passed over.
void CopyPicture(const QString &from, const QString &folder, const QString &name)
{
    if (from.isEmpty() || name.isEmpty())
        return;
    // Folder and name are joined without a separator, so folder must end with one. If the open
    // fails, the write isn't tried and error stays empty in the trace.
    QFile in(from);
    QString error;
    if (!in.open(QIODevice::ReadOnly)
        || !scrivo::WriteReplacing(QFile::encodeName(folder + name), in.readAll(), false, error))
        scrivo::Trace("headers", QStringLiteral("picture %1 not copied %2").arg(from, error));
}

bool WriteHeaderFile(const QString &path, const std::vector<uint8_t> &bytes, QString &error)
{
    const QByteArray data(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
    return scrivo::WriteReplacing(QFile::encodeName(path), data, false, error);
}

}  // namespace

// The pictures go into SaveDir next to the header, which stores only their names without a path. A
// picture that can't be copied doesn't fail the call; only the header write decides the result.
bool TfrmCanvas::WriteProjectHeader(QString &Error)
{
    TProjectHeader h;
    h.ModifyDate = NowAsDays();
    h.NoteCount = int32_t(NoteList.size());
    const QString logo = FileNamePart(Info.LogoFile);
    CopyPicture(Info.LogoFile, SaveDir, logo);
    // Cut again after the conversion, since one character can take several bytes in the code page.
    h.LogoFile = scrivo::cp::ToAnsi(logo).substr(0, kMaxNameChars);
    h.LogoPos = Info.LogoPos;
    h.LogoTrans = Info.LogoTrans;
    const QString background = FileNamePart(Info.BGFile);
    CopyPicture(Info.BGFile, SaveDir, background);
    h.BGFile = scrivo::cp::ToAnsi(background).substr(0, kMaxNameChars);
    h.BGTrans = Info.BGTrans;
    h.Version = std::string(ProgramVersion.substr(0, 10));
    h.BoardWidth = width();
    h.BoardHeight = height();
    // Stored as true only if the setting is on and at least two screens are connected at the time
    // of saving.
    h.DualMonitor = Info.UseDual && QGuiApplication::screens().size() >= 2;
    return WriteHeaderFile(SaveDir + QLatin1String(ProjectHeaderName), EncodeProjectHeader(h), Error);
}

// Reads from WorkDir, while the writers use SaveDir.
bool TfrmCanvas::ReadProjectHeader(QString &Error)
{
    const QString path = WorkDir + QLatin1String(ProjectHeaderName);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        Error = QStringLiteral("Cannot open file %1: %2").arg(path, f.errorString());
        return false;
    }
    // Reads at most one record, so anything after it is ignored. A shorter file yields fewer
    // bytes, which the decoder's empty result reports below.
    const QByteArray data = f.read(TProjectHeader::RecordSize);
    const auto h = DecodeProjectHeader(reinterpret_cast<const uint8_t *>(data.constData()), size_t(data.size()));
    if (!h) {
        Error = QStringLiteral("The file %1 is too short for a project header.").arg(path);
        return false;
    }
    // Assigned only after decoding succeeded, so a failed read leaves the former header in place.
    ProjectHeader = *h;
    return true;
}

bool TfrmCanvas::WriteContentsHeader(int iType, QString &Error)
{
    // For other types nothing is written, and that counts as success.
    if (iType != 1)
        return true;
    // A reference to the member, not a fresh record: fields not set here, such as MediaKind, keep
    // their values and are written too.
    TContentsHeader &h = ContentsHeader;
    h.SaveTime = NowAsDays();
    // MediaKind is read here, so it must be set before this call.
    h.Duration = GetRecordedDuration(Handle(), h.MediaKind);
    const QString version = QString::fromLatin1(ProgramVersion.data(), qsizetype(ProgramVersion.size()));
    SetWideText(h.Version, version.toStdU16String(), h.Version.size() - 1);
    h.BoardWidth = width();
    h.BoardHeight = height();
    h.NoteColor = Info.NoteColor;
    const QString logo = FileNamePart(Info.LogoFile);
    SetWideText(h.LogoFile, logo.toStdU16String(), kMaxNameChars);
    h.LogoTrans = Info.LogoTrans;
    h.LogoPos = Info.LogoPos;
    // The start page and first event index are taken from the recording's own fields, not from the
    // page now shown.
    h.StartNote = RecordStartNote;
    h.FirstEventIndex = RecordFirstEventIndex;
    CopyPicture(Info.LogoFile, SaveDir, logo);
    return WriteHeaderFile(SaveDir + QLatin1String(ContentsHeaderName), EncodeContentsHeader(h), Error);
}
