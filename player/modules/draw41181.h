#pragma once
// Drawing of 4.1.18 objects: a record detail into NoteBmp (page pixels) and
// ViewBmp (view pixels), for the main user and, with fewer services, for
// the additional users; and a main event made before the recording into a
// note image at load time.
//
// Recorded geometry is in the object's NoteWidth x NoteHeight space and is
// mapped to the target bitmap (GetZoomInR); a zero or negative space maps
// nothing. Coordinates, widths, pressures and angles are clamped (NaN to 0)
// before anything is drawn.
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QTransform>

#include <memory>
#include <vector>

#include "foundation/event43.h"
#include "foundation/smooth_pen.h"
#include "foundation/spline.h"
#include "foundation/stroke_raster.h"
#include "player/modules/types41.h"

namespace player {

// One user's stroke from its down point to its up point.
struct TStroke41181 {
    bool Active = false;
    int32_t DetailID = 0;
    TSpline PageSpline{TSplineForm::Player};
    TSpline ViewSpline{TSplineForm::Player};
    QPointF LastPage, LastView;
    TStrokeRaster PageRaster, ViewRaster;
    QSize PageSize, ViewSize;                // of the bitmaps the rasters began on
    std::vector<TPoint> PagePath, ViewPath;  // translucent: drawn once at the up point
    QPointF LastShown;                       // translucent, live: the overlay's last point
    std::unique_ptr<TSmoothPen> Pen;         // tablet strokes
    QRect PageBox, ViewBox;                  // bounding boxes; ViewBox also the last shape
    QTransform PageRotation, ViewRotation;
};

// The end dot of a stroke at page point p: an ellipse outline, PenWidth wide
// (translucent) or max(1, PenWidth / 2 rounded half to even) (opaque).
void DrawDot41181(QImage &bitmap, QPoint p, uint32_t penColor, int32_t penWidth, bool trans);

// Load time: a main event's line, rectangle, ellipse, arrow or picture
// into bitmap (picture: the work folder's file ImageName).
void PaintShape41181(QImage &bitmap, const TDrawObj &event);
// Load time: a pen or brush stroke of pen points drawn at once into bitmap,
// up to and including the first up point.
void PaintStroke41181(QImage &bitmap, const TDrawObj &event, const std::vector<const TPoints *> &points);

// A recorded pen width or pressure clamped to 0..512 (NaN 0).
double SafePen41181(double w);

}  // namespace player
