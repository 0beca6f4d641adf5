/*
 * Scales picture sizes into a box and turns a pointer movement into a direction: VectorAngle gives
 * whole degrees, which the IsAngle tests sort into sectors.
 */
#include "foundation/geometry.h"

#include <cmath>
#include <numbers>

#include "platform/rounding.h"

using scrivo::RoundHalfEven;

void FitSizeKeepAspect(int W, int H, int MW, int MH, int &outWidth, int &outHeight)
{
    if (W <= MW)
        outWidth = W;
    if (H <= MH)
        outHeight = H;
    if (W <= MW && H <= MH)
        return;
    if (W == 0 || H == 0) {
        // Nothing to scale by: keep the empty side, clip the other to the box.
        outWidth = IntMin(W, MW);
        outHeight = IntMin(H, MH);
        return;
    }
    const double w = W, h = H, mw = MW, mh = MH;
    // The first guess may overflow on one side; that side is then pinned to the box and the other
    // recomputed from it. 400 x 300 into 200 x 200 gives 267 x 150 here, and the width test below
    // turns it into 200 x 150.
    outWidth = RoundHalfEven(w * mh / h);
    outHeight = RoundHalfEven(h * mw / w);
    if (outHeight > MH) {
        outHeight = MH;
        outWidth = RoundHalfEven(mh * w / h);
    }
    if (outWidth > MW) {
        outWidth = MW;
        outHeight = RoundHalfEven(mw * h / w);
    }
}

TPoint MakeGPPoint(int X, int Y) { return TPoint{X, Y}; }
TPointF MakeGPPointF(float X, float Y) { return TPointF{X, Y}; }
TRectF MakeGPRectF(float X, float Y, float Width, float Height) { return TRectF{X, Y, Width, Height}; }

int VectorAngle(TPoint P1, TPoint P2)
{
    // Differences in double: int subtraction of far-apart points would overflow.
    const double dy = double(P2.Y) - double(P1.Y);
    const double dx = double(P2.X) - double(P1.X);
    int a = RoundHalfEven(std::atan2(dy, dx) * 180.0 / std::numbers::pi);
    // Rounding comes before the wrap, so -45 becomes 315 but -0.4 is already 0 and stays there;
    // 360 is never returned.
    if (a < 0)
        a += 360;
    return a;
}

// This sector straddles the 0/359 seam, hence two ranges: 350 and 10 both pass.
bool IsAngleRight(int angle) { return (angle >= 345 && angle <= 375) || angle <= 15; }
bool IsAngleDownRight(int angle) { return angle >= 20 && angle <= 70; }
bool IsAngleDown(int angle) { return angle >= 75 && angle <= 105; }
bool IsAngleDownLeft(int angle) { return angle >= 110 && angle <= 160; }
bool IsAngleLeft(int angle) { return angle >= 165 && angle <= 195; }
bool IsAngleUpLeft(int angle) { return angle >= 200 && angle <= 250; }
bool IsAngleUp(int angle) { return angle >= 255 && angle <= 285; }
bool IsAngleUpRight(int angle) { return angle >= 280 && angle <= 340; }
