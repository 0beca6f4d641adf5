// Board rendering: the full redraw of a page from the recording model (page
// image, objects slot by slot, logo), the redraw of one area, one object with
// its rotation and erasures, the click dots, logo and background picture,
// the erase walk and the copy to the window.
#include <QFileInfo>
#include <QPainter>
#include <QScrollBar>
#include <cmath>

#include "canvas/board_cache.h"
#include "canvas/canvas.h"
#include "foundation/colors.h"
#include "foundation/smooth_pen.h"
#include "platform/codepage.h"
#include "platform/rounding.h"
#include "platform/trace.h"

using scrivo::RoundHalfEven;

namespace {

// Cuts at the last dot only: "a.b.bmp" gives "a.b", and a name without a dot is returned whole.
QString PageBase(const QString &file)
{
    const int dot = file.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? file : file.left(dot);
}

QRectF ToQRectF(const TRectF &r) { return {r.X, r.Y, r.Width, r.Height}; }

// Rotation about the centre of r by angle degrees (clockwise on screen).
QTransform RotationAbout(const QRectF &r, float angle)
{
    if (angle == 0)
        return {};
    const QPointF c = r.center();
    // Qt applies the leftmost factor first: the centre moves to the origin, the turn is made
    // there, and the centre moves back.
    return QTransform::fromTranslate(-c.x(), -c.y()) * QTransform().rotate(angle)
        * QTransform::fromTranslate(c.x(), c.y());
}

QRegion ClipRegion(const TStrokeClip &clip)
{
    QRegion r(clip.Rect);
    // Erased areas are cut out of the clip, so the object is never painted there and what lies
    // beneath stays visible.
    for (const QRect &e : clip.Excluded)
        r -= e;
    return r;
}

}  // namespace

TBoardCache &TfrmCanvas::Cache()
{
    if (!boardCache_)
        boardCache_ = std::make_unique<TBoardCache>();
    return *boardCache_;
}

// NoteIndex counts from 0, while FCurrNote counts from 1. An index outside the list matches
// nothing.
bool TfrmCanvas::IsOnPage(const TEventMaster &EM, int NoteIndex)
{
    if (NoteIndex < 0 || NoteIndex >= NoteList.size())
        return false;
    // The page name in the code page of NoteName, converted once per page.
    thread_local QString page;
    thread_local std::string ansi;
    // This runs for object after object of a redraw, so the conversion is repeated only when the
    // page name changes.
    if (NoteList[NoteIndex] != page) {
        page = NoteList[NoteIndex];
        ansi = scrivo::cp::ToAnsi(page);
    }
    const std::string &n = EM.NoteName;
    // The event's name has no suffix and the page's must be exactly that name plus ".bmp": "page1"
    // matches "page1.bmp" but neither "page10.bmp" nor "page1.BMP".
    return ansi.size() == n.size() + 4 && ansi.compare(0, n.size(), n) == 0 && ansi.compare(n.size(), 4, ".bmp") == 0;
}

// --- full and partial redraw ---

void TfrmCanvas::DrawBS()
{
    if (DrawnOnlyWhereSeen()) {
        DrawVisibleArea(true);  // a rectangle-zoomed bitmap: only what is seen
        return;
    }
    DrawBSRect(MemBMP.rect());
}

// Paints from the bottom up: the page layer first, then the objects, then the logo. The page layer
// covers the old ink in the area, so everything above it has to be drawn again.
void TfrmCanvas::DrawBSRect(const QRect &Area)
{
    const QRect area = Area & MemBMP.rect();
    if (area.isEmpty())
        return;
    const int note = FCurrNote - 1;
    DrawPageLayer(area, note);
    if (area == MemBMP.rect()) {
        for (int slot = 0; slot < SlotCount; ++slot)
            for (const TEventMaster *EM : EMList[size_t(slot)])
                DrawObject(*EM, MemBMP, note, area);
    } else {
        // Only the objects whose drawing area meets the area draw anything there.
        TPageGrid &grid = PageGrid();
        std::vector<int> hits;
        // The member vector is borrowed to reuse its memory and given back after the loop. A
        // nested redraw would find an empty vector, not the one being walked here.
        hits.swap(gridHits_);
        grid.Query(area, hits);
        // The query's hits are checked again against each object's own work area before it is
        // drawn.
        for (const int i : hits)
            if (grid.Entries()[size_t(i)].Work.intersects(area))
                DrawObject(*grid.Entries()[size_t(i)].EM, MemBMP, note, area);
        hits.swap(gridHits_);
    }
    DrawLogo(MemBMP, area);
}

