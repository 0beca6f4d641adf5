#pragma once
// The ten-point smoother of pointer strokes, shared by the point smoother
// (TSpline) and the stroke renderer (TSmoothPen, smooth_pen.h).
//
// A stroke keeps a window of its last ten raw points; each new point yields the
// order-10 B-spline over a clamped knot vector evaluated at t = 0.8 (the degree-9
// Bernstein weights: the newest point weighs about 13 %, the two before it 30 %
// each), so the smoothed position trails the pointer. Single precision throughout.
// Main thread only; one object per pointer, so windows are never shared.
#include <array>

#include "foundation/event43.h"  // TPoint, TPointF

namespace scrivo::smoothing {

constexpr int kWindow = 10;
constexpr int kKnots = 28;
constexpr float kEvalAt = 0.8f;
// Raw coordinates are clamped to this range on entry, so a hostile or broken
// point cannot make a walk of billions of steps; the board is far smaller.
constexpr int kCoordLimit = 32767;

using TKnots = std::array<float, kKnots>;
using TWindow = std::array<TPoint, kWindow>;
using TWeights = std::array<float, kWindow>;

TKnots KnotVector();  // 10 x 0.0 then 18 x 1.0
// Cox-de Boor basis of order 10 at t over the knots (a term with a zero knot
// difference contributes 0).
TWeights BasisWeights(const TKnots &knots, float t);
// Sum of weight[j] * window[j] for X and Y, j = 0 (oldest) .. 9 (newest).
TPointF SmoothedPoint(const TWindow &window, const TWeights &weights);
TPoint ClampPoint(int X, int Y);
// Window slots 1..9 move to 0..8; slot 9 keeps its value.
void ShiftWindow(TWindow &window);

// A walk from the last walked point towards the smoothed point S, in steps of
// one pixel along the longer axis: k = 0, 1, ... while k < N.
struct TWalk {
    float N = 0;
    float StepX = 0;
    float StepY = 0;
};
TWalk WalkTowards(float fromX, float fromY, TPointF s);
// Where the next walk starts: S after a walk under 0.6 steps, else where this one ended.
void EndWalk(const TWalk &w, TPointF s, float endX, float endY, float &Oldnx, float &Oldny);

}  // namespace scrivo::smoothing

struct TNewXY {
    float nX = 0;
    float nY = 0;
};
constexpr int kNewXYCount = 1000;
using TNewXYs = std::array<TNewXY, kNewXYCount>;

// Where the board's and the player's smoothers differ: after Move_Pen the
// board keeps the raw point in Oldnx/Oldny, the player in OldX/OldY. The
// smoothed points are the same.
enum class TSplineForm { Board, Player };

// The smoothing half of the stroke renderer, without drawing.
// Calling order: Down_Pen, Move_Pen or Move_Pen2 per point, optionally Up_Pen.
class TSpline {
public:
    explicit TSpline(TSplineForm form = TSplineForm::Board);
    virtual ~TSpline() = default;

    void Down_Pen(int X, int Y);
    // Adds (X, Y) and returns the smoothed position.
    void Move_Pen(int X, int Y, float &rX, float &rY);
    // Adds (X, Y) and returns the walk toward the smoothed position as k points
    // of at most one pixel apart on either axis, each taken after its step.
    // A walk longer than the buffer is spread over its 1000 points (longer
    // steps, same end), so the buffer is never overrun.
    void Move_Pen2(int X, int Y, TNewXYs &NewXYs, int &k);
    // The smoothed position with (X, Y) as newest point; the window stays.
    void Up_Pen(int X, int Y, float &rX, float &rY);

    int OldX = 0;
    int OldY = 0;
    float Oldnx = 0;
    float Oldny = 0;
    int iMPointNum = 0;
    scrivo::smoothing::TWindow ptMPoint{};
    scrivo::smoothing::TKnots ataT{};

private:
    TSplineForm form_ = TSplineForm::Board;
    scrivo::smoothing::TWeights weights_{};
};
