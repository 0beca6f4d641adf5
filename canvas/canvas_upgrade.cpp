// Old-project upgrade: a 4.1.18 / 4.2 archive ("MainEvt.evt", "Pts.evt",
// bitmap pages) converted into the current members in a temporary folder,
// packed as "upgrade_" + its name and put beside the old file, which is
// never touched.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <QXmlStreamWriter>
#include <algorithm>
#include <charconv>
#include <map>
#include <utility>

#include "canvas/archive_guards.h"
#include "canvas/canvas.h"
#include "canvas/doc_records.h"
#include "foundation/archive_headers.h"
#include "foundation/old_records.h"
#include "foundation/sysutils.h"
#include "foundation/texts.h"
#include "platform/codepage.h"
#include "platform/cursors.h"
#include "platform/rounding.h"
#include "platform/trace.h"
#include "platform/zip_archive.h"

namespace zip = scrivo::zip;
namespace ds = scrivo::docstore;

namespace {

constexpr char SourceFolderName[] = "$Lumeo_VPJ_UpgradeSour";
constexpr char DestFolderName[] = "$Lumeo_VPJ_UpgradeDestest";
constexpr char UpgradePrefix[] = "upgrade_";
constexpr char SelCapPrefix[] = "SelCap_";
constexpr int MaxPageSide = 16384;
// Event IDs and picture indexes are 16-bit; 65535 is "no picture".
constexpr int MaxUpgradedEvents = 65536;
// Indexes 0 to 65534 remain for pictures, which makes 65535 of them.
constexpr int MaxUpgradedPictures = 65535;

std::string Native(const QString &path) { return QFile::encodeName(path).toStdString(); }

// Two old kinds merge into ekNoteChange. A value outside the known ranges becomes ekNone, and
// UpgradeEvents still converts its record, so the numbering by position has no gaps.
TEventKind UpgradedKind(uint8_t old)
{
    if (old == ntBackground || old == ntNoteChange)
        return ekNoteChange;
    if (old >= ntImage && old <= ntRotate)
        return TEventKind(old + 1);  // the old order lacks ekNoteChange before ekImage
    if (old >= ntDelAll && old <= ntPaste)
        return TEventKind(old);
    return ekNone;
}

// "20" + stamp loses the "20"; "d_20" + stamp loses the "20" after "d_".
std::string UpgradedName(const std::string &name)
{
    // For example, "20120305.bmp" becomes "120305.bmp".
    if (name.starts_with("20"))
        return name.substr(2);
    // The two characters after "d_" are cut without being compared with "20": "d_20120305" becomes
    // "d_120305", and a name of four characters or fewer becomes just "d_".
    if (name.starts_with("d_"))
        return "d_" + (name.size() > 4 ? name.substr(4) : std::string());
    return name;
}

std::string WithoutExtension(const std::string &name)
{
    // Only the last dot counts: "a.b.bmp" gives "a.b", while ".bmp" gives an empty string, which
    // callers have to refuse where they need a file name.
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

bool ReadOldRecords(TRecordStream &stream, const QString &path, QString &error)
{
    if (!QFileInfo::exists(path) || !stream.LoadRecFromFile(Native(path))) {
        error = QStringLiteral("Cannot open file %1").arg(path);
        return false;
    }
    return true;
}

// A bitmap of the old archive written again as JPEG.
bool ReencodeAsJpeg(const QString &from, const QString &to, QString &error)
{
    QImageReader reader(from);
    // The size is asked for before the pixels are decoded, so an oversized picture is refused
    // before memory is taken for it. A size the reader cannot tell is invalid, counts as empty and
    // is refused too.
    const QSize size = reader.size();
    if (size.isEmpty() || size.width() > MaxPageSide || size.height() > MaxPageSide) {
        error = QStringLiteral("The picture %1 is missing or has no usable size.").arg(QFileInfo(from).fileName());
        return false;
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        error =
            QStringLiteral("The picture %1 cannot be read: %2").arg(QFileInfo(from).fileName(), reader.errorString());
        return false;
    }
    // The format is given outright, so it does not depend on the extension of the target name.
    QImageWriter writer(to, "jpeg");
    if (!writer.write(image)) {
        error = QStringLiteral("Cannot write %1: %2").arg(to, writer.errorString());
        return false;
    }
    return true;
}

// std::to_chars writes the shortest text that reads back as the same double, with a point whatever
// the locale. That takes at most 24 characters, so the buffer cannot run out.
QString DoubleText(double v)
{
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return QString::fromLatin1(buf, int(r.ptr - buf));
}

// The whole file written anew at path through a temporary file.
bool CopyReplacing(const QString &from, const QString &to, QString &error)
{
    QFile in(from);
    QSaveFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("Cannot copy to %1: %2").arg(to, out.errorString());
        return false;
    }
    const QByteArray data = in.readAll();
    // The target is replaced only by commit(); after a short write or a failed commit, a file
    // already there keeps its old content.
    if (out.write(data) != data.size() || !out.commit()) {
        error = QStringLiteral("Cannot copy to %1: %2").arg(to, out.errorString());
        return false;
    }
    return true;
}

}  // namespace