// While gridHeld_ is set the grid is returned as it stands; otherwise it is first brought in line
// with the current page and bitmap size.
TPageGrid &TfrmCanvas::PageGrid()
{
    TBoardCache &cache = Cache();
    if (!gridHeld_)
        cache.Grid.Sync(FCurrNote - 1, MemBMP.size(), cache, &TfrmCanvas::WorkArea);
    return cache.Grid;
}

// Restores the page beneath the objects from a cached layer, so a small redraw need not load and
// scale the page image again. When the whole bitmap is cached, the result tells whether the page
// has an image entry.
bool TfrmCanvas::DrawPageLayer(const QRect &area, int note)
{
    // The entry is looked for in slot 0 only, and the first one with the page's name is taken.
    const TEventMaster *page = nullptr;
    if (note >= 0 && note < NoteList.size()) {
        const std::string name = scrivo::cp::ToAnsi(PageBase(NoteList[note]));
        for (const TEventMaster *EM : EMList[0])
            if (EM->NoteName == name) {
                page = EM;
                break;
            }
    }
    if (DrawnOnlyWhereSeen())
        return DrawSeenPageLayer(area, page);
    TBoardCache &cache = Cache();
    if (!page) {
        // No page image: the bitmap keeps what it had; an area redraw starts
        // from the layer kept at the last full redraw.
        if (area == MemBMP.rect()) {
            // This key cannot equal one built from a file below, so the next page with an image
            // rebuilds the layer.
            cache.PageKey = QStringLiteral("-");
            cache.PageLayer = MemBMP.copy();
        } else if (cache.PageLayer.size() == MemBMP.size()) {
            QPainter p(&MemBMP);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(area, cache.PageLayer, area);
        }
        return false;
    }
    const QFileInfo file(WorkDir + scrivo::cp::FromAnsi(page->NoteName) + QStringLiteral(".bmp"));
    // The file's path, time and size and the bitmap's size make up the key, so rewriting the page
    // file or resizing the board leads to a new layer.
    const QString key = QStringLiteral("%1|%2|%3|%4x%5")
                            .arg(file.absoluteFilePath())
                            .arg(file.lastModified().toMSecsSinceEpoch())
                            .arg(file.size())
                            .arg(MemBMP.width())
                            .arg(MemBMP.height());
    if (cache.PageKey != key || cache.PageLayer.size() != MemBMP.size()) {
        cache.PageLayer = QImage(MemBMP.size(), QImage::Format_ARGB32_Premultiplied);
        DrawBackground(cache.PageLayer, *page);
        cache.PageKey = key;
    }
    QPainter p(&MemBMP);
    // Source mode replaces the pixels, so that old ink does not show through.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(area, cache.PageLayer, area);
    return true;
}

// Draws the page image on white, centred and shrunk where it does not fit. An empty Area means the
// whole bitmap; otherwise both the fill and the image stay inside it.
void TfrmCanvas::DrawBackground(QImage &Bmp, const TEventMaster &EM, const QRect &Area)
{
    if (Area.isEmpty())
        Bmp.fill(Qt::white);
    else
        QPainter(&Bmp).fillRect(Area, Qt::white);
    const QImage img = QImage(WorkDir + scrivo::cp::FromAnsi(EM.NoteName) + QStringLiteral(".bmp"));
    if (img.isNull()) {
        scrivo::Trace("render",
                      QStringLiteral("page image %1 cannot be read").arg(QString::fromStdString(EM.NoteName)));
        // The white fill has already been made, so an unreadable image leaves a blank page.
        return;
    }
    const int W = Bmp.width(), H = Bmp.height();
    const int w = RoundHalfEven(img.width() * double(FBGScale)), h = RoundHalfEven(img.height() * double(FBGScale));
    QRectF target;
    if (w <= W && h <= H) {
        const int x = (W - w) / 2, y = (H - h) / 2;  // truncating
        target = QRectF(x, y, w, h);
    } else if (w <= W) {
        // Too tall only: on a 1000 x 800 bitmap an 800 x 1000 image becomes 640 x 800 and starts
        // at x 180.
        const int w2 = RoundHalfEven(double(w) * H / h);
        const int x = (W - w2) / 2;
        target = QRectF(x, 0, w2, H);
    } else if (h <= H) {
        const int h2 = RoundHalfEven(double(h) * W / w);
        const int y = (H - h2) / 2;
        target = QRectF(0, y, W, h2);
    } else {
        // Too large both ways: the width is fitted first, and the height instead if that is still
        // too tall. On 1000 x 800, an image of 2000 x 1800 would be 1000 x 900, so it becomes 889
        // x 800.
        double tw = W, th = RoundHalfEven(double(h) * W / w);
        if (th > H) {
            th = H;
            tw = RoundHalfEven(double(w) * H / h);
        }
        target = QRectF((W - tw) / 2, (H - th) / 2, tw, th);
    }
    QPainter p(&Bmp);
    if (!Area.isEmpty())
        p.setClipRect(Area);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, img);
}

