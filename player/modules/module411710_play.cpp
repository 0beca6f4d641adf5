// One playback step of the 4.1.17.10 module: the next due record header
// applied to the note shown.
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "foundation/colors.h"
#include "platform/trace.h"
#include "player/modules/module411710.h"
#include "player/modules/playback_state.h"

namespace player {

// Applies the header PlayIndex41 points to, once its time has come, to the note bitmap, at most
// one per call. The header's MainID picks a main event, and that event's kind decides between a
// skip, a step of drawing, a note change, an erasure or a zoom. Drawing takes the event's first
// detail not yet marked Drawed; a stroke may need several calls, and the index stays put until it
// is finished. Modifications and single erasures reload the note and repaint what stood on it, so
// the Drawed and Deleted flags decide what comes back.
void TModule411710::PlayTick411710()
{
    if (Busy41)
        return;
    const double pos = Host.MediaPosition();
    CurrentMediaPos = pos;
    Host.SetTrackerValue(pos);
    Host.SetTimeText(Host.MediaPositionString());
    Host.ProcessMessages();
    const TBusyGuard busy(Busy41);
    const double selEnd = Host.RepeatRangeEnd();
    // -1 stands for no range end. The position is read afresh, since handling messages may have
    // taken time after pos was read.
    if (selEnd != -1 && Host.MediaPosition() >= selEnd) {
        Host.btnStopClick();
        return;
    }
    auto &headers = Lists().RecHeaderList;
    if (PlayIndex41 < 0 || size_t(PlayIndex41) >= headers.size())
        return;
    const TRecHeaderObj H = headers[size_t(PlayIndex41)];
    // The negated comparison makes a NaN time count as not due. A header at 12.5 is left alone at
    // pos 12.4, and the index stays on it for the next call.
    if (!(H.MediaPos <= pos))
        return;
    const auto &mains = Lists().DrawObjList;
    // The search goes on past a matching event of an unhandled kind, so a later main event with
    // the same number can still use the header.
    for (size_t i = 0; i < mains.size(); ++i) {
        const TDrawObj &M = mains[i];
        if (M.EventID != H.MainID)
            continue;
        const TDrawTool k = M.Kind;
        // These kinds change nothing on the note here, but their headers must be used up or the
        // time line would stop at them.
        if (k == ntBackground || (k >= ntEraseAll && k <= ntZoomOut) || k == ntScroll) {
            ++PlayIndex41;
        } else if (k >= ntImage && k <= ntEArrow) {
            if (Host.SelectedNoteIndex() != CurrNote41)
                Host.FocusNotes();
            // StepEvent411710 moves PlayIndex41 itself, because a stroke can keep its header over
            // several calls.
            StepEvent411710(M, pos);
            Host.InvalidateDrawingRect();
        } else if (k == ntNoteChange) {
            ChangeNote411710(M);
            ++PlayIndex41;
        } else if (k == ntDelAll || k == ntDel) {
            if (k == ntDelAll)
                ApplyDelAll411710(M);
            else
                ApplyDel411710(M, pos);
            Host.InvalidateDrawingRect();
            Host.InvalidateNoteViews();
            ++PlayIndex41;
        } else if (k == ntZoom) {
            // Asks for the repaint at once; the seek passes false and repaints once after all
            // events are applied.
            ApplyZoom411710(M, true);
            ++PlayIndex41;
        } else {
            continue;  // select, move, resize, rotate, move all, paste: not handled
        }
        return;
    }
}

void TModule411710::StepEvent411710(const TDrawObj &M, double pos)
{
    auto &details = Lists().RecDetailList;
    const auto it = std::find_if(details.begin(), details.end(),
                                 [&](const TRecDetailObj &D) { return D.EventID == M.EventID && !D.Drawed; });
    if (it == details.end()) {
        // Nothing left to draw of this event: the header is used up.
        ++PlayIndex41;
        return;
    }
    TRecDetailObj &D = *it;
    if (!OnCurrentNote(D.NoteIndex)) {
        // A detail of a note not shown: passed over so that playback goes on.
        scrivo::Trace("player", QStringLiteral("detail %1 of another note passed over").arg(D.DetailID));
        ++PlayIndex41;
        return;
    }
    // A modification replaces the event's former look, so the note is rebuilt around it to keep
    // the stacking. With events 3, 5 and 8 standing and 5 modified, the order is the reload, 3,
    // the new state of 5, then 8.
    if (IsModification(D.SubKind)) {
        ReloadNote411710();
        RedrawEarlierEvents411710(D.EventID, pos);
        DrawDetail411710(D);
        RedrawLaterEvents411710(D.EventID, pos);
        D.Drawed = true;
        ++PlayIndex41;
    } else if (M.Kind == ntFree || M.Kind == ntBrush) {
        // On false neither the flag nor the index moves, so the next call comes back to the same
        // detail. Pasted strokes are drawn with the second argument false.
        if (DrawStroke411710(D, D.SubKind != ntPaste)) {
            D.Drawed = true;
            ++PlayIndex41;
        }
    } else {
        DrawDetail411710(D);
        D.Drawed = true;
        ++PlayIndex41;
    }
}

void TModule411710::RedrawEarlierEvents411710(int32_t key, double pos) { RedrawEvents411710(key, pos, false); }

void TModule411710::RedrawLaterEvents411710(int32_t key, double pos) { RedrawEvents411710(key, pos, true); }

// Repaints the latest drawn state of the main events numbered below key, or above it when later is
// set; key itself is left out of both. Events are painted in the order of DrawObjList.
void TModule411710::RedrawEvents411710(int32_t key, double pos, bool later)
{
    for (const TDrawObj &M : Lists().DrawObjList) {
        if (!(M.MediaPos <= pos) || !OnCurrentNote(M.NoteIndex) || M.Kind < ntImage || M.Kind > ntEArrow
            || (later ? M.EventID <= key : M.EventID >= key))
            continue;
        const auto &details = Lists().RecDetailList;
        // Walking backwards makes the first match the newest state, so an event that was moved
        // appears at its last place alone.
        for (auto it = details.rbegin(); it != details.rend(); ++it) {
            const TRecDetailObj &D = *it;
            if (D.EventID == M.EventID && D.Drawed && D.MediaPos < pos && !D.Deleted && OnCurrentNote(D.NoteIndex)) {
                // A newest state of kind ntDel paints nothing but still ends the search; otherwise
                // an older state would reappear.
                if (D.Kind != ntDel)
                    DrawDetail411710(D);
                break;
            }
        }
    }
}

void TModule411710::ChangeNote411710(const TDrawObj &M)
{
    PreparePrint();
    ResetStroke411710();
    // The event's number less one becomes the current note: 1 gives 0 and 0 gives -1. The
    // subtraction is done in 64 bits so that the smallest number cannot overflow.
    SetCurrNote41(int(std::clamp<int64_t>(int64_t(M.NoteIndex) - 1, -1, INT32_MAX)));
    ReloadNote411710();
    Host.DrawLogo(NoteBmp);
    Host.InvalidateNoteViews();
}

void TModule411710::ApplyDelAll411710(const TDrawObj &M)
{
    if (!OnCurrentNote(M.NoteIndex))
        return;
    ResetStroke411710();
    // The reload takes the drawings off the bitmap; the Deleted marks below keep later redraws
    // from bringing them back.
    ReloadNote411710();
    // Only what stood on the note when it was erased.
    for (TRecDetailObj &D : Lists().RecDetailList)
        if (D.NoteIndex == M.NoteIndex && D.MediaPos <= M.MediaPos)
            D.Deleted = true;
}

// Sets a flag and removes nothing, so a seek can clear the flags and apply the erasures again.
void TModule411710::MarkDetailsDeleted411710(int32_t EventID)
{
    for (TRecDetailObj &D : Lists().RecDetailList)
        if (D.EventID == EventID)
            D.Deleted = true;
}

void TModule411710::ApplyDel411710(const TDrawObj &M, double pos)
{
    if (!OnCurrentNote(M.NoteIndex))
        return;
    ResetStroke411710();
    // SubEventID names the event to erase, not the delete itself. The marks must be set before the
    // redraw, which would otherwise paint the erased event again.
    MarkDetailsDeleted411710(M.SubEventID);
    ReloadNote411710();
    // Every event still standing, once, in its stacking order.
    RedrawEarlierEvents411710(INT32_MAX, pos);
    // The call above covers numbers below INT32_MAX; this one adds INT32_MAX itself, so no event
    // is painted twice.
    RedrawLaterEvents411710(INT32_MAX - 1, pos);
}

void TModule411710::ApplyZoom411710(const TDrawObj &M, bool repaint)
{
    if (!OnCurrentNote(M.NoteIndex))
        return;
    const float scale = M.BGScale;
    if (!std::isfinite(scale) || scale <= 0) {
        scrivo::Trace("player", QStringLiteral("zoom factor refused: %1").arg(double(scale)));
        return;
    }
    ZoomFactor = std::min(scale, kMaxZoom411710);
    const int baseW = std::clamp(ContentsHeader.CanvasWidth, 1, kMaxCanvas411710);
    const int baseH = std::clamp(ContentsHeader.CanvasHeight, 1, kMaxCanvas411710);
    // The enlarged copy holds at most kMaxZoomPixels pixels.
    constexpr double kMaxZoomPixels = 16.0 * 1024 * 1024;
    // Limits the copy, not ZoomFactor. For a 2048 by 2048 canvas the ratio is 4 and its root 2, so
    // a factor of 3 gives a copy of 4096 by 4096.
    const double z = std::min(double(ZoomFactor), std::sqrt(kMaxZoomPixels / (double(baseW) * baseH)));
    // A very small factor can round to 0, hence the lower bound of 1.
    const int64_t w = std::clamp<int64_t>(std::llround(baseW * z), 1, kMaxCanvas411710);
    const int64_t h = std::clamp<int64_t>(std::llround(baseH * z), 1, kMaxCanvas411710);
    // Taken before the fill below, which wipes NoteBmp.
    const QImage temp = NoteBmp.isNull()
        ? QImage()
        : NoteBmp.scaled(int(w), int(h), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    Host.ResizeMemBmp(baseW, baseH, uint32_t(ContentsHeader.NoteColor));
    if (NoteBmp.size() != QSize(baseW, baseH))
        NoteBmp = QImage(baseW, baseH, QImage::Format_ARGB32_Premultiplied);
    // The bitmap keeps the canvas size: a factor below 1 leaves note colour to the right and
    // below, a larger one is cut off at the edges.
    NoteBmp.fill(PenColorToQColor(uint32_t(ContentsHeader.NoteColor), 255));
    if (!temp.isNull()) {
        QPainter p(&NoteBmp);
        p.drawImage(0, 0, temp);
    }
    ResetStroke411710();
    if (repaint)
        Host.InvalidateDrawingRect();
}

}  // namespace player
