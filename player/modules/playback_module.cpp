/*
 * Gives replay modules their do-nothing defaults, chooses the concrete module for a version byte,
 * and does the scaling and arrow geometry. A module whose format lacks play ranges, print
 * preparation or thumbnails inherits the defaults. The factory's caller owns the result and has to
 * handle nullptr. The geometry functions depend on their arguments alone, while LoadPlayRanges
 * writes the shared playback state.
 */
#include "player/modules/playback_module.h"

#include <cmath>

#include "platform/rounding.h"
#include "player/modules/module411710.h"
#include "player/modules/module41181.h"
#include "player/modules/module43.h"
#include "player/modules/notelist_runner.h"
#include "player/modules/playback_state.h"

namespace player {

void TPlaybackModule::LoadPlayRanges()
{
    // List and total are cleared together, so ranges of earlier contents cannot remain beside a
    // total of zero.
    PlayRanges.clear();
    TotalPlayTime = 0;
}

void TPlaybackModule::ResetDrawnFlags(double pos) { Q_UNUSED(pos); }

void TPlaybackModule::SimulateSeek(bool isFromNoteList, double pos)
{
    Q_UNUSED(isFromNoteList);
    Q_UNUSED(pos);
}

void TPlaybackModule::PreparePrint() {}

std::unique_ptr<TNoteListRunner> TPlaybackModule::CreateNoteThumbnails(bool) const { return nullptr; }

std::unique_ptr<TPlaybackModule> CreatePlaybackModule(uint8_t version, TPlaybackHost &host)
{
    switch (version) {
    case cv41181: return std::make_unique<TModule41181>(host);
    case cv411710: return std::make_unique<TModule411710>(host);
    case cv43: return std::make_unique<TModule43>(host);
    default: return nullptr;
    }
}

QPoint GetZoomInR(int bmpW, int bmpH, QPoint P, int oW, int oH)
{
    if (oW == 0 || oH == 0)
        return P;
    // Working in double avoids integer truncation and overflow: x 5 from a page 200 wide to a
    // bitmap 300 wide gives 7.5, rounded to 8, while x 3 gives 4.5, rounded to 4.
    return {scrivo::RoundHalfEven(double(P.x()) * bmpW / oW), scrivo::RoundHalfEven(double(P.y()) * bmpH / oH)};
}

QRectF GetZoomInR(int bmpW, int bmpH, const QRectF &R, int oW, int oH)
{
    if (oW == 0 || oH == 0)
        return R;
    return {bmpW * R.x() / oW, bmpH * R.y() / oH, bmpW * R.width() / oW, bmpH * R.height() / oH};
}

void CalcArrow(QPoint dp, QPoint mp, QPoint &Pt1, QPoint &Pt2, bool EArrow)
{
    constexpr float HeadLength = 20.0F;
    constexpr float HalfWidth = 15.0F;  // of the head's width 30
    const QPoint b = EArrow ? dp : mp;
    const QPoint tip = EArrow ? mp : dp;
    const float a = std::atan2(float(tip.y() - b.y()), float(tip.x() - b.x()));
    const float l = std::hypot(float(mp.x() - dp.x()), float(mp.y() - dp.y()));
    // Distance from the tail b along the shaft to the base of the head. From (0,0) to (100,0) with
    // EArrow it is 80, giving corners (80,15) and (80,-15). For an arrow shorter than 20 it is
    // negative, so the corners fall behind the tail.
    const float d = l - HeadLength;
    const float c = std::cos(a);
    const float s = std::sin(a);
    Pt1 = {b.x() + scrivo::RoundHalfEven(d * c - HalfWidth * s), b.y() + scrivo::RoundHalfEven(d * s + HalfWidth * c)};
    Pt2 = {b.x() + scrivo::RoundHalfEven(d * c + HalfWidth * s), b.y() + scrivo::RoundHalfEven(d * s - HalfWidth * c)};
}

}  // namespace player
