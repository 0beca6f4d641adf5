// Smart figures and gestures. A smart-figure stroke is drawn like a free pen
// stroke but not recorded; at the mouse release it is replaced by the line,
// rectangle or ellipse it resembles (pushed for undo), or by nothing. In
// gesture mode the pointer-device software also sends the points of its
// strokes: each gets a direction, scrolls the board while it is zoomed, and a
// quick swipe to the left or right turns the page at the mouse release,
// dropping the stroke that press began.
#include <QPainter>
#include <QScrollBar>
#include <cmath>

#include "canvas/canvas.h"
#include "foundation/geometry.h"
#include "foundation/messages_ids.h"
#include "foundation/smooth_pen.h"
#include "platform/rounding.h"
#include "platform/trace.h"
#include "toolwindows/float_main.h"

namespace {

constexpr int kMaxGesturePoints = 1000;
constexpr int kSwipeDistance = 50;

// The whole-number part of the distance between two points.
int Distance(TPoint a, TPoint b)
{
    const double dx = double(b.X) - a.X, dy = double(b.Y) - a.Y;
    return scrivo::TruncClamp(std::sqrt(dx * dx + dy * dy));
}

// Whether more than trunc(N x 0.8) points lie within T of the line A-B.
bool IsLine(const TPoint *P, int N, int chord, int T)
{
    const TPoint A = P[0], B = P[N - 1];
    const double bx = double(B.X) - A.X, by = double(B.Y) - A.Y;
    const double chord2 = double(chord) * chord;
    int near = 0;
    for (int i = 0; i < N; ++i) {
        const double t = ((double(P[i].X) - A.X) * bx + (double(P[i].Y) - A.Y) * by) / chord2;
        const TPoint F{scrivo::TruncClamp(A.X + std::trunc(bx * t)), scrivo::TruncClamp(A.Y + std::trunc(by * t))};
        near += Distance(F, P[i]) < T;
    }
    return near > int(N * 0.8);
}

// The sectors of a gesture point's direction, tested in order.
struct TSector {
    int From, To;  // inclusive; From > To wraps through 0
    int Code, Horz, Vert;
};
// clang-format off
constexpr TSector kSectors[] = {
    {75, 105, 2, 0, -20},    // down
    {255, 285, 1, 0, 20},    // up
    {345, 15, 4, -30, 0},    // right
    {165, 195, 3, 30, 0},    // left
    {195, 255, 3, 30, 20},   // up-left
    {105, 165, 3, 30, -20},  // down-left
    {15, 75, 4, -30, -20},   // down-right
    {285, 345, 4, -30, 20},  // up-right
};
// clang-format on

bool InSector(const TSector &s, int a) { return s.From <= s.To ? a >= s.From && a <= s.To : a >= s.From || a <= s.To; }

}  // namespace

// --- smart figures ---

TEventKind TfrmCanvas::SmartFigureKind(const TPoint *P, int N, TPoint Min, TPoint Max)
{
    if (N < 1)
        return ekNone;
    const int chord = Distance(P[0], P[N - 1]);
    if (chord == 0)
        return ekNone;
    if (chord >= 100)
        return IsLine(P, N, chord, int(chord * 0.07)) ? ekLine : ekNone;
    const int diag = Distance(Min, Max);
    if (diag / chord < 3)
        return IsLine(P, N, chord, int(chord * 0.15)) ? ekLine : ekNone;
    const TPoint corners[] = {Min, {Min.X, Max.Y}, {Max.X, Min.Y}, Max};
    int m = 10000;
    for (int i = 0; i < N; ++i)
        for (const TPoint c : corners)
            m = std::min(m, Distance(P[i], c));
    return m < 10 ? ekRect : ekEllipse;
}

void TfrmCanvas::KeepFigureBackdrop() { figureBackdrop_ = MemBMP.copy(); }

// True when drawing a new last object of slot 0 over an area gives what a redraw
// of the area gives: nothing of another slot and no logo lies above it, and
// no other slot draws meanwhile.
bool TfrmCanvas::FigureOnTopIsRedraw() const
{
    if (!Info.LogoFile.isEmpty())
        return false;
    for (int slot = 1; slot < SlotCount; ++slot) {
        if (TouchDrawing[size_t(slot)])
            return false;
        for (const TEventMaster *EM : EMList[size_t(slot)])
            if (IsDrawableKind(EM->Kind) && IsOnPage(*EM, FCurrNote - 1))
                return false;
    }
    return true;
}

void TfrmCanvas::ShowBitmapArea(const QRect &Area)
{
    const double s = FBGScale;
    const auto board = [s](int v, bool up) { return up ? int(std::ceil(v / s)) : int(std::floor(v / s)); };
    RefreshRect(QRect(QPoint(board(Area.left(), false), board(Area.top(), false)),
                      QPoint(board(Area.right() + 1, true), board(Area.bottom() + 1, true))));
}