// Runs the conversion as a chain in which the first failing step sets Error and the rest are
// skipped. NewName is set only on success.
bool TfrmCanvas::UpgradeOldProject(const QString &Filename, QString &NewName, QString &Error)
{
    const scrivo::cursors::TBusyCursor hourglass;
    const QFileInfo old(Filename);
    const QString name = QLatin1String(UpgradePrefix) + old.fileName();
    InitTempDir();
    if (TempDir.isEmpty()) {
        Error = QLatin1String(WorkAreaErrorText);
        return false;
    }
    QString source, dest;
    try {
        // Both paths are later joined to file names without a separator, so they must come back
        // ending in one.
        source = RecreateWorkFolder(QLatin1String(SourceFolderName), "Cannot Create VPJ Upgrade Source Folder!");
        dest = RecreateWorkFolder(QLatin1String(DestFolderName), "Cannot Create VPJ Upgrade Destination Folder!");
    } catch (const EWorkAreaError &e) {
        Error = QString::fromUtf8(e.what());
        return false;
    }
    bool ok = zip::ExtractAll(Filename, source, {}, Error);
    {
        // The open document's lists are held aside while the model's slot 0
        // takes the converted records.
        TRecordLists aside;
        // Declared after aside, so it is destroyed first, while the lists it refers to still
        // exist. The block ends before packing, so success and failure both leave the conversion
        // here.
        const TRecordListsInModel converting(aside);
        // The order matters: UpgradeEvents fills slot 0 and fixes the new event numbers,
        // UpgradePoints adds points under those numbers, and UpgradeModifyEvents writes the
        // records last.
        ok = ok && UpgradeEvents(source, dest, Filename, Error) && UpgradePoints(source, dest, Error)
            && UpgradePages(source, dest, Error) && UpgradeProjectHeader(source, dest, Error)
            && UpgradeModifyEvents(source, dest, Filename, Error);
    }
    const QString packed = dest + name;
    ok = ok && zip::ZipFolder(dest, packed, {}, Error);
    // The unpacked source goes on success and failure alike. The destination folder stays, because
    // NewName may end up naming the packed file inside it.
    DeleteFolderTree(source);
    if (!ok) {
        scrivo::Trace("upgrade", QStringLiteral("%1 refused: %2").arg(Filename, Error));
        return false;
    }
    // The copy beside the old file is the document from now on; a copy there
    // is replaced only when the user agrees, and a folder that takes none
    // leaves the upgraded document without a file.
    const QString beside = old.absolutePath() + u'/' + name;
    // Also serves as the flag for the outcome: non-empty means that no new copy lies beside the
    // old file. That is traced but is no failure, and the function still returns true.
    QString copyError;
    // The question is asked only when a file of that name exists; any answer but 6 keeps that
    // file.
    if (QFileInfo::exists(beside) && DisplayMsg(LangText("Messages", 105), 32, 4) != 6)
        copyError = QStringLiteral("kept the existing %1").arg(beside);
    else if (CopyReplacing(packed, beside, copyError))
        copyError.clear();
    NewName = copyError.isEmpty() ? beside : packed;
    scrivo::Trace("upgrade", QStringLiteral("%1 -> %2 %3").arg(Filename, NewName, copyError));
    return true;
}

