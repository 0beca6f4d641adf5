// The desktop window's ink layer and shapes, and the desk pen's ports: what
// the hook's contacts do to the pointer, the cursors and the layer.
#include <QPaintEvent>
#include <QPainter>
#include <chrono>

#include "foundation/colors.h"
#include "foundation/smooth_pen.h"
#include "foundation/types.h"
#include "foundation/window_region.h"
#include "platform/resources.h"
#include "platform/x11/desk_hook.h"
#include "toolwindows/win_mode.h"

// Regions and shapes.

QRegion TfrmWinMode::PanelsRegion(bool withEraser) const
{
    // isVisibleTo asks whether a panel itself is hidden, so the result also holds while the window
    // is not on screen. A masked panel adds its mask, moved from the panel's own coordinates to
    // the window's; an unmasked one adds its full rectangle.
    QRegion all;
    auto add = [&all](const QWidget *w) {
        if (!w->isVisibleTo(w->parentWidget()))
            return;
        all += w->mask().isEmpty() ? QRegion(w->geometry()) : w->mask().translated(w->pos());
    };
    add(pnlToolL);
    add(pnlToolR);
    add(pnlColor);
    add(pnlPenWidth);
    if (withEraser)
        add(pnlEraser);
    // The clip matters for the eraser, which is centred on the contact and hangs over the edge
    // when the contact is close to it.
    return all & QRegion(rect());
}

// Takes a point in screen coordinates. The eraser panel is left out, so a contact on it does not
// count as one on the tools.
bool TfrmWinMode::OverPanels(QPoint global) const { return PanelsRegion(false).contains(global - pos()); }

// Sends the full bounding and input shapes at once. Whatever was waiting for the timer is dropped
// first, since the full shape covers it. Before the native window exists nothing is sent;
// showEvent calls this again.
void TfrmWinMode::UpdateShapes()
{
    shapeChanged_ = QRegion();
    shapeWhole_ = false;
    if (shapeTimer_)
        shapeTimer_->stop();
    if (testAttribute(Qt::WA_WState_Created))
        scrivo::x11::SetWindowShapes(winId(), ShapeRegion(), InputRegion());
}

// Gathers changes so that a burst of pen moves costs one flush. A whole request stays set until
// UpdateShapes clears it.
void TfrmWinMode::ScheduleShapes(const QRegion &changed, bool whole)
{
    shapeChanged_ += changed;
    shapeWhole_ = shapeWhole_ || whole;
    if (!shapeTimer_) {
        shapeTimer_ = new QTimer(this);
        shapeTimer_->setSingleShot(true);
        shapeTimer_->setInterval(16);
        connect(shapeTimer_, &QTimer::timeout, this, &TfrmWinMode::FlushShapes);
    }
    // A running timer is not restarted: steady movement would otherwise keep pushing the flush
    // back.
    if (!shapeTimer_->isActive())
        shapeTimer_->start();
}

void TfrmWinMode::FlushShapes()
{
    // Many changes at once (the loop was held up): the whole shape is one
    // request instead of two as large.
    if (shapeWhole_ || shapeChanged_.rectCount() > 512) {
        UpdateShapes();
        return;
    }
    const QRegion changed = shapeChanged_;
    shapeChanged_ = QRegion();
    if (changed.isEmpty() || !testAttribute(Qt::WA_WState_Created))
        return;
    // Takes the changed area out of the shape, then puts back what ShapeRegion still has there.
    // This order lets the same two calls serve both added and erased ink. The input shape is not
    // sent on this path, so a moved panel needs a whole update.
    scrivo::x11::CombineBoundingShape(winId(), changed, false);
    scrivo::x11::CombineBoundingShape(winId(), ShapeRegion() & changed, true);
}

// Brings the shape in line with pixels already drawn in dirty, so call it after the drawing. The
// rectangle is first taken out of inkShape_ and then refilled from the image, which also drops
// pixels that are no longer opaque enough.
void TfrmWinMode::InkChanged(const QRect &dirty)
{
    const QRect r = dirty & ink_.rect();
    if (r.isEmpty())
        return;
    const QRegion runs = OpaqueRegion(ink_, r, InkShapeAlpha);
    inkShape_ -= QRegion(r);
    inkShape_ += runs;
    update(r);
    ScheduleShapes(QRegion(r), false);
}

// Clears pixels and shape together, without scanning the image as InkChanged does. The native
// shape is not touched here: callers follow with UpdateShapes or ScheduleShapes.
void TfrmWinMode::ClearInk(const QRegion &area)
{
    QPainter p(&ink_);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setClipRegion(area);
    p.fillRect(area.boundingRect(), Qt::transparent);
    p.end();
    inkShape_ -= area;
    update(area);
}

void TfrmWinMode::paintEvent(QPaintEvent *e)
{
    QPainter p(this);
    // Source mode copies the alpha as it is. Blending would leave old ink visible where the image
    // has become transparent.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect &r : e->region())
        p.drawImage(r, ink_, r);
}

void TfrmWinMode::resizeEvent(QResizeEvent *e)
{
    // An empty size keeps the old image, so the ink is not lost. Otherwise the pen lets go of its
    // target before the image is replaced; the next InkDown hands it over again.
    if (size() != ink_.size() && !size().isEmpty()) {
        if (SmoothPen)
            SmoothPen->SetTarget(nullptr);
        QImage bigger(size(), QImage::Format_ARGB32_Premultiplied);
        bigger.fill(Qt::transparent);
        QPainter p(&bigger);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        // Old ink stays at the top left. A smaller window crops it, and inkShape_ is cropped to
        // match below.
        p.drawImage(0, 0, ink_);
        p.end();
        ink_ = bigger;
        inkShape_ &= QRegion(ink_.rect());
        desk_.NoteWidth = width();
        desk_.NoteHeight = height();
    }
    TForm::resizeEvent(e);
    UpdateShapes();
}