// --- one object ---

QRect TfrmCanvas::WorkArea(const TEventDetail &ED, int W, int H)
{
    const TRectF r = ScaleRectToScreen(W, H, ED.BoundRF, ED.NoteWidth, ED.NoteHeight);
    // The margin of 20 leaves room for ink that reaches beyond the bounding box, such as half the
    // pen's width.
    const double x = r.X - 20.0, y = r.Y - 20.0, w = r.Width + 40.0, h = r.Height + 40.0;
    const TPoint c{RoundHalfEven(x + w / 2), RoundHalfEven(y + h / 2)};
    int minX = 10000, minY = 10000, maxX = 0, maxY = 0;
    for (const TPoint corner :
         {TPoint{RoundHalfEven(x), RoundHalfEven(y)}, TPoint{RoundHalfEven(x + w), RoundHalfEven(y)},
          TPoint{RoundHalfEven(x + w), RoundHalfEven(y + h)}, TPoint{RoundHalfEven(x), RoundHalfEven(y + h)}}) {
        // The four corners are turned and boxed again. A box at 100, 100 of 80 x 40 grows to 80,
        // 80 of 120 x 80; at an angle of 90 it becomes 100, 60 of 80 x 120.
        const TPoint q = ED.Angle == 0 ? corner : RotatePoint(corner, c, ED.Angle);
        minX = std::min(minX, q.X);
        minY = std::min(minY, q.Y);
        maxX = std::max(maxX, q.X);
        maxY = std::max(maxY, q.Y);
    }
    return maxX > minX && maxY > minY ? QRect(minX, minY, maxX - minX, maxY - minY) : QRect();
}

void TfrmCanvas::DrawObject(const TEventMaster &EM, QImage &Bmp, int NoteIndex, const QRect &Area)
{
    if (!IsDrawableKind(EM.Kind) || !IsOnPage(EM, NoteIndex) || Bmp.isNull())
        return;
    TEventDetail *ED = Cache().Detail(EM.TouchIndex, EM.EventID);
    if (!ED || ED->Deleted)
        return;
    const QRect work = WorkArea(*ED, Bmp.width(), Bmp.height());
    // An empty Area stands for the whole bitmap.
    TStrokeClip clip{.Rect = work & (Area.isEmpty() ? Bmp.rect() : Area) & Bmp.rect(), .Excluded = {}};
    if (clip.Rect.isEmpty())
        return;
    // Skips the costly drawing when the cached ink does not touch the clip. For a full redraw the
    // test would gain nothing, so it is left out.
    if (EM.Kind == ekFree && clip.Rect != Bmp.rect() && InkMissesArea(EM, *ED, Bmp.size(), clip.Rect))
        return;
    // Has to come before r is computed, because it may widen empty rectangles of the detail.
    ErasedAreasIn(*ED, Bmp.size(), work, Area.isEmpty() ? Bmp.rect() : Area & Bmp.rect(), clip.Excluded);
    const QRectF r = ToQRectF(ScaleRectToScreen(Bmp.width(), Bmp.height(), ED->BoundRF, ED->NoteWidth, ED->NoteHeight));
    const QTransform rotation = RotationAbout(r, ED->Angle);
    if (EM.Kind == ekFree) {
        DrawFreeStroke(EM, *ED, Bmp, rotation, clip);
        return;
    }
    if (EM.Kind == ekBrush) {
        DrawBrushStroke(EM, *ED, Bmp, rotation, clip);
        return;
    }
    QPainter p(&Bmp);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Set before the transform, so the clip stays in bitmap coordinates and does not turn with the
    // object.
    p.setClipRegion(ClipRegion(clip));
    p.setTransform(rotation);
    DrawFigure(p, EM, *ED, r, Bmp.size());
}

