// Figures: lines, rectangles, ellipses and arrows dragged out by a pointer
// slot. While the pointer is down the figure is a band painted over the
// board (never into MemBMP); at the release it is recorded as one master and
// one detail and drawn into MemBMP by the board's own redraw of its area, so
// what appears live is what any later redraw gives. The multi-user area
// eraser shows its rectangle through the same band.
#include <QPainter>
#include <QPainterPath>

#include "canvas/canvas.h"
#include "foundation/colors.h"
#include "platform/codepage.h"
#include "platform/rounding.h"
#include "platform/trace.h"
#include "toolwindows/float_figure.h"

using scrivo::RoundHalfEven;

namespace {

uint16_t ClampU16(int v) { return uint16_t(std::clamp(v, 0, 0xFFFF)); }

bool IsBandKind(TEventKind k) { return (k >= ekLine && k <= ekEArrow) || k == ekAreaEraser; }

// Lines and arrows shorter than this in both directions are dropped at the release.
constexpr int MinLineSpan = 10;

QRectF SpannedBox(TPoint a, TPoint b)
{
    return QRectF(QPointF(std::min(a.X, b.X), std::min(a.Y, b.Y)), QPointF(std::max(a.X, b.X), std::max(a.Y, b.Y)));
}

}  // namespace

QPainterPath TfrmCanvas::BandOutline(const TShapeBand &Band)
{
    QPainterPath path;
    const TPoint a = Band.From, b = Band.To;
    const auto line = [&path](TPoint p, TPoint q) {
        path.moveTo(p.X, p.Y);
        path.lineTo(q.X, q.Y);
    };
    const auto head = [&](bool atEnd) {
        TPoint pt1, pt2;
        CalcArrow(a, b, pt1, pt2, atEnd);
        const TPoint tip = atEnd ? b : a;
        path.moveTo(pt1.X, pt1.Y);
        path.lineTo(tip.X, tip.Y);
        path.lineTo(pt2.X, pt2.Y);
    };
    switch (Band.Kind) {
    case ekLine: line(a, b); break;
    case ekRect:
    case ekFillRect:
    case ekAreaEraser: path.addRect(SpannedBox(a, b)); break;
    case ekEllipse:
    case ekFillEllipse: path.addEllipse(SpannedBox(a, b)); break;
    case ekEArrow:
    case ekBArrow:
        line(a, b);
        head(true);
        if (Band.Kind == ekBArrow)
            head(false);
        break;
    default: break;
    }
    return path;
}

void TfrmCanvas::SetShapeBand(int Slot, const TShapeBand &Band)
{
    TShapeBand &band = shapeBands_[size_t(Slot)];
    const auto area = [](const TShapeBand &b) {
        return b.Kind == ekNone ? QRect() : BandOutline(b).controlPointRect().toAlignedRect().adjusted(-3, -3, 3, 3);
    };
    const QRect dirty = area(band) | area(Band);
    band = Band;
    if (!dirty.isEmpty())
        pb->update(dirty);
}

void TfrmCanvas::PaintShapeBands(QPainter &p) const
{
    // A white line under a black dotted one: seen on any page colour.
    const QPen under(Qt::white, 1);
    const QPen dots(Qt::black, 1, Qt::DotLine);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(Qt::NoBrush);
    for (const TShapeBand &band : shapeBands_) {
        if (band.Kind == ekNone)
            continue;
        const QPainterPath path = BandOutline(band);
        p.setPen(under);
        p.drawPath(path);
        p.setPen(dots);
        p.drawPath(path);
    }
    p.restore();
}

void TfrmCanvas::ShapeDown(int X, int Y, TEventKind Kind, int Slot)
{
    if (Slot < 0 || Slot >= SlotCount)
        return;
    const size_t s = size_t(Slot);
    TakeStrokeTool(Slot, Kind);
    DownPoints[s] = LastPoints[s] = {X, Y};
    if (IsBandKind(Kind))
        SetShapeBand(Slot, {.Kind = Kind, .From = {X, Y}, .To = {X, Y}});
}

void TfrmCanvas::ShapeMove(int X, int Y, TEventKind Kind, int Slot)
{
    if (Slot < 0 || Slot >= SlotCount || !IsBandKind(Kind))
        return;
    const size_t s = size_t(Slot);
    LastPoints[s] = {X, Y};
    SetShapeBand(Slot, {.Kind = Kind, .From = DownPoints[s], .To = {X, Y}});
}

void TfrmCanvas::ShapeUp(int X, int Y, TEventKind Kind, int Slot, int PenWidth, uint32_t PenColor)
{
    if (Slot < 0 || Slot >= SlotCount)
        return;
    const size_t s = size_t(Slot);
    SetShapeBand(Slot, {});
    if (Kind == ekLine || Kind == ekEArrow || Kind == ekBArrow) {
        const TPoint d = DownPoints[s], l = LastPoints[s];
        if (std::abs(l.X - d.X) <= MinLineSpan && std::abs(l.Y - d.Y) <= MinLineSpan) {
            scrivo::Trace("figure", QStringLiteral("slot %1: too short, dropped").arg(Slot));
            UpdateCanvas(false, false);
            return;
        }
    }
    if (Kind >= ekLine && Kind <= ekEArrow) {
        LastPoints[s] = {X, Y};
        CreateShape(Kind, X, Y, Slot, PenWidth, PenColor);
    }
    // The area eraser's release erases what the band touched (ApplyAreaRect).
}

