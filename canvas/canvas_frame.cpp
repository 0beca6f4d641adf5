// The selection frame and its trackers, painted over the board on the paint
// box (never into MemBMP), the tracker hit test with its cursors, and the
// rubber band and drag outline shown while the select tool drags.
#include <QCursor>
#include <QPainter>
#include <QPolygonF>

#include "canvas/canvas.h"
#include "canvas/hit_index.h"
#include "foundation/sysutils.h"
#include "platform/cursors.h"
#include "platform/rounding.h"

using scrivo::RoundHalfEven;

// What the painter and the hit test both work from, so what is drawn and what can be hit come from
// the same numbers. At holds tracker centres, not corners of squares. For a group they are already
// turned; for a single object the painter's transform turns them later.
struct TfrmCanvas::TFrameTrackers {
    enum TKind { None, Single, Group, TurnedGroup } Kind = None;
    QRectF R;                    // single: the grown board rectangle; group: the frame
    float Angle = 0;             // single: the object's angle about R's centre
    std::array<QPoint, 6> At{};  // corners tl, tr, br, bl, rotate, menu (single: unturned)
};

namespace {

// Side of a tracker square in pixels. TrackerRect and PaintHandles subtract half of it as a
// literal 10, so a new size means changing those too.
constexpr int TrackerSize = 20;
constexpr int CornerIndex[4] = {1, 3, 5, 7};

// The square around a centre: 100,50 gives 90 to 110 across and 40 to 60 down. It stays upright
// even when the centre has been turned.
TRectF TrackerRect(QPoint c) { return {float(c.x() - 10.0), float(c.y() - 10.0), TrackerSize, TrackerSize}; }
// The sum is formed in 64 bits, so two large coordinates can't overflow before the halving. The
// division drops the fraction towards zero.
QPoint Mid(TPoint a, TPoint b) { return {int((int64_t(a.X) + b.X) / 2), int((int64_t(a.Y) + b.Y) / 2)}; }
// a + d within 32 bits.
int Add(int a, double d) { return RoundHalfEven(a + d); }
TPoint ToT(QPoint p) { return {p.x(), p.y()}; }
QPoint ToQ(TPoint p) { return {p.X, p.Y}; }

// A black line over a white one: seen on any page colour.
void StrokeTwice(QPainter &p, const std::function<void()> &draw, Qt::PenStyle style)
{
    // The callback runs twice, so it must only draw and must leave pen and brush alone. The 3 wide
    // white line stays visible on both sides of the 1 wide black one, and in the gaps when the
    // style is dotted.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 3));
    draw();
    p.setPen(QPen(Qt::black, 1, style));
    draw();
}

}  // namespace

// Numbers are one-based: tracker n lies at index n - 1 of the Trackers arrays. 10 is the body of
// the selection and has no rectangle there. The object's angle isn't considered, so a corner keeps
// its diagonal cursor when turned.
QCursor TfrmCanvas::TrackerCursors(int Number)
{
    switch (Number) {
    case 1:
    case 5: return Qt::SizeFDiagCursor;
    case 3:
    case 7: return Qt::SizeBDiagCursor;
    case 9: return scrivo::cursors::Get(crRotate);
    case 10: return Qt::SizeAllCursor;
    case 11: return Qt::PointingHandCursor;
    default: return Qt::ArrowCursor;
    }
}

bool TfrmCanvas::PtInTracker(const TRectF &R, TPointF P)
{
    // Both edges count as inside below, so without this test a cleared rectangle at 0,0 would
    // still accept the point 0,0.
    if (R.Width <= 0 || R.Height <= 0)
        return false;  // never drawn
    return R.X <= P.X && P.X <= R.X + R.Width && R.Y <= P.Y && P.Y <= R.Y + R.Height;
}

