#pragma once
// Drawing of 4.3 events: live replay (point by point, into NoteBmp and
// ViewBmp, the changed part shown at once), whole events at once (page
// rebuild, pictures burnt into notes) and objects in the geometry a
// modification gives them.
//
// Recorded geometry is in the detail's NoteWidth x NoteHeight page and is
// scaled to the target bitmap; a zero page size scales nothing, NaN or huge
// values are clamped (view_math.h) and pen and eraser sizes are capped before
// any per-pixel walk. Picture names from StrData.dat pass a plain-name check;
// a name that fails it, an index outside the list or a file that does not
// load is a missing picture: nothing is drawn for it. A point with a NaN time
// is due at once; a stroke whose up point never came ends when it has no
// undrawn point left.
//
// The routines read the module's lists and cursors and the shared bitmaps
// (playback_state.h). Main thread only.
#include <QImage>
#include <QPainterPath>
#include <QPoint>
#include <vector>

#include "player/modules/module43.h"

namespace player {

// Largest pen width and eraser square the drawing uses (recorded values are
// capped to it).
constexpr int kMaxDrawPen = 512;

// --- live replay (one step of a touch's playback) ---

// EM's detail, searched in its touch's list from EDCursor43 on; the cursor
// moves to the hit. nullptr when none (or the touch is not replayed).
const TEventDetail *FindDetailFromCursor43(TModule43 &m, const TEventMaster &EM);
// Draws what is due of event EM and advances its touch's play index when the
// event is complete (or has no detail).
void DrawEvent43(TModule43 &m, const TEventMaster &EM);
// The next due point of a pen or brush stroke; true when it was the last.
bool DrawStrokeStep43(TModule43 &m, const TEventMaster &EM, const TEventDetail &ED);
// The next due point of a free-eraser stroke; true at its up point.
bool DrawEraserStep43(TModule43 &m, const TEventMaster &EM, const TEventDetail &ED);
// A picture, line, rectangle, ellipse or arrow at once, on NoteBmp and ViewBmp.
void DrawShape43(TModule43 &m, TEventKind kind, const TEventDetail &ED, const TEventMaster &EM);
// Copies the touch's view box, grown by 20 pixels, from ViewBmp to the screen.
void BlitStrokeRect43(TModule43 &m, int touch);
// Forgets every live stroke (a rewind or a seek starts afresh).
void ResetLiveStrokes43();

// --- at once ---

// Event EM whole onto bitmap, in its initial (useInitial) or final geometry.
// Deleted details and events without a detail draw nothing.
void DrawEventWhole43(TModule43 &m, QImage &bitmap, const TEventMaster &EM, bool useInitial);
// The detail's object in the geometry of modify event ME, without the parts
// area erasers cut away.
void RenderModified43(TModule43 &m, QImage &bitmap, TEventKind kind, const TEventDetail &ED, const TModifyEvent &ME,
                      const TEventMaster &EM);
// The same onto bitmap alone (BaseBmp and CopyBmp untouched): with a module
// of its own, safe on a worker thread.
void RenderModifiedOnto43(const TModule43 &m, QImage &bitmap, TEventKind kind, const TEventDetail &ED,
                          const TModifyEvent &ME, const TEventMaster &EM);

// --- helpers ---

// Walks from last to to (Bresenham, both ends included) and at every
// position copies the width x height square centred there from source to
// target (and to live when given); with clip the squares are added to the
// path instead and nothing is copied. last becomes to. Returns the positions.
std::vector<QPoint> EraseSegment43(QPoint &last, QPoint to, int width, int height, const QImage *source, QImage *target,
                                   QImage *live, QPainterPath *clip);
// The outer points of an arrow head whose tip is end (atEnd) or start.
void ArrowHeadPoints43(QPoint start, QPoint end, bool atEnd, QPoint &p1, QPoint &p2);
// A one-point brush stroke.
void DrawDot43(QImage &bitmap, QPointF point, const TEventDetail &ED);
// Line index of StrDataList43 as a picture of the work folder; a null image
// when the index is out of range, the name is not plain or the file does not load.
QImage LoadStrDataPicture43(const TModule43 &m, int index);

}  // namespace player
