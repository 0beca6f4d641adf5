// Seeking of the 4.1.17.10 module: the note of the target rebuilt with every
// event up to the media position, and the times and starts of notes.
#include <algorithm>

#include "player/modules/module411710.h"
#include "player/modules/playback_state.h"

namespace player {

void TModule411710::JumpContents411710(double Pos)
{
    const auto &mains = Lists().DrawObjList;
    if (mains.empty()) {
        // Nothing recorded: the start note, blank of events.
        RewindContents411710();
        Host.InvalidateDrawingRect();
        return;
    }
    const auto first = std::find_if(mains.begin(), mains.end(), [&](const TDrawObj &M) { return M.MediaPos >= Pos; });
    // A note change exactly at Pos is where the seek lands: its note shows
    // from its own time on.
    const bool onNoteChange = first != mains.end() && first->Kind == ntNoteChange && first->MediaPos == Pos;
    const TDrawObj &E = first == mains.end()     ? mains.back()
        : first == mains.begin() || onNoteChange ? *first
                                                 : *(first - 1);
    const double eventPos = E.MediaPos;
    ResetStroke411710();
    ZoomFactor = 1;
    if (E.Kind == ntNoteChange)
        SetCurrNote41(int(std::clamp<int64_t>(int64_t(E.NoteIndex) - 1, -1, INT32_MAX)));
    else
        SetCurrNote41(int(std::clamp<int64_t>(NoteOf41(E.NoteIndex), -1, INT32_MAX)));
    ReloadNote411710();
    // Erasures are applied again by the rebuild, up to the position.
    for (TRecDetailObj &D : Lists().RecDetailList)
        D.Deleted = false;
    ResetDrawnFlags(eventPos);
    RebuildToPosition411710();
}

void TModule411710::RebuildToPosition411710()
{
    Host.SetBusyCursor(true);
    const double pos = Host.MediaPosition();
    Host.SetTimeText(Host.MediaPositionString());
    Host.InvalidateNoteViews();
    PlayIndex41 = 0;
    const auto &mains = Lists().DrawObjList;
    TLatestDetails411710 latest;
    for (const TRecDetailObj &D : Lists().RecDetailList)
        if (D.MediaPos < pos)
            latest[D.EventID] = &D;
    bool marked = false;
    for (const TDrawObj &M : mains) {
        if (!(M.MediaPos > -1 && M.MediaPos <= pos))
            continue;
        if (M.Kind >= ntImage && M.Kind <= ntEArrow) {
            // Details before pos are done; one at pos itself is the next to play.
            if (!marked)
                for (TRecDetailObj &D : Lists().RecDetailList)
                    if (D.MediaPos < pos)
                        D.Drawed = true;
            marked = true;
            DrawEventUpTo411710(M, pos, latest);
        } else if (M.Kind == ntDelAll) {
            ApplyDelAll411710(M);
        } else if (M.Kind == ntDel) {
            ApplyDel411710(M, pos);
        } else if (M.Kind == ntZoom) {
            ApplyZoom411710(M, false);
        }
    }
    int64_t index = 0;
    for (const TRecDetailObj &D : Lists().RecDetailList)
        if (D.MediaPos < pos)
            ++index;
    for (const TDrawObj &M : mains) {
        const TDrawTool k = M.Kind;
        if (M.MediaPos > -1 && M.MediaPos < pos
            && (k == ntBackground || (k >= ntSelect && k <= ntDelAll) || (k >= ntZoom && k <= ntMoveAll)))
            ++index;
    }
    PlayIndex41 = int32_t(std::clamp<int64_t>(index, 0, int64_t(Lists().RecHeaderList.size())));
    Host.InvalidateDrawingRect();
    Host.SetBusyCursor(false);
}

void TModule411710::DrawEventUpTo411710(const TDrawObj &M, double pos, const TLatestDetails411710 &details)
{
    const auto it = details.find(M.EventID);
    const TRecDetailObj *latest = it == details.end() ? nullptr : it->second;
    if (latest && M.MediaPos < pos && OnCurrentNote(M.NoteIndex) && M.Kind >= ntImage && M.Kind <= ntEArrow
        && !latest->Deleted)
        DrawDetail411710(*latest);
}

void TModule411710::GetNoteTime411710(int NoteIndex, QString &Text)
{
    for (const TDrawObj &M : Lists().DrawObjList)
        if (M.NoteIndex == NoteIndex && M.Kind == ntNoteChange) {
            Text = M.MediaPos == -1 ? QStringLiteral("00:00") : Host.MediaPosToTimeStr(M.MediaPos);
            return;
        }
}

double TModule411710::GetNotePos411710(int NoteIndex)
{
    const auto &mains = Lists().DrawObjList;
    for (size_t i = 0; i < mains.size(); ++i) {
        const TDrawObj &M = mains[i];
        if (M.NoteIndex != NoteIndex || M.Kind != ntNoteChange)
            continue;
        if (M.MediaPos == -1)
            return -1;
        // The next event's time lands a seek on the note change itself; the
        // last event starts at its own time.
        return i + 1 < mains.size() ? mains[i + 1].MediaPos : M.MediaPos;
    }
    return -1;
}

}  // namespace player