// Each old record gives one master, and a detail as well unless its kind is a page change, zoom or
// scroll. Pictures are gathered on the way and listed in StrData.dat.
bool TfrmCanvas::UpgradeEvents(const QString &Source, const QString &Dest, const QString & /*Filename*/, QString &Error)
{
    TDrawStorage draws;
    if (!ReadOldRecords(draws, Source + QStringLiteral("MainEvt.evt"), Error))
        return false;
    // 65536 records take the IDs 0 to 65535; one more would wrap to 0 and share the first event's
    // ID.
    if (draws.RecCount() > MaxUpgradedEvents) {
        Error = QStringLiteral("The project holds %1 events, more than can be upgraded.").arg(draws.RecCount());
        return false;
    }
    QStringList pictures;
    draws.GoFirst();
    for (int i = 0; i < draws.RecCount(); ++i, draws.GoNext()) {
        const TDrawInfo &r = draws.DrawInfo;
        auto m = std::make_unique<TEventMaster>();
        m->Kind = UpgradedKind(r.Kind);
        m->MediaPos = float(r.MediaPos);
        // The position in the file is the new ID. UpgradePoints works out the same numbers from
        // the same file, so the two loops must keep counting alike.
        m->EventID = uint16_t(i);
        m->Scale = r.BGScale;
        m->VScroll = uint16_t(r.VScroll);
        m->HScroll = uint16_t(r.HScroll);
        m->TouchIndex = 0;
        // Cut by the same two functions as the page files in UpgradePages, so that event and page
        // agree: "20120305.bmp" gives "120305" here and "120305.jpg" there. The limit of 21 bytes
        // applies only here.
        m->NoteName = WithoutExtension(UpgradedName(r.BGName)).substr(0, 21);
        if (r.Kind == ntImage) {
            const QString image = scrivo::cp::FromAnsi(r.ImageName);
            // The name is about to be joined to both folders, so it is checked before any file is
            // touched; one with folder parts could lead outside them.
            if (!ds::IsPlainListName(image)) {
                Error =
                    QStringLiteral("The picture name \"%1\" of event %2 is not a plain file name.").arg(image).arg(i);
                return false;
            }
            // A capture gets a new name: "SelCap_20120305.bmp" loses nine characters and its
            // extension and is stored as "120305.jpg". The cut is limited to the name's length,
            // since substr throws when it starts past the end.
            QString stored = image;
            if (!image.startsWith(QLatin1String(SelCapPrefix))) {
                // QFile::copy does not overwrite, so a second event with the same picture fails
                // here and shares the first copy. A failed copy is only traced, and the event
                // keeps its entry in the list.
                if (!QFile::copy(Source + image, Dest + image))
                    scrivo::Trace("upgrade", QStringLiteral("picture %1 not copied").arg(image));
            } else {
                // "SelCap_" and the two digits of the century are dropped.
                stored = scrivo::cp::FromAnsi(
                             WithoutExtension(r.ImageName.substr(std::min<size_t>(9, r.ImageName.size()))))
                    + QStringLiteral(".jpg");
                // Checked again because the cut can leave nothing: "SelCap_20.bmp" comes out as
                // bare ".jpg".
                if (!ds::IsPlainListName(stored) || stored == QStringLiteral(".jpg")) {
                    Error = QStringLiteral("The picture name \"%1\" of event %2 is not a plain file name.")
                                .arg(image)
                                .arg(i);
                    return false;
                }
                // A capture used by several events is converted once. Unlike a plain picture that
                // cannot be copied, one that cannot be converted ends the upgrade.
                if (!QFileInfo::exists(Dest + stored) && !ReencodeAsJpeg(Source + image, Dest + stored, Error))
                    return false;
            }
            // Tested before the append, so the index stored below is at most 65534 and cannot be
            // taken for "no picture".
            if (pictures.size() >= MaxUpgradedPictures) {
                Error = QStringLiteral("The project holds more pictures than can be upgraded.");
                return false;
            }
            // Every picture event appends its own entry, even for a repeated name, so the last
            // index is always the one belonging to this event.
            pictures << stored;
            m->StrData = uint16_t(pictures.size() - 1);
        } else {
            m->StrData = NoStrData;
        }
        if (m->Kind != ekNoteChange && m->Kind != ekZoom && m->Kind != ekScroll) {
            auto d = std::make_unique<TEventDetail>();
            d->EventID = m->EventID;
            d->osP = r.osP;
            d->msP = r.msP;
            // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Width and height
            // keep only 16 unsigned bits, whereas the corner is not cast.
            const auto rect = [](const TRectF &f) {
                return TMyRect{scrivo::RoundHalfEven(f.X), scrivo::RoundHalfEven(f.Y),
                               uint16_t(scrivo::RoundHalfEven(f.Width)), uint16_t(scrivo::RoundHalfEven(f.Height))};
            };
            d->OriginRF = rect(r.OriginRF);
            d->BoundRF = rect(r.BoundRF);
            d->PenColor = r.PenColor;
            d->Angle = r.Angle;
            d->Deleted = r.Deleted;
            d->isTablet = r.isTablet;
            // The low 16 bits are taken and then read as signed, so 65535 turns into -1.
            d->PenWidth = int16_t(uint16_t(r.PenWidth));
            d->NoteWidth = uint16_t(r.NoteWidth);
            d->NoteHeight = uint16_t(r.NoteHeight);
            // The old yes-or-no flag becomes a level: 127 when set, 255 when not.
            d->Transparent = r.Trans ? 127 : 255;
            EDList[0].Add(std::move(d));
        }
        // Comes last because the move empties m, whose EventID and Kind the detail needed above.
        EMList[0].Add(std::move(m));
    }
    // Written in the order of appending, since StrData in the masters is an index into this list.
    // It is written even when there are no pictures.
    return ds::WriteNameList(Dest + QStringLiteral("StrData.dat"), pictures, Error);
}