// Besides returning the geometry, this stores the hit rectangles, in the selected object's own
// Trackers or in the form's for a group, and may reset the group outlines. It runs at each paint
// of the frame and each tracker hit test, so it must stay repeatable.
TfrmCanvas::TFrameTrackers TfrmCanvas::ComputeTrackers()
{
    TFrameTrackers f;
    if (SelEMList.IsEmpty())
        return f;
    if (SelEMList.Count() == 1) {
        TSelEMInfo &s = *SelEMList[0];
        // Cleared before the lookup, so an object without a detail keeps no old trackers. Kind
        // then stays None, and callers may rely on a detail existing whenever it is Single.
        s.Trackers = {};
        const TEventDetail *ED = FindEventDetail(s.EM);
        if (!ED)
            return f;
        const TRectF b = ScaleRectToScreen(MemBMP.width(), MemBMP.height(), ED->BoundRF, ED->NoteWidth, ED->NoteHeight);
        f.Kind = TFrameTrackers::Single;
        // Grown by 5 on each side, hence 10 in width and height: an object from 100 to 200 gets a
        // frame from 95 to 205.
        f.R = QRectF(b.X - 5.0, b.Y - 5.0, b.Width + 10.0, b.Height + 10.0);
        f.Angle = ED->Angle;
        const int l = RoundHalfEven(f.R.x()), t = RoundHalfEven(f.R.y());
        const int r = RoundHalfEven(f.R.x() + f.R.width()), bo = RoundHalfEven(f.R.y() + f.R.height());
        f.At = {QPoint(l, t),
                QPoint(r, t),
                QPoint(r, bo),
                QPoint(l, bo),
                QPoint(RoundHalfEven(f.R.x() + f.R.width() / 2), Add(t, -20)),
                QPoint()};
        // Needs the rotate centre, so it can only be filled after the initialiser above: the menu
        // tracker sits 30 to its right at the same height.
        f.At[5] = QPoint(Add(f.At[4].x(), 30), f.At[4].y());
        // RotatePoint takes whole points, so this centre is rounded, while DrawSelectionFrame
        // turns about the exact one.
        const TPoint c{RoundHalfEven((2 * f.R.x() + f.R.width()) / 2), RoundHalfEven((2 * f.R.y() + f.R.height()) / 2)};
        const int numbers[6] = {1, 3, 5, 7, 9, 11};
        // Entry i of At goes to tracker numbers[i]: the rotate centre, i = 4, is tracker 9 and
        // lands at index 8.
        for (int i = 0; i < 6; ++i)
            s.Trackers[size_t(numbers[i] - 1)] = TrackerRect(ToQ(RotatePoint(ToT(f.At[size_t(i)]), c, f.Angle)));
        return f;
    }
    Trackers = {};
    // Only an unturned group can take its frame from the objects' bounds. Once turned, the frame
    // is the outline kept in mSelsObjPts.
    if (RotateAngle == 0) {
        TPoint tl{}, br{};
        GetSelectionBounds(MemBMP.width(), MemBMP.height(), tl, br);
        f.Kind = TFrameTrackers::Group;
        f.R = QRectF(tl.X - 5.0, tl.Y - 5.0, double(br.X) - tl.X + 10, double(br.Y) - tl.Y + 10);
        if (FDragMode == dmNone) {  // a drag keeps the outlines it started with
            const int l = Add(tl.X, -5), t = Add(tl.Y, -5), r = Add(br.X, 5), b = Add(br.Y, 5);
            // The order top left, top right, bottom right, bottom left matters: the turned branch
            // takes points 0 and 2 as opposite corners and 0 and 1 as the top edge.
            oSelsObjPts = {TPoint{l, t}, TPoint{r, t}, TPoint{r, b}, TPoint{l, b}};
            mSelsObjPts = tmpSelsObjPts = oSelsObjPts;
        }
        const double W = double(br.X) - tl.X + 10;
        f.At[4] = QPoint(scrivo::TruncClamp((2.0 * tl.X + W) / 2), Add(tl.Y, -30));
        f.At[5] = QPoint(Add(f.At[4].x(), 35), f.At[4].y());
    } else {
        f.Kind = TFrameTrackers::TurnedGroup;
        const TPoint c = ToT(Mid(mSelsObjPts[0], mSelsObjPts[2]));
        const TPoint top = ToT(Mid(mSelsObjPts[0], mSelsObjPts[1]));
        // The top edge's middle is turned back upright, moved up and turned again, so the handle
        // stays outside the edge at any angle. With centre 100,100 and an upright middle of
        // 100,60, the handle is set at 100,40 and then turned.
        const TPoint back = RotatePoint(top, c, 360 - RotateAngle);
        f.At[4] = ToQ(RotatePoint({back.X, Add(back.Y, -20)}, c, RotateAngle));
        f.At[5] = ToQ(RotatePoint({Add(back.X, 15), Add(back.Y, -20)}, c, RotateAngle));
    }
    // Only rotate and menu are filled. The corner entries stay cleared, as a group has no corner
    // trackers.
    Trackers[8] = TrackerRect(f.At[4]);
    Trackers[10] = TrackerRect(f.At[5]);
    return f;
}

