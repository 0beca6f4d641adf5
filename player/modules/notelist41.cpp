// The note-thumbnail thread of the earlier formats (see notelist41.h).
#include "player/modules/notelist41.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>

#include <cmath>

#include "foundation/colors.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/rounding.h"
#include "platform/trace.h"
#include "player/modules/draw43_internal.h"
#include "player/modules/playback_module.h"
#include "player/modules/playback_state.h"
#include "player/modules/view_math.h"

namespace player {

namespace {

bool SaveBmp(const QImage &img, const QString &path)
{
    // QSaveFile replaces the target only on commit, so a failed write leaves an existing file as
    // it was. The format is named because the note's file name need not end in bmp.
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && img.save(&f, "BMP") && f.commit();
}

// Rotates what follows by E.Angle degrees about the centre of its scaled BoundRF.
void RotateThumbObject(QPainter &GP, const QRectF &r, float angle)
{
    // An angle that is not finite leaves the painter's transform alone, and the object is drawn
    // unrotated.
    if (!std::isfinite(angle))
        return;
    const QPointF c = r.center();
    // Qt applies the leftmost matrix first: the centre moves to the origin, the turn follows, and
    // the centre moves back. setTransform replaces the earlier transform, so turns do not add up.
    GP.setTransform(QTransform::fromTranslate(-c.x(), -c.y()) * QTransform().rotate(angle)
                    * QTransform::fromTranslate(c.x(), c.y()));
}

QPen ThumbPen(const TDrawObj &E, int alpha)
{
    QPen pen(PenColorToQColor(E.PenColor, uint8_t(alpha)), draw43::SafeWidth(E.PenWidth));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

bool Finite(const TRectF &r)
{
    return std::isfinite(r.X) && std::isfinite(r.Y) && std::isfinite(r.Width) && std::isfinite(r.Height);
}

}  // namespace

TDrawNoteList41::TDrawNoteList41(const TUserLists41 &main, bool isListUpdate, QObject *parent)
    : TNoteListRunner(isListUpdate, parent)
{
    const TContentsHeaderAnsi &h = ContentsHeader;
    logoFile_ = scrivo::cp::FromAnsi(h.LogoFile);
    logoPos_ = h.LogoPos;
    logoTrans_ = h.LogoTrans;
    // Without a list update run() never calls DrawNote, so the objects and points are not copied.
    if (!isListUpdate)
        return;
    // NoteIndex counts from 1; objects outside the copied Notes are dropped here.
    for (const TDrawObj &E : main.DrawObjList)
        if (!E.Deleted && E.Kind >= ntImage && E.Kind <= ntEArrow && E.NoteIndex >= 1 && E.NoteIndex <= Notes.size())
            draws_.push_back(E);
    // Keyed by ParentNum, which DrawThumbStroke matches against an object's EventID.
    for (const TPoints &P : main.PointsList)
        points_[P.ParentNum].push_back({P.mPX, P.mPY});
}

// The worker must end before the copies it reads go.
TDrawNoteList41::~TDrawNoteList41() { Stop(); }

QPoint TDrawNoteList41::ScaleThumbPoint(int W, int H, TMyPoint p, int noteW, int noteH)
{
    const double x = ClampCoord(p.X), y = ClampCoord(p.Y);
    if (noteW <= 0 || noteH <= 0)
        return {int(x), int(y)};
    // A point at x = 100 in a 1280 wide space lands at 100 * 320 / 1280 = 25 on a 320 wide image.
    // Halves go to the even number, so x = 10 gives 2.5 and then 2.
    return {int(ClampCoord(scrivo::RoundHalfEven(x * W / noteW))),
            int(ClampCoord(scrivo::RoundHalfEven(y * H / noteH)))};
}

QRectF TDrawNoteList41::ScaleThumbRect(int W, int H, const TRectF &r, int noteW, int noteH)
{
    if (!Finite(r))
        return {};
    const QRectF raw(ClampCoord(r.X), ClampCoord(r.Y), ClampCoord(r.Width), ClampCoord(r.Height));
    if (noteW <= 0 || noteH <= 0)
        return raw;
    const double sx = double(W) / noteW, sy = double(H) / noteH;
    // Unlike points, rectangles keep their fractions and are only narrowed to float.
    return {float(raw.x() * sx), float(raw.y() * sy), float(raw.width() * sx), float(raw.height() * sy)};
}

bool TDrawNoteList41::DrawNote(int i)
{
    const QString name = Notes.at(i);
    if (!scrivo::paths::IsPlainName(name))
        return false;
    QImage B(WorkDir + name);
    if (B.isNull()) {
        scrivo::Trace("TDrawNoteList41", QStringLiteral("note image not loaded: %1").arg(name));
        return false;
    }
    B = B.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    DrawLogo(B, WorkDir, logoFile_, logoPos_, logoTrans_);
    {
        // The painter lives in its own block because it must end before B is converted and saved.
        QPainter GP(&B);
        GP.setRenderHint(QPainter::Antialiasing);
        for (const TDrawObj &E : draws_) {
            // An interrupted note returns before the save, so no half-drawn thumbnail is written.
            if (isInterruptionRequested())
                return false;
            if (E.NoteIndex - 1 != i)
                continue;
            // Clears the rotation left by the previous object; an unrotated stroke sets no
            // transform itself.
            GP.resetTransform();
            DrawThumbObject(GP, B.width(), B.height(), E);
        }
    }
    const QString target = CacheDir + name;
    if (!SaveBmp(B.convertToFormat(QImage::Format_ARGB32), target)) {
        // If saving fails, the plain page image stands in for the thumbnail. QFile::copy does not
        // overwrite, so the old target must go first. The run continues with the next note either
        // way.
        QFile::remove(target);
        QFile::copy(WorkDir + name, target);
    }
    return true;
}

void TDrawNoteList41::DrawThumbObject(QPainter &GP, int W, int H, const TDrawObj &E) const
{
    // Pictures and strokes set up their own rotation and pen; the shapes share the code below.
    switch (E.Kind) {
    case ntImage: return DrawThumbImage(GP, W, H, E);
    case ntFree:
    case ntBrush: return DrawThumbStroke(GP, W, H, E);
    default: break;
    }
    const int alpha = E.Trans ? 127 : 255;
    const QPen pen = ThumbPen(E, alpha);
    const QRectF r = ScaleThumbRect(W, H, E.BoundRF, E.NoteWidth, E.NoteHeight);
    RotateThumbObject(GP, r, E.Angle);
    GP.setPen(pen);
    GP.setBrush(Qt::NoBrush);
    const QPoint down = ScaleThumbPoint(W, H, E.msP, E.NoteWidth, E.NoteHeight);
    const QPoint move = ScaleThumbPoint(W, H, E.meP, E.NoteWidth, E.NoteHeight);
    switch (E.Kind) {
    case ntLine: GP.drawLine(down, move); break;
    case ntBArrow:
    case ntEArrow: {
        QPainterPath path;
        path.moveTo(down);
        path.lineTo(move);
        QPoint p1, p2;
        CalcArrow(down, move, p1, p2, true);
        path.moveTo(p1);
        path.lineTo(move);
        path.lineTo(p2);
        // ntBArrow has heads at both ends, ntEArrow only at move. p1 and p2 are reused, which
        // works because the path already holds the first head's points.
        if (E.Kind == ntBArrow) {
            CalcArrow(down, move, p1, p2, false);
            path.moveTo(p1);
            path.lineTo(down);
            path.lineTo(p2);
        }
        GP.drawPath(path);
        break;
    }
    case ntRect: GP.drawRect(r); break;
    case ntEllipse: GP.drawEllipse(r); break;
    case ntFillRect:
    case ntFillEllipse: {
        QPainterPath path;
        if (E.Kind == ntFillRect)
            path.addRect(r);
        else
            path.addEllipse(r);
        // Filled shapes take the pen's colour with its alpha and get no outline.
        GP.fillPath(path, pen.color());
        break;
    }
    default: break;
    }
}

void TDrawNoteList41::DrawThumbImage(QPainter &GP, int W, int H, const TDrawObj &E) const
{
    const QString file = scrivo::cp::FromAnsi(E.ImageName);
    if (!scrivo::paths::IsPlainName(file))
        return;
    const QImage picture(WorkDir + file);
    // A picture that does not load is left out, and the rest of the note is still drawn.
    if (picture.isNull())
        return;
    const QRectF r = ScaleThumbRect(W, H, E.BoundRF, E.NoteWidth, E.NoteHeight);
    RotateThumbObject(GP, r, E.Angle);
    GP.setRenderHint(QPainter::SmoothPixmapTransform);
    GP.drawImage(r, picture);
}

void TDrawNoteList41::DrawThumbStroke(QPainter &GP, int W, int H, const TDrawObj &E) const
{
    const auto hit = points_.find(E.EventID);
    if (hit == points_.end() || hit->second.empty())
        return;
    if (E.Angle != 0)
        RotateThumbObject(GP, ScaleThumbRect(W, H, E.BoundRF, E.NoteWidth, E.NoteHeight), E.Angle);
    // Translucent strokes are drawn opaque on thumbnails.
    const QPen pen = ThumbPen(E, 255);
    QPolygon line;
    line.reserve(qsizetype(hit->second.size()));
    for (const TMyPoint &p : hit->second)
        line << ScaleThumbPoint(W, H, p, E.NoteWidth, E.NoteHeight);
    if (line.size() == 2) {
        // A click: a dot of the pen's diameter at its second point.
        const int w = draw43::SafeWidth(E.PenWidth), d = w / 2;
        GP.setPen(Qt::NoPen);
        GP.setBrush(pen.color());
        GP.drawEllipse(QRect(line.last().x() - d, line.last().y() - d, w, w));
        return;
    }
    GP.setPen(pen);
    GP.setBrush(Qt::NoBrush);
    // A polyline needs at least two points, so a lone point is drawn as a dot by the round-capped
    // pen.
    if (line.size() == 1)
        GP.drawPoint(line.first());
    else
        GP.drawPolyline(line);
}

}  // namespace player
