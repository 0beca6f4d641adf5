// Entering 4.3 contents at any position: the rewind, the page rebuild behind
// the seeks (every event of the note up to the position drawn at once),
// jumps between play ranges, play time, and the note-time queries.
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "foundation/colors.h"
#include "platform/paths.h"
#include "platform/rounding.h"
#include "platform/trace.h"
#include "player/modules/draw43.h"
#include "player/modules/load43.h"
#include "player/modules/module43.h"
#include "player/modules/playback_state.h"
#include "player/modules/view_math.h"

namespace player {

namespace {

constexpr QImage::Format kFormat = QImage::Format_ARGB32_Premultiplied;

// Relies on the order of TEventKind: each kind from ekMove through ekDel counts as a change to
// existing objects.
bool IsModifyKind(TEventKind k) { return k >= ekMove && k <= ekDel; }
// ekFreeEraser is tested by itself because it lies outside the ekImage to ekEArrow range.
bool IsWholeKind(TEventKind k) { return (k >= ekImage && k <= ekEArrow) || k == ekFreeEraser; }

// The note file shown at pos: that of the last event of touch 0 at or before it.
QString NoteFileAt43(const TTouches43 &touches, double pos)
{
    const TEventMaster *last = nullptr;
    // The scan runs to the end of the list, so the last match in list order wins. With events at
    // 0, 5 and 9 and pos 7, the one at 5 names the note; with no match the name stays empty.
    for (const TEventMaster &EM : touches[0].EMList43)
        if (double(EM.MediaPos) <= pos)
            last = &EM;
    return last ? NoteNameOf43(*last) + QStringLiteral(".jpg") : QString();
}

// The page image of a note file; a blank page in the note colour when it
// does not load (ok false then).
QImage PageImage43(const QString &file, bool &ok)
{
    QImage img;
    // An empty name, a name that is not plain and a file that fails to load all leave img null and
    // end in the blank page below.
    if (!file.isEmpty() && scrivo::paths::IsPlainName(file))
        img = QImage(WorkDir + file);
    ok = !img.isNull();
    if (ok)
        return img.convertToFormat(kFormat);
    // A size of 0 would make a null QImage that cannot be filled or painted on, hence the lower
    // bound of 1.
    const int w = std::clamp(int(ContentsHeader.CanvasWidth), 1, kViewCoordLimit);
    const int h = std::clamp(int(ContentsHeader.CanvasHeight), 1, kViewCoordLimit);
    QImage blank(w, h, kFormat);
    blank.fill(PenColorToQColor(ContentsHeader.NoteColor, 255));
    return blank;
}

// The note's base picture drawn into CopyBmp where the view shows the note.
void BaseIntoCopy()
{
    if (CopyBmp.isNull() || BaseBmp.isNull())
        return;
    QRect r;
    // A portrait picture takes the full width from the top, and what is too tall is cut off. A 600
    // x 800 base on a 300 x 200 copy gets h = 800 * 300 / 600 = 400, so only its upper half shows.
    if (BaseBmp.height() > BaseBmp.width()) {
        const int h = scrivo::RoundHalfEven(double(BaseBmp.height()) * CopyBmp.width() / BaseBmp.width());
        r = QRect(0, 0, CopyBmp.width(), h);
    } else {
        r = CenteredViewRect(BaseBmp.size(), CopyBmp.size());
    }
    QPainter p(&CopyBmp);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(r, BaseBmp);
}

}  // namespace

void TModule43::RewindContents43()
{
    ZoomFactor = 1;
    Host.ResizeMemBmp(ContentsHeader.CanvasWidth, ContentsHeader.CanvasHeight, ContentsHeader.NoteColor);
    ResetLiveStrokes43();
    int32_t before = 0;
    for (const TEventMaster &EM : Touches43[0].EMList43) {
        // Counts the entries at -1 that stand before the starting event; if there is no ekStartRec
        // at 0, the loop counts them over the whole list and opens no note.
        if (EM.MediaPos == -1)
            ++before;
        if (EM.MediaPos == 0 && EM.Kind == ekStartRec) {
            Host.ClearNoteCache();
            OpenNote43(NoteNameOf43(EM));
            break;
        }
    }
    // Touch 0 resumes behind its entries at -1, while the other touches start at their first
    // event.
    PlayIndex43 = {before, 0, 0, 0};
}

void TModule43::ResetDrawnFlags43()
{
    for (TTouchLists43 &t : Touches43) {
        for (TFreePenPoints &P : t.FreePtsList43)
            P.Drawed = false;
        for (TErasePoints &P : t.ErasePtsList43)
            P.Drawed = false;
    }
}

void TModule43::JumpContents43(bool isFromNoteList, double pos)
{
    Q_UNUSED(pos);
    ResetDrawnFlags43();
    ResetLiveStrokes43();
    if (!RebuildPage43())
        scrivo::Trace("player", QStringLiteral("page image missing: %1").arg(CurrentNoteFile));
    // Replaces only NoteBmp; BaseBmp, CopyBmp and the play indexes keep what RebuildPage43 gave
    // them. If the image does not load, the rebuilt page stays.
    if (!Simulating && Paused && isFromNoteList) {
        // The note's finished image, made for its thumbnail.
        const int sel = Host.SelectedNoteIndex();
        if (sel >= 0 && sel < NotesList.size() && scrivo::paths::IsPlainName(NotesList.at(sel))) {
            const QImage img(CacheDir + NotesList.at(sel));
            if (!img.isNull())
                NoteBmp = img.convertToFormat(kFormat);
        }
    }
    Host.InvalidateNoteViews();
}

void TModule43::JumpContentsSimulate43(bool isFromNoteList, double pos)
{
    Q_UNUSED(pos);
    ResetDrawnFlags43();
    ResetLiveStrokes43();
    RebuildPageSimulate43();
    if (!Simulating && Paused) {
        const int sel = Host.SelectedNoteIndex();
        // Without a valid selection from the note list, the plain page image of the current note
        // is loaded instead of its thumbnail.
        const QString file = isFromNoteList && sel >= 0 && sel < NotesList.size() ? CacheDir + NotesList.at(sel)
                                                                                  : WorkDir + CurrentNoteFile;
        const QImage img(file);
        if (!img.isNull())
            NoteBmp = img.convertToFormat(kFormat);
        Host.InvalidateNoteViews();
        Host.ScrollNotesToTop();
    }
}

void TModule43::RecreateViewBitmap43(bool simulate)
{
    Host.RecreateViewBitmap(simulate);
    // CopyBmp must match ViewBmp in size. A new QImage has undefined pixels, so it is filled
    // before anything is drawn on it.
    if (!ViewBmp.isNull() && CopyBmp.size() != ViewBmp.size()) {
        CopyBmp = QImage(ViewBmp.size(), kFormat);
        CopyBmp.fill(Qt::white);
    }
}

// Draws the page for the current media position in one pass, and leaves the play indexes and
// cursors so that playback can go on from there. Returns false if the page image did not load; the
// events are then drawn on the blank page.
bool TModule43::RebuildPage43()
{
    Host.SetBusyCursor(true);
    const double pos = Host.MediaPosition();
    if (TotalPlayTime != 0)
        ShowPlayRangeTime43(pos);
    else
        Host.SetTimeText(Host.MediaPositionString());
    RecreateViewBitmap43(false);
    const QString note = NoteFileAt43(Touches43, pos);
    CurrentNoteFile = note;
    if (const int line = int(NotesList.indexOf(note)); line >= 0 && !note.isEmpty())
        Host.SetCurrNote(line);
    bool ok = false;
    QImage T = PageImage43(note, ok);
    // T is painted on below, while page stays clean because QImage detaches on write.
    // Modifications start again from it.
    const QImage page = T;
    BaseBmp = T.copy();
    PlayIndex43 = {};
    // Neighbouring events mostly share their note: its name is converted once.
    std::string lastName;
    bool lastOnNote = false;
    const auto onNote = [&](const TEventMaster &EM) {
        // The test for an empty lastName forces a conversion on the first event, when lastOnNote
        // has not been worked out yet.
        if (EM.NoteName != lastName || lastName.empty()) {
            lastName = EM.NoteName;
            lastOnNote = NoteNameOf43(EM) + QStringLiteral(".jpg") == note;
        }
        return lastOnNote;
    };
    for (int t = 0; t < ReplayedTouches43; ++t) {
        for (const TEventMaster &listed : Touches43[size_t(t)].EMList43) {
            if (!(double(listed.MediaPos) <= pos))
                continue;
            // Counted ahead of the next test, so events at 0 or on other notes also count as
            // played although they are not drawn.
            ++PlayIndex43[size_t(t)];
            if (listed.MediaPos == 0 || !onNote(listed))
                continue;
            // A copy, since TouchIndex must name the list the event came from and the stored event
            // stays unchanged.
            TEventMaster EM = listed;
            EM.TouchIndex = uint8_t(t);
            if (IsWholeKind(EM.Kind)) {
                DrawEventWhole43(*this, T, EM, true);
            } else if (IsModifyKind(EM.Kind)) {
                // A modification drops all that was drawn so far and redraws the objects from the
                // entries with the same MediaPos. An object without such an entry is gone from the
                // page: if strokes A and B were drawn and only B has an entry, B alone remains.
                T = page.copy();
                for (const TModifyEvent &ME : Touches43[0].ModifyEventList43)
                    if (ME.MediaPos == EM.MediaPos && ME.Kind >= ekImage && ME.Kind <= ekEArrow)
                        if (const TEventDetail *ED = FindModifiedDetail43(Touches43, ME))
                            RenderModified43(*this, T, ME.Kind, *ED, ME, EM);
            }
        }
        EDCursor43[size_t(t)] = FreePtsCursor43[size_t(t)] = ErasePtsCursor43[size_t(t)] = 0;
    }
    NoteBmp = std::move(T);
    CopyRefreshHold = 2;
    BaseIntoCopy();
    Host.SetBusyCursor(false);
    return ok;
}

// The lighter counterpart of RebuildPage43: it counts the events up to pos but draws none, so
// NoteBmp holds the bare page image, and BaseBmp is not touched.
bool TModule43::RebuildPageSimulate43()
{
    Host.SetBusyCursor(true);
    const double pos = Host.MediaPosition();
    Host.SetTimeText(Host.MediaPositionString());
    RecreateViewBitmap43(true);
    const QString note = NoteFileAt43(Touches43, pos);
    CurrentNoteFile = note;
    if (const int line = int(NotesList.indexOf(note)); line >= 0 && !note.isEmpty())
        Host.SetCurrNote(line);
    bool ok = false;
    QImage T = PageImage43(note, ok);
    for (int t = 0; t < ReplayedTouches43; ++t) {
        const auto &events = Touches43[size_t(t)].EMList43;
        PlayIndex43[size_t(t)] = int32_t(std::count_if(
            events.begin(), events.end(), [pos](const TEventMaster &EM) { return double(EM.MediaPos) <= pos; }));
        EDCursor43[size_t(t)] = FreePtsCursor43[size_t(t)] = ErasePtsCursor43[size_t(t)] = 0;
    }
    NoteBmp = std::move(T);
    Host.InvalidateNoteViews();
    Host.SetBusyCursor(false);
    return ok;
}

void TModule43::ShowPlayRangeTime43(double x)
{
    const double t = PlayRangeTime(PlayRanges, x);
    Host.SetTrackerValue(t);
    Host.SetTimeText(HMSText(t));
}

// NoteIndex counts from 1 here, but from 0 in GetNotePos43. Text keeps its old value if the index
// is out of range or no event opens the note.
void TModule43::GetNoteTime43(int NoteIndex, QString &Text)
{
    if (NoteIndex < 1 || NoteIndex > NotesList.size())
        return;
    const QString &file = NotesList.at(NoteIndex - 1);
    for (const TEventMaster &EM : Touches43[0].EMList43) {
        if ((EM.Kind != ekNoteChange && EM.Kind != ekStartRec) || NoteNameOf43(EM) + QStringLiteral(".jpg") != file)
            continue;
        // The search goes on after an entry at -1, so a later event with a real position replaces
        // the dashes.
        if (EM.MediaPos == -1) {
            Text = QStringLiteral("--:--");
            continue;
        }
        Text = Host.MediaPosToTimeStr(EM.MediaPos);
        return;
    }
}

double TModule43::GetNotePos43(int NoteIndex)
{
    if (NoteIndex < 0 || NoteIndex >= NotesList.size())
        return -1;
    const QString &file = NotesList.at(NoteIndex);
    // Positions of 0 and below are passed over, so a note opened only at 0 gives -1, just as an
    // invalid index does.
    for (const TEventMaster &EM : Touches43[0].EMList43)
        if ((EM.Kind == ekNoteChange || EM.Kind == ekStartRec) && EM.MediaPos > 0
            && NoteNameOf43(EM) + QStringLiteral(".jpg") == file)
            return EM.MediaPos;
    return -1;
}

void SecondsToHMS(double x, int &hours, int &minutes, int &seconds)
{
    // Written as a negated test so that NaN becomes 0 as well as negative values.
    if (!(x > 0))
        x = 0;
    // Keeps the hours within int: 1e9 seconds are 277777 hours.
    x = std::min(x, 1e9);
    hours = int(x / 3600);
    // Fractions are cut off, not rounded: 3725.9 gives 1 hour, r = 125.9, 2 minutes and 5 seconds,
    // which HMSText shows as 1:02:05.
    const double r = x - hours * 3600.0;
    minutes = int(r / 60);
    seconds = int(r - minutes * 60.0);
}

QString HMSText(double x)
{
    int h = 0, m = 0, s = 0;
    SecondsToHMS(x, h, m, s);
    return QString::asprintf("%d:%.2d:%.2d", h, m, s);
}

double PlayRangeTime(const std::vector<TPlayRange> &ranges, double x)
{
    // A single range is not clamped: x before its start gives a negative time, and x past its end
    // gives more than its length.
    if (ranges.size() == 1)
        return x - ranges.front().StartPos;
    double before = 0;  // play time of the ranges that end before x
    // Needs the ranges in ascending order. With 10 to 20 and 30 to 45, x = 25 lies in the gap and
    // gives 10, x = 35 gives 10 + 5 = 15, and x = 50 gives the full 25. No ranges give 0.
    for (const TPlayRange &r : ranges) {
        if (x < r.StartPos)
            return before;
        if (x <= r.EndPos)
            return before + (x - r.StartPos);
        before += r.EndPos - r.StartPos;
    }
    return before;
}

}  // namespace player
