// The media clock: a timer thread posts WM_MEDIA_TICK; each tick takes the
// recording's position from the capture pipeline's own running time (which
// stands still while paused), and a one-second timer shows the time text.
#include <QFont>
#include <QPainter>
#include <algorithm>
#include <stdexcept>

#include "canvas/canvas.h"
#include "foundation/capture.h"
#include "foundation/messages_ids.h"
#include "foundation/types.h"

namespace {

// Both the update calls and DrawRecClock use this size. If they differed, part of the old text
// could stay on the board.
const QSize ClockBox(74, 40);

}  // namespace

// The period depends on FRecState, so the state must be set before this call. FTimerID becomes
// nonzero only after Start succeeds, and StopRecTimer relies on that.
void TfrmCanvas::StartMediaClock()
{
    Fms = FRecState == rcScreenRecording ? 100 : 10;
    Fms = std::clamp<uint32_t>(Fms, scrivo::TPeriodicTimer::MinPeriodMs, scrivo::TPeriodicTimer::MaxPeriodMs);
    if (!mediaTimer_)
        mediaTimer_ = std::make_unique<scrivo::TPeriodicTimer>();
    if (!mediaTimer_->Start(Handle(), WM_MEDIA_TICK, Fms))
        throw std::runtime_error(" Error !!");
    FTimerID = 1;
    // The first tick raises this to 0, so counting starts at zero.
    FCounter = -1;
}

void TfrmCanvas::StopRecTimer()
{
    if (FTimerID != 0) {
        if (mediaTimer_)
            mediaTimer_->Stop();
        FTimerID = 0;
    }
    tmrRec->stop();
    EraseRecClock();
}

void TfrmCanvas::WMMediaTick(TMessage &)
{
    switch (FRecState) {
    case rcNone:
    case rcLoading:
    case rcRecReady:
    case rcPlayReady: MediaPos = 0; break;
    case rcRecording:
        ++FCounter;
        // The position comes in units of 100 ns: 50,000,000 becomes 5.0 seconds.
        if (VideoCap) {
            MediaPos = double(VideoCap->GetPosition()) * 0.0000001;
            RecClockText = VideoCap->GetCurrTimeStr(false);
        }
        // Starting an active Qt timer again restarts its interval. Done on every tick, that would
        // keep the one-second timeout from ever arriving.
        if (!tmrRec->isActive())
            tmrRec->start();
        break;
    case rcScreenRecording:
        ++FCounter;
        // At 100 ms per tick, ten counts make a second, so the text is rebuilt at 10, 20 and so
        // on.
        if (FCounter % 10 == 0 && FCounter != 0) {
            int h = 0, m = 0, s = 0;
            CounterToClock(FCounter, h, m, s);
            RecClockText = QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QChar('0')).arg(s, 2, 10, QChar('0'));
        }
        if (!tmrRec->isActive())
            tmrRec->start();
        break;
    default: break;
    }
}

// Counter is in tenths of a second: 36610 gives t = 3661, which is 1:01:01.
void TfrmCanvas::CounterToClock(int Counter, int &Hours, int &Minutes, int &Seconds)
{
    const int t = Counter / 10;
    Hours = t / 3600;
    Minutes = (t / 60) % 60;
    Seconds = t % 60;
}

void TfrmCanvas::tmrRecTimer()
{
    // The old position is kept so that both places are repainted when the toolbar has moved the
    // clock.
    const int w = MemBMP.width();
    const QPoint old = RecClockPos;
    switch (FToolPosition) {
    case fpTop: RecClockPos = QPoint(w - 84, (pnlTopBottom ? pnlTopBottom->height() : 0) + 43); break;
    case fpRight: RecClockPos = QPoint(w - (pnlLeftRight ? pnlLeftRight->width() : 0) - 84, 43); break;
    case fpBottom:
    case fpLeft:
    case fpFloating: RecClockPos = QPoint(w - 84, 43); break;
    default: break;
    }
    recClockShown_ = true;
    pb->update(QRect(old, ClockBox));
    pb->update(QRect(RecClockPos, ClockBox));
}

void TfrmCanvas::EraseRecClock()
{
    if (!recClockShown_)
        return;
    // The flag is cleared before the repaint, so DrawRecClock then draws nothing and the text
    // disappears.
    recClockShown_ = false;
    pb->update(QRect(RecClockPos, ClockBox));
}

void TfrmCanvas::DrawRecClock(QPainter &p)
{
    if (!recClockShown_)
        return;
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(14);
    p.save();
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRect(RecClockPos, ClockBox), Qt::AlignLeft | Qt::AlignTop, RecClockText);
    p.restore();
}