// A stroke whose cached ink lies outside the area draws nothing there (its
// rectangles are read as they are: erased areas widen empty ones first).
bool TfrmCanvas::InkMissesArea(const TEventMaster &EM, const TEventDetail &ED, QSize bmp, const QRect &area)
{
    // With an empty rectangle the test cannot be relied on, so the stroke is drawn.
    if (!ED.BoundRF.Width || !ED.BoundRF.Height || !ED.OriginRF.Width || !ED.OriginRF.Height)
        return false;
    const QRectF r = ToQRectF(ScaleRectToScreen(bmp.width(), bmp.height(), ED.BoundRF, ED.NoteWidth, ED.NoteHeight));
    return Cache().InkMisses(ED, EM.TouchIndex, bmp, RotationAbout(r, ED.Angle), area);
}

// Boxed shapes and pictures are drawn in r, while lines and arrows run between the scaled points
// msP and meP. The caller has already set the clip and the rotation.
void TfrmCanvas::DrawFigure(QPainter &p, const TEventMaster &EM, const TEventDetail &ED, const QRectF &r, QSize bmp)
{
    const QColor colour = PenColorToQColor(ED.PenColor, ED.Transparent);
    p.setPen(QPen(colour, ED.PenWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const auto scaled = [&](TMyPoint q) {
        const TPoint s = ScalePointToScreen(bmp.width(), bmp.height(), TPoint{q.X, q.Y}, ED.NoteWidth, ED.NoteHeight);
        return s;
    };
    const TPoint s = scaled(ED.msP), e = scaled(ED.meP);
    // Shaft and heads are gathered in one path and stroked once, so a transparent colour is not
    // laid on twice where they meet.
    QPainterPath outline;
    const auto line = [&outline](TPoint a, TPoint b) {
        outline.moveTo(a.X, a.Y);
        outline.lineTo(b.X, b.Y);
    };
    const auto head = [&](bool atEnd) {
        TPoint pt1, pt2;
        CalcArrow(s, e, pt1, pt2, atEnd);
        const TPoint tip = atEnd ? e : s;
        outline.moveTo(pt1.X, pt1.Y);
        outline.lineTo(tip.X, tip.Y);
        outline.lineTo(pt2.X, pt2.Y);
    };
    switch (EM.Kind) {
    case ekImage: {
        const int index = EM.StrData;
        // An index past the end of the list draws nothing.
        if (index < StrDataList.size())
            p.drawImage(r, Cache().Picture(WorkDir + StrDataList[index]));
        break;
    }
    case ekLine: line(s, e); break;
    case ekRect: p.drawRect(r); break;
    case ekEllipse: p.drawEllipse(r); break;
    case ekFillRect:
    case ekFillEllipse:
        // Filled shapes have no outline, so PenWidth does not affect them.
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        EM.Kind == ekFillRect ? p.drawRect(r) : p.drawEllipse(r);
        break;
    case ekEArrow:
    case ekBArrow:
        line(s, e);
        head(true);
        if (EM.Kind == ekBArrow)
            head(false);
        break;
    default: break;
    }
    if (!outline.isEmpty())
        p.drawPath(outline);
}

void TfrmCanvas::DrawFreeStroke(const TEventMaster &EM, const TEventDetail &ED, QImage &Bmp, const QTransform &rotation,
                                const TStrokeClip &clip)
{
    // A bitmap drawn only where it is seen needs the ink only there.
    const QRect within = DrawnOnlyWhereSeen() && &Bmp == &MemBMP ? clip.Rect : QRect();
    // The cache holds the stroke's coverage, and the colour is applied in the step after it.
    const TBoardCache::TStrokeInk &ink = Cache().StrokeInk(ED, EM.TouchIndex, Bmp.size(), rotation, within);
    TStrokeRaster::Composite(Bmp, ink.Coverage, ED.PenColor, ED.Transparent == 255 ? 255 : ED.Transparent, clip);
    if (ED.Transparent == 255 && ink.Click) {
        // The dot is drawn outside the rotation, so the release point is turned here first.
        const QPointF up = rotation.map(QPointF(ink.Up.X, ink.Up.Y));
        DrawDetailDot(Bmp, RoundHalfEven(up.x()), RoundHalfEven(up.y()), ED, clip);
    }
}

// --- primitives ---

void TfrmCanvas::EraseWalk(TPoint from, TPoint to, int Width, int Height, const std::function<void(QRect)> &step)
{
    int x = from.X, y = from.Y;
    // A Bresenham walk: dy is kept negative and err sums both distances, so integers are enough.
    // From 0, 0 to 3, 1 it visits 0, 0 then 1, 0 then 2, 1 then 3, 1.
    const int dx = std::abs(to.X - x), dy = -std::abs(to.Y - y);
    const int sx = x < to.X ? 1 : -1, sy = y < to.Y ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        step(QRect(x - Width / 2, y - Height / 2, Width, Height));
        // Tested after the step, so both ends are visited and a walk of no length still makes one
        // step.
        if (x == to.X && y == to.Y)
            break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

// Walks the eraser from LastErasePoint to X, Y and lists the top left corner of each position in
// Points. With a Path the rectangles are only collected; without one the background is copied back
// over the ink at once.
void TfrmCanvas::EraseAlongLine(int X, int Y, int Width, int Height, std::vector<QRect> *Path, bool ShowOnScreen,
                                std::vector<TPoint> &Points)
{
    Points.clear();
    QRect changed;
    EraseWalk(LastErasePoint, {X, Y}, Width, Height, [&](QRect r) {
        Points.push_back({r.left(), r.top()});
        if (Path) {
            Path->push_back(r);
            return;
        }
        // Cut to both bitmaps, as their sizes may differ.
        const QRect c = r & MemBMP.rect() & BackBmp.rect();
        if (c.isEmpty())
            return;
        QPainter p(&MemBMP);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(c, BackBmp, c);
        changed |= c;
    });
    // The next call goes on from here, which leaves no gap between two pointer positions.
    LastErasePoint = {X, Y};
    if (ShowOnScreen && !changed.isEmpty())
        pb->repaint(changed);
}

// An ellipse outline of a w x w square drawn with a pen w wide: a disc of
// radius w about the square's centre.
void TfrmCanvas::DrawDot(QImage &Bmp, int X, int Y, int w, uint32_t colour, uint8_t alpha, const TStrokeClip &clip)
{
    TStrokeRaster raster;
    raster.Begin(&Bmp, colour, alpha, 1, clip);
    // With X 50 and w 5 the corner is at 48 and the centre at 50.5, so an odd width puts the
    // centre half a pixel further on.
    const int left = X - w / 2, top = Y - w / 2;  // the square's corner, truncating
    raster.AddDisc(QPointF(left + w / 2.0, top + w / 2.0), w);
}

void TfrmCanvas::DrawDetailDot(QImage &Bmp, int X, int Y, const TEventDetail &ED, const TStrokeClip &clip)
{
    const bool opaque = ED.Transparent == 255;
    // An opaque dot uses half the pen's width, as DrawDot takes it for a radius: 6 gives 3. The
    // lower bound keeps a width of 1 from vanishing.
    const int w = opaque ? std::max(1, RoundHalfEven(ED.PenWidth / 2.0)) : ED.PenWidth;
    DrawDot(Bmp, X, Y, w, ED.PenColor, opaque ? 255 : ED.Transparent, clip);
}

// The counterpart of DrawDetailDot for a stroke without a detail: width, colour and transparency
// come from the slot's tool.
void TfrmCanvas::DrawPenDot(QImage &Bmp, int X, int Y, int Slot)
{
    const TStrokeTool &t = strokeTools_[size_t(std::clamp(Slot, 0, SlotCount - 1))];
    const uint32_t colour = t.AutoColour ? DetectAutoPenColor() : t.PenColor;
    const bool opaque = !t.Light;
    const int w = opaque ? std::max(1, RoundHalfEven(t.PenWidth / 2.0)) : t.PenWidth;
    DrawDot(Bmp, X, Y, w, colour, opaque ? 255 : 127, {});
}

void TfrmCanvas::DrawLogo(QImage &Bmp, const QRect &Area)
{
    if (Info.LogoFile.isEmpty() || !QFileInfo::exists(Info.LogoFile))
        return;
    const QImage logo(Info.LogoFile);
    if (logo.isNull())
        return;
    const int W = Bmp.width(), H = Bmp.height(), w = logo.width(), h = logo.height();
    // Positions 1 to 9 run row by row from the top left: 6 gives column 2 and row 1, the middle of
    // the right edge. Other values are clamped, so 12 counts as 9.
    const int col = (std::clamp(Info.LogoPos, 1, 9) - 1) % 3, row = (std::clamp(Info.LogoPos, 1, 9) - 1) / 3;
    const int x = col == 0 ? 10 : col == 1 ? (W - w) / 2 : W - w - 10;
    const int y = row == 0 ? 10 : row == 1 ? (H - h) / 2 : H - h - 10;
    QPainter p(&Bmp);
    if (!Area.isEmpty())
        p.setClipRect(Area);
    p.setOpacity(std::clamp(Info.LogoTrans, 0, 255) / 255.0);
    p.drawImage(x, y, logo);
}

void TfrmCanvas::DrawBackgroundPicture(QImage &Bmp)
{
    if (Info.BGFile.isEmpty() || !QFileInfo::exists(Info.BGFile))
        return;
    const QImage pic(Info.BGFile);
    if (pic.isNull())
        return;
    QPainter p(&Bmp);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setOpacity(std::clamp(Info.BGTrans, 0, 255) / 255.0);
    // Stretched to the whole bitmap, without keeping the picture's proportions.
    p.drawImage(Bmp.rect(), pic);
}

void TfrmCanvas::DrawRotateObj(const TEventDetail &ED, QPainter &G)
{
    const QRectF r = ToQRectF(
        ScaleRectToScreen(MemBMP.width(), MemBMP.height(), ED.BoundRF, ED.NoteWidth, ED.NoteHeight));
    // The flag true adds the rotation to the transform the painter already has, where false would
    // replace it.
    G.setTransform(RotationAbout(r, ED.Angle), true);
}

// Finds the two back corners of an arrow head 20 long and 30 wide. EArrow puts the head at mp,
// otherwise at dp. From 0, 0 to 100, 0 the corners are 80, 15 and 80, -15 with EArrow, and 20, -15
// and 20, 15 without it.
void TfrmCanvas::CalcArrow(TPoint dp, TPoint mp, TPoint &Pt1, TPoint &Pt2, bool EArrow)
{
    constexpr double A = 20.0, W = 30.0;
    const double theta = EArrow ? std::atan2(double(mp.Y - dp.Y), double(mp.X - dp.X))
                                : std::atan2(double(dp.Y - mp.Y), double(dp.X - mp.X));
    const TPoint base = EArrow ? dp : mp;
    const double dx = double(mp.X) - dp.X, dy = double(mp.Y) - dp.Y;
    const auto L = float(std::sqrt(dx * dx + dy * dy));
    const double c = std::cos(theta), s = std::sin(theta);
    Pt1 = {base.X + RoundHalfEven((L - A) * c - (W / 2) * s), base.Y + RoundHalfEven((L - A) * s + (W / 2) * c)};
    Pt2 = {base.X + RoundHalfEven((L - A) * c + (W / 2) * s), base.Y + RoundHalfEven((L - A) * s - (W / 2) * c)};
}

// --- the window ---

void TfrmCanvas::RefreshRect(const QRect &r)
{
    // Takes bitmap coordinates and scales them up to those of pb. The update is queued, so the
    // painting happens later, when Qt handles its events.
    const double s = FBGScale;
    const auto sc = [s](int v) { return RoundHalfEven(v * s); };
    pb->update(QRect(sc(r.left()), sc(r.top()), sc(r.width()), sc(r.height())));
}

void TfrmCanvas::UpdateCanvas(bool Redraw, bool Immediate)
{
    if (Redraw)
        DrawBS();
    const double s = FBGScale;
    const int hp = HScrollPos(), vp = VScrollPos();
    const auto sc = [s](int v) { return RoundHalfEven(v / s); };
    // The visible part in bitmap coordinates: scrolled to 300 with a width of 800 at scale 2, it
    // runs from 150 to 550. RefreshRect scales it back.
    const QRect r(QPoint(sc(hp), sc(vp)), QPoint(sc(hp + width()), sc(vp + height())));
    RefreshRect(r);
    // Paints before returning, for callers that cannot wait for the queued update.
    if (Immediate)
        pb->repaint();
}
