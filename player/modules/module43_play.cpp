// Timed playback of 4.3 contents: one step of a touch replays its next event
// once the media has reached it (a note change, a drawing, a modification).
#include <QFileInfo>

#include <cmath>

#include "platform/paths.h"
#include "platform/trace.h"
#include "player/modules/draw43.h"
#include "player/modules/load43.h"
#include "player/modules/module43.h"
#include "player/modules/playback_state.h"

namespace player {

namespace {

constexpr int kStateStopped = 1;
constexpr int kStatePaused = 2;
// Longest time, in seconds, between a note change and the event two places on for the first to be
// skipped as part of a burst.
constexpr double kNoteBurstSeconds = 1.0;

bool IsDrawnKind(TEventKind k) { return (k >= ekImage && k <= ekEArrow) || k == ekFreeEraser; }
bool IsModifyKind(TEventKind k) { return k >= ekMove && k <= ekDel; }

QImage LoadNoteImage(const QString &path)
{
    QImage img(path);
    return img.isNull() ? img : img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

// Replays at most one event per call, so several due events take several ticks. Each touch has its
// own index, but only touch 0 updates the time display and checks the end of the repeat range.
void TModule43::PlayTick43(int touch)
{
    if (touch < 0 || touch >= ReplayedTouches43)
        return;
    const int state = Host.MediaPlayState();
    if (state == kStateStopped || state == kStatePaused)
        return;
    double pos = Host.MediaPosition();
    if (!std::isfinite(pos))
        return;  // the position could not be read: the next tick tries again
    const size_t t = size_t(touch);
    const TBusyGuard busy(TouchBusy43[t]);
    if (touch == 0) {
        // Taken before messages run, since a release in one of their handlers empties the lists
        // used below.
        const uint32_t generation = Generation43;
        UpdateTimeDisplay43();  // lets pending messages run
        if (generation != Generation43)
            return;  // the contents was released meanwhile
        const double selEnd = Host.RepeatRangeEnd();
        if (selEnd != -1 && Host.MediaPosition() >= selEnd) {
            // Cleared by hand because the guard is still in scope while the stop runs, and
            // StepBusy would otherwise report the touch as busy.
            TouchBusy43[0] = false;
            Host.btnStopClick();
            return;
        }
    }
    const auto &events = Touches43[t].EMList43;
    const int index = PlayIndex43[t];
    if (index < 0 || index >= int(events.size()))
        return;
    const TEventMaster &listed = events[size_t(index)];
    if (double(listed.MediaPos) > pos)
        return;  // not yet due (a NaN time is due at once)
    // The drawing routines find the touch by the event's TouchIndex: an event
    // filed under another touch is replayed as this touch's.
    TEventMaster fixed;
    const TEventMaster *EM = &listed;
    if (listed.TouchIndex != touch) {
        // The correction is made in a copy, so the loaded list stays as it was read.
        fixed = listed;
        fixed.TouchIndex = uint8_t(touch);
        EM = &fixed;
    }
    if (EM->Kind == ekNoteChange && touch == 0) {
        Host.SetCaption(NoteNameOf43(*EM));
        NoteChange43(*EM);
        Host.SetNoteIndex();
    } else if (IsDrawnKind(EM->Kind)) {
        DrawEvent43(*this, *EM);
    } else if (IsModifyKind(EM->Kind)) {
        // The media is held while the page is loaded and drawn again, so the position does not run
        // ahead of the picture.
        Host.MediaPause();
        ApplyModify43(*EM, touch);
        Host.MediaPlay();
    } else {
        // Events with nothing to replay are stepped over, or they would hold up the touch for
        // good.
        ++PlayIndex43[t];
    }
}

void TModule43::UpdateTimeDisplay43()
{
    Host.SetTimeText(Host.MediaPositionString());
    Host.SetTrackerValue(Host.MediaPosition());
    // Comes last because the handlers it runs may release the contents; the caller compares
    // generations afterwards.
    Host.ProcessMessages();
}

void TModule43::NoteChange43(const TEventMaster &EM)
{
    const auto &events = Touches43[0].EMList43;
    // Looks two events ahead: for a change at index 4 and time 10.0, a note change at index 6 and
    // time 10.8 makes a burst. The note is then neither kept nor opened, but the index still moves
    // on.
    const size_t next2 = size_t(std::max(0, PlayIndex43[0])) + 2;
    const bool burst = next2 < events.size() && events[next2].Kind == ekNoteChange
        && double(events[next2].MediaPos) - double(EM.MediaPos) <= kNoteBurstSeconds;
    if (!burst) {
        // The note keeps what was replayed on it when it is shown again.
        const QString kept = QFileInfo(CurrentNoteFile).completeBaseName() + QStringLiteral(".bmp");
        // Must run before OpenNote43, which replaces both NoteBmp and CurrentNoteFile. A failed
        // save is only traced and playback goes on.
        if (!CurrentNoteFile.isEmpty() && scrivo::paths::IsPlainName(kept) && !NoteBmp.isNull()
            && !NoteBmp.save(CacheDir2 + kept, "BMP"))
            scrivo::Trace("player", QStringLiteral("note not kept: %1").arg(kept));
        OpenNote43(NoteNameOf43(EM));
        Host.FocusNotes();
    }
    ++PlayIndex43[0];
}

void TModule43::OpenNote43(const QString &NoteName)
{
    const QString file = NoteName + QStringLiteral(".jpg");
    const int line = scrivo::paths::IsPlainName(file) ? int(NotesList.indexOf(file)) : -1;
    if (line >= 0) {
        const QString kept = CacheDir2 + NoteName + QStringLiteral(".bmp");
        // The kept bitmap wins over the page image, so drawings replayed earlier come back with
        // the note. If neither loads, the picture on show stays, yet the note still becomes
        // current.
        QImage img = LoadNoteImage(QFileInfo::exists(kept) ? kept : WorkDir + file);
        if (img.isNull())
            scrivo::Trace("player", QStringLiteral("note image missing: %1").arg(file));
        else
            NoteBmp = std::move(img);
        CopyRefreshHold = 0;
        Host.SetCurrNote(line);
    }
    CurrentNoteFile = file;
    Host.CreateSmoothObject();
}

void TModule43::ApplyModify43(const TEventMaster &EM, int touch)
{
    // Starts again from the page image, which drops the old look of the changed objects together
    // with everything else drawn on it.
    if (EM.TouchIndex == 0 && scrivo::paths::IsPlainName(CurrentNoteFile)) {
        QImage page = LoadNoteImage(WorkDir + CurrentNoteFile);
        if (!page.isNull())
            NoteBmp = std::move(page);
    }
    for (const TModifyEvent &ME : Touches43[0].ModifyEventList43) {
        // One step applies all entries that share the event's exact time: for an event at 12.5,
        // each drawable entry at 12.5 is rendered, in list order.
        if (ME.MediaPos != EM.MediaPos || ME.Kind < ekImage || ME.Kind > ekEArrow)
            continue;
        if (const TEventDetail *ED = FindModifiedDetail43(Touches43, ME))
            RenderModified43(*this, NoteBmp, ME.Kind, *ED, ME, EM);
    }
    Host.InvalidateNoteViews();
    Host.ScrollNotesToTop();
    const size_t t = size_t(touch);
    ++PlayIndex43[t];
    EDCursor43[t] = FreePtsCursor43[t] = ErasePtsCursor43[t] = 0;
}

}  // namespace player
