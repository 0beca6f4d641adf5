/*
 * Freezes the desktop into fBmp when the form is built, paints that picture back over the screen
 * and cuts the dragged rectangle out of it. The mouse handlers set the corners X1, Y1, X2, Y2 and
 * fRect; paintEvent turns the corners and antsPhase_ into red and white frame pixels, and Timer1
 * changes the phase so they march. The frame is drawn only in paintEvent: a change of corners
 * first invalidates the old ring and then, during a drag, the new one.
 */
#include "toolwindows/capture_rect.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QToolTip>
#include <algorithm>
#include <cstdlib>

#include "foundation/types.h"

namespace {

bool SeveralMonitors() { return QGuiApplication::screens().size() > 1; }

QRect PrimaryRect()
{
    const QScreen *s = QGuiApplication::primaryScreen();
    return s ? s->geometry() : QRect();
}

QRect VirtualDesktop()
{
    const QScreen *s = QGuiApplication::primaryScreen();
    return s ? s->virtualGeometry() : QRect();
}

// The pixels the system's line walker visits from a to b, b itself left out
// (only straight sides are walked here).
template <class F>
void WalkLine(QPoint a, QPoint b, F &&visit)
{
    // Equal ends visit nothing, and a slanted line with unequal spans would miss b, so callers
    // pass sides with one axis fixed.
    const int dx = b.x() > a.x() ? 1 : (b.x() < a.x() ? -1 : 0);
    const int dy = b.y() > a.y() ? 1 : (b.y() < a.y() ? -1 : 0);
    for (QPoint p = a; p != b; p += QPoint(dx, dy))
        visit(p);
}

// From one pixel outside to one pixel inside the frame line of r.
QRegion FrameRing(int X1, int Y1, int X2, int Y2)
{
    const QRect r = QRect(QPoint(std::min(X1, X2), std::min(Y1, Y2)), QPoint(std::max(X1, X2), std::max(Y1, Y2)));
    const QRect outer = r.adjusted(-1, -1, 1, 1);
    // Two pixels in from r leaves a ring three pixels wide. A frame up to 4 pixels wide or high
    // has no inside left, so the whole outer rectangle is returned.
    const QRect inner = r.adjusted(2, 2, -2, -2);
    return inner.isValid() ? QRegion(outer).subtracted(QRegion(inner)) : QRegion(outer);
}

}  // namespace

TCaptureRectForm::TCaptureRectForm()
    : TModalForm(QStringLiteral("TCaptureRectForm"), Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setCursor(Qt::CrossCursor);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    setFont(f);
    Timer1 = new QTimer(this);
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &TCaptureRectForm::Timer1Timer);
    FormCreate();
}

TCaptureRectForm::~TCaptureRectForm() = default;