// The live stroke of a smart figure goes: its area is put back as it was at
// the press, or drawn anew from the model.
void TfrmCanvas::RemoveLiveFigureStroke()
{
    const int m = strokeTools_[0].PenWidth + 10;
    const TPoint lo = StrokeMin[0], hi = StrokeMax[0];
    const QRect area = QRect(QPoint(lo.X - m, lo.Y - m), QPoint(hi.X + m, hi.Y + m)) & MemBMP.rect();
    if (figureBackdrop_.size() == MemBMP.size() && FigureOnTopIsRedraw()) {
        QPainter p(&MemBMP);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(area, figureBackdrop_, area);
        p.end();
        ShowBitmapArea(area);
    } else {
        RedrawArea(area);
    }
    figureBackdrop_ = QImage();
}

// The stroke's live drawing was already removed by its pen-up (RemoveLiveFigureStroke).
bool TfrmCanvas::RecogniseSmartFigure(int)
{
    const int N = std::clamp(FigurePointCount + 1, 1, int(FigurePoints.size()));
    const TPoint lo = StrokeMin[0], hi = StrokeMax[0];
    const TEventKind kind = SmartFigureKind(FigurePoints.data(), N, lo, hi);
    scrivo::Trace("gesture", QStringLiteral("smart figure of %1 points: kind %2").arg(N).arg(int(kind)));
    if (kind == ekNone)
        return false;
    TEventDetail *ed = RecordShape(kind, 0, strokeTools_[0].PenWidth, strokeTools_[0].PenColor);
    if (!ed)
        return false;
    const TPoint a = kind == ekLine ? DownPoints[0] : lo, b = kind == ekLine ? LastPoints[0] : hi;
    ed->osP = ed->msP = MakeMyPoint(a.X, a.Y);
    ed->oeP = ed->meP = MakeMyPoint(b.X, b.Y);
    const auto side = [](int v) { return uint16_t(std::clamp(v, 1, 0xFFFF)); };
    ed->OriginRF = ed->BoundRF = {lo.X, lo.Y, side(hi.X - lo.X), side(hi.Y - lo.Y)};
    const TMyRect &r = ed->BoundRF;
    ed->mRPts = {TPointF{float(r.X), float(r.Y)}, TPointF{float(r.X + r.Width), float(r.Y)},
                 TPointF{float(r.X + r.Width), float(r.Y + r.Height)}, TPointF{float(r.X), float(r.Y + r.Height)}};
    const TEventMaster *M = EMList[0].Last();
    const QRect area = ObjectArea(M);
    if (FigureOnTopIsRedraw()) {
        DrawObject(*M, MemBMP, FCurrNote - 1, area);
        ShowBitmapArea(area);
    } else {
        RedrawArea(area);
    }
    return true;
}

// --- dropping the stroke of a gesture ---

void TfrmCanvas::DeletePrevEvent(int TouchIndex)
{
    if (TouchIndex < 0 || TouchIndex >= SlotCount)
        return;
    const size_t s = size_t(TouchIndex);
    TEventMaster *M = EMList[s].Last();
    if (!M || M->Kind == ekNoteChange || M != pressStroke_[s])
        return;
    pressStroke_[s] = nullptr;
    const uint16_t id = M->EventID;
    scrivo::Trace("gesture", QStringLiteral("slot %1: stroke %2 dropped").arg(TouchIndex).arg(id));
    if (M->Kind >= ekFree && M->Kind <= ekEArrow) {
        auto &details = EDList[s];
        for (int i = details.Count(); i-- > 0;)
            if (details[i]->EventID == id) {
                if (StrokeDetail[s] == details[i])
                    StrokeDetail[s] = nullptr;
                details.Delete(i);
                break;
            }
        auto &points = FreePtsList[s];
        while (!points.IsEmpty() && points.Last()->EventID == id)
            points.Delete(points.Count() - 1);
    }
    std::erase(UndoList, M);
    std::erase(RedoList, M);
    DropFromSelection(M);
    if (TempSelObj == M)
        TempSelObj = nullptr;
    for (int i = CopyList.Count(); i-- > 0;)
        if (CopyList[i]->TouchIndex == TouchIndex && CopyList[i]->EventID == id)
            CopyList.Delete(i);
    if (StrokeMaster[s] == M)
        StrokeMaster[s] = nullptr;
    EMList[s].Delete(EMList[s].Count() - 1);
}

// --- gesture mode ---