TEventDetail *TfrmCanvas::RecordShape(TEventKind Kind, int Slot, int PenWidth, uint32_t PenColor)
{
    const size_t s = size_t(Slot);
    const int note = FCurrNote - 1;
    const std::string page = note >= 0 && note < NoteList.size() ? scrivo::cp::ToAnsi(NoteList[note]) : std::string();
    const TEventMaster *em = NewEventMaster(Slot, Kind, MediaPos, page, FBGScale, ClampU16(VScrollPos()),
                                            ClampU16(HScrollPos()));
    if (!em) {
        scrivo::Trace("figure", QStringLiteral("slot %1 is full: figure not kept").arg(Slot));
        return nullptr;
    }
    const TPoint a = DownPoints[s], b = LastPoints[s];
    const auto side = [](int v) { return uint16_t(std::clamp(std::abs(v), 1, 0xFFFF)); };
    const bool light = strokeTools_[s].Light;  // as the stroke began
    auto ed = std::make_unique<TEventDetail>();
    ed->EventID = em->EventID;
    ed->osP = ed->msP = MakeMyPoint(a.X, a.Y);
    ed->oeP = ed->meP = MakeMyPoint(b.X, b.Y);
    ed->OriginRF = {std::min(a.X, b.X), std::min(a.Y, b.Y), side(b.X - a.X), side(b.Y - a.Y)};
    ed->BoundRF = ed->OriginRF;
    const TMyRect &r = ed->BoundRF;
    ed->mRPts = {TPointF{float(r.X), float(r.Y)}, TPointF{float(r.X + r.Width), float(r.Y)},
                 TPointF{float(r.X + r.Width), float(r.Y + r.Height)}, TPointF{float(r.X), float(r.Y + r.Height)}};
    ed->PenColor = strokeTools_[s].AutoColour ? uint32_t(AutoPenColors[s] = int(DetectAutoPenColor())) : PenColor;
    ed->PenWidth = int16_t(PenWidth + (light && FToolPosition != fpFloating ? 5 : 0));
    ed->Transparent = light ? 127 : 255;
    ed->NoteWidth = ClampU16(MemBMP.width());
    ed->NoteHeight = ClampU16(MemBMP.height());
    TEventDetail *detail = ed.get();
    EDList[s].Add(std::move(ed));
    return detail;
}

void TfrmCanvas::CreateShape(TEventKind Kind, int, int, int Slot, int PenWidth, uint32_t PenColor)
{
    if (Slot < 0 || Slot >= SlotCount || MemBMP.isNull())
        return;
    const TEventDetail *ed = RecordShape(Kind, Slot, PenWidth, PenColor);
    if (!ed)
        return;
    const size_t s = size_t(Slot);
    const int W = MemBMP.width(), H = MemBMP.height();
    SegmentFrom[s] = ScalePointToScreen(W, H, TPoint{ed->msP.X, ed->msP.Y}, ed->NoteWidth, ed->NoteHeight);
    SegmentTo[s] = ScalePointToScreen(W, H, TPoint{ed->meP.X, ed->meP.Y}, ed->NoteWidth, ed->NoteHeight);
    const QRect work = WorkArea(*ed, W, H);
    // The figure's area is drawn anew from the model, so objects of later
    // slots stay above it as in every redraw. While another slot's stroke is
    // still being drawn live, that area is left alone and the figure drawn on top.
    bool othersDrawing = false;
    for (int other = 0; other < SlotCount; ++other)
        othersDrawing |= other != Slot && TouchDrawing[size_t(other)] && shapeBands_[size_t(other)].Kind == ekNone;
    if (othersDrawing)
        DrawObject(*EMList[s].Last(), MemBMP, FCurrNote - 1);
    else
        DrawBSRect(work);
    const TPoint a = DownPoints[s], b = LastPoints[s];
    const QRect points(QPoint(std::min(a.X, b.X) - 20, std::min(a.Y, b.Y) - 20),
                       QPoint(std::max(a.X, b.X) + 20, std::max(a.Y, b.Y) + 20));
    const QRect drawn = points | work;
    const double sc = FBGScale;
    const auto board = [sc](int v) { return RoundHalfEven(v / sc); };
    RefreshRect(QRect(QPoint(board(drawn.left()), board(drawn.top())),
                      QPoint(board(drawn.right() + 1), board(drawn.bottom() + 1))));
}

void TfrmCanvas::PushUndoIfRecorded(int MastersBefore)
{
    if (EMList[0].Count() <= MastersBefore)
        return;
    UndoList.push_back(EMList[0].Last());
    btnUndo->setEnabled(true);
    btnUndoLR->setEnabled(true);
    if (frmFloatFigure)
        frmFloatFigure->btnUndo->setEnabled(true);
}