static void PaintHandles(QPainter &p, const std::array<QPoint, 6> &at, bool corners)
{
    // Centres are drawn through the painter's current transform, which is how a single object's
    // squares come out turned.
    const auto square = [](QPoint c) { return QRectF(c.x() - 10.0, c.y() - 10.0, TrackerSize, TrackerSize); };
    p.setPen(QPen(Qt::black, 1));
    if (corners) {
        p.setBrush(Qt::white);
        for (int i = 0; i < 4; ++i)
            p.drawRect(square(at[size_t(i)]));
    }
    p.setBrush(QColor(0, 255, 0));
    p.drawEllipse(square(at[4]));
    p.setBrush(QColor(0, 255, 255));
    p.drawRect(square(at[5]));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(20);
    font.setStyleStrategy(QFont::NoAntialias);
    p.setFont(font);
    // Set only now, because the same pen outlined the shapes above in black.
    p.setPen(QColor(255, 0, 0));
    p.drawText(square(at[5]), Qt::AlignCenter, QStringLiteral("M"));
}

void TfrmCanvas::DrawSelectionFrame(QPainter &p)
{
    const TFrameTrackers f = ComputeTrackers();
    if (f.Kind == TFrameTrackers::None)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (f.Kind == TFrameTrackers::Single) {
        const QPointF c = f.R.center();
        // Moves the centre to the origin, turns, and moves back; QTransform products apply from
        // left to right. setTransform replaces any earlier transform, which the closing restore
        // brings back.
        p.setTransform(QTransform::fromTranslate(-c.x(), -c.y()) * QTransform().rotate(f.Angle)
                       * QTransform::fromTranslate(c.x(), c.y()));
        StrokeTwice(
            p, [&] { p.drawRect(f.R); }, Qt::SolidLine);
        PaintHandles(p, f.At, true);
    } else if (f.Kind == TFrameTrackers::Group) {
        StrokeTwice(
            p, [&] { p.drawRect(f.R); }, Qt::SolidLine);
        PaintHandles(p, f.At, false);
    } else {
        QPolygonF poly;
        // These points are already turned board positions, so no transform is set here.
        for (const TPoint q : mSelsObjPts)
            poly << QPointF(q.X, q.Y);
        StrokeTwice(
            p, [&] { p.drawPolygon(poly); }, Qt::SolidLine);
        PaintHandles(p, f.At, false);
    }
    p.restore();
}