bool TfrmCanvas::UpgradePoints(const QString &Source, const QString & /*Dest*/, QString &Error)
{
    // Points follow their stroke by its old EventID; the masters were
    // numbered 0, 1, 2... in record order. Points of no master are dropped.
    TDrawStorage draws;
    TPtsStorage pts;
    if (!ReadOldRecords(draws, Source + QStringLiteral("MainEvt.evt"), Error)
        || !ReadOldRecords(pts, Source + QStringLiteral("Pts.evt"), Error))
        return false;
    // Maps old EventIDs to new ones. emplace keeps the first of two equal keys: old IDs 10, 12, 12
    // give 10 to 0 and 12 to 1, so the third event receives no points.
    std::map<int32_t, uint16_t> ids;
    draws.GoFirst();
    for (int i = 0; i < draws.RecCount() && i < MaxUpgradedEvents; ++i, draws.GoNext())
        ids.emplace(draws.DrawInfo.EventID, uint16_t(i));
    int dropped = 0;
    pts.GoFirst();
    for (int i = 0; i < pts.RecCount(); ++i, pts.GoNext()) {
        const TPtsInfo &r = pts.PtsInfo;
        const auto id = ids.find(r.ParentNum);
        if (id == ids.end()) {
            ++dropped;
            continue;
        }
        auto p = std::make_unique<TFreePenPoints>();
        p->EventID = id->second;
        p->MediaPos = float(r.MediaPos);
        // Values outside 1 to 3 are replaced before the cast, so the enum does not receive a
        // number from the file that it has no name for.
        p->MouseAction = r.MouseAction >= 1 && r.MouseAction <= 3 ? TMouseBtn(r.MouseAction) : mobNone;
        p->Press = float(r.Press);
        p->oP = {r.oPX, r.oPY};
        p->mP = {r.mPX, r.mPY};
        FreePtsList[0].Add(std::move(p));
    }
    // Points without an event do not fail the upgrade; their number is only traced.
    if (dropped)
        scrivo::Trace("upgrade", QStringLiteral("%1 points of no event dropped").arg(dropped));
    return true;
}

