/*
 * Computes the smoothing weights, the smoothed points and the walks between them. A constructor
 * derives the weights once from the knots; after that each point goes into slot 9, the weighted
 * sum is taken, and the window shifts to free the slot. WalkTowards and EndWalk split the way to
 * the smoothed point into steps and choose where the next walk begins. TSpline runs this sequence
 * for callers that want positions, not pixels.
 */
#include "foundation/spline.h"

#include <algorithm>
#include <cmath>

namespace scrivo::smoothing {

TKnots KnotVector()
{
    TKnots knots{};
    std::fill(knots.begin() + kWindow, knots.end(), 1.0f);
    return knots;
}

TWeights BasisWeights(const TKnots &a, float t)
{
    constexpr int kOrder = kWindow;
    std::array<float, kKnots> n{};
    // The half-open test picks the one interval from knot 9 (0.0) to knot 10 (1.0). At t = 1 no
    // interval would match and every weight would be 0.
    for (int j = 0; j + 1 < kKnots; ++j)
        n[j] = (a[j] <= t && t < a[j + 1]) ? 1.0f : 0.0f;
    for (int m = 2; m <= kOrder; ++m) {
        // Works in place: j rises, so n[j + 1] still holds the lower order when n[j] is replaced.
        // At t = 0.8 order 2 gives n[8] = 0.2 and n[9] = 0.8.
        for (int j = 0; j + m < kKnots; ++j) {
            float left = 0;
            float right = 0;
            const float d1 = a[j + m - 1] - a[j];
            const float d2 = a[j + m] - a[j + 1];
            if (d1 != 0)
                left = (t - a[j]) * n[j] / d1;
            if (d2 != 0)
                right = (a[j + m] - t) * n[j + 1] / d2;
            n[j] = left + right;
        }
    }
    TWeights w{};
    std::copy_n(n.begin(), kWindow, w.begin());
    return w;
}

TPointF SmoothedPoint(const TWindow &window, const TWeights &weights)
{
    TPointF s;
    for (int j = 0; j < kWindow; ++j) {
        s.X += weights[j] * float(window[j].X);
        s.Y += weights[j] * float(window[j].Y);
    }
    return s;
}

TPoint ClampPoint(int X, int Y)
{
    return {std::clamp(X, -kCoordLimit, kCoordLimit), std::clamp(Y, -kCoordLimit, kCoordLimit)};
}

// The target starts before the source, so a forward copy is correct although the ranges overlap.
void ShiftWindow(TWindow &window) { std::copy(window.begin() + 1, window.end(), window.begin()); }

TWalk WalkTowards(float fromX, float fromY, TPointF s)
{
    const float dx = s.X - fromX;
    const float dy = s.Y - fromY;
    // The small addend keeps the divisions below defined when the point has not moved. dx = 3.4,
    // dy = -1.7 gives steps of about 1 and -0.5.
    const float n = std::max(std::fabs(dx), std::fabs(dy)) + 0.000001f;
    return {.N = n, .StepX = dx / n, .StepY = dy / n};
}

void EndWalk(const TWalk &w, TPointF s, float endX, float endY, float &Oldnx, float &Oldny)
{
    // Whole steps overshoot: N = 3.4 takes four and ends 0.6 past S, where the next walk picks up.
    // A very short walk would overshoot by more than its own length, so it is set back to S.
    const bool short_ = w.N < 0.6f;
    Oldnx = short_ ? s.X : endX;
    Oldny = short_ ? s.Y : endY;
}

}  // namespace scrivo::smoothing

using namespace scrivo::smoothing;

TSpline::TSpline(TSplineForm form) : ataT(KnotVector()), form_(form), weights_(BasisWeights(ataT, kEvalAt)) {}

void TSpline::Down_Pen(int X, int Y)
{
    const TPoint p = ClampPoint(X, Y);
    OldX = p.X;
    OldY = p.Y;
    Oldnx = float(p.X);
    Oldny = float(p.Y);
    ptMPoint.fill(p);
    iMPointNum = kWindow - 1;
}

void TSpline::Move_Pen(int X, int Y, float &rX, float &rY)
{
    const TPoint p = ClampPoint(X, Y);
    ptMPoint[kWindow - 1] = p;
    const TPointF s = SmoothedPoint(ptMPoint, weights_);
    rX = s.X;
    rY = s.Y;
    ShiftWindow(ptMPoint);
    if (form_ == TSplineForm::Player) {
        OldX = p.X;
        OldY = p.Y;
        return;
    }
    // Move_Pen2 starts its walk from Oldnx and Oldny, so after this call a board walk begins at
    // the raw point.
    Oldnx = float(p.X);
    Oldny = float(p.Y);
}

void TSpline::Move_Pen2(int X, int Y, TNewXYs &NewXYs, int &k)
{
    const TPoint p = ClampPoint(X, Y);
    ptMPoint[kWindow - 1] = p;
    const TPointF s = SmoothedPoint(ptMPoint, weights_);
    ShiftWindow(ptMPoint);

    const TWalk walk = WalkTowards(Oldnx, Oldny, s);
    float stepX = walk.StepX;
    float stepY = walk.StepY;
    const int steps = int(std::ceil(walk.N));
    int count = steps;
    // 2500 steps become 1000, each 2.5 times as long.
    if (steps > kNewXYCount) {
        stepX = stepX * float(steps) / float(kNewXYCount);
        stepY = stepY * float(steps) / float(kNewXYCount);
        count = kNewXYCount;
    }
    float cx = Oldnx;
    float cy = Oldny;
    // The step comes before the store, so the starting position is not among the points returned.
    for (k = 0; k < count; ++k) {
        cx += stepX;
        cy += stepY;
        NewXYs[k] = {cx, cy};
    }
    EndWalk(walk, s, cx, cy, Oldnx, Oldny);
    OldX = p.X;
    OldY = p.Y;
}

void TSpline::Up_Pen(int X, int Y, float &rX, float &rY)
{
    // Without a shift, the next move simply overwrites this slot.
    ptMPoint[kWindow - 1] = ClampPoint(X, Y);
    const TPointF s = SmoothedPoint(ptMPoint, weights_);
    rX = s.X;
    rY = s.Y;
}