// Leaves the tracker number in trNum, or -1 for a miss, and sets the cursor to match. Trackers are
// tested before the body, so they win where they overlap it.
bool TfrmCanvas::HitTestTrackers(int X, int Y)
{
    ApplyToolCursor(FEventKind);
    // PaintOverlays shows no frame in this mode either. trNum keeps its former value on this path.
    if (FEventKind == ekMoveAll)
        return false;
    trNum = -1;
    const TPointF P{float(X), float(Y)};
    const TFrameTrackers f = ComputeTrackers();
    if (f.Kind == TFrameTrackers::Single) {
        const TSelEMInfo &s = *SelEMList[0];
        for (int n : {1, 3, 5, 7, 9, 11})
            if (PtInTracker(s.Trackers[size_t(n - 1)], P)) {
                trNum = n;
                break;
            }
        if (trNum < 0) {  // the object's own rectangle, upright and not grown
            const TEventDetail *ED = FindEventDetail(s.EM);
            const int W = MemBMP.width(), H = MemBMP.height();
            const TMyRect &b = ED->BoundRF;
            const TPointF tl = ScalePointFToScreen(W, H, {float(b.X), float(b.Y)}, ED->NoteWidth, ED->NoteHeight);
            const TPointF br = ScalePointFToScreen(W, H, {float(double(b.X) + b.Width), float(double(b.Y) + b.Height)},
                                                   ED->NoteWidth, ED->NoteHeight);
            if (tl.X <= P.X && P.X <= br.X && tl.Y <= P.Y && P.Y <= br.Y)
                trNum = 10;
        }
    } else if (f.Kind != TFrameTrackers::None) {
        // Rotate goes first: in a turned group the two centres are about 15 apart and the squares
        // 20 wide, so they overlap.
        for (int n : {9, 11})
            if (PtInTracker(Trackers[size_t(n - 1)], P)) {
                trNum = n;
                break;
            }
        if (trNum < 0) {
            QPolygonF poly;
            for (const TPoint q : mSelsObjPts)
                poly << QPointF(q.X, q.Y);
            // Taking 5 off each side undoes the growth, so the margin of an unturned group doesn't
            // count as its body. The turned outline is tested with its margin.
            const bool inside = f.Kind == TFrameTrackers::Group ? f.R.adjusted(5, 5, -5, -5).contains(QPointF(X, Y))
                                                                : poly.containsPoint(QPointF(X, Y), Qt::OddEvenFill);
            if (inside)
                trNum = 10;
        }
    }
    // With nothing selected the tool cursor set at the start stays.
    if (!SelEMList.IsEmpty())
        pb->setCursor(trNum >= 0 ? TrackerCursors(trNum) : QCursor(Qt::PointingHandCursor));
    return trNum >= 0;
}

// --- drag feedback ---

void TfrmCanvas::DrawSelectionOutline()
{
    // Nothing is drawn here: the flag is read by PaintOverlays when the requested repaint comes.
    outlineShown_ = true;
    pb->update();
}

void TfrmCanvas::HideSelectionOutline()
{
    outlineShown_ = false;
    pb->update();
}

void TfrmCanvas::PaintOverlays(QPainter &p)
{
    p.save();
    // The band belongs to a mouse press of the select tool that has neither picked an object nor
    // started a drag.
    const bool band = TouchDrawing[0] && bMouseDrawing && FDragMode == dmNone && SelEMList.IsEmpty()
        && (FEventKind == ekSelect);
    if (band) {
        // Dragging up or left puts the last point before the first; normalized swaps the edges so
        // the rectangle isn't negative.
        const QRect r = QRect(ToQ(DownPoints[0]), ToQ(LastPoints[0])).normalized();
        StrokeTwice(
            p, [&] { p.drawRect(r); }, Qt::DotLine);
    }
    if (outlineShown_ && !SelEMList.IsEmpty()) {
        QPolygon poly;
        // A single object's outline comes from its own points, a group's from the shared four.
        if (SelEMList.Count() == 1)
            for (const TPoint q : SelEMList[0]->ModifyRPts)
                poly << ToQ(q);
        else
            for (const TPoint q : mSelsObjPts)
                poly << ToQ(q);
        StrokeTwice(
            p, [&] { p.drawPolygon(poly); }, Qt::DotLine);
    }
    p.restore();
    if (!SelEMList.IsEmpty() && FEventKind != ekMoveAll)
        DrawSelectionFrame(p);
}
