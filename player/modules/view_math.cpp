/*
 * Works out where a note or a logo lies inside a larger picture, and paints the logo there.
 * DrawLogo loads the image, asks LogoPlace for its corner and draws nothing when either step
 * yields no result.
 */
#include "player/modules/view_math.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "foundation/geometry.h"
#include "platform/paths.h"
#include "platform/rounding.h"

namespace player {

double ClampCoord(double v)
{
    // NaN has to be caught first, because std::clamp would hand it back unchanged; infinities end
    // at the limits.
    if (std::isnan(v))
        return 0;
    return std::clamp(v, double(-kViewCoordLimit), double(kViewCoordLimit));
}

QRect CenteredViewRect(QSize note, QSize view)
{
    int w = note.width(), h = note.height();
    FitSizeKeepAspect(note.width(), note.height(), view.width(), view.height(), w, h);
    const int left = std::abs((view.width() - w) / 2);
    const int top = std::abs((view.height() - h) / 2);
    return {left, top, w, h};
}

}  // namespace player

std::optional<QPoint> LogoPlace(int position, QSize bmp, QSize logo)
{
    if (position < 1 || position > 9)
        return std::nullopt;
    // Positions run row by row through a 3 by 3 grid. Position 6 gives column 2, row 1: a 100x50
    // logo on a 1000x800 bitmap goes to (890, 375).
    const int col = (position - 1) % 3, row = (position - 1) / 3;
    const int xs[3] = {10, (bmp.width() - logo.width()) / 2, bmp.width() - logo.width() - 10};
    const int ys[3] = {10, (bmp.height() - logo.height()) / 2, bmp.height() - logo.height() - 10};
    return QPoint(xs[col], ys[row]);
}

void DrawLogo(QImage &bmp, const QString &workDir, const QString &logoName, int position, int opacity)
{
    if (logoName.isEmpty() || !scrivo::paths::IsPlainName(logoName) || bmp.isNull())
        return;
    const QImage logo(workDir + logoName);
    const std::optional<QPoint> at = logo.isNull() ? std::nullopt : LogoPlace(position, bmp.size(), logo.size());
    if (!at)
        return;
    QPainter p(&bmp);
    // Dividing by 255.0 keeps the fraction that integer division would lose: 128 gives about 0.5.
    p.setOpacity(std::clamp(opacity, 0, 255) / 255.0);
    p.drawImage(*at, logo);
}
