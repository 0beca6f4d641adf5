/*
 * Reads the text and record members of a work folder into the player's own lists. For each touch,
 * six record files pass through ReadRecords, which loads a storage stream, walks it from the first
 * record and appends what the matching converter makes of each one. Text lines and play ranges
 * have their own readers with limits on size and count. Nothing is shared between calls: the
 * public readers clear the caller's lists first, so a missing file leaves them empty.
 */
#include "player/modules/load43.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "foundation/record_streams.h"
#include "platform/codepage.h"
#include "platform/ini_file.h"
#include "platform/trace.h"

namespace player {

namespace {

// Player objects from records: every field as stored (ToMaster and the like
// only bring kinds and pointer actions into their enumerations).
TEventMaster Master(const TEMInfo &r)
{
    // The leading :: names the record layer's type; inside this namespace the plain name means the
    // player's type, which is the one returned.
    const ::TEventMaster f = ToMaster(r);
    // Designated initialisers must follow the order in which the struct declares its fields, so
    // reordering TEventMaster means reordering this list.
    return {.MediaPos = f.MediaPos,
            .Kind = TEventKind(f.Kind),
            .StrData = f.StrData,
            .EventID = f.EventID,
            .Scale = f.Scale,
            .VScroll = f.VScroll,
            .HScroll = f.HScroll,
            .TouchIndex = f.TouchIndex,
            .NoteName = f.NoteName};
}

TEventDetail Detail(const TEDInfo &r)
{
    const ::TEventDetail f = ToDetail(r);
    return {.EventID = f.EventID,
            .osP = f.osP,
            .oeP = f.oeP,
            .msP = f.msP,
            .meP = f.meP,
            .OriginRF = f.OriginRF,
            .BoundRF = f.BoundRF,
            .PenColor = f.PenColor,
            .PenWidth = f.PenWidth,
            .Angle = f.Angle,
            .Deleted = f.Deleted,
            .Transparent = f.Transparent,
            .NoteWidth = f.NoteWidth,
            .NoteHeight = f.NoteHeight,
            .isTablet = f.isTablet};
}

TFreePenPoints PenPoint(const TFreePenInfo &r)
{
    const ::TFreePenPoints f = ToFreePenPoints(r);
    // Drawed is not taken from the record: a freshly loaded point counts as not yet drawn.
    return {.EventID = f.EventID,
            .MediaPos = f.MediaPos,
            .MouseAction = TMouseBtn(f.MouseAction),
            .Press = f.Press,
            .oP = f.oP,
            .mP = f.mP,
            .Drawed = false};
}

TModifyEvent Modify(const TModifyEventInfo &r)
{
    const ::TModifyEvent f = ToModifyEvent(r);
    return {.MediaPos = f.MediaPos,
            .DetailID = f.DetailID,
            .Kind = TEventKind(f.Kind),
            .BoundRF = f.BoundRF,
            .msP = f.msP,
            .meP = f.meP,
            .StrData = f.StrData,
            .Angle = f.Angle,
            .TouchIndex = f.TouchIndex};
}

TErasePoints ErasePoint(const TErasePointsInfo &r)
{
    const ::TErasePoints f = ToErasePoints(r);
    return {.EventID = f.EventID,
            .MouseAction = TMouseBtn(f.MouseAction),
            .MediaPos = f.MediaPos,
            .oP = f.oP,
            .Drawed = false};
}

TEventDetailSub DetailSub(const TEDSubInfo &r)
{
    const ::TEventDetailSub f = ToDetailSub(r);
    return {.EventID = f.EventID, .EraseID = f.EraseID, .BoundRF = f.BoundRF, .Angle = f.Angle, .Size = f.Size};
}

// Every record of one file, turned into player objects by make, appended to list.
template <class Storage, class T, class Make>
void ReadRecords(const QString &path, std::vector<T> &list, Make make)
{
    // A missing file is ordinary and passes without a trace; a file that exists but is refused is
    // traced. Either way the list is left as it was.
    if (!QFileInfo::exists(path))
        return;
    Storage stream;
    if (!stream.LoadRecFromFile(path.toStdString())) {
        scrivo::Trace("player", QStringLiteral("record file refused: %1").arg(path));
        return;
    }
    stream.GoFirst();
    const int count = stream.RecCount();
    list.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        // The held record is converted before GoNext moves the stream to the next one.
        list.push_back(make(stream.Held()));
        stream.GoNext();
    }
}

// The name is joined on directly, so workDir has to end with a separator.
QString TouchFile(const QString &workDir, TRecordKind kind, int touch)
{
    return workDir + QString::fromStdString(RecordFileName(kind, touch));
}

}  // namespace

