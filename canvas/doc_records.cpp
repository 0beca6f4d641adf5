// Record files, XML twins and name lists of a document, and the rescaling of
// loaded geometry.
#include "canvas/doc_records.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamWriter>
#include <array>
#include <charconv>
#include <type_traits>
#include <utility>
#include <vector>

#include "foundation/event43.h"
#include "foundation/record_streams.h"
#include "platform/codepage.h"
#include "platform/rounding.h"
#include "platform/trace.h"

namespace scrivo::docstore {

namespace {

// 4 MiB, or 4194304 bytes. ReadNameList accepts a list of exactly this size and refuses one byte
// more.
constexpr qint64 MaxNameListSize = qint64(4) << 20;

QString Join(const QString &folder, const QString &name)
{
    // An empty folder gives the bare name, not "/name", which would point to the root directory.
    if (folder.isEmpty() || folder.endsWith(u'/'))
        return folder + name;
    return folder + u'/' + name;
}

// The record functions take a std::string, so the path is turned into the bytes the file system
// uses for names.
std::string Native(const QString &path) { return QFile::encodeName(path).toStdString(); }

QString FileName(TRecordKind kind, int slot) { return QString::fromStdString(RecordFileName(kind, slot)); }

// ---------------------------------------------------------------- XML twins

// Attribute names are literals: no text is made for them per record.
using TAttrs = std::vector<std::pair<const char *, QString>>;

template <class T>
requires std::is_integral_v<T> || std::is_enum_v<T> QString Num(T v)
{
    // The cast lets scoped enums, which do not convert by themselves, use the same function. A
    // bool would come out as 0 or 1 here, so flags go through Flag instead.
    return QString::number(static_cast<long long>(v));
}
QString Num(float v)
{
    char buf[32];
    // Formatting as float matters: widened to double, 0.1f would be written as 0.10000000149011612
    // instead of 0.1.
    const auto r = std::to_chars(buf, buf + sizeof buf, v);  // shortest text that reads back the same
    return QString::fromLatin1(buf, int(r.ptr - buf));
}
QString Flag(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }

void Add(TAttrs &a, const char *name, const QString &value) { a.emplace_back(name, value); }

// names: the attributes of X and Y.
void AddPoint(TAttrs &a, const std::array<const char *, 2> &names, const TMyPoint &p)
{
    a.emplace_back(names[0], Num(p.X));
    a.emplace_back(names[1], Num(p.Y));
}

// names: the attributes of X, Y, Width and Height.
void AddRect(TAttrs &a, const std::array<const char *, 4> &names, const TMyRect &r)
{
    a.emplace_back(names[0], Num(r.X));
    a.emplace_back(names[1], Num(r.Y));
    a.emplace_back(names[2], Num(r.Width));
    a.emplace_back(names[3], Num(r.Height));
}

// The child attributes of each twin, in their order.
TAttrs AttrsOf(const TEventMaster &m)
{
    TAttrs a;
    Add(a, "Kind", Num(m.Kind));
    Add(a, "MediaPos", Num(m.MediaPos));
    Add(a, "StrData", Num(m.StrData));
    Add(a, "EventID", Num(m.EventID));
    Add(a, "SCale", Num(m.Scale));
    Add(a, "VScroll", Num(m.VScroll));
    Add(a, "HScroll", Num(m.HScroll));
    // The record holds ANSI bytes, while the XML writer takes Unicode text.
    Add(a, "NoteName", cp::FromAnsi(m.NoteName));
    Add(a, "TouchIndex", Num(m.TouchIndex));
    return a;
}

// oeP and meP are not in the twin.
TAttrs AttrsOf(const TEventDetail &d)
{
    TAttrs a;
    Add(a, "EventID", Num(d.EventID));
    AddPoint(a, {"osP.X", "osP.Y"}, d.osP);
    AddPoint(a, {"msP.X", "msP.Y"}, d.msP);
    AddRect(a, {"OriginRF.X", "OriginRF.Y", "OriginRF.Width", "OriginRF.Height"}, d.OriginRF);
    AddRect(a, {"BoundRF.X", "BoundRF.Y", "BoundRF.Width", "BoundRF.Height"}, d.BoundRF);
    Add(a, "PenColor", Num(d.PenColor));
    Add(a, "PenWidth", Num(d.PenWidth));
    Add(a, "Angle", Num(d.Angle));
    Add(a, "Deleted", Flag(d.Deleted));
    Add(a, "Transparent", Num(d.Transparent));
    Add(a, "NoteWidth", Num(d.NoteWidth));
    Add(a, "NoteHeight", Num(d.NoteHeight));
    Add(a, "isTablet", Flag(d.isTablet));
    return a;
}

TAttrs AttrsOf(const TFreePenPoints &p)
{
    TAttrs a;
    Add(a, "EventID", Num(p.EventID));
    Add(a, "MediaPos", Num(p.MediaPos));
    Add(a, "MouseAction", Num(p.MouseAction));
    Add(a, "Press", Num(p.Press));
    AddPoint(a, {"oP.X", "oP.Y"}, p.oP);
    AddPoint(a, {"mP.X", "mP.Y"}, p.mP);
    return a;
}

TAttrs AttrsOf(const TEventDetailSub &s)
{
    TAttrs a;
    Add(a, "EventID", Num(s.EventID));
    Add(a, "EraseID", Num(s.EraseID));
    AddRect(a, {"BoundRF.X", "BoundRF.Y", "BoundRF.Width", "BoundRF.Height"}, s.BoundRF);
    Add(a, "Angle", Num(s.Angle));
    Add(a, "Size", Num(s.Size));
    return a;
}

void WriteAttrs(QXmlStreamWriter &w, const TAttrs &attrs)
{
    for (const auto &[name, value] : attrs)
        w.writeAttribute(QLatin1StringView(name), value);
}

// The twin: root element (with its attributes), one child per object.
template <class T>
bool WriteTwin(const QString &path, const QString &root, const TAttrs &rootAttrs, const QString &child,
               const TObjectList<T> &list, QString &error)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit. A return before
    // that leaves an existing twin as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("Cannot write %1: %2").arg(path, f.errorString());
        return false;
    }
    QByteArray text;  // written to the file at once: far quicker than element by element
    // Only an estimate to save reallocations: 1000 records reserve 192256 bytes, and longer text
    // still grows the buffer.
    text.reserve(qsizetype(list.Count()) * 192 + 256);
    QXmlStreamWriter w(&text);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(root);
    WriteAttrs(w, rootAttrs);
    for (const T *obj : list) {
        w.writeStartElement(child);
        // The overload of AttrsOf is chosen by the list's type T, so a new kind of twin needs its
        // own AttrsOf.
        WriteAttrs(w, AttrsOf(*obj));
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    // The order counts: after a writer error or a short write, commit is not reached and the old
    // file stays.
    if (w.hasError() || f.write(text) != text.size() || !f.commit()) {
        error = QStringLiteral("Cannot write %1: %2").arg(path, f.errorString());
        return false;
    }
    return true;
}

bool WriteDat(TRecordKind kind, const QString &folder, int slot, QString &error)
{
    // Checked before the slot is used as an index. WriteWithTwin relies on this too, as it looks
    // into EMList[slot] only after WriteDat has succeeded.
    if (slot < 0 || slot >= SlotCount) {
        error = QStringLiteral("Slot %1 is out of range").arg(slot);
        return false;
    }
    if (WriteSlotRecordFile(kind, Native(folder), slot))
        return true;
    error = QStringLiteral("Cannot write %1").arg(Join(folder, FileName(kind, slot)));
    return false;
}

// The record file and its XML twin.
template <class T>
bool WriteWithTwin(TRecordKind kind, const QString &folder, int slot, const char *root, const char *child,
                   const std::array<TObjectList<T>, SlotCount> &lists, const TAttrs &rootAttrs, QString &error)
{
    if (!WriteDat(kind, folder, slot, error))
        return false;
    // The master list decides for every kind: a slot without masters gets its record file but no
    // twin, even if the kind's own list holds something.
    if (EMList[slot].IsEmpty())
        return true;
    const QString n = QString::number(slot);
    const QString xml = FileName(kind, slot).replace(QStringLiteral(".dat"), QStringLiteral(".xml"));
    // The slot number ends both element names: details of slot 3 are written as EDInfo_3 inside
    // EventDetail_3.
    return WriteTwin(Join(folder, xml), QString::fromLatin1(root) + n, rootAttrs, QString::fromLatin1(child) + n,
                     lists[size_t(slot)], error);
}

// ---------------------------------------------------------------- readers

int RecordSize(TRecordKind kind, bool masters432)
{
    switch (kind) {
    // Only the master records have two sizes; for the other kinds masters432 changes nothing here.
    case TRecordKind::EM: return masters432 ? TEMInfo432::RecordSize : TEMInfo::RecordSize;
    case TRecordKind::ED: return TEDInfo::RecordSize;
    case TRecordKind::FreePts: return TFreePenInfo::RecordSize;
    case TRecordKind::ModifyEvent: return TModifyEventInfo::RecordSize;
    case TRecordKind::ErasePts: return TErasePointsInfo::RecordSize;
    case TRecordKind::EDSub: return TEDSubInfo::RecordSize;
    }
    // Reached only for a value outside the enum. It is 1 and not 0 because ReadSlot divides by the
    // result.
    return 1;
}

// Removes the objects from index `from` on whose TouchIndex is no slot.
template <class T>
int DropForeignSlots(TObjectList<T> &list, int from)
{
    int dropped = 0;
    // Runs backwards, so a deletion shifts only objects that were already checked.
    for (int i = list.Count() - 1; i >= from; --i) {
        if (list[i]->TouchIndex >= SlotCount) {
            list.Delete(i);
            ++dropped;
        }
    }
    return dropped;
}

int DropForeign(TRecordKind kind, int slot, int from)
{
    // Masters and modify events are the two kinds checked for a foreign TouchIndex; the others
    // drop nothing.
    if (kind == TRecordKind::EM)
        return DropForeignSlots(EMList[slot], from);
    if (kind == TRecordKind::ModifyEvent)
        return DropForeignSlots(ModifyEventList[slot], from);
    return 0;
}

int CountOf(TRecordKind kind, int slot)
{
    switch (kind) {
    case TRecordKind::EM: return EMList[slot].Count();
    case TRecordKind::ModifyEvent: return ModifyEventList[slot].Count();
    // The other kinds need no count, since DropForeign ignores the start index for them.
    default: return 0;
    }
}

// Checks the file's size, then reads it into the slot's list.
bool ReadSlot(TRecordKind kind, const QString &folder, int slot, bool masters432, QString &error)
{
    const QString path = Join(folder, FileName(kind, slot));
    const QFileInfo fi(path);
    // A missing file simply means that the slot has no records. A broken symbolic link also fails
    // exists(), so it is tested separately and not passed over as missing.
    if (!fi.exists() && !fi.isSymLink())
        return true;
    const int recSize = RecordSize(kind, masters432);
    if (fi.size() > MaxRecordFileSize) {
        error = QStringLiteral("%1: record file too large (%2 bytes)").arg(path).arg(fi.size());
        return false;
    }
    // A remainder means that the last record is incomplete, or that the file has the other master
    // record size. With 40-byte records, 100 bytes would leave 20 over. An empty file passes.
    if (fi.size() % recSize != 0) {
        error = QStringLiteral("%1: truncated record file (%2 bytes is not a whole number of %3-byte records)")
                    .arg(path)
                    .arg(fi.size())
                    .arg(recSize);
        return false;
    }
    // Taken before the read, so that DropForeign checks only what lies behind the objects already
    // in the list.
    const int before = CountOf(kind, slot);
    if (!ReadSlotRecordFile(kind, Native(folder), slot, masters432)) {
        error = QStringLiteral("%1: record file cannot be read or holds too many records").arg(path);
        return false;
    }
    if (const int dropped = DropForeign(kind, slot, before))
        Trace("docstore",
              QStringLiteral("%1: %2 records with a TouchIndex outside 0..9 skipped").arg(path).arg(dropped));
    return true;
}

bool ReadKind(TRecordKind kind, const QString &folder, bool masters432, QString &error)
{
    bool ok = true;
    for (int slot = 0; slot < SlotCount; ++slot) {
        QString e;
        // A bad file does not stop the others: the remaining slots are still read, and the error
        // reported is the first. If slots 2 and 5 fail, the caller gets the text for slot 2 and
        // false.
        if (!ReadSlot(kind, folder, slot, masters432, e)) {
            if (ok)
                error = e;
            ok = false;
        }
    }
    return ok;
}

// ---------------------------------------------------------------- rescaling

struct TScale {
    // Factors from the page size a detail was made on to the board size. From a page 1000 wide to
    // a board 1920 wide sx is 1.92, so x = 100 becomes 192.
    double sx = 1, sy = 1;
    void Point(TMyPoint &p) const
    {
        p.X = RoundHalfEven(p.X * sx);
        p.Y = RoundHalfEven(p.Y * sy);
    }
    void Rect(TMyRect &r) const
    {
        r.X = RoundHalfEven(r.X * sx);
        r.Y = RoundHalfEven(r.Y * sy);
        // Width and height are 16-bit fields. A width of 40000 doubled is 80000, which a plain
        // conversion would wrap to 14464, hence the clamping.
        r.Width = RoundClampTo<uint16_t>(r.Width * sx);
        r.Height = RoundClampTo<uint16_t>(r.Height * sy);
    }
    // Scales the geometry only; PenWidth and Angle stay as they were loaded.
    void Detail(TEventDetail &d) const
    {
        for (TMyPoint *p : {&d.osP, &d.oeP, &d.msP, &d.meP})
            Point(*p);
        Rect(d.OriginRF);
        Rect(d.BoundRF);
        // The page size is scaled with the rest and so becomes the board size. A later pass for
        // the same board then works with factors of 1.
        d.NoteWidth = RoundClampTo<uint16_t>(d.NoteWidth * sx);
        d.NoteHeight = RoundClampTo<uint16_t>(d.NoteHeight * sy);
        for (TPointF &p : d.mRPts)
            p = {float(RoundHalfEven(double(p.X) * sx)), float(RoundHalfEven(double(p.Y) * sy))};
    }
};

// Files keep no corners: a detail whose four mRPts are all zero gets the
// corners of BoundRF (top-left, top-right, bottom-right, bottom-left) turned by
// Angle about the rectangle's middle, as a move or a turn leaves them.
void RebuildCorners(TEventDetail &d)
{
    // One corner that is not zero is enough to keep all four, so corners already set are not
    // computed again.
    for (const TPointF &p : d.mRPts)
        if (p != TPointF{})
            return;
    const TMyRect &b = d.BoundRF;
    const double x1 = double(b.X) + b.Width, y1 = double(b.Y) + b.Height;
    // For X 10, Y 20, Width 100, Height 50 the far corner is (110, 70) and the middle (60, 45).
    // The middle is rounded to whole pixels before the corners are turned about it.
    const TPoint c{RoundHalfEven((double(b.X) + x1) / 2), RoundHalfEven((double(b.Y) + y1) / 2)};
    const std::array<TPoint, 4> corners{TPoint{b.X, b.Y}, TPoint{RoundHalfEven(x1), b.Y},
                                        TPoint{RoundHalfEven(x1), RoundHalfEven(y1)}, TPoint{b.X, RoundHalfEven(y1)}};
    for (size_t k = 0; k < corners.size(); ++k) {
        const TPoint q = RotatePoint(corners[k], c, d.Angle);
        d.mRPts[k] = {float(q.X), float(q.Y)};
    }
}

}  // namespace

