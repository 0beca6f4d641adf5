/*
 * Converts between a value and a thumb position in both directions, and draws the result. Setters
 * and resizing go from the value to the thumb centre (PlaceThumb); the mouse goes from the pointer
 * to the centre and then to the value (DragTo). Both rest on the travel range that ComputeTrack
 * derives from the widget's size, so it has to run before them whenever the size, the orientation
 * or the thumb changes.
 */
#include "player/shell/vostrel_tracker.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "platform/rounding.h"

using scrivo::RoundHalfEven;

TVostrelTracker::TVostrelTracker(QWidget *parent) : QWidget(parent)
{
    resize(150, 24);
    // Qt holds back the resize event of a hidden widget until it is shown, so the geometry is
    // computed here to be valid from the start.
    ComputeTrack();
    PlaceThumb();
}

void TVostrelTracker::SetMinimum(int v)
{
    // Keeping the minimum strictly below the maximum keeps PlaceThumb from dividing by 0. To go
    // from 0..100 to 200..300 the maximum must therefore be set first, or the new minimum is
    // ignored.
    if (!(v < maximum_))
        return;
    minimum_ = v;
    if (value_ < minimum_)
        value_ = minimum_;
    PlaceThumb();
    update();
}

void TVostrelTracker::SetMaximum(double v)
{
    // Written as a negated comparison so that NaN is refused too.
    if (!(v > minimum_))
        return;
    maximum_ = v;
    if (value_ > maximum_)
        value_ = maximum_;
    PlaceThumb();
    update();
}

void TVostrelTracker::SetCurrSize(int v)
{
    if (v > 0)
        currSize_ = v;
}

void TVostrelTracker::SetValue(double v)
{
    if (!(v >= minimum_ && v <= maximum_))  // NaN too
        return;
    value_ = v;
    PlaceThumb();
    update();
}

void TVostrelTracker::SetOrientation(TskbOrientation o)
{
    orientation_ = o;
    ComputeTrack();
    PlaceThumb();
    update();
}

void TVostrelTracker::SetBackBitmap(const QImage &b)
{
    backBitmap_ = b;
    update();
}

void TVostrelTracker::SetTrackBitmmap(const QImage &b) { trackBitmap_ = b; }

void TVostrelTracker::SetThumbBitmap(const QImage &b) { thumbBitmap_ = b; }

void TVostrelTracker::SetTumbWidth(int v)
{
    tumbWidth_ = v;
    ComputeTrack();
    PlaceThumb();
    update();
}

void TVostrelTracker::SetTumbHeight(int v)
{
    if (!(v < height()))
        return;
    tumbHeight_ = v;
    ComputeTrack();
    PlaceThumb();
    update();
}

void TVostrelTracker::SetTrackHeight(int v)
{
    // The limit is the size across the track, which keeps its margins from going negative. The
    // thumb's travel does not depend on this thickness, so PlaceThumb is not needed.
    if (!(v < (orientation_ == skbHorizontal ? height() : width())))
        return;
    trackHeight_ = v;
    ComputeTrack();
    update();
}

void TVostrelTracker::SetSelStart(double v)
{
    if (!selEnable_)
        return;
    selStart_ = v;
    update();
}

void TVostrelTracker::SetSelEnd(double v)
{
    if (!selEnable_)
        return;
    selEnd_ = v;
    update();
}

void TVostrelTracker::SetSelColor(const QColor &c)
{
    if (!selEnable_)
        return;
    selColor_ = c;
    update();
}

void TVostrelTracker::SetSelEnable(bool on)
{
    // Clearing must come before the flag goes off, because SelClear does nothing while selection
    // is disabled.
    if (!on)
        SelClear();
    selEnable_ = on;
}

void TVostrelTracker::SelClear()
{
    if (!selEnable_)
        return;
    selStart_ = -1.0;
    selEnd_ = -1.0;
    update();
}

