#pragma once
// Clamping of recorded coordinates and the placing of a note in a view,
// shared by the playback modules and the main window's views. Pure
// computation, any thread.
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>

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

// Where a logo of logo size goes on a bitmap of bmp size for positions 1..9
// (3 x 3 from the top left, 10 pixels from the edges); nullopt for others.
std::optional<QPoint> LogoPlace(int position, QSize bmp, QSize logo);
// Draws the picture logoPath onto bmp at LogoPlace, its alpha scaled by
// opacity / 255. Nothing when the name is empty or not plain, the file does
// not load or the position has no place.
void DrawLogo(QImage &bmp, const QString &workDir, const QString &logoName, int position, int opacity);