// The native window exists from the first show: it takes its shapes then.
void TfrmWinMode::showEvent(QShowEvent *e)
{
    TForm::showEvent(e);
    UpdateShapes();
}

// The desk pen's ports.

uint32_t TfrmWinMode::GetTickCount()
{
    using namespace std::chrono;
    // The steady clock does not jump when the system time is set. The 32-bit count wraps after
    // about 49.7 days, so compare two ticks by unsigned subtraction.
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void TfrmWinMode::SetCursorPos(int X, int Y) { scrivo::x11::SetCursorPos(X, Y); }
void TfrmWinMode::SendMouseButton(bool Down) { scrivo::x11::SendMouseButton(Down); }
void TfrmWinMode::ShowPenCursors() { scrivo::x11::ReplaceSystemCursors(PenCursorFile()); }
void TfrmWinMode::ShowSystemCursors() { scrivo::x11::RestoreSystemCursors(); }
void TfrmWinMode::EnableMouseWait(bool On) { On ? tmrMouseWait->start() : tmrMouseWait->stop(); }
void TfrmWinMode::EnableCheckDblclick(bool On) { On ? tmrCheckDblclick->start() : tmrCheckDblclick->stop(); }

// The pen cursor's picture, written once into the private temporary folder.
QString TfrmWinMode::PenCursorFile()
{
    // The path is kept only after a successful save, so a failed one is tried again at the next
    // call and an empty path is returned meanwhile. The name is joined directly, so TempDir must
    // end in a separator.
    if (penCursorFile_.isEmpty() && !TempDir.isEmpty()) {
        const QString file = TempDir + QStringLiteral("PenCursor.png");
        if (scrivo::res::LoadPng(QStringLiteral("CR_DeskPen")).save(file, "PNG"))
            penCursorFile_ = file;
    }
    return penCursorFile_;
}

// The pen is created at the first contact and reused. Its settings are written anew each time, so
// changes between strokes take effect here.
void TfrmWinMode::InkDown(int X, int Y, uint32_t Color, int Width)
{
    if (!SmoothPen)
        SmoothPen = std::make_unique<TSmoothPen>(BoardPenPolicy);
    TSmoothPen &s = *SmoothPen;
    s.fLive = true;
    s.isTablet = false;
    s.PenKind = pkNormalPen;
    s.fLight = false;
    s.PenWidth = Width;
    s.PenColor = RGBToColor32(Color32Red(Color), Color32Green(Color), Color32Blue(Color));
    s.Down_Pen(&ink_, X, Y);
}

void TfrmWinMode::InkMove(int X, int Y)
{
    if (!SmoothPen)
        return;
    TSmoothPen &s = *SmoothPen;
    // The previous point is read on both sides of Move_Pen to bound the new piece of the stroke.
    // With width 10 the reach is 8, so a step from (100, 100) to (120, 110) gives a box from (92,
    // 92) to (128, 118).
    const QPointF before(s.GPPrevMovePos.X, s.GPPrevMovePos.Y);
    s.Move_Pen(X, Y, true, false);
    const QPointF after(s.GPPrevMovePos.X, s.GPPrevMovePos.Y);
    const double reach = s.PenWidth / 2.0 + 3;
    const QRectF box = QRectF(before, after).normalized().adjusted(-reach, -reach, reach, reach);
    InkChanged(box.toAlignedRect());
}

void TfrmWinMode::CentreEraser(int X, int Y)
{
    pnlEraser->move(X - pnlEraser->width() / 2, Y - pnlEraser->height() / 2);
}

// The panel is centred first because its geometry is the area to clear. The point is kept as the
// start of the first sweep in EraserMove.
void TfrmWinMode::EraserDown(int X, int Y)
{
    CentreEraser(X, Y);
    pnlEraser->show();
    pnlEraser->raise();
    eraserLast_ = QPoint(X, Y);
    ClearInk(QRegion(pnlEraser->geometry()));
    UpdateShapes();
}

// The eraser clears the ink under the 40 x 36 rectangle swept from the last
// point to this one.
void TfrmWinMode::EraserMove(int X, int Y)
{
    const QPoint to(X, Y);
    const QRect a(eraserLast_ - QPoint(DeskEraserWidth / 2, DeskEraserHeight / 2),
                  QSize(DeskEraserWidth, DeskEraserHeight));
    const QRect b = a.translated(to - eraserLast_);
    QPolygon hull;
    // Tells which diagonal the move follows. From (100, 100) to (160, 140) the product is 2400, so
    // the top right and bottom left corners form the outline. A horizontal or vertical move gives
    // 0 and takes the same branch.
    const bool sameSign = (to.x() - eraserLast_.x()) * (to.y() - eraserLast_.y()) >= 0;
    // The two corners of each rectangle that bound the sweep.
    if (sameSign)
        hull << a.topRight() << b.topRight() << b.bottomLeft() << a.bottomLeft();
    else
        hull << a.topLeft() << b.topLeft() << b.bottomRight() << a.bottomRight();
    // The hull joins only the bounding corners, so both rectangles are added to cover the ends of
    // the sweep.
    QRegion swept = QRegion(a) + QRegion(b) + QRegion(hull);
    eraserLast_ = to;
    CentreEraser(X, Y);
    ClearInk(swept);
    ScheduleShapes(swept, true);  // the eraser panel moved too
}

// Hides the panel before the shapes are rebuilt, so that it leaves the window's outline at once.
void TfrmWinMode::EraserUp(int X, int Y)
{
    pnlEraser->hide();
    CentreEraser(X, Y);
    UpdateShapes();
}
