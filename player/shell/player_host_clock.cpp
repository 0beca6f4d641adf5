// The main window's clock services as the playback modules see them: the
// media player's state, position text, pause and play, the seek slider, the
// time label, the caption, repaints of the note and the view bitmap of a
// page rebuild.
#include <QGuiApplication>
#include <QLabel>

#include "platform/media/media_player.h"
#include "platform/rounding.h"
#include "player/modules/playback_state.h"
#include "player/shell/player_host.h"
#include "player/shell/player_main.h"
#include "player/shell/vostrel_tracker.h"

using namespace player;

void TPlayerHost::LoadBookmark() { frm_.LoadBookmark(); }
void TPlayerHost::btnStopClick() { frm_.btnStopClick(); }
void TPlayerHost::SetTrackerValue(double Value) { frm_.jtMediaTracker->SetValue(Value); }

int TPlayerHost::MediaPlayState() const { return frm_.MediaPlayer->PlayState(); }
void TPlayerHost::MediaPause() { frm_.MediaPlayer->Pause(); }
void TPlayerHost::MediaPlay() { frm_.MediaPlayer->Play(); }
QString TPlayerHost::MediaPositionString() const { return frm_.MediaPlayer->CurrentPositionString(); }
double TPlayerHost::RepeatRangeEnd() const { return frm_.jtMediaTracker->SelEnd(); }
void TPlayerHost::SetCaption(const QString &text) { frm_.setWindowTitle(text); }
void TPlayerHost::SetTimeText(const QString &text) { frm_.lblTime->setText(text); }

// The note is drawn into the screen image first and the changed area is reported after it, so the
// two calls must stay in this order. Both sizes stay empty until the window has been laid out. In
// the entire-note and entire-video modes neither branch runs.
void TPlayerHost::InvalidateNoteViews()
{
    if (!pbBigSize.isEmpty() && Views.ViewMode == vmNormal) {
        Views.PaintBig(pbBigSize, tsBigNotesHeight);
        Views.ScreenChanged(QRect(QPoint(0, 0), pbBigSize));
    } else if (!pbSmallSize.isEmpty() && Views.ViewMode == vmSwap) {
        Views.PaintSmall(pbSmallSize);
        Views.ScreenChanged(QRect(QPoint(0, 0), pbSmallSize));
    }
}

// ScrollPos is set before the callback, so when the scroll bar moves and writes its value back, it
// stores the same 0. At 0 already, nothing is called.
void TPlayerHost::ScrollNotesToTop()
{
    if (Views.ScrollPos != 0) {
        Views.ScrollPos = 0;
        if (Views.OnScroll)
            Views.OnScroll(0);
    }
}

// With simulate the bitmap is chosen as for vmNormal, whatever mode is on. A null screen image or
// a note without width falls through to ResizeCanvasBmp.
void TPlayerHost::RecreateViewBitmap(bool simulate)
{
    const TViewMode mode = simulate ? vmNormal : Views.ViewMode;
    if (mode == vmSwap && !Views.SmallScreen.isNull()) {
        ViewBmp = QImage(Views.SmallScreen.size(), QImage::Format_ARGB32_Premultiplied);
        ViewBmp.fill(Qt::white);
    } else if (mode == vmEntireNote && !Views.FullScreen.isNull() && NoteBmp.width() > 0) {
        const QSize full = Views.FullScreen.size();
        const bool tall = NoteBmp.height() > NoteBmp.width();
        // A tall note is scaled to the full width: 1000 by 1500 on a 1920 by 1080 screen gives
        // 1500 * 1920 / 1000 = 2880. A wide note takes the screen's height, 1080.
        const int h = tall ? scrivo::RoundHalfEven(double(NoteBmp.height()) * full.width() / NoteBmp.width())
                           : full.height();
        ViewBmp = QImage(full.width(), std::max(1, h), QImage::Format_ARGB32_Premultiplied);
        ViewBmp.fill(Qt::white);
    } else {
        ResizeCanvasBmp(false);
    }
}

// Qt keeps override cursors on a stack, so each call with true needs one with false after it.
void TPlayerHost::SetBusyCursor(bool busy)
{
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}
