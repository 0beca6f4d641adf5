// Entering 4.1.18 contents at any position: the rewind, the seek (the note
// shown there rebuilt with the latest state of its drawings at once) and
// the note-time queries.
#include <QFileInfo>

#include <cmath>

#include "platform/codepage.h"
#include "platform/paths.h"
#include "player/modules/module41181.h"
#include "player/modules/playback_state.h"

namespace player {

namespace {

// Kinds of main events that have a header of their own in the time line.
bool CountsInTimeLine(TDrawTool k)
{
    // The range tests rely on the declaration order of TDrawTool, so a kind inserted between these
    // bounds is counted as a header too. RebuildToPosition41181 uses this to work out the play
    // index.
    return k == ntBackground || (k >= ntSelect && k <= ntDelAll) || (k >= ntZoom && k <= ntMoveAll);
}

}  // namespace

// Only the first background or note change at exactly 0 opens a note; with none, no note is
// opened. The canvas takes its size and the strokes are reset before that, and the play indices
// start again from zero.
void TModule41181::RewindContents41181()
{
    ZoomFactor = 1;
    Host.ClearNoteCache();
    Host.ResizeMemBmp(ContentsHeader.CanvasWidth, ContentsHeader.CanvasHeight, ContentsHeader.NoteColor);
    ResetStrokes41181();
    for (const TDrawObj &e : DrawObjList) {
        if (e.MediaPos == 0 && (e.Kind == ntBackground || e.Kind == ntNoteChange)) {
            OpenNote41181(e);
            break;
        }
    }
    PlayIndex41 = {};
}

// In the module's own lists, items before pos keep their marks: with pos 10, a detail at 9.9 stays
// drawn and one at 10 can be replayed. The negated test also clears items whose time is NaN. The
// lists of users from 1 up are cleared whole, whatever their times.
void TModule41181::ResetDrawnFlags(double pos)
{
    for (TRecDetailObj &d : RecDetailList)
        if (!(d.MediaPos < pos)) {
            d.Deleted = false;
            d.Drawed = false;
        }
    for (TRecPoints &p : RecPointsList)
        if (!(p.MediaPos < pos))
            p.Drawed = false;
    for (int user = 1; user < UserCount41; ++user) {
        for (TRecDetailObj &d : Users41[size_t(user)].RecDetailList)
            d.Deleted = d.Drawed = false;
        for (TRecPoints &p : Users41[size_t(user)].RecPointsList)
            p.Drawed = false;
    }
}

// Pos only chooses the note opened first; the rebuild that follows reads the position from the
// media player.
void TModule41181::JumpContents41181(bool isFromNoteList, double Pos)
{
    ResetStrokes41181();
    if (!DrawObjList.empty()) {
        size_t at = DrawObjList.size() - 1;
        for (size_t i = 0; i < DrawObjList.size(); ++i)
            if (DrawObjList[i].MediaPos >= Pos) {
                // With events at 0, 5 and 9 and Pos 6, index 2 is opened, or index 1 when
                // simulating. A Pos after all events leaves the last one chosen.
                at = Simulating && i > 0 ? i - 1 : i;
                break;
            }
        OpenNote41181(DrawObjList[at]);
    }
    // The marks must be cleared before the rebuild, because the rebuild sets Drawed again for
    // details that lie before the position.
    ClearReplayMarks41181();
    RebuildToPosition41181();
    if (!Simulating && Paused && isFromNoteList) {
        // The note as it was left; a note never cached keeps the rebuilt page.
        const QString cached = scrivo::paths::IsPlainName(CurrentNoteFile41181)
            ? FindFile41181(CacheDir, CurrentNoteFile41181)
            : QString();
        if (!cached.isEmpty()) {
            const QImage img(cached);
            // A cached picture that does not load leaves the rebuilt page in place.
            if (!img.isNull())
                NoteBmp = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        }
    }
    Host.InvalidateNoteViews();
    Host.ScrollNotesToTop();
}

void TModule41181::ClearReplayMarks41181()
{
    for (TUserLists41 &u : Users41) {
        for (TRecDetailObj &d : u.RecDetailList)
            d.Deleted = d.Drawed = false;
        for (TRecPoints &p : u.RecPointsList)
            p.Drawed = false;
    }
}

void TModule41181::RebuildToPosition41181()
{
    // The destructor does the closing work however the function is left. Being declared first, the
    // object is destroyed after the index and scope below, so the cursor stays busy until the
    // rebuild is over.
    struct TCursor {
        TModule41181 &M;
        explicit TCursor(TModule41181 &m) : M(m) { M.PlaybackHost().SetBusyCursor(true); }
        ~TCursor()
        {
            M.PlaybackHost().InvalidateNoteViews();
            for (int32_t &i : M.PlayIndex41)
                if (i == -1)
                    i = 0;
            M.PlaybackHost().SetBusyCursor(false);
        }
        TCursor(const TCursor &) = delete;
        TCursor &operator=(const TCursor &) = delete;
    } const cursor(*this);
    const double P = Host.MediaPosition();
    Host.SetTimeText(Host.MediaPositionString());
    Host.RecreateViewBitmap(false);
    Host.ResizeCanvasBmp(false);
    PlayIndex41[0] = 0;
    ResetStrokes41181();
    const TDrawObj *last = nullptr;
    // There is no break, so the last match in list order decides the page. Events before the
    // recording, at -1, can choose it too, although the replay below skips them.
    for (const TDrawObj &e : DrawObjList)
        if (e.MediaPos <= P)
            last = &e;
    // Before every event: a blank note in the canvas size and note colour.
    const std::string name = last ? last->BGName : std::string();
    NoteBmp = LoadNoteImage41181(last ? FindFile41181(WorkDir, scrivo::cp::FromAnsi(name)) : QString());
    if (last) {
        // The index is declared before the scope that publishes its address in rebuild_, so it
        // outlives that scope.
        TRebuildIndex41181 index;
        const TRebuildScope41181 scope(*this, index, P);
        // Events are applied in list order, and only those of the chosen page, so a deletion
        // affects just what was drawn before it.
        for (const TDrawObj &e : DrawObjList) {
            if (!(e.MediaPos > -1) || !(e.MediaPos <= P) || e.BGName != name)
                continue;
            if (IsDrawKind(e.Kind)) {
                DrawEventUpTo41181(e, false, P);
            } else if (e.Kind == ntDelAll) {
                ApplyDelAll41181(e, true, P);
            } else if (e.Kind == ntDel) {
                ApplyDel41181(e);
            } else if (e.Kind == ntMoveAll) {
                OpenNote41181(e);
                Host.RecreateViewBitmap(false);
                Host.ResizeCanvasBmp(false);
                DrawUndrawnDetails41181(e, P);
            }
        }
    }
    // The index counts the entries strictly before P, so one exactly at P is still to be played.
    // With P 10, a background at 0 and details at 2 and 10, it becomes 2. Moves of the whole page
    // count by their header alone, not again by their detail.
    int32_t index = 0;
    for (const TRecDetailObj &d : RecDetailList)
        if (d.MediaPos < P && d.SubKind != ntMoveAll)
            ++index;
    for (const TDrawObj &e : DrawObjList)
        if (e.MediaPos > -1 && e.MediaPos < P && CountsInTimeLine(e.Kind))
            ++index;
    PlayIndex41[0] = index;
}

TModule41181::TRebuildScope41181::TRebuildScope41181(TModule41181 &m, TRebuildIndex41181 &index, double Pos)
    : M(m), Outer(m.rebuild_)
{
    index.Pos = Pos;
    // Later details overwrite earlier ones with the same EventID, which leaves the last in list
    // order. The stored pointers lead into RecDetailList, so that list must not grow or shrink
    // while the index is in use.
    for (TRecDetailObj &d : M.RecDetailList)
        if (d.MediaPos <= Pos && d.SubKind != ntMoveAll)
            index.LastDetail[d.EventID] = &d;
    for (size_t i = 0; i < M.RecPointsList.size(); ++i)
        index.Points[M.RecPointsList[i].DetailParentNum].push_back(i);
    M.rebuild_ = &index;
}

void TModule41181::DrawEventUpTo41181(const TDrawObj &event, bool live, double Pos)
{
    TRecDetailObj *last = nullptr;
    // The index holds only for the position it was built for; any other Pos takes the full scan
    // below, which finds the same last detail.
    if (rebuild_ && rebuild_->Pos == Pos) {
        // The marks are the same for every event of the rebuild: set once.
        if (!rebuild_->Marked) {
            for (TRecDetailObj &d : RecDetailList)
                if (d.MediaPos < Pos && d.SubKind != ntMoveAll)
                    d.Drawed = true;
            rebuild_->Marked = true;
        }
        const auto it = rebuild_->LastDetail.find(event.EventID);
        if (it != rebuild_->LastDetail.end())
            last = it->second;
    } else {
        for (TRecDetailObj &d : RecDetailList) {
            if (!(d.MediaPos <= Pos) || d.SubKind == ntMoveAll)
                continue;
            // A detail exactly at Pos is left to the step that applies its header.
            if (d.MediaPos < Pos)
                d.Drawed = true;
            if (d.EventID == event.EventID)
                last = &d;
        }
    }
    // Only the event's last detail up to Pos is drawn. NoteIndex counts from 1 and CurrNote from
    // 0, so an event with NoteIndex 3 is drawn while CurrNote is 2.
    if (last && Pos > event.MediaPos && event.NoteIndex == Host.CurrNote() + 1 && IsDrawKind(event.Kind))
        DrawDetail41181(0, *last, live);
}

// Gives the time of the first timed note change in list order, "--:--" when the note has only
// untimed ones at -1, and an empty text when it has none.
void TModule41181::GetNoteTime41181(int NoteIndex, QString &Text)
{
    bool any = false;
    for (const TDrawObj &e : DrawObjList) {
        if (e.NoteIndex != NoteIndex || e.Kind != ntNoteChange)
            continue;
        any = true;
        if (e.MediaPos != -1) {
            Text = Host.MediaPosToTimeStr(e.MediaPos);
            return;
        }
    }
    Text = any ? QStringLiteral("--:--") : QString();
}

// Unlike the time text, this accepts background events as well; -1 means that no event of the note
// has a position.
double TModule41181::GetNotePos41181(int NoteIndex)
{
    for (const TDrawObj &e : DrawObjList)
        if (e.NoteIndex == NoteIndex && (e.Kind == ntBackground || e.Kind == ntNoteChange) && e.MediaPos >= 0)
            return e.MediaPos;
    return -1;
}

}  // namespace player
