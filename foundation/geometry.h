#pragma once
// Picture fitting, point and rectangle builders and pointer-movement directions.
#include "foundation/event43.h"  // TPoint, TPointF, TRectF, IntMax

// Fits W x H into MW x MH keeping the aspect ratio; a size that already fits is kept.
// An empty picture (W or H zero) is clipped to the box instead of scaled.
void FitSizeKeepAspect(int W, int H, int MW, int MH, int &outWidth, int &outHeight);

TPoint MakeGPPoint(int X, int Y);
TPointF MakeGPPointF(float X, float Y);
TRectF MakeGPRectF(float X, float Y, float Width, float Height);

// Direction from P1 to P2 in whole degrees, 0..359 (0 right, 90 down).
int VectorAngle(TPoint P1, TPoint P2);

// Direction sectors of the gesture recogniser; bounds included, gaps between them.
bool IsAngleRight(int angle);      // 345..375 or <= 15
bool IsAngleDownRight(int angle);  // 20..70
bool IsAngleDown(int angle);       // 75..105
bool IsAngleDownLeft(int angle);   // 110..160
bool IsAngleLeft(int angle);       // 165..195
bool IsAngleUpLeft(int angle);     // 200..250
bool IsAngleUp(int angle);         // 255..285
bool IsAngleUpRight(int angle);    // 280..340