QString NoteNameOf43(const TEventMaster &EM)
{
    // The length comes from NoteName itself, so the conversion does not depend on a terminating
    // zero.
    return scrivo::cp::FromAnsi(std::string_view(EM.NoteName.data(), EM.NoteName.size()));
}

bool LoadTextLines43(const QString &path, QStringList &lines)
{
    lines.clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxTextMember)
        return false;
    // Asks for one byte more than allowed, so a file that turns out longer than size() reported is
    // still caught. Exactly 16777216 bytes pass, and one more is refused.
    const QByteArray bytes = f.read(kMaxTextMember + 1);
    if (bytes.size() > kMaxTextMember)
        return false;
    QString text = bytes.startsWith("\xEF\xBB\xBF")
        ? QString::fromUtf8(bytes.mid(3))
        : scrivo::cp::FromAnsi(std::string_view(bytes.constData(), size_t(bytes.size())));
    // Only the pair is replaced; a CR standing alone stays inside its line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines = text.split(QLatin1Char('\n'));
    // Drops the empty piece behind a final line end: "a\nb\n" gives two lines, while "a\n\n" keeps
    // one empty line after a. An empty file gives no lines and still returns true.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return true;
}

void ReadTouchFiles43(const QString &workDir, TTouches43 &touches)
{
    for (int t = 0; t < ReplayedTouches43; ++t) {
        TTouchLists43 &l = touches[size_t(t)];
        // ReadRecords appends, so without this a second load would add to the old records.
        l.Clear();
        ReadRecords<TEMStorage>(TouchFile(workDir, TRecordKind::EM, t), l.EMList43, Master);
        ReadRecords<TEDStorage>(TouchFile(workDir, TRecordKind::ED, t), l.EDList43, Detail);
        ReadRecords<TFreePenStorage>(TouchFile(workDir, TRecordKind::FreePts, t), l.FreePtsList43, PenPoint);
        ReadRecords<TModifyEventStorage>(TouchFile(workDir, TRecordKind::ModifyEvent, t), l.ModifyEventList43, Modify);
        ReadRecords<TErasePointsStorage>(TouchFile(workDir, TRecordKind::ErasePts, t), l.ErasePtsList43, ErasePoint);
        ReadRecords<TEDSubStorage>(TouchFile(workDir, TRecordKind::EDSub, t), l.EDSubList43, DetailSub);
    }
}

void ReadPlayRanges43(const QString &workDir, std::vector<TPlayRange> &ranges, double &total)
{
    ranges.clear();
    total = 0;
    const QString path = workDir + QStringLiteral("PlayRange.dat");
    if (!QFileInfo::exists(path))
        return;
    const TIniFile ini(path);
    // Only the upper side is capped; with a zero or negative count the loop below does not run.
    const int count = std::min(ini.ReadInteger(QStringLiteral("Range"), QStringLiteral("Count"), 0), kMaxPlayRanges);
    for (int n = 1; n <= count; ++n) {
        const QString track = QStringLiteral("Track%1").arg(n);
        // Positions are stored in tenths: 125 becomes 12.5. A missing section reads as 0 to 0 and
        // is still added, which keeps range n at index n - 1.
        const TPlayRange r{.StartPos = ini.ReadInteger(track, QStringLiteral("StartPos"), 0) / 10.0,
                           .EndPos = ini.ReadInteger(track, QStringLiteral("EndPos"), 0) / 10.0};
        ranges.push_back(r);
        total += r.EndPos - r.StartPos;
    }
}

}  // namespace player