void TCaptureRectForm::FormCreate()
{
    const QRect desktop = VirtualDesktop();
    fBmp = QImage(desktop.size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    fBmp.fill(Qt::black);
    {
        // Each monitor's picture at its place in the virtual desktop; a grab
        // that fails leaves its part black.
        QPainter p(&fBmp);
        for (QScreen *s : QGuiApplication::screens()) {
            const QPixmap shot = s->grabWindow(0);
            if (!shot.isNull())
                p.drawPixmap(s->geometry().topLeft() - desktop.topLeft(), shot);
        }
    }
    setGeometry(desktop.isValid() ? desktop : QRect(0, 0, 1, 1));
    X1 = Y1 = X2 = Y2 = 0;
    antsPhase_ = 128;
    Timer1->start();
}

QPoint TCaptureRectForm::Origin()
{
    if (SeveralMonitors() && Info.UseDual)
        return VirtualDesktop().topLeft();
    return PrimaryRect().topLeft();
}

int TCaptureRectForm::ScreenToBitmapX(int SX) const { return SX - Origin().x() - fRect.left(); }
int TCaptureRectForm::ScreenToBitmapY(int SY) const { return SY - Origin().y() - fRect.top(); }

void TCaptureRectForm::showEvent(QShowEvent *e)
{
    TModalForm::showEvent(e);
    FormShow();
}

void TCaptureRectForm::FormShow() { move(Origin()); }

void TCaptureRectForm::paintEvent(QPaintEvent *e)
{
    QPainter p(this);
    p.setClipRegion(e->region());
    p.drawImage(0, 0, fBmp);
    const TAnts ants = MarchingAnts(X1, Y1, X2, Y2, antsPhase_);
    p.setPen(QColor(255, 0, 0));
    p.drawPoints(ants.Red.data(), int(ants.Red.size()));
    p.setPen(QColor(255, 255, 255));
    p.drawPoints(ants.White.data(), int(ants.White.size()));
}

TCaptureRectForm::TAnts TCaptureRectForm::MarchingAnts(int X1, int Y1, int X2, int Y2, uint8_t Phase)
{
    TAnts ants;
    uint8_t mask = Phase;
    const auto visit = [&](QPoint p) {
        // The mask rotates one bit per pixel: 1 to 16 give five white pixels, 32 to 128 three red
        // ones. From phase 128 the first shift overflows to 0 and restarts at 1, so the walk
        // begins with five white.
        mask = uint8_t(mask << 1);
        if (mask == 0)
            mask = 1;
        (mask & (32 | 64 | 128) ? ants.Red : ants.White).push_back(p);
    };
    WalkLine({X1, Y1}, {X2, Y1}, visit);
    WalkLine({X2, Y1}, {X2, Y2}, visit);
    WalkLine({X2, Y2}, {X1, Y2}, visit);
    WalkLine({X1, Y2}, {X1, Y1}, visit);
    return ants;
}

// Only marks the old ring for repainting; when paintEvent runs, the corners have changed and fBmp
// covers the old ants. Call it before changing the corners, or the old frame stays visible.
void TCaptureRectForm::EraseFrame() { update(FrameRing(X1, Y1, X2, Y2)); }

void TCaptureRectForm::Timer1Timer()
{
    // Two bits down moves the pattern two pixels along the walk. After four ticks, 400 ms, it has
    // moved one full period of eight, so the step from 2 back to 128 does not show as a jump.
    antsPhase_ = uint8_t(antsPhase_ >> 2);
    if (antsPhase_ == 0)
        antsPhase_ = 128;
    update(FrameRing(X1, Y1, X2, Y2));
}

void TCaptureRectForm::ShowHintAt(const QPoint &formPoint)
{
    HintShown = true;
    HintAt = formPoint;
    QToolTip::showText(mapToGlobal(formPoint), HintText, this);
}

void TCaptureRectForm::HideHint()
{
    HintShown = false;
    QToolTip::hideText();
}

void TCaptureRectForm::mousePressEvent(QMouseEvent *e)
{
    const QPoint pt = e->position().toPoint();
    if (e->button() == Qt::RightButton) {
        HideHint();
        EndModal(2);
        return;
    }
    if (e->button() != Qt::LeftButton)
        return;
    HintText = QStringLiteral("%1 x %2 pixels").arg(pt.x()).arg(pt.y());
    ShowHintAt(pt);
    EraseFrame();
    X1 = X2 = pt.x();
    Y1 = Y2 = pt.y();
    // Right and bottom one less than left and top make an empty QRect until the drag moves.
    fRect.setCoords(pt.x(), pt.y(), pt.x() - 1, pt.y() - 1);
}

void TCaptureRectForm::mouseMoveEvent(QMouseEvent *e)
{
    if (!(e->buttons() & Qt::LeftButton))
        return;
    const QPoint pt = e->position().toPoint();
    EraseFrame();
    X2 = pt.x();
    Y2 = pt.y();
    fRect.setCoords(X1, Y1, X2 - 1, Y2 - 1);  // Right and Bottom at the drag point
    update(FrameRing(X1, Y1, X2, Y2));

    const int left = fRect.left(), top = fRect.top(), right = X2, bottom = Y2;
    HintText = QStringLiteral("%1 x %2 pixels").arg(std::abs(bottom - top)).arg(std::abs(right - left));
    const QFontMetrics fm(font());
    const int TW = fm.horizontalAdvance(HintText), TH = fm.height();
    const QRect screen = PrimaryRect();
    // The hint is hidden near the right and bottom edges: with a screen width of 1920 and TW 100,
    // from x 1813 on.
    if (screen.width() - (TW + 8) < std::abs(pt.x()) || screen.height() - 2 * TH < std::abs(pt.y()))
        HideHint();
    else if (left < right && top < bottom)
        ShowHintAt({pt.x(), pt.y() + TH + 2});
    else
        ShowHintAt({std::max(left, right), std::max(top, bottom) + TH + 2});
}

void TCaptureRectForm::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    // Ordering the corners lets a drag from (60, 50) up to (10, 20) give left 10, top 20 and a
    // picture of 50 x 30.
    const int left = std::min(X1, X2), top = std::min(Y1, Y2);
    const int right = std::max(X1, X2), bottom = std::max(Y1, Y2);
    fRect.setCoords(left, top, right - 1, bottom - 1);
    HideHint();
    if (left < right && top < bottom)
        RectBitmap = fBmp.copy(fRect);
    EndModal(1);
}
