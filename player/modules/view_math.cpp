#include "player/modules/view_math.h"

#include <algorithm>
#include <cmath>

#include "foundation/geometry.h"
#include "platform/rounding.h"

namespace player {

double ClampCoord(double v)
{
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