// The thumb centre stays half a thumb away from both ends. At 150x24 with a 20x16 thumb and a
// track 6 thick, the centre travels from 10 to 140, the track is 10,9 to 140,15, and the hit area
// grows by 5 above and below to 10,4 to 140,20.
void TVostrelTracker::ComputeTrack()
{
    const bool h = orientation_ == skbHorizontal;
    const int half = (h ? tumbWidth_ : tumbHeight_) / 2;
    fTumbMin_ = half;
    fTumbmax_ = (h ? width() : height()) - half;
    if (h) {
        const int t = (height() - trackHeight_) / 2;
        fTrackRect_ = {fTumbMin_, t, fTumbmax_, height() - t};
        const int grow = (tumbHeight_ - trackHeight_) / 2;
        fHitRect_ = {fTrackRect_.Left, fTrackRect_.Top - grow, fTrackRect_.Right, fTrackRect_.Bottom + grow};
    } else {
        const int t = (width() - trackHeight_) / 2;
        fTrackRect_ = {t, fTumbMin_, width() - t, fTumbmax_};
        const int grow = (tumbWidth_ - trackHeight_) / 2;
        fHitRect_ = {fTrackRect_.Left - grow, fTrackRect_.Top, fTrackRect_.Right + grow, fTrackRect_.Bottom};
    }
}

void TVostrelTracker::PlaceThumb()
{
    const double range = maximum_ - minimum_;  // above 0: the setters keep it so
    // With travel from 10 to 140, value 50 of 0..100 puts the centre at 10 + 65 = 75.
    fTumbPosition_ = fTumbMin_ + RoundHalfEven((value_ - minimum_) / range * (fTumbmax_ - fTumbMin_));
    ComputeThumbRect();
}

void TVostrelTracker::ComputeThumbRect()
{
    if (orientation_ == skbHorizontal) {
        // A horizontal thumb takes the widget's full height; tumbHeight_ then only affects the hit
        // area.
        const int half = tumbWidth_ / 2;
        fTumbRect_ = {fTumbPosition_ - half, 0, fTumbPosition_ + half, height()};
    } else {
        const int half = tumbHeight_ / 2;
        const int a = (width() - tumbWidth_) / 2;
        fTumbRect_ = {a, fTumbPosition_ - half, width() - a, fTumbPosition_ + half};
    }
}

void TVostrelTracker::ValueFromThumb()
{
    const int span = fTumbmax_ - fTumbMin_;
    if (span <= 0)  // no room for the thumb to travel: the value stays
        return;
    // The mouse moves in whole steps from the minimum: centre 42 on a travel of 10 to 140 is 24.6
    // of 0..100 and gives 25.
    const double v = minimum_ + RoundHalfEven(double(fTumbPosition_ - fTumbMin_) / span * (maximum_ - minimum_));
    // Rounding can overshoot a fractional maximum: with 10.7 the right end rounds to 11 and is
    // brought back to 10.7.
    value_ = std::clamp(v, double(minimum_), maximum_);
}

void TVostrelTracker::DragTo(int pos)
{
    bDown_ = true;
    fTumbPosition_ = pos;
    ValueFromThumb();
    // Only the rectangle is rebuilt. PlaceThumb would move the centre to the rounded value, away
    // from the pointer.
    ComputeThumbRect();
    update();
    // Called last, so the handler sees the new value and thumb.
    if (OnChangedValue)
        OnChangedValue(this, value_);
}

void TVostrelTracker::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    ComputeTrack();
    PlaceThumb();
}

void TVostrelTracker::mousePressEvent(QMouseEvent *e)
{
    // The handler runs before the press changes the value.
    if (OnMouseDown)
        OnMouseDown(e);
    const QPoint p = e->position().toPoint();
    if (fHitRect_.Contains(p.x(), p.y()))
        DragTo(orientation_ == skbHorizontal ? p.x() : p.y());
}

void TVostrelTracker::UpdatePositionOwner(Qt::MouseButtons buttons, int x, int y)
{
    // Only within the track's horizontal extent (in both orientations).
    if ((buttons & Qt::LeftButton) && bDown_ && x > fTrackRect_.Left && x < fTrackRect_.Right)
        DragTo(orientation_ == skbHorizontal ? x : y);
}

void TVostrelTracker::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint p = e->position().toPoint();
    UpdatePositionOwner(e->buttons(), p.x(), p.y());
}

void TVostrelTracker::mouseReleaseEvent(QMouseEvent *e)
{
    if (OnMouseUp)
        OnMouseUp(e);
    bDown_ = false;
}