// Converts the pages in list order and writes the new list in that order. One page that cannot be
// converted ends the upgrade.
bool TfrmCanvas::UpgradePages(const QString &Source, const QString &Dest, QString &Error)
{
    QStringList notes, pages;
    if (!ds::ReadNameList(Source + QStringLiteral("Notes.inx"), notes, Error))
        return false;
    for (const QString &note : notes) {
        // The name goes through the ANSI code page and back because the cutting works on bytes, as
        // it does for BGName in UpgradeEvents.
        const QString page = scrivo::cp::FromAnsi(WithoutExtension(UpgradedName(scrivo::cp::ToAnsi(note))))
            + QStringLiteral(".jpg");
        // Catches names that the cutting leaves empty: "20.bmp" loses "20", then its extension,
        // and only ".jpg" remains.
        if (!ds::IsPlainListName(page) || page == QStringLiteral(".jpg")) {
            Error = QStringLiteral("The page name \"%1\" is not a plain file name.").arg(note);
            return false;
        }
        if (!ReencodeAsJpeg(Source + note, Dest + page, Error))
            return false;
        pages << page;
    }
    return ds::WriteNameList(Dest + QStringLiteral("Notes.inx"), pages, Error);
}

bool TfrmCanvas::UpgradeProjectHeader(const QString &Source, const QString &Dest, QString &Error)
{
    const QString path = Source + QLatin1String(ProjectHeaderName);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        Error = QStringLiteral("Cannot open file %1: %2").arg(path, f.errorString());
        return false;
    }
    // At most one record is read, so bytes after it are ignored; a shorter file is caught by the
    // decoder's empty result below.
    const QByteArray data = f.read(TProjectHeader::RecordSize);
    auto h = DecodeProjectHeader(reinterpret_cast<const uint8_t *>(data.constData()), size_t(data.size()));
    if (!h) {
        Error = QStringLiteral("The file %1 is too short for a project header.").arg(path);
        return false;
    }
    // Replaced before either file is built, so VPJ.xml and the binary header carry the same
    // version, at most 10 characters of it.
    h->Version = std::string(ProgramVersion.substr(0, 10));
    QByteArray text;
    QXmlStreamWriter w(&text);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("VPJ"));
    w.writeStartElement(QStringLiteral("VpjInfo"));
    w.writeAttribute(QStringLiteral("ModifyDate"), DoubleText(h->ModifyDate));
    w.writeAttribute(QStringLiteral("NoteCount"), QString::number(h->NoteCount));
    w.writeAttribute(QStringLiteral("LogoFile"), scrivo::cp::FromAnsi(h->LogoFile));
    w.writeAttribute(QStringLiteral("LogoPos"), QString::number(h->LogoPos));
    w.writeAttribute(QStringLiteral("LogoTrans"), QString::number(h->LogoTrans));
    w.writeAttribute(QStringLiteral("BGFile"), scrivo::cp::FromAnsi(h->BGFile));
    w.writeAttribute(QStringLiteral("BGTrans"), QString::number(h->BGTrans));
    w.writeAttribute(QStringLiteral("Version"), QString::fromStdString(h->Version));
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    const std::vector<uint8_t> bytes = EncodeProjectHeader(*h);
    QSaveFile xml(Dest + QStringLiteral("VPJ.xml"));
    QSaveFile dat(Dest + QLatin1String(ProjectHeaderName));
    // The operands run left to right, so the XML file is already committed when the binary header
    // is opened. A failure there can leave VPJ.xml behind in Dest, but the caller then packs
    // nothing.
    if (!xml.open(QIODevice::WriteOnly) || xml.write(text) != text.size() || !xml.commit()
        || !dat.open(QIODevice::WriteOnly)
        || dat.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size())) != qint64(bytes.size())
        || !dat.commit()) {
        Error = QStringLiteral("Cannot write the project header into %1").arg(Dest);
        return false;
    }
    return true;
}

bool TfrmCanvas::UpgradeModifyEvents(const QString & /*Source*/, const QString &Dest, const QString &Filename,
                                     QString &Error)
{
    // The record files of slot 0 are written together, once the masters,
    // details and points are complete.
    return ds::WriteUpgradedRecords(Dest, QFileInfo(Filename).fileName(), Error);
}
