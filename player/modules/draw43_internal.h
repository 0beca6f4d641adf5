#pragma once
// Helpers shared by the three renderers of draw43.h.
#include <QColor>
#include <QPainter>
#include <QPen>

#include "player/modules/draw43.h"

namespace player::draw43 {

// Pen width or eraser size from a record, capped to 0..kMaxDrawPen.
int SafeWidth(double w);
// The detail's colour at its own alpha (255 opaque, 127 transparent).
QColor DetailColor(const TEventDetail &ED, int alpha = -1);
// Round caps and joins.
QPen ShapePen(const QColor &c, double width);
// Recorded point or rectangle scaled from the detail's page to a bitmap.
QPoint Scaled(QSize bmp, const TMyPoint &p, const TEventDetail &ED);
QRectF Scaled(QSize bmp, const TMyRect &r, const TEventDetail &ED);
// A page point of NoteBmp as shown in the view.
QPoint ShownInView(QPoint page);
// ViewW / NoteBmp width: view pixels per page pixel (1 without a page).
double ViewScale();
// Antialiased painter on bitmap; false when the bitmap is null.
bool Begin(QPainter &p, QImage &bitmap);

// Draws a picture, line, rectangle, ellipse or arrow of kind with pen and
// (filled kinds) its colour as brush. rect for the box kinds, s and e for
// the line kinds; picture for ekImage (nothing when null).
void PaintShape(QPainter &p, TEventKind kind, const QRectF &rect, QPoint s, QPoint e, const QPen &pen,
                const QImage &picture);
// Copies the square r of source into target at the same place (clipped to both).
void CopySquare(const QImage &source, QImage &target, const QRect &r);
// The kinds whose events have pen points (3, 4) or eraser points (31).
inline bool IsStrokeKind(TEventKind k) { return k == ekFree || k == ekBrush; }

}  // namespace player::draw43
