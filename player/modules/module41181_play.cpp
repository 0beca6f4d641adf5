// Timed playback of 4.1.18 contents: one step applies at most one due
// header of the main user's time line (several when they share one time).
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/trace.h"
#include "player/modules/module41181.h"
#include "player/modules/playback_state.h"

namespace player {

namespace {

// Moves the note shown along the recorded time line, where each user's index points to the next
// header to apply. A tick checks that this header is due and hands a copy to the routine that
// finds its main event and acts on the kind. Details count when their BGName is the note in
// CurrentNoteFile41181, and their Drawed and Deleted flags record what playback has done with
// them. Opening a note takes its kept copy from the cache, or loads the original and replays its
// events up to the media position. A header that throws is logged and passed over so that playback
// goes on.
constexpr int kStatePlaying = 3;
constexpr double kNoteBurstSeconds = 1.0;
constexpr double kDelBurstSeconds = 0.1;

// Due at pos; a NaN time is due at once.
bool Due(double at, double pos) { return !(at > pos); }

}  // namespace

// Logs the first failure alone, so a damaged recording does not flood the trace; FreeContents41181
// arms it again.
void TModule41181::ReportFailure41181(const QString &what)
{
    if (failureReported_)
        return;
    failureReported_ = true;
    scrivo::Trace("player", QStringLiteral("playback header skipped: %1").arg(what));
}

void TModule41181::PlayTick41181()
{
    Host.SetTrackerValue(Host.MediaPosition());
    const double pos = Host.MediaPosition();
    CurrentMediaPos = pos;
    Host.SetTimeText(Host.MediaPositionString());
    // Taken before messages are handled, since one of them may release the contents. The lists and
    // the index must not be touched after that.
    const uint32_t generation = Generation41181;
    Host.ProcessMessages();
    if (generation != Generation41181)
        return;  // the contents was released meanwhile
    const TBusyGuard busy(Busy41[0]);
    const double selEnd = Host.RepeatRangeEnd();
    if (selEnd != -1 && Host.MediaPosition() >= selEnd) {
        // Cleared by hand before the stop, so that StepBusy no longer reports a running step while
        // the stop is handled.
        Busy41[0] = false;
        Host.btnStopClick();
        return;
    }
    // Kept in a local so that the handler below can tell whether the header was already used up
    // when the exception came.
    const int index = PlayIndex41[0];
    if (index < 0 || index >= int(RecHeaderList.size()) || !Due(RecHeaderList[size_t(index)].MediaPos, pos))
        return;
    const TRecHeaderObj header = RecHeaderList[size_t(index)];
    try {
        ApplyHeader41181(header, pos);
    } catch (const std::exception &e) {
        // Logged once and consumed: the time line goes on.
        ReportFailure41181(QString::fromLocal8Bit(e.what()));
        // Moves on only if the failed call had not done so itself; a second increment would lose
        // the next header.
        if (PlayIndex41[0] == index)
            ++PlayIndex41[0];
        // A throw in the middle of a stroke may leave its state half advanced, so the strokes are
        // dropped.
        ResetStrokes41181();
    }
}

void TModule41181::ApplyHeader41181(const TRecHeaderObj &header, double Pos)
{
    // A reference, so the increments below move the time line itself.
    int32_t &index = PlayIndex41[0];
    for (size_t n = 0; n < DrawObjList.size(); ++n) {
        const TDrawObj &event = DrawObjList[n];
        if (event.EventID != header.MainID)
            continue;
        const TDrawTool k = event.Kind;
        if (k == ntBackground || (k >= ntEraseAll && k <= ntZoomOut) || k == ntZoom || k == ntScroll) {
            ++index;
        } else if (IsDrawKind(k)) {
            int same = 1;
            // Counts the run of following headers with exactly the same time. With times 4.0, 4.0,
            // 4.0 and 5.2 and the index on the first, same becomes 3.
            for (size_t h = size_t(index) + 1; h < RecHeaderList.size() && RecHeaderList[h].MediaPos == header.MediaPos;
                 ++h)
                ++same;
            if (same == 1) {
                // No increment here: StepEvent41181 moves the index once the detail is done, and a
                // live stroke can take several steps.
                StepEvent41181(event, true, Pos);
                // While a stroke is in progress the full repaint is left out.
                if (!StrokeActive)
                    Host.InvalidateDrawingRect();
            } else {
                // Draws the due details of the whole note in one go, so the headers of the run are
                // used up together without looking up their events.
                DrawAtOnce41181(event, Pos);
                Host.InvalidateDrawingRect();
                index += same;
            }
        } else if (k == ntNoteChange) {
            // Looks two main events ahead, whatever lies between. A change at 10.0 followed by
            // another at 10.6 in that place is not opened, though its header is used up; this
            // spares loading notes that would flash by.
            const bool burst = n + 2 < DrawObjList.size() && DrawObjList[n + 2].Kind == ntNoteChange
                && DrawObjList[n + 2].MediaPos - event.MediaPos <= kNoteBurstSeconds;
            if (!burst) {
                // The note keeps what was replayed on it when it is shown again.
                if (!CurrentNoteFile41181.isEmpty() && scrivo::paths::IsPlainName(CurrentNoteFile41181)
                    && !NoteBmp.isNull()
                    && !NoteBmp.convertToFormat(QImage::Format_ARGB32).save(CacheDir2 + CurrentNoteFile41181, "BMP"))
                    scrivo::Trace("player", QStringLiteral("note not kept: %1").arg(CurrentNoteFile41181));
                // Must come after the save above, because opening replaces both NoteBmp and
                // CurrentNoteFile41181.
                ChangeNote41181(event);
                Host.FocusNotes();
            }
            ++index;
        } else if (k == ntDelAll) {
            ApplyDelAll41181(event, true, Pos);
            Host.InvalidateDrawingRect();
            Host.InvalidateNoteViews();
            ++index;
        } else if (k == ntDel) {
            ApplyDel41181(event);
            // Leaves the repaint to the last delete of a quick run. With deletes at 3.00, 3.05 and
            // 3.40, the first is not repainted, as the next follows within 0.1 s, but the second
            // is.
            const bool burst = n + 1 < DrawObjList.size() && DrawObjList[n + 1].Kind == ntDel
                && DrawObjList[n + 1].MediaPos - event.MediaPos <= kDelBurstSeconds;
            if (!burst) {
                Host.InvalidateDrawingRect();
                Host.InvalidateNoteViews();
            }
            ++index;
        } else if (k == ntMoveAll) {
            ApplyMoveAll41181(event, true, Pos);
            Host.InvalidateDrawingRect();
            ++index;
        } else {
            continue;  // held: another main event with this number may apply it
        }
        // One main event per step, even if others carry the same number.
        return;
    }
}

void TModule41181::PlayTick41181_User(int user)
{
    // User 0 is refused, as the main user's steps go through PlayTick41181, which also handles the
    // range end and the time display.
    if (user < 1 || user >= UserCount41)
        return;
    const double pos = Host.MediaPosition();
    CurrentMediaPos = pos;
    const uint32_t generation = Generation41181;
    Host.ProcessMessages();
    if (generation != Generation41181)
        return;
    const TBusyGuard busy(Busy41[size_t(user)]);
    const auto &headers = Users41[size_t(user)].RecHeaderList;
    const int index = PlayIndex41[size_t(user)];
    if (index < 0 || index >= int(headers.size()) || !Due(headers[size_t(index)].MediaPos, pos))
        return;
    const TRecHeaderObj header = headers[size_t(index)];
    try {
        ApplyUserHeader41181(user, header, pos);
    } catch (const std::exception &e) {
        ReportFailure41181(QString::fromLocal8Bit(e.what()));
        if (PlayIndex41[size_t(user)] == index)
            ++PlayIndex41[size_t(user)];
    }
}

void TModule41181::ApplyUserHeader41181(int user, const TRecHeaderObj &header, double Pos)
{
    int32_t &index = PlayIndex41[size_t(user)];
    const auto &events = Users41[size_t(user)].DrawObjList;
    const auto &headers = Users41[size_t(user)].RecHeaderList;
    for (size_t n = 0; n < events.size(); ++n) {
        const TDrawObj &event = events[n];
        if (event.EventID != header.MainID)
            continue;
        const TDrawTool k = event.Kind;
        if (IsDrawKind(k)) {
            int same = 1;
            for (size_t h = size_t(index) + 1; h < headers.size() && headers[h].MediaPos == header.MediaPos; ++h)
                ++same;
            if (same == 1) {
                StepEvent41181_User(user, event, Pos);
            } else {
                DrawAtOnce41181(event, Pos);
                index += same;
            }
            Host.InvalidateDrawingRect();
        } else if (k == ntNoteChange) {
            ChangeNote41181(event);
            ++index;
        } else if (k == ntDel) {
            ApplyDel41181(event);
            // Leaves the repaint to the last of several adjacent deletes; unlike on the main time
            // line, the gap between them does not matter.
            if (!(n + 1 < events.size() && events[n + 1].Kind == ntDel))
                Host.InvalidateDrawingRect();
            ++index;
        } else if (k == ntBackground || (k >= ntEraseAll && k <= ntZoomOut) || k == ntDelAll || k == ntMoveAll) {
            // Used up without effect. An additional user's move of all is picked up by
            // ApplyMoveAll41181 when the main user moves everything.
            ++index;
        } else {
            continue;
        }
        return;
    }
}

// With live set, handles one pending detail per call; otherwise it goes through all that are
// pending. Details are taken in list order.
void TModule41181::StepEvent41181(const TDrawObj &event, bool live, double Pos)
{
    const auto pending = std::find_if(RecDetailList.begin(), RecDetailList.end(), [&event](const TRecDetailObj &d) {
        return d.EventID == event.EventID && !d.Drawed;
    });
    if (pending == RecDetailList.end()) {
        ++PlayIndex41[0];  // nothing left to draw: the header is done
        return;
    }
    for (TRecDetailObj &d : RecDetailList) {
        if (d.EventID != event.EventID || d.Drawed)
            continue;
        // Nothing is drawn for a note that is not shown. A live step leaves the detail and the
        // index as they are, while the other mode tries the next detail.
        if (scrivo::cp::FromAnsi(d.BGName) != CurrentNoteFile41181) {
            if (live)
                return;
            continue;
        }
        if (IsModification(d.SubKind)) {
            // Set before the search below, so that this detail counts as the latest state of its
            // own event.
            d.Drawed = true;
            for (const TRecDetailObj &q : RecDetailList) {
                if (!Due(q.MediaPos, Pos) || !q.Drawed || q.Deleted
                    || scrivo::cp::FromAnsi(q.BGName) != CurrentNoteFile41181)
                    continue;
                // The last match in list order wins, so a moved or resized event is drawn in its
                // newest state.
                TRecDetailObj *last = nullptr;
                for (TRecDetailObj &r : RecDetailList)
                    if (r.EventID == q.EventID && Due(r.MediaPos, Pos) && r.Drawed && !r.Deleted
                        && scrivo::cp::FromAnsi(r.BGName) == CurrentNoteFile41181)
                        last = &r;
                if (last)
                    RedrawList41181.push_back(last);
            }
            // The redraw list is complete by now, so marks set by a replay during the opening do
            // not affect it. The opening replaces the bitmap, hence the drawing comes after it.
            OpenNote41181(event);
            Host.RecreateViewBitmap(false);
            Host.ResizeCanvasBmp(false);
            for (TRecDetailObj *r : RedrawList41181)
                DrawDetail41181(0, *r, true);
            RedrawList41181.clear();
            ++PlayIndex41[0];
        } else if (event.Kind != ntFree && event.Kind != ntBrush) {
            // Shapes have no intermediate states and are finished in a single step.
            DrawDetail41181(0, d, true);
            d.Drawed = true;
            ++PlayIndex41[0];
        } else {
            bool finished = false;
            try {
                finished = DrawStroke41181(0, d, live && d.SubKind != ntPaste);
                // A stroke drawn in one go counts as finished whatever the call returned.
                if (!live || d.SubKind == ntPaste)
                    finished = true;
            } catch (const std::exception &) {
                // A stroke that throws counts as finished too; otherwise each later step would run
                // into the same failure.
                finished = true;
            }
            if (finished) {
                d.Drawed = true;
                ++PlayIndex41[0];
            }
        }
        if (live)
            return;
    }
}

void TModule41181::StepEvent41181_User(int user, const TDrawObj &event, double Pos)
{
    Q_UNUSED(Pos);
    for (TRecDetailObj &d : Users41[size_t(user)].RecDetailList) {
        if (d.EventID != event.EventID || d.Drawed)
            continue;
        if (scrivo::cp::FromAnsi(d.BGName) != CurrentNoteFile41181)
            return;
        if (d.Kind == ntFree) {
            // Until the last point is drawn the detail stays pending, and the next call continues
            // with it.
            if (DrawStroke41181(user, d, true)) {
                d.Drawed = true;
                ++PlayIndex41[size_t(user)];
            }
        } else {
            DrawDetail41181(user, d, true);
            d.Drawed = true;
            ++PlayIndex41[size_t(user)];
        }
        return;
    }
}

void TModule41181::DrawAtOnce41181(const TDrawObj &event, double Pos)
{
    OpenNote41181(event);
    Host.RecreateViewBitmap(false);
    Host.ResizeCanvasBmp(false);
    RedrawList41181.clear();
    for (TRecDetailObj &d : RecDetailList) {
        if (scrivo::cp::FromAnsi(d.BGName) == CurrentNoteFile41181 && Due(d.MediaPos, Pos)) {
            bool replaced = false;
            // A later state takes the place of the earlier one in the list, so the event keeps its
            // position in the stacking. Details of events 7, 8, 7 give the second state of 7, then
            // 8.
            for (TRecDetailObj *&r : RedrawList41181)
                if (r->EventID == d.EventID) {
                    r = &d;
                    replaced = true;
                }
            if (!replaced)
                RedrawList41181.push_back(&d);
        }
        // The first detail with a higher note number ends the search, so the list is expected to
        // be grouped by note.
        if (event.NoteIndex < d.NoteIndex)
            break;
    }
    for (TRecDetailObj *r : RedrawList41181) {
        DrawDetail41181(0, *r, true);
        r->Drawed = true;
    }
    RedrawList41181.clear();
}

void TModule41181::ChangeNote41181(const TDrawObj &event)
{
    OpenNote41181(event);
    // Opening can leave the former bitmap in place, even a null one, when the name is not in
    // NotesList.
    if (!NoteBmp.isNull())
        Host.DrawLogo(NoteBmp);
}

void TModule41181::OpenNote41181(const TDrawObj &event)
{
    const QString name = scrivo::cp::FromAnsi(event.BGName);
    const int line = int(NotesList.indexOf(name));
    // An unknown name leaves the present note, its strokes and its file name untouched.
    if (line < 0 || !scrivo::paths::IsPlainName(name))
        return;
    // Strokes in progress belong to the note being left and must not continue on the new one.
    ResetStrokes41181();
    Host.SetCurrNote(line);
    CurrentNoteFile41181 = name;
    CurrentNoteFile = name;
    const QString kept = CacheDir2 + name;
    // The kept copy already holds what was replayed on the note, so it is loaded without a replay.
    // The original lacks those drawings and needs one.
    if (QFileInfo(kept).isFile()) {
        NoteBmp = LoadNoteImage41181(kept);
    } else {
        NoteBmp = LoadNoteImage41181(FindFile41181(WorkDir, name));
        ReplayNote41181(event);
    }
    Host.CreateSmoothObject();
}

void TModule41181::ReplayNote41181(const TDrawObj &event)
{
    // The media is paused so that the position does not run ahead while events are applied. It is
    // started again only if it was playing.
    const bool resume = Host.MediaPlayState() == kStatePlaying;
    if (resume)
        Host.MediaPause();
    struct TResume {
        TPlaybackHost &Host;
        bool On;
        // Runs on every way out, including an exception, so that a failed replay does not leave
        // the media paused.
        ~TResume()
        {
            if (On)
                Host.MediaPlay();
        }
    } const resumer{Host, resume};
    TRebuildIndex41181 index;
    // Must be declared after index: destroyed first, it takes rebuild_ off the index before that
    // goes away.
    const TRebuildScope41181 scope(*this, index, Host.MediaPosition());
    for (const TDrawObj &q : DrawObjList) {
        const double now = Host.MediaPosition();
        // Times of -1 are events made before the recording, which the note image already contains.
        // A NaN time fails the first test and is skipped as well.
        if (!(q.MediaPos > -1) || !Due(q.MediaPos, now) || q.BGName != event.BGName)
            continue;
        if (IsDrawKind(q.Kind)) {
            DrawEventUpTo41181(q, false, now);
        } else if (q.Kind == ntDel) {
            ApplyDel41181(q);
        } else if (q.Kind == ntMoveAll) {
            // A move of all replaces what was drawn before, so the replay starts over from the
            // plain image and then adds the states recorded with the move.
            NoteBmp = LoadNoteImage41181(FindFile41181(WorkDir, scrivo::cp::FromAnsi(event.BGName)));
            Host.RecreateViewBitmap(false);
            Host.ResizeCanvasBmp(false);
            DrawUndrawnDetails41181(q, now);
        }
    }
}

void TModule41181::ApplyDelAll41181(const TDrawObj &event, bool reopen, double Pos)
{
    // An erasure on a note that is not shown changes nothing.
    if (scrivo::cp::FromAnsi(event.BGName) != CurrentNoteFile41181)
        return;
    if (reopen)
        OpenNote41181(event);
    // Measured against Pos, so details still to come on this note stay undeleted.
    for (TRecDetailObj &d : RecDetailList)
        if (scrivo::cp::FromAnsi(d.BGName) == CurrentNoteFile41181 && Due(d.MediaPos, Pos))
            d.Deleted = true;
}

void TModule41181::ApplyDel41181(const TDrawObj &event)
{
    // A single delete changes no detail and no bitmap.
    Q_UNUSED(event);
}

void TModule41181::ApplyMoveAll41181(const TDrawObj &event, bool reopen, double Pos)
{
    // Draws the due details of one user that are neither deleted nor drawn yet on the note shown.
    // Marking them Drawed keeps the loops below from drawing them again for the next matching
    // detail.
    const auto redraw = [this, reopen, Pos](int user) {
        for (TRecDetailObj &q : Users41[size_t(user)].RecDetailList)
            if (Due(q.MediaPos, Pos) && !q.Deleted && !q.Drawed
                && scrivo::cp::FromAnsi(q.BGName) == CurrentNoteFile41181)
                RedrawList41181.push_back(&q);
        for (TRecDetailObj *r : RedrawList41181) {
            DrawDetail41181(user, *r, reopen);
            r->Drawed = true;
        }
        // The list is shared between users, so it must be empty before the next call fills it.
        RedrawList41181.clear();
    };
    for (size_t i = 0; i < RecDetailList.size(); ++i) {
        const TRecDetailObj &d = RecDetailList[i];
        if (d.EventID != event.EventID || d.Drawed || scrivo::cp::FromAnsi(d.BGName) != CurrentNoteFile41181)
            continue;
        if (reopen) {
            // Reopened before drawing, since the moved drawings belong on a freshly loaded note.
            OpenNote41181(event);
            Host.InvalidateNoteViews();
        }
        redraw(0);
    }
    // Here the additional users' drawings reach the note, for those who have a move of all with an
    // undrawn detail on it. The time of their move event is not checked, but redraw still leaves
    // out details after Pos.
    for (int user = 1; user < UserCount41; ++user) {
        const auto &lists = Users41[size_t(user)];
        for (const TDrawObj &e : lists.DrawObjList) {
            if (e.Kind != ntMoveAll)
                continue;
            for (size_t i = 0; i < lists.RecDetailList.size(); ++i) {
                const TRecDetailObj &d = lists.RecDetailList[i];
                if (d.EventID == e.EventID && !d.Drawed && scrivo::cp::FromAnsi(d.BGName) == CurrentNoteFile41181)
                    redraw(user);
            }
        }
    }
}

void TModule41181::DrawUndrawnDetails41181(const TDrawObj &event, double Pos)
{
    for (TRecDetailObj &d : RecDetailList) {
        if (!Due(d.MediaPos, Pos) || d.EventID != event.EventID || d.Drawed
            || scrivo::cp::FromAnsi(d.BGName) != CurrentNoteFile41181)
            continue;
        // Set before drawing, so a detail that throws is not tried again.
        d.Drawed = true;
        DrawDetail41181(0, d, false);
    }
}

}  // namespace player