void TfrmCanvas::ConnectGestures()
{
    tmrGesture2->setInterval(300);
    connect(tmrGesture, &QTimer::timeout, this, &TfrmCanvas::tmrGestureTimer);
    connect(tmrGesture2, &QTimer::timeout, this, &TfrmCanvas::tmrGesture2Timer);
    // The action toggles itself before it reports; the handler does the toggling.
    connect(mnuGesture, &QAction::triggered, this, [this] {
        mnuGesture->setChecked(!mnuGesture->isChecked());
        mnuGestureClick();
    });
    OnMessage(WM_DEVICE_GESTURE_POINT, [this](TMessage &m) { WMDeviceGesturePoint(m); });
}

void TfrmCanvas::mnuGestureClick()
{
    mnuGesture->setChecked(!mnuGesture->isChecked());
    if (frmFloatMain)
        frmFloatMain->mnuGesture->setChecked(mnuGesture->isChecked());
}

bool TfrmCanvas::isGesture(int, int, int) { return false; }

void TfrmCanvas::tmrGesture2Timer()
{
    tmrGesture2->stop();
    GesturePointCount = 0;
}

void TfrmCanvas::tmrGestureTimer()
{
    tmrGesture->stop();
    GesturePointCount = 0;
}

void TfrmCanvas::WMDeviceGesturePoint(TMessage &m)
{
    if (!mnuGesture->isChecked() || FToolPosition == fpMulti || GesturePointCount >= kMaxGesturePoints)
        return;
    int X = int((m.WParam >> 16) & 0xFFFF);
    int Y = int(m.WParam & 0xFFFF);
    if (GesturePointCount == 0) {
        GestureSpline.Down_Pen(X, Y);
    } else {
        float rX = 0, rY = 0;
        GestureSpline.Move_Pen(X, Y, rX, rY);
        X = scrivo::RoundHalfEven(rX);
        Y = scrivo::RoundHalfEven(rY);
    }
    const int index = GesturePointCount++;
    GesturePoints[size_t(index)] = {X, Y};
    if (GesturePointCount < 2)
        return;
    tmrGesture2->setInterval(500);
    tmrGesture2->stop();
    const int a = VectorAngle(GesturePoints[1], {X, Y});
    for (const TSector &sector : kSectors) {
        if (!InSector(sector, a))
            continue;
        GestureDirections[size_t(index)] = uint8_t(sector.Code);
        if (FBGScale > 1)
            GestureScroll(sector.Code, sector.Horz, sector.Vert);
        break;
    }
    tmrGesture2->start();
}

void TfrmCanvas::GestureScroll(int Code, int Horz, int Vert)
{
    QScrollBar *h = ScrollBox1->horizontalScrollBar(), *v = ScrollBox1->verticalScrollBar();
    h->setValue(h->value() + Horz);
    v->setValue(v->value() + Vert);
    GestureScrolled = true;
    scrivo::Trace("gesture", QStringLiteral("code %1 scrolls to %2,%3").arg(Code).arg(h->value()).arg(v->value()));
}

int TfrmCanvas::ClassifySwipe() const
{
    std::array<int, 5> counts{};
    for (int i = 1; i < std::min(GesturePointCount, kMaxGesturePoints); ++i) {
        const uint8_t code = GestureDirections[size_t(i)];
        if (code >= 1 && code <= 4)
            ++counts[code];
    }
    int best = 0;
    for (const int code : {4, 3, 1, 2})
        if (counts[size_t(code)] > counts[size_t(best)])
            best = code;
    return best;
}

bool TfrmCanvas::SwipeCheck()
{
    const int n = std::min(GesturePointCount, kMaxGesturePoints);
    if (n <= 1 || Distance(GesturePoints[0], GesturePoints[size_t(n - 1)]) <= kSwipeDistance)
        return false;
    const int code = ClassifySwipe();
    scrivo::Trace("gesture", QStringLiteral("swipe of %1 points: code %2").arg(n).arg(code));
    // The stroke the press began stays unfinished: its renderers let go of it.
    SlotPen(0).SetTarget(nullptr);
    if (StrokeLight[0]) {
        TransStrokes[0].End();
        StrokeLight[0] = false;
    }
    if (code == 3 || code == 4) {
        const bool next = code == 3;
        const bool exists = next ? NoteList.size() > FCurrNote : FCurrNote > 1;
        if (!exists) {
            DeletePrevEvent(0);
            UpdateCanvas(true, true);
        } else if (!tmrGesture->isActive() && FBGScale == 1.0f) {
            DeletePrevEvent(0);
            DrawBS();
            tmrGesture->start();
            next ? btnNextMouseUp(nullptr) : btnPrevMouseUp(nullptr);
        }
    }
    GesturePointCount = 0;
    if (GestureScrolled) {
        DeletePrevEvent(0);
        UpdateCanvas(true, true);
        GestureScrolled = false;
    }
    pressStroke_[0] = nullptr;  // once per gesture
    return true;
}
