#pragma once
// Clamping of recorded coordinates and the placing of a note in a view,
// shared by the playback modules and the main window's views. Pure
// computation, any thread.
#include <QRect>
#include <QSize>

namespace player {

// Recorded coordinates are clamped to +-kViewCoordLimit before they are
// scaled, so NaN or huge values cannot start a per-pixel walk of billions
// of steps.
constexpr int kViewCoordLimit = 32767;
double ClampCoord(double v);  // NaN gives 0

// Where a note of note size is shown, centred in a view of view size after
// being fitted into it (a note that fits keeps its size).
QRect CenteredViewRect(QSize note, QSize view);

}  // namespace player