// ---------------------------------------------------------------- writers

bool WriteEventMasters(const QString &folder, int slot, const QString &archivePath, QString &error)
{
    // The root element names the archive by its file name without the folder, and carries the day
    // of writing.
    const TAttrs rootAttrs{{"ClassName", QFileInfo(archivePath).fileName()},
                           {"makedate", QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"))}};
    return WriteWithTwin(TRecordKind::EM, folder, slot, "EventMaster_", "EMInfo_", EMList, rootAttrs, error);
}

bool WriteEventDetails(const QString &folder, int slot, QString &error)
{
    return WriteWithTwin(TRecordKind::ED, folder, slot, "EventDetail_", "EDInfo_", EDList, {}, error);
}

bool WriteFreePenPoints(const QString &folder, int slot, QString &error)
{
    return WriteWithTwin(TRecordKind::FreePts, folder, slot, "EventDetail_", "FreePenInfo_", FreePtsList, {}, error);
}

bool WriteModifyEvents(const QString &folder, int slot, QString &error)
{
    // Modify events and erase points get the record file only, without a twin.
    return WriteDat(TRecordKind::ModifyEvent, folder, slot, error);
}

bool WriteErasePoints(const QString &folder, int slot, QString &error)
{
    return WriteDat(TRecordKind::ErasePts, folder, slot, error);
}

bool WriteDetailSubs(const QString &folder, int slot, QString &error)
{
    return WriteWithTwin(TRecordKind::EDSub, folder, slot, "EventDetailSub_", "EDSubInfo_", EDSubList, {}, error);
}

bool WriteSlotRecords(const QString &folder, int slot, const QString &archivePath, QString &error)
{
    // Stops at the first failure, so error describes that one. Files written before it stay in the
    // folder, and the later ones are not written.
    return WriteEventMasters(folder, slot, archivePath, error) && WriteEventDetails(folder, slot, error)
        && WriteFreePenPoints(folder, slot, error) && WriteModifyEvents(folder, slot, error)
        && WriteErasePoints(folder, slot, error) && WriteDetailSubs(folder, slot, error);
}

// Writes slot 0 only. With masters it writes the master, detail and point records; without them,
// just an empty point file. Both ways end with the point twin, an empty modify file and a modify
// twin without children.
bool WriteUpgradedRecords(const QString &folder, const QString &archiveName, QString &error)
{
    const auto emptyFile = [&](const QString &name) {
        QSaveFile f(Join(folder, name));
        // Committing without a write leaves a file of zero bytes, which ReadSlot takes as a slot
        // without records.
        if (f.open(QIODevice::WriteOnly) && f.commit())
            return true;
        error = QStringLiteral("Cannot write %1: %2").arg(Join(folder, name), f.errorString());
        return false;
    };
    // Stands for the empty modify list. Its element type does not show in the file, because no
    // child is written.
    const TObjectList<TFreePenPoints> none;
    if (!EMList[0].IsEmpty()) {
        const TAttrs rootAttrs{{"ClassName", archiveName},
                               {"makedate", QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"))}};
        // The twins are written directly and not through WriteWithTwin, because some element names
        // differ: the details have the root EventDetail here, not EventDetail_0.
        if (!WriteDat(TRecordKind::EM, folder, 0, error)
            || !WriteTwin(Join(folder, QStringLiteral("EM_0.xml")), QStringLiteral("EventMaster_0"), rootAttrs,
                          QStringLiteral("EMInfo_0"), EMList[0], error)
            || !WriteDat(TRecordKind::ED, folder, 0, error)
            || !WriteTwin(Join(folder, QStringLiteral("ED_0.xml")), QStringLiteral("EventDetail"), {},
                          QStringLiteral("EDInfo"), EDList[0], error)
            || !WriteDat(TRecordKind::FreePts, folder, 0, error))
            return false;
    } else if (!emptyFile(FileName(TRecordKind::FreePts, 0))) {
        return false;
    }
    return WriteTwin(Join(folder, QStringLiteral("FreePts_0.xml")), QStringLiteral("EventDetail_"), {},
                     QStringLiteral("FreePenInfo"), FreePtsList[0], error)
        && emptyFile(FileName(TRecordKind::ModifyEvent, 0))
        && WriteTwin(Join(folder, QStringLiteral("ModifyEvent_0.xml")), QStringLiteral("ModifyEvent_0"), {},
                     QStringLiteral("none"), none, error);
}

// ---------------------------------------------------------------- readers

bool ReadEventMasters(const QString &folder, QString &error) { return ReadKind(TRecordKind::EM, folder, false, error); }
bool ReadEventMasters432(const QString &folder, QString &error)
{
    // Same files as ReadEventMasters, but measured and read with the TEMInfo432 record layout.
    return ReadKind(TRecordKind::EM, folder, true, error);
}
bool ReadEventDetails(const QString &folder, QString &error) { return ReadKind(TRecordKind::ED, folder, false, error); }
bool ReadFreePenPoints(const QString &folder, QString &error)
{
    return ReadKind(TRecordKind::FreePts, folder, false, error);
}
bool ReadModifyEvents(const QString &folder, QString &error)
{
    return ReadKind(TRecordKind::ModifyEvent, folder, false, error);
}
bool ReadErasePoints(const QString &folder, QString &error)
{
    return ReadKind(TRecordKind::ErasePts, folder, false, error);
}
bool ReadDetailSubs(const QString &folder, QString &error)
{
    return ReadKind(TRecordKind::EDSub, folder, false, error);
}

bool ReadAllRecords(const QString &folder, bool masters432, QString &error)
{
    bool ok = true;
    // The kinds are reached by casting the counter, so the enum's values must run from 0 to
    // RecordKindCount - 1 without gaps. As in ReadKind, a failure does not stop the rest and the
    // first error is kept.
    for (int k = 0; k < RecordKindCount; ++k) {
        QString e;
        if (!ReadKind(TRecordKind(k), folder, masters432, e)) {
            if (ok)
                error = e;
            ok = false;
        }
    }
    return ok;
}

// ---------------------------------------------------------------- name lists

bool WriteNameList(const QString &path, const QStringList &names, QString &error)
{
    std::string text;
    // Every name ends with a line break, the last one too; ReadNameList drops the empty piece this
    // leaves after splitting.
    for (const QString &n : names)
        text += cp::ToAnsi(n) + "\r\n";
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text.data(), qint64(text.size())) != qint64(text.size())
        || !f.commit()) {
        error = QStringLiteral("Cannot write %1: %2").arg(path, f.errorString());
        return false;
    }
    return true;
}

bool IsPlainListName(const QString &name)
{
    // Two dots are refused anywhere, so "a..b" fails as well as "..", while "page 1.bmp" passes.
    // An empty name fails too, which makes ReadNameList reject blank lines inside a list.
    if (name.isEmpty() || name.contains(QStringLiteral("..")))
        return false;
    for (QChar c : name)
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}

bool ReadNameList(const QString &path, QStringList &names, QString &error)
{
    // Cleared first and filled only at the very end, so after a failure the caller has an empty
    // list and not a part of one.
    names.clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Cannot read %1: %2").arg(path, f.errorString());
        return false;
    }
    // One byte beyond the limit is asked for, so a file that is too large shows itself without
    // being read whole.
    const QByteArray bytes = f.read(MaxNameListSize + 1);
    if (bytes.size() > MaxNameListSize) {
        error = QStringLiteral("%1: name list too large").arg(path);
        return false;
    }
    // Splitting always gives at least one piece, so last() is valid even for an empty file, which
    // ends as an empty list and success. "a.bmp", CR LF, "b.bmp", CR LF splits into three pieces,
    // of which the empty third is removed.
    QStringList lines = cp::FromAnsi(std::string_view(bytes.constData(), size_t(bytes.size()))).split(u'\n');
    if (lines.last().isEmpty())
        lines.removeLast();  // the break after the last line
    for (int i = 0; i < lines.size(); ++i) {
        // Lines may end in LF or CR LF. The CR must go before the check, which refuses control
        // characters.
        if (lines[i].endsWith(u'\r'))
            lines[i].chop(1);
        if (!IsPlainListName(lines[i])) {
            error = QStringLiteral("%1: line %2 is not a plain file name").arg(path).arg(i + 1);
            return false;
        }
    }
    names = lines;
    return true;
}

// ---------------------------------------------------------------- rescaling

void RescaleLoadedObjects(int boardWidth, int boardHeight)
{
    for (int slot = 0; slot < SlotCount; ++slot) {
        // The slot's first detail and its points by EventID, looked up once.
        std::vector<TEventDetail *> detailOf(MaxEventsPerSlot, nullptr);
        // Runs backwards so that the first detail with an EventID wins: of two with the same
        // number at 2 and 5, the one at 5 is entered first and then replaced by the one at 2.
        for (int i = EDList[slot].Count() - 1; i >= 0; --i)
            detailOf[EDList[slot][i]->EventID] = EDList[slot][i];
        std::vector<std::vector<TFreePenPoints *>> pointsOf(MaxEventsPerSlot);
        for (TFreePenPoints *p : FreePtsList[slot])
            pointsOf[p->EventID].push_back(p);
        for (const TEventMaster *em : EMList[slot]) {
            if (!IsDrawableKind(em->Kind))
                continue;
            // The table covers this slot's own details. A master whose TouchIndex names another
            // slot is looked up through FindEventDetail instead.
            TEventDetail *d = em->TouchIndex == slot ? detailOf[em->EventID] : FindEventDetail(em);
            if (!d || d->Deleted)
                continue;
            // Without a page size the factors below would divide by zero, so the detail keeps its
            // loaded geometry.
            if (d->NoteWidth == 0 || d->NoteHeight == 0) {
                Trace("docstore",
                      QStringLiteral("detail %1 of slot %2 has no page size: not rescaled").arg(d->EventID).arg(slot));
                continue;
            }
            // Must come before the scaling: the corners are made from the unscaled BoundRF and
            // then scaled together with it.
            RebuildCorners(*d);
            const TScale s{double(boardWidth) / d->NoteWidth, double(boardHeight) / d->NoteHeight};
            s.Detail(*d);
            // The pen points are scaled for the free pen and the brush only, with the same factors
            // as their detail, so strokes and rectangle stay together.
            if (em->Kind != ekFree && em->Kind != ekBrush)
                continue;
            for (TFreePenPoints *p : pointsOf[d->EventID]) {
                s.Point(p->oP);
                s.Point(p->mP);
            }
        }
    }
}

}  // namespace scrivo::docstore