int TVostrelTracker::TrackX(double v) const
{
    // The maximum can be 0 when the minimum is negative.
    if (maximum_ == 0.0)
        return 0;
    // Counted from the widget's left edge: 50 of 100 with the track ending at 140 gives 70.
    return RoundHalfEven(v / maximum_ * fTrackRect_.Right);
}

void TVostrelTracker::paintEvent(QPaintEvent *)
{
    ComputeTrack();
    ComputeThumbRect();
    QPainter p(this);
    // Later layers cover earlier ones: background, track, played part, selection, thumb, caption.
    PaintBackground(p);
    PaintTrack(p);
    if (DrawStream && TrackX(value_) > 0)
        p.fillRect(QRect(0, fTrackRect_.Top, TrackX(value_), fTrackRect_.Bottom - fTrackRect_.Top), PlayedColor());
    if (selEnable_)
        PaintSelection(p);
    PaintThumb(p);
    if (ShowCaption) {
        QFont f = font();
        f.setBold(CaptionBold);
        p.setFont(f);
        p.setPen(CaptionColor);
        const QRect r = fTumbRect_.ToQRect();
        const QString text = QString::number(value_, 'g', QLocale::FloatingPointShortest);
        p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine,
                   p.fontMetrics().elidedText(text, Qt::ElideRight, r.width()));
    }
}

void TVostrelTracker::PaintBackground(QPainter &p)
{
    if (!backBitmap_.isNull()) {
        // The extra row and column cover the remainder: a height of 24 with a picture 10 high
        // needs rows 0 to 2.
        for (int row = 0; row <= height() / backBitmap_.height(); ++row)
            for (int col = 0; col <= width() / backBitmap_.width(); ++col)
                p.drawImage(col * backBitmap_.width(), row * backBitmap_.height(), backBitmap_);
        return;
    }
    p.fillRect(rect(), BackColor);
    if (BackBorder) {
        p.setPen(Qt::black);
        // A one pixel pen draws the right and bottom edges just outside the rectangle, hence the
        // reduction by 1.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void TVostrelTracker::PaintTrack(QPainter &p)
{
    if (!trackBitmap_.isNull()) {
        p.drawImage(QRect(QPoint(fTrackRect_.Left, fTrackRect_.Top), QPoint(width() - 1, height() - 1)), trackBitmap_);
    } else if (TrackBorder) {
        p.setPen(Qt::black);
        p.setBrush(TrackColor);
        p.drawRoundedRect(fTrackRect_.ToQRect().adjusted(0, 0, -1, -1), 2.5, 2.5);
        p.setBrush(Qt::NoBrush);
    }
}

void TVostrelTracker::PaintSelection(QPainter &p)
{
    int x0 = 0, x1 = 0;
    // An end at -1 is open: without an end the selection runs to the track's right, without a
    // start it begins at 0.
    if (selStart_ >= 0 && selEnd_ == -1) {
        x0 = TrackX(selStart_);
        x1 = fTrackRect_.Right;
    } else if (selStart_ == -1 && selEnd_ >= 0) {
        x1 = TrackX(selEnd_);
    } else if (selStart_ >= 0 && selEnd_ >= 0 && maximum_ != 0.0) {
        const double w = fTrackRect_.Right - fTrackRect_.Left;
        // On a track from 10 to 140, a selection of 20 to 60 out of 100 covers 36 to 88.
        x0 = fTrackRect_.Left + RoundHalfEven(w / maximum_ * selStart_);
        x1 = fTrackRect_.Left + RoundHalfEven(w / maximum_ * selEnd_);
    } else {
        return;
    }
    // An empty or reversed selection draws nothing.
    if (x1 > x0)
        p.fillRect(QRect(x0, 7, x1 - x0, fTrackRect_.Bottom - 7), selColor_);
}

void TVostrelTracker::PaintThumb(QPainter &p)
{
    if (!thumbBitmap_.isNull()) {
        p.drawImage(fTumbRect_.Left, fTumbRect_.Top, thumbBitmap_);
        return;
    }
    p.setPen(Qt::black);
    p.setBrush(TumbColor);
    p.drawRect(fTumbRect_.ToQRect().adjusted(0, 0, -1, -1));
    p.setBrush(Qt::NoBrush);
}
