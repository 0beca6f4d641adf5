// Draws the program's button, panel and cursor pictures.
// Usage: scrivo_picgen <list file> <output folder>
// Writes <name>.png (lower case) for every name of the list and pictures.qrc.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRegularExpression>
#include <QTextStream>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

// Turns a list of picture names into PNG files and a Qt resource list. main reads a name with an
// optional size, Describe splits the name into frame, state and base, and Draw picks the painter:
// cursor, panel, drop arrow or button. A button is a plate with a glyph on it, and the glyph
// functions share one coordinate system, which DrawGlyph maps onto the real pixels. A base that
// Glyph does not know falls back to initials. The order of the states here is also the row order
// of the palettes in Plate.
enum class State { Normal, Hover, Pressed, Disabled };

// Set by Describe from the name's prefix. Draw sends Cursor and Bare to painters of their own; of
// the rest, DrawButton tells only Bar apart, with a rectangular plate, and gives Ring, SubRing and
// Centre the same round one.
enum class Frame { Bar, Ring, SubRing, Centre, Cursor, Bare };

struct Picture {
    QString name;  // as listed
    // The key that Glyph, DrawCursor, DrawPanel and DropArrow match on. Cursor names keep their
    // "cr_" here and panel names keep their endings, since those painters compare them in that
    // form.
    QString base;  // lower case, without prefix and state suffix
    State state = State::Normal;
    Frame frame = Frame::Bar;
    QSize size{40, 36};
    // Halves the opacity of the glyph in DrawGlyph; the plate under it is drawn at full strength.
    bool translucent = false;  // the "trans" centre pictures
};

const QColor kInk(0x2B, 0x35, 0x45);
const QColor kAccent(0x2F, 0x7B, 0xD9);
const QColor kRed(0xD9, 0x32, 0x2B);

// The size is in units of the painter's current scale, so inside a glyph it means box units, not
// picture pixels. It is rounded to a whole number, 7.5 to 8, and held at 1 or more because QFont
// does not accept a pixel size of 0.
QFont Font(double px, bool bold = true)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(px))));
    f.setBold(bold);
    return f;
}

QPen InkPen(double w, const QColor &c = kInk)
{
    QPen p(c, w);
    p.setCapStyle(Qt::RoundCap);
    p.setJoinStyle(Qt::RoundJoin);
    return p;
}

// ---- glyphs, drawn in a 24 x 24 box centred on the origin ----

void Text(QPainter &p, const QString &t, double px, const QColor &c = kInk, QRectF box = QRectF(-12, -12, 24, 24))
{
    // Saving and restoring keeps the caller's font and pen, so a glyph can go on drawing after its
    // text.
    p.save();
    p.setFont(Font(px));
    p.setPen(c);
    p.drawText(box, Qt::AlignCenter, t);
    p.restore();
}

// Drawn upright with the tip at the bottom, then turned by 45 degrees as a whole. Since y grows
// downwards, the tip at (0, 12) lands near (-8.5, 8.5), at the lower left.
void Pen(QPainter &p, const QColor &body = kAccent)
{
    p.save();
    p.rotate(45);
    QPainterPath tip;
    tip.moveTo(-3, 6);
    tip.lineTo(0, 12);
    tip.lineTo(3, 6);
    tip.closeSubpath();
    p.setPen(InkPen(1.2));
    p.setBrush(QColor(0xF2, 0xD3, 0xA0));
    p.drawPath(tip);
    p.setBrush(kInk);
    p.drawEllipse(QPointF(0, 10.6), 0.9, 0.9);
    p.setBrush(body);
    p.drawRoundedRect(QRectF(-3, -11, 6, 17), 1.2, 1.2);
    p.restore();
}

// Upright first and then turned, like Pen. The parts join end to end: the handle stops at y = 1
// where the metal band begins, and the hair starts at y = 4 with the band's own half width of 2.6.
void Brush(QPainter &p)
{
    p.save();
    p.rotate(45);
    p.setPen(InkPen(1.2));
    p.setBrush(QColor(0xA0, 0x6A, 0x3A));
    p.drawRoundedRect(QRectF(-1.8, -12, 3.6, 13), 1.5, 1.5);
    p.setBrush(QColor(0xB8, 0xBE, 0xC8));
    p.drawRect(QRectF(-2.6, 1, 5.2, 3));
    QPainterPath hair;
    hair.moveTo(-2.6, 4);
    hair.cubicTo(-3, 8, -1, 11, 0, 12);
    hair.cubicTo(1, 11, 3, 8, 2.6, 4);
    hair.closeSubpath();
    p.setBrush(kAccent);
    p.drawPath(hair);
    p.restore();
}

// The angle is the direction the arrow points in, 0 to the right and 90 down because y grows
// downwards. Tip (11, 0), angle 0 and length 5 give the base corners (6, 2.75) and (6, -2.75).
void ArrowHead(QPainter &p, QPointF tip, double angleDeg, double len, const QColor &c = kInk)
{
    const double a = angleDeg * M_PI / 180.0;
    // A unit vector along the pointing direction; subtracting it from the tip leads to the base.
    // The side vector is the same one turned by a quarter.
    const QPointF back(std::cos(a), std::sin(a));
    const QPointF side(-back.y(), back.x());
    QPolygonF tri;
    tri << tip << tip - back * len + side * (len * 0.55) << tip - back * len - side * (len * 0.55);
    p.save();
    p.setPen(InkPen(1.0, c));
    p.setBrush(c);
    p.drawPolygon(tri);
    p.restore();
}

// The line runs from the lower left (a, the start) to the upper right (b, the end).
void LineGlyph(QPainter &p, bool headStart, bool headEnd)
{
    const QPointF a(-9, 9), b(9, -9);
    p.setPen(InkPen(2.4));
    // An end that carries a head is pulled in from 9 to 6.5 on both axes, about 3.5 along the
    // line. The thick round cap then stays hidden under the head, which is 7 long, instead of
    // blunting its point.
    p.drawLine(headStart ? QPointF(-6.5, 6.5) : a, headEnd ? QPointF(6.5, -6.5) : b);
    if (headStart)
        ArrowHead(p, a, 135, 7);
    if (headEnd)
        ArrowHead(p, b, -45, 7);
}

// The scale applies to outlines as well as shapes, so a smaller eraser beside other parts also
// gets thinner lines. The two blocks meet at x = 2, where the first (-9 plus 11) ends.
void Eraser(QPainter &p, double scale = 1.0)
{
    p.save();
    p.scale(scale, scale);
    p.rotate(-35);
    p.setPen(InkPen(1.3));
    p.setBrush(QColor(0xF2, 0x8C, 0xA8));
    p.drawRoundedRect(QRectF(-9, -5, 11, 10), 1.5, 1.5);
    p.setBrush(QColor(0xF5, 0xF5, 0xF5));
    p.drawRoundedRect(QRectF(2, -5, 7, 10), 1.5, 1.5);
    p.restore();
}

// A sheet whose top right corner is folded over by 5 units, so r must be larger than that both
// ways. The outline cuts the corner off and the two last lines draw the flap. Pen and brush stay
// set afterwards.
void Page(QPainter &p, QRectF r = QRectF(-8, -10, 16, 20), const QColor &fill = Qt::white)
{
    QPainterPath path;
    path.moveTo(r.topLeft());
    path.lineTo(r.right() - 5, r.top());
    path.lineTo(r.right(), r.top() + 5);
    path.lineTo(r.bottomRight());
    path.lineTo(r.bottomLeft());
    path.closeSubpath();
    p.setPen(InkPen(1.3));
    p.setBrush(fill);
    p.drawPath(path);
    p.drawLine(QPointF(r.right() - 5, r.top()), QPointF(r.right() - 5, r.top() + 5));
    p.drawLine(QPointF(r.right() - 5, r.top() + 5), QPointF(r.right(), r.top() + 5));
}

void Board(QPainter &p, const QColor &fill)
{
    p.setPen(InkPen(1.4, QColor(0x8A, 0x5A, 0x2E)));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(-11, -8, 22, 16), 1.5, 1.5);
}

// The handle goes first so that the rim of the lens covers its rounded inner end. Whatever inner
// draws appears on the glass in the same coordinates, so it has to be centred on (-2, -2), not on
// the origin.
void Magnifier(QPainter &p, const std::function<void()> &inner = {})
{
    p.setPen(InkPen(2.8));
    p.drawLine(QPointF(4.5, 4.5), QPointF(10.5, 10.5));
    p.setPen(InkPen(1.8));
    p.setBrush(QColor(0xDD, 0xEE, 0xFF));
    p.drawEllipse(QPointF(-2, -2), 8, 8);
    // Calling an empty std::function would throw, and a plain lens passes none.
    if (inner)
        inner();
}

void Window(QPainter &p)
{
    p.setPen(InkPen(1.4));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(-11, -9, 22, 18), 1.5, 1.5);
    p.setBrush(kAccent);
    p.drawRect(QRectF(-11, -9, 22, 4));
}

// Qt counts dash lengths in pen widths: with a pen of 1.3 the dashes are 2.6 long and the gaps
// 1.95. There is no fill, so what was drawn before shows through.
void Dashed(QPainter &p, QRectF r)
{
    QPen pen(kInk, 1.3, Qt::DashLine);
    pen.setDashPattern({2.0, 1.5});
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
}

// Only the left-pointing arrow has coordinates; the other one is its mirror image, made by
// flipping the x axis. The flip is undone by the restore at the end.
void CurvedArrow(QPainter &p, bool left)
{
    p.save();
    if (!left)
        p.scale(-1, 1);
    QPainterPath path;
    path.moveTo(-6, -4);
    path.cubicTo(4, -10, 12, -2, 8, 5);
    path.cubicTo(6, 9, 1, 10, -3, 9);
    p.setPen(InkPen(2.6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    ArrowHead(p, QPointF(-11, -1), 155, 7.5);
    p.restore();
}

// Points right at angle 0 and turns clockwise from there, so 180 points left and -90 up. Size 16
// puts the tip at 9.6 and the base at -7.2, 9.6 to either side.
void Triangle(QPainter &p, double angleDeg, double size, const QColor &c = kInk)
{
    p.save();
    p.rotate(angleDeg);
    QPolygonF t;
    t << QPointF(size * 0.6, 0) << QPointF(-size * 0.45, -size * 0.6) << QPointF(-size * 0.45, size * 0.6);
    p.setPen(InkPen(1.2, c));
    p.setBrush(c);
    p.drawPolygon(t);
    p.restore();
}

// The lens is filled with the brush set for the body; only the small lamp changes it.
void Camera(QPainter &p)
{
    p.setPen(InkPen(1.4));
    p.setBrush(QColor(0x4A, 0x55, 0x68));
    p.drawRoundedRect(QRectF(-11, -6, 15, 12), 2, 2);
    QPolygonF lens;
    lens << QPointF(4, -2) << QPointF(11, -6) << QPointF(11, 6) << QPointF(4, 2);
    p.drawPolygon(lens);
    p.setBrush(kRed);
    p.drawEllipse(QPointF(-7.5, -2.5), 1.5, 1.5);
}

void Swatch(QPainter &p, const QColor &c)
{
    // The border is normally the fill's own colour darkened, which would hardly show as a soft
    // edge on very light fills. Lightness above 200 therefore gets a fixed grey: white (255) does,
    // while pure yellow counts as 127 and gets a darker yellow.
    p.setPen(InkPen(1.3, c.lightness() > 200 ? QColor(0x80, 0x88, 0x96) : c.darker(160)));
    p.setBrush(c);
    p.drawRoundedRect(QRectF(-9, -9, 18, 18), 3, 3);
}

void AutoSwatch(QPainter &p)
{
    const QColor cs[4] = {QColor(0xE5, 0x39, 0x35), QColor(0xFB, 0xC0, 0x2D), QColor(0x43, 0xA0, 0x47),
                          QColor(0x1E, 0x88, 0xE5)};
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 4; ++i) {
        p.setBrush(cs[i]);
        // Qt takes pie and arc angles in sixteenths of a degree, counter-clockwise from three
        // o'clock. Quarter i = 1 starts at 1440, which is 90 degrees, and also spans 1440.
        p.drawPie(QRectF(-9, -9, 18, 18), i * 90 * 16, 90 * 16);
    }
    p.setPen(InkPen(1.3));
    p.setBrush(Qt::NoBrush);
    // The ring comes after the quarters, which have no outline, so that it covers their outer
    // edges.
    p.drawEllipse(QRectF(-9, -9, 18, 18));
    Text(p, QStringLiteral("A"), 10, Qt::white);
}

void Gear(QPainter &p)
{
    QPainterPath g;
    for (int i = 0; i < 8; ++i) {
        p.save();
        QTransform t;
        t.rotate(i * 45);
        // One tooth is described at the top, from 6 to 11 units out, and turned in steps of 45
        // degrees. The disc added below has radius 7.5, so it reaches past the teeth's inner ends
        // and leaves no gap.
        g.addPolygon(t.map(QPolygonF(QRectF(-2, -11, 4, 5))));
        p.restore();
    }
    g.addEllipse(QPointF(0, 0), 7.5, 7.5);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawPath(g.simplified());
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(0, 0), 3, 3);
}

// The cone is common to both forms; on adds two sound waves, off a red cross in the same place.
void Speaker(QPainter &p, bool on)
{
    QPolygonF s;
    s << QPointF(-10, -3) << QPointF(-6, -3) << QPointF(0, -9) << QPointF(0, 9) << QPointF(-6, 3) << QPointF(-10, 3);
    p.setPen(InkPen(1.2));
    p.setBrush(kInk);
    p.drawPolygon(s);
    p.setBrush(Qt::NoBrush);
    if (on) {
        p.setPen(InkPen(1.6));
        // Starting at -50 degrees and spanning 100 centres the arc on three o'clock, so it bulges
        // to the right, away from the cone.
        p.drawArc(QRectF(-4, -5, 10, 10), -50 * 16, 100 * 16);
        p.drawArc(QRectF(-6, -9, 18, 18), -50 * 16, 100 * 16);
    } else {
        p.setPen(InkPen(2.0, kRed));
        p.drawLine(QPointF(3, -4), QPointF(10, 4));
        p.drawLine(QPointF(3, 4), QPointF(10, -4));
    }
}

// The measures are fractions of r, so the mark keeps its proportions from a small icon up to the
// splash picture. It is centred on the origin; DrawPanel moves the origin before calling.
void Mark(QPainter &p, double r)
{
    // The product mark: a rounded square with a pen stroke forming an S.
    QLinearGradient g(-r, -r, r, r);
    g.setColorAt(0, QColor(0x3C, 0x8D, 0xE8));
    g.setColorAt(1, QColor(0x1A, 0x4F, 0x9C));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(-r, -r, 2 * r, 2 * r), r * 0.3, r * 0.3);
    QPainterPath s;
    s.moveTo(r * 0.5, -r * 0.45);
    s.cubicTo(r * 0.2, -r * 0.75, -r * 0.6, -r * 0.65, -r * 0.45, -r * 0.15);
    s.cubicTo(-r * 0.3, r * 0.2, r * 0.5, -r * 0.05, r * 0.45, r * 0.35);
    s.cubicTo(r * 0.4, r * 0.75, -r * 0.3, r * 0.75, -r * 0.55, r * 0.45);
    p.setPen(InkPen(r * 0.22, Qt::white));
    p.setBrush(Qt::NoBrush);
    p.drawPath(s);
}

// Keys are lower case because Describe lowers the name before it is looked up. Glyph asks this
// table first, so a name added here takes precedence over a glyph branch of the same name.
const QHash<QString, QColor> &Colours()
{
    static const QHash<QString, QColor> c{
        {"black", QColor(0, 0, 0)},      {"maroon", QColor(128, 0, 0)},    {"green", QColor(0, 128, 0)},
        {"olive", QColor(128, 128, 0)},  {"navy", QColor(0, 0, 128)},      {"purple", QColor(128, 0, 128)},
        {"teal", QColor(0, 128, 128)},   {"gray", QColor(128, 128, 128)},  {"silver", QColor(192, 192, 192)},
        {"red", QColor(255, 0, 0)},      {"lime", QColor(0, 255, 0)},      {"yellow", QColor(255, 255, 0)},
        {"blue", QColor(0, 0, 255)},     {"fuchsia", QColor(255, 0, 255)}, {"aqua", QColor(0, 255, 255)},
        {"white", QColor(255, 255, 255)}};
    return c;
}

// Sits below the middle, at y = 3, to leave room for the number that Glyph writes above it.
void ThicknessLine(QPainter &p, double w)
{
    p.setPen(InkPen(w));
    p.drawLine(QPointF(-9, 3), QPointF(9, 3));
}

// Draws the glyph for a base name; false when the name is not known.
bool Glyph(QPainter &p, const QString &b)
{
    // The branches below are tried in order and the first match draws and returns. Many leave pen,
    // brush, origin or scale changed; that is harmless because DrawGlyph uses a painter of its own
    // for one glyph and ends it right afterwards.
    static const QRegularExpression reP(QStringLiteral("^p(\\d+)$"));
    static const QRegularExpression reWidth(QStringLiteral("^penwidth(\\d)$"));
    static const QRegularExpression reZoom(QStringLiteral("^zoom(\\d)00$"));
    static const QRegularExpression reEraserSize(QStringLiteral("^eraser(\\d)0$"));

    if (Colours().contains(b)) {
        Swatch(p, Colours().value(b));
        return true;
    }
    if (b == u"autocolor") {
        AutoSwatch(p);
        return true;
    }
    // The number sets the stroke: p5 gives 0.6 + 5 * 0.75 = 4.35 units. The same number is written
    // into the upper half of the box.
    if (auto m = reP.match(b); m.hasMatch()) {
        const int n = m.captured(1).toInt();
        ThicknessLine(p, 0.6 + n * 0.75);
        Text(p, QString::number(n), 9, kInk, QRectF(-12, -13, 24, 12));
        return true;
    }
    if (auto m = reWidth.match(b); m.hasMatch()) {
        const int n = m.captured(1).toInt();
        // Width 1 gives a stroke of 1.0 and width 3 one of 1.0 + 2 * 2.2 = 5.4.
        p.setPen(InkPen(1.0 + (n - 1) * 2.2));
        p.drawLine(QPointF(-8, 0), QPointF(8, 0));
        return true;
    }
    if (auto m = reZoom.match(b); m.hasMatch()) {
        // The pattern captures a single digit before the two zeros, so zoom200 is written as 200%.
        Text(p, m.captured(1) + QStringLiteral("00%"), 7.5);
        return true;
    }
    if (auto m = reEraserSize.match(b); m.hasMatch()) {
        // The captured digit is the tens: eraser10 gets radius 5, eraser20 gets 7.5 and eraser30
        // gets 10.
        const double r = 2.5 + m.captured(1).toInt() * 2.5;
        p.setPen(InkPen(1.4));
        p.setBrush(QColor(0xF2, 0x8C, 0xA8));
        p.drawEllipse(QPointF(0, 0), r, r);
        return true;
    }
    if (b == u"freepen" || b == u"pen" || b == u"freeline") {
        Pen(p);
        return true;
    }
    if (b == u"brushpen") {
        Brush(p);
        return true;
    }
    if (b == u"line") {
        LineGlyph(p, false, false);
        return true;
    }
    if (b == u"barrow") {
        LineGlyph(p, true, false);
        return true;
    }
    // Both names put the head at the upper right end; barrow above puts it at the lower left.
    if (b == u"earrow" || b == u"sarrow") {
        LineGlyph(p, false, true);
        return true;
    }
    if (b == u"rectangle" || b == u"rect" || b == u"fillrectangle" || b == u"fillrect") {
        p.setPen(InkPen(2.0));
        // Outline and filled shapes share one branch, and the name's start decides on the brush.
        // The ellipses below work the same way.
        p.setBrush(b.startsWith(u"fill") ? QBrush(kAccent) : QBrush(Qt::NoBrush));
        p.drawRect(QRectF(-9, -7, 18, 14));
        return true;
    }
    if (b == u"ellipse" || b == u"circle" || b == u"fillellipse" || b == u"fillcircle") {
        p.setPen(InkPen(2.0));
        p.setBrush(b.startsWith(u"fill") ? QBrush(kAccent) : QBrush(Qt::NoBrush));
        p.drawEllipse(QRectF(-10, -7.5, 20, 15));
        return true;
    }
    if (b == u"smartfigure") {
        p.setPen(InkPen(1.8));
        p.setBrush(Qt::NoBrush);
        QPolygonF t;
        t << QPointF(-10, 9) << QPointF(-3, -4) << QPointF(4, 9);
        p.drawPolygon(t);
        p.drawEllipse(QPointF(5, -4), 5, 5);
        p.setPen(InkPen(1.4, QColor(0xF0, 0xA0, 0x00)));
        p.drawLine(QPointF(-9, -10), QPointF(-9, -4));
        p.drawLine(QPointF(-12, -7), QPointF(-6, -7));
        return true;
    }
    if (b == u"figure") {
        p.setPen(InkPen(1.8));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(-10, -9, 11, 11));
        p.setBrush(kAccent);
        p.drawEllipse(QPointF(4, 4), 6.5, 6.5);
        return true;
    }
    if (b == u"eraser") {
        Eraser(p);
        return true;
    }
    // Three lines of writing at y = 4, 7 and 10 go down first, then the eraser is moved up by 3
    // and laid over them.
    if (b == u"eraserall") {
        p.setPen(InkPen(1.3, QColor(0x8A, 0x95, 0xA8)));
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(-11, 4 + i * 3), QPointF(11, 4 + i * 3));
        p.translate(0, -3);
        Eraser(p, 0.9);
        return true;
    }
    if (b == u"eraser_select" || b == u"eraserselect") {
        Dashed(p, QRectF(-11, -10, 14, 12));
        // Moving the origin before the call makes the eraser shrink around its own centre instead
        // of drifting towards the middle of the box.
        p.translate(4, 4);
        Eraser(p, 0.75);
        return true;
    }
    if (b == u"eraserarea") {
        p.setPen(Qt::NoPen);
        // Alpha 110 of 255 lets about 57 percent of the plate show through. The dashed frame on
        // top has no fill, so the tint stays visible.
        p.setBrush(QColor(0xF2, 0x8C, 0xA8, 110));
        p.drawRect(QRectF(-11, -9, 22, 18));
        Dashed(p, QRectF(-11, -9, 22, 18));
        Eraser(p, 0.7);
        return true;
    }
    if (b == u"zoomin" || b == u"zoomout" || b == u"zoom" || b == u"zoomrect") {
        if (b == u"zoomrect")
            Dashed(p, QRectF(-12, -12, 24, 24));
        // The plus is the minus with an upright stroke added, and zoom and zoomrect leave the
        // glass empty. Magnifier runs the function before it returns, so p and b may be captured
        // by reference.
        Magnifier(p, [&] {
            p.setPen(InkPen(2.0));
            if (b == u"zoomin" || b == u"zoomout")
                p.drawLine(QPointF(-6, -2), QPointF(2, -2));
            if (b == u"zoomin")
                p.drawLine(QPointF(-2, -6), QPointF(-2, 2));
        });
        return true;
    }
    if (b == u"winmode" || b == u"window") {
        Window(p);
        return true;
    }
    if (b == u"winmodeinteligent" || b == u"inteligent") {
        Window(p);
        // The move and the scale add up: the pen is drawn at 65 percent around (4, 3), over the
        // window's lower right part.
        p.translate(4, 3);
        p.scale(0.65, 0.65);
        Pen(p);
        return true;
    }
    if (b == u"select" || b == u"select_mode") {
        QPolygonF a;
        a << QPointF(-6, -11) << QPointF(-6, 7) << QPointF(-1.5, 3) << QPointF(1.5, 10) << QPointF(4.5, 8.6)
          << QPointF(1.5, 1.8) << QPointF(7, 1.8);
        p.setPen(InkPen(1.3));
        p.setBrush(Qt::white);
        p.drawPolygon(a);
        return true;
    }
    if (b == u"moveall") {
        p.setPen(InkPen(2.0));
        p.drawLine(QPointF(-8, 0), QPointF(8, 0));
        p.drawLine(QPointF(0, -8), QPointF(0, 8));
        ArrowHead(p, QPointF(11, 0), 0, 5);
        ArrowHead(p, QPointF(-11, 0), 180, 5);
        ArrowHead(p, QPointF(0, 11), 90, 5);
        ArrowHead(p, QPointF(0, -11), -90, 5);
        return true;
    }
    if (b == u"addnote") {
        // The page is one unit narrower than usual and moved to the left, which makes room for the
        // green plus centred on (7, 4).
        Page(p, QRectF(-9, -10, 15, 20));
        p.setPen(InkPen(2.6, QColor(0x2E, 0x9E, 0x4F)));
        p.drawLine(QPointF(7, -1), QPointF(7, 9));
        p.drawLine(QPointF(2, 4), QPointF(12, 4));
        return true;
    }
    if (b == u"note" || b == u"entirenote") {
        Page(p);
        p.setPen(InkPen(1.0, QColor(0x8A, 0x95, 0xA8)));
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(-5, -2 + i * 4), QPointF(5, -2 + i * 4));
        if (b == u"entirenote") {
            p.setPen(InkPen(1.6, kAccent));
            p.drawRect(QRectF(-11, -12, 22, 24));
        }
        return true;
    }
    if (b == u"blackboard") {
        Board(p, QColor(0x1E, 0x5B, 0x49));
        p.setPen(InkPen(1.2, Qt::white));
        p.drawLine(QPointF(-7, -2), QPointF(-1, -2));
        p.drawLine(QPointF(-7, 2), QPointF(4, 2));
        return true;
    }
    if (b == u"musicnote") {
        Page(p);
        p.setPen(InkPen(0.9));
        for (int i = 0; i < 5; ++i)
            p.drawLine(QPointF(-6, -6 + i * 2.5), QPointF(6, -6 + i * 2.5));
        p.setBrush(kInk);
        p.drawEllipse(QPointF(-1, 4.5), 2, 1.5);
        p.drawLine(QPointF(1, 4.5), QPointF(1, -5));
        return true;
    }
    if (b == u"englishnote") {
        Page(p);
        p.setPen(InkPen(0.9, kAccent));
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(-6, -5 + i * 4), QPointF(6, -5 + i * 4));
        p.setPen(InkPen(0.9, kRed));
        p.drawLine(QPointF(-4, -9), QPointF(-4, 9));
        return true;
    }
    if (b == u"manuscript" || b == u"graphnote") {
        Page(p);
        const double step = b == u"manuscript" ? 4.0 : 2.5;
        p.setPen(InkPen(0.6, b == u"manuscript" ? kRed : QColor(0x3C, 0xA0, 0x5A)));
        // The limits lie just above 6 and 8 so that a line falling on the edge is still drawn.
        // Step 4 gives uprights at -6, -2, 2 and 6; step 2.5 gives five, the last at 4.
        for (double x = -6; x <= 6.01; x += step)
            p.drawLine(QPointF(x, -6), QPointF(x, 8));
        for (double y = -6; y <= 8.01; y += step)
            p.drawLine(QPointF(-6, y), QPointF(6, y));
        return true;
    }
    if (b == u"office") {
        Board(p, Qt::white);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xD2, 0x4A, 0x26));
        p.drawRect(QRectF(-8, -5, 7, 10));
        p.setBrush(QColor(0x8A, 0x95, 0xA8));
        p.drawRect(QRectF(1, -4, 7, 2));
        p.drawRect(QRectF(1, 0, 7, 2));
        return true;
    }
    if (b == u"clipart") {
        p.setPen(InkPen(1.2));
        p.setBrush(QColor(0xFB, 0xC0, 0x2D));
        QPolygonF star;
        // Ten corners, 36 degrees apart, alternate between radius 9 and 4. The first one points
        // straight up because the angle starts at -90 degrees and y grows downwards. The centre is
        // (-2, -2), which leaves the lower right to the green disc.
        for (int i = 0; i < 10; ++i) {
            const double r = i % 2 ? 4.0 : 9.0;
            const double a = -M_PI / 2 + i * M_PI / 5;
            star << QPointF(-2 + r * std::cos(a), -2 + r * std::sin(a));
        }
        p.drawPolygon(star);
        p.setBrush(QColor(0x43, 0xA0, 0x47));
        p.drawEllipse(QPointF(7, 7), 4.5, 4.5);
        return true;
    }
    if (b == u"loadimage" || b == u"background") {
        p.setPen(InkPen(1.3));
        p.setBrush(QColor(0xDD, 0xEE, 0xFF));
        p.drawRect(QRectF(-11, -9, 22, 18));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xFB, 0xC0, 0x2D));
        p.drawEllipse(QPointF(5, -4), 2.5, 2.5);
        p.setBrush(QColor(0x43, 0xA0, 0x47));
        QPolygonF hill;
        hill << QPointF(-10, 8) << QPointF(-3, -2) << QPointF(2, 4) << QPointF(5, 1) << QPointF(10, 8);
        p.drawPolygon(hill);
        return true;
    }
    if (b == u"notelist") {
        // The rear page is drawn first, in grey, so that the white one in front covers part of it.
        Page(p, QRectF(-4, -11, 13, 17), QColor(0xE8, 0xEC, 0xF2));
        Page(p, QRectF(-8, -7, 13, 17));
        return true;
    }
    if (b == u"prevnote" || b == u"prev") {
        Triangle(p, 180, 16);
        return true;
    }
    if (b == u"nextnote" || b == u"next") {
        Triangle(p, 0, 16);
        return true;
    }
    if (b == u"undo" || b == u"redo") {
        CurvedArrow(p, b == u"undo");
        return true;
    }
    if (b == u"rec") {
        p.setPen(InkPen(1.3, kRed.darker(140)));
        p.setBrush(kRed);
        p.drawEllipse(QPointF(0, 0), 8, 8);
        return true;
    }
    if (b == u"stop") {
        p.setPen(InkPen(1.3));
        p.setBrush(kInk);
        p.drawRoundedRect(QRectF(-7, -7, 14, 14), 1.5, 1.5);
        return true;
    }
    if (b == u"pause") {
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        p.drawRoundedRect(QRectF(-7, -8, 5, 16), 1, 1);
        p.drawRoundedRect(QRectF(2, -8, 5, 16), 1, 1);
        return true;
    }
    if (b == u"play") {
        Triangle(p, 0, 17, QColor(0x2E, 0x9E, 0x4F));
        return true;
    }
    if (b == u"viewvideo") {
        Camera(p);
        return true;
    }
    if (b == u"entirevideo") {
        p.setPen(InkPen(1.3));
        p.setBrush(kInk);
        p.drawRect(QRectF(-11, -8, 22, 16));
        p.setBrush(Qt::white);
        p.setPen(Qt::NoPen);
        // Five perforations per edge, 4.5 apart: the last starts at 8 and ends at 10, inside the
        // frame at 11.
        for (int i = 0; i < 5; ++i) {
            p.drawRect(QRectF(-10 + i * 4.5, -7, 2, 2));
            p.drawRect(QRectF(-10 + i * 4.5, 5, 2, 2));
        }
        p.setBrush(QColor(0xDD, 0xEE, 0xFF));
        p.drawRect(QRectF(-8, -4, 16, 8));
        return true;
    }
    if (b == u"capture") {
        p.setPen(InkPen(1.3));
        p.setBrush(QColor(0xDD, 0xEE, 0xFF));
        p.drawRect(QRectF(-11, -9, 22, 15));
        p.drawLine(QPointF(0, 6), QPointF(0, 9));
        p.drawLine(QPointF(-5, 10), QPointF(5, 10));
        p.setBrush(kInk);
        p.drawEllipse(QPointF(0, -1.5), 4, 4);
        return true;
    }
    if (b == u"regioncapture") {
        Dashed(p, QRectF(-10, -8, 16, 13));
        p.setPen(InkPen(1.6, kRed));
        p.drawLine(QPointF(6, 2), QPointF(6, 12));
        p.drawLine(QPointF(1, 7), QPointF(11, 7));
        return true;
    }
    if (b == u"restore") {
        Board(p, QColor(0x1E, 0x5B, 0x49));
        p.setPen(InkPen(2.0, Qt::white));
        p.setBrush(Qt::NoBrush);
        // A negative span runs clockwise, so the arc goes from the top over the right side to the
        // bottom. The arrow head is placed at its upper end and points left.
        p.drawArc(QRectF(-5, -4, 10, 8), 90 * 16, -180 * 16);
        ArrowHead(p, QPointF(-6, -4), 180, 4.5, Qt::white);
        return true;
    }
    // This is the picture named just that. The prefix "trans_" is cut off by Describe and works
    // through Picture::translucent instead.
    if (b == u"trans") {
        p.setPen(InkPen(5.0, QColor(0x2F, 0x7B, 0xD9, 110)));
        p.drawLine(QPointF(-10, 6), QPointF(10, 6));
        p.translate(2, -3);
        p.scale(0.8, 0.8);
        Pen(p, QColor(0x2F, 0x7B, 0xD9, 150));
        return true;
    }
    if (b == u"color") {
        p.setPen(InkPen(1.3));
        p.setBrush(QColor(0xF5, 0xE6, 0xC8));
        p.drawEllipse(QRectF(-11, -9, 22, 18));
        const QColor dots[4] = {kRed, QColor(0xFB, 0xC0, 0x2D), QColor(0x43, 0xA0, 0x47), kAccent};
        const QPointF at[4] = {{-5, -3}, {0, -5}, {5, -3}, {5, 3}};
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 4; ++i) {
            p.setBrush(dots[i]);
            p.drawEllipse(at[i], 2.2, 2.2);
        }
        return true;
    }
    if (b == u"mode" || b == u"swap") {
        p.setPen(InkPen(2.0));
        // The shafts stop at 6 and -6, short of the tips at 10 and -10, so that their round caps
        // stay inside the heads.
        p.drawLine(QPointF(-9, -4), QPointF(6, -4));
        p.drawLine(QPointF(9, 4), QPointF(-6, 4));
        ArrowHead(p, QPointF(10, -4), 0, 5);
        ArrowHead(p, QPointF(-10, 4), 180, 5);
        return true;
    }
    if (b == u"open") {
        p.setPen(InkPen(1.3));
        p.setBrush(QColor(0xF2, 0xC1, 0x4E));
        QPolygonF f;
        f << QPointF(-11, -8) << QPointF(-4, -8) << QPointF(-2, -5) << QPointF(10, -5) << QPointF(10, 8)
          << QPointF(-11, 8);
        p.drawPolygon(f);
        return true;
    }
    if (b == u"config") {
        Gear(p);
        return true;
    }
    if (b == u"print") {
        p.setPen(InkPen(1.3));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(-6, -11, 12, 8));
        p.setBrush(QColor(0x8A, 0x95, 0xA8));
        p.drawRoundedRect(QRectF(-11, -4, 22, 10), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(-6, 2, 12, 8));
        return true;
    }
    if (b == u"selstart" || b == u"selend" || b == u"selclear") {
        p.setPen(InkPen(1.2, QColor(0x8A, 0x95, 0xA8)));
        p.drawLine(QPointF(-11, 0), QPointF(11, 0));
        p.setPen(InkPen(2.2));
        // Written as exclusions so that selclear passes both tests and gets both brackets, while
        // selstart gets the left one and selend the right one.
        if (b != u"selend")
            p.drawPolyline(QPolygonF{QPointF(-4, -8), QPointF(-7, -8), QPointF(-7, 8), QPointF(-4, 8)});
        if (b != u"selstart")
            p.drawPolyline(QPolygonF{QPointF(4, -8), QPointF(7, -8), QPointF(7, 8), QPointF(4, 8)});
        if (b == u"selclear") {
            p.setPen(InkPen(2.0, kRed));
            p.drawLine(QPointF(-3, -3), QPointF(3, 3));
            p.drawLine(QPointF(-3, 3), QPointF(3, -3));
        }
        return true;
    }
    if (b == u"size100") {
        Text(p, QStringLiteral("1:1"), 10);
        return true;
    }
    if (b == u"volume_on" || b == u"volume_off") {
        Speaker(p, b == u"volume_on");
        return true;
    }
    // Nothing has touched the painter on this path, so the caller can draw the initials with the
    // same origin and scale.
    return false;
}

// ---- frames and states ----

QImage Greyed(const QImage &src)
{
    // In the premultiplied format the colour channels already contain the alpha. Converting to
    // plain ARGB32 lets the grey and the alpha be set independently below. The source image is
    // left as it was.
    QImage img = src.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = row[x];
            // Squeezes the brightness into 120 to 205, so dark ink turns into a soft grey: kInk
            // has a grey value of 52 and becomes 137. The alpha drops to 55 percent, 255 to 140,
            // and clear pixels stay clear.
            const int g = 120 + qGray(c) / 3;
            row[x] = qRgba(g, g, g, qAlpha(c) * 55 / 100);
        }
    }
    return img;
}

// Paints the button's background for one state, as an ellipse or a rounded rectangle filling r.
// DrawButton and DropArrow share it, so a change here shows on both.
void Plate(QPainter &p, const QRectF &r, State s, bool round)
{
    struct Palette {
        QColor top, bottom, border;
    };
    // Indexed by State: normal, hover, pressed, disabled.
    static const Palette kPalettes[] = {
        {QColor(0xF7, 0xF9, 0xFC), QColor(0xD8, 0xDE, 0xE8), QColor(0x9A, 0xA5, 0xB8)},
        {QColor(0xFF, 0xFF, 0xFF), QColor(0xEC, 0xF4, 0xFF), QColor(0x6A, 0xA8, 0xF0)},
        {QColor(0xA9, 0xB7, 0xCC), QColor(0xC8, 0xD3, 0xE2), QColor(0x4E, 0x5D, 0x75)},
        {QColor(0xEC, 0xEC, 0xEC), QColor(0xE2, 0xE2, 0xE2), QColor(0xC4, 0xC4, 0xC4)},
    };
    // The state's number is the row, so a new State needs a row at the same position in the table.
    const auto &[top, bottom, border] = kPalettes[static_cast<int>(s)];
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(QPen(border, s == State::Hover ? 1.4 : 1.0));
    p.setBrush(g);
    // A line is painted to both sides of its path. Moving the path in by half a pixel keeps a
    // border of 1 inside r instead of cutting it at the picture's edge.
    const QRectF in = r.adjusted(0.5, 0.5, -0.5, -0.5);
    if (round)
        p.drawEllipse(in);
    else
        p.drawRoundedRect(in, 4, 4);
    if (s == State::Pressed) {
        // Inset shadow along the top.
        p.setPen(QPen(QColor(0, 0, 0, 60), 1.5));
        p.setBrush(Qt::NoBrush);
        // The arc from 30 to 150 degrees is the top third of the circle; the straight version
        // stops 3 pixels short of the rounded corners.
        if (round)
            p.drawArc(in.adjusted(1.5, 1.5, -1.5, -1.5), 30 * 16, 120 * 16);
        else
            p.drawLine(QPointF(in.left() + 3, in.top() + 1.5), QPointF(in.right() - 3, in.top() + 1.5));
    }
}

// Fallback glyph: the first letters of the name.
void Initials(QPainter &p, const QString &base)
{
    // Takes one letter from the parts between underscores or blanks: copy_page would give CP. With
    // more than two parts the text is cut to three letters and set smaller, at 8 instead of 11.
    QString t;
    for (const QString &part : base.split(QRegularExpression(QStringLiteral("[_\\s]+")), Qt::SkipEmptyParts))
        t += part.left(1).toUpper();
    if (t.isEmpty())
        t = base.left(2).toUpper();
    Text(p, t.left(3), t.size() > 2 ? 8 : 11);
}

// Draws the glyph alone on a clear image, so that DrawButton can grey it or shift it without
// touching the plate. known reports whether Glyph recognised the base; if not, initials are drawn.
QImage DrawGlyph(const Picture &pic, QSizeF box, bool *known)
{
    const qreal dpr = 1.0;
    // Rounded up, so that a fractional box does not lose its last column or row.
    QImage img(QSize(static_cast<int>(std::ceil(box.width())), static_cast<int>(std::ceil(box.height()))),
               QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.translate(img.width() / 2.0, img.height() / 2.0);
    // The shorter side decides, so the glyph keeps its shape and a wide box gets empty margins. A
    // default bar button of 40 x 36 has a box of 29.92 x 25.92, an image of 30 x 26 and a scale of
    // 26 / 24, about 1.08.
    const double s = std::min(img.width(), img.height()) / 24.0;
    p.scale(s, s);
    if (pic.translucent)
        p.setOpacity(0.5);
    *known = Glyph(p, pic.base);
    if (!*known)
        Initials(p, pic.base);
    p.end();
    return img;
}

// Plate first, then the glyph in an inset box on top of it.
QImage DrawButton(const Picture &pic, bool *known)
{
    QImage img(pic.size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF full(0, 0, pic.size.width(), pic.size.height());
    const bool round = pic.frame != Frame::Bar;
    QRectF plate = full;
    if (round) {
        // A round plate is the largest circle that fits, centred: a picture of 48 x 40 gets a
        // diameter of 40 starting at x = 4. The corners stay transparent.
        const double d = std::min(full.width(), full.height());
        plate = QRectF(full.center().x() - d / 2, full.center().y() - d / 2, d, d);
    }
    Plate(p, plate, pic.state, round);

    // Taking 20 percent off both sides of a circle leaves a square of 0.6 diameters, whose
    // diagonal of about 0.85 still fits inside the circle. A bar plate needs less, 14 percent of
    // its shorter side.
    const double inset = round ? plate.width() * 0.2 : std::min(full.width(), full.height()) * 0.14;
    QRectF box = plate.adjusted(inset, inset, -inset, -inset);
    QImage glyph = DrawGlyph(pic, box.size(), known);
    // Only the glyph is greyed here, because Plate has its own colours for the disabled state.
    if (pic.state == State::Disabled)
        glyph = Greyed(glyph);
    QPointF at = box.topLeft();
    // One pixel down and to the right makes the button look pushed in, together with the shadow
    // that Plate adds.
    if (pic.state == State::Pressed)
        at += QPointF(1, 1);
    p.drawImage(at, glyph);
    p.end();
    return img;
}

// Shapes are built around the picture's centre. A name without a branch of its own gets a plain
// ring, and Draw reports it as known, so no note is printed for it.
QImage DrawCursor(const Picture &pic)
{
    QImage img(pic.size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(pic.size.width() / 2.0, pic.size.height() / 2.0);
    const QString b = pic.base;
    // A white line of 3 lies under a black one of 1.2, leaving 0.9 of white on either side. The
    // cursor can then be seen on dark and on light backgrounds. The other shapes use the same
    // white edge.
    auto ring = [&](double r) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::white, 3));
        p.drawEllipse(c, r, r);
        p.setPen(QPen(Qt::black, 1.2));
        p.drawEllipse(c, r, r);
    };
    if (b == u"cr_dotpen") {
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(Qt::black);
        p.drawEllipse(c, 2.5, 2.5);
    } else if (b == u"cr_deskpen") {
        // A pencil leaning up to the right, its tip on the hot spot (the centre).
        p.translate(c);
        // The pencil is laid out along the x axis with its tip at the origin, so turning it by -45
        // degrees swings the body to the upper right and leaves the tip where it is.
        p.rotate(-45);
        QPolygonF body;
        body << QPointF(0, 0) << QPointF(5, -3) << QPointF(15, -3) << QPointF(15, 3) << QPointF(5, 3);
        p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(body);
        p.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(QColor(0xF2, 0xC1, 0x4E));
        p.drawPolygon(body);
        p.setBrush(Qt::black);
        p.drawPolygon(QPolygonF() << QPointF(0, 0) << QPointF(2.2, -1.3) << QPointF(2.2, 1.3));
    } else if (b.startsWith(u"cr_eraser")) {
        // The last character of the name is the size: cr_eraser2 gives radius 9.5. The half unit
        // taken off makes room for the line's own width, so the black edge ends close to 10.
        const int n = b.right(1).toInt();
        ring(n * 5.0 - 0.5);  // diameters 10, 20, 30
    } else if (b == u"cr_rotate") {
        p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
        // Starts at 60 degrees and covers 280, which leaves a gap of 80 degrees at the right.
        p.drawArc(QRectF(c.x() - 9, c.y() - 9, 18, 18), 60 * 16, 280 * 16);
        p.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(QRectF(c.x() - 9, c.y() - 9, 18, 18), 60 * 16, 280 * 16);
        p.translate(c);
        // The arc starts at 60 degrees on radius 9, which is (4.5, -7.8) from the centre; the head
        // sits one unit above that point. Changing the arc's start or radius means changing these
        // numbers too.
        ArrowHead(p, QPointF(4.5, -7.8 - 1), -10, 6, Qt::black);
    } else {
        ring(6);
    }
    p.end();
    return img;
}

// Draws the pictures that are used whole, without a plate or states. The branches go by the base
// name, and a name that matches none of them leaves the picture fully transparent.
QImage DrawPanel(const Picture &pic)
{
    const QString b = pic.base;
    QImage img(pic.size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF r(0, 0, pic.size.width(), pic.size.height());
    if (b.startsWith(u"winmodetoolbar")) {
        // The desktop window's side panel: a rounded tool column around the
        // buttons (tops 440..780 of 1080), transparent above and below so the
        // desktop shows there; the outer 15 columns are the grip left showing
        // when the panel is collapsed.
        const bool dark = b.endsWith(u"_b");
        // Position and height are fixed pixels, from 430 to 780, and do not follow the picture's
        // height; only the width does.
        const QRectF body(1, 430, r.width() - 2, 350);
        QLinearGradient g(body.topLeft(), body.topRight());
        g.setColorAt(0, dark ? QColor(0x4A, 0x58, 0x70) : QColor(0xEE, 0xF2, 0xF7));
        g.setColorAt(1, dark ? QColor(0x2E, 0x38, 0x4A) : QColor(0xC6, 0xCF, 0xDC));
        // Without antialiasing the column has no half-transparent pixels along its edges. The
        // setting stays off for the grip line as well.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(body, 10, 10);
        const bool left = b.contains(u"toolbarl");
        // The grip belongs on the side facing the middle of the screen, so the left panel has it
        // near its right edge, 9 pixels in, and the other one 7 pixels from its left edge.
        const double gx = left ? r.width() - 9 : 7;
        p.setPen(QPen(dark ? QColor(0xC8, 0xD2, 0xE0) : QColor(0x6A, 0x78, 0x90), 2));
        p.drawLine(QPointF(gx, body.center().y() - 40), QPointF(gx, body.center().y() + 40));
    } else if (b == u"topbottom_bg" || b == u"leftright_bg") {
        const bool vertical = b == u"topbottom_bg";
        // The shading runs across the bar: from top to bottom for the horizontal bars, from left
        // to right for the upright ones.
        QLinearGradient g(r.topLeft(), vertical ? r.bottomLeft() : r.topRight());
        const bool dark = b.endsWith(u"_b");
        g.setColorAt(0, dark ? QColor(0x4A, 0x58, 0x70) : QColor(0xEE, 0xF2, 0xF7));
        g.setColorAt(1, dark ? QColor(0x2E, 0x38, 0x4A) : QColor(0xC6, 0xCF, 0xDC));
        p.fillRect(r, g);
        p.setPen(QColor(255, 255, 255, 150));
        // Half-pixel coordinates put the light line exactly on the first row or column instead of
        // smearing it over two.
        if (vertical)
            p.drawLine(QPointF(0, 0.5), QPointF(r.width(), 0.5));
        else
            p.drawLine(QPointF(0.5, 0), QPointF(0.5, r.height()));
    } else if (b == u"floatmenu_bg" || b == u"subfloat_bg") {
        const QPointF c = r.center();
        // One pixel is kept free around the disc for its border, which is 1.5 wide and so reaches
        // 0.75 outwards.
        const double outer = std::min(r.width(), r.height()) / 2 - 1;
        QPainterPath shape;
        shape.addEllipse(c, outer, outer);
        if (b == u"subfloat_bg") {
            QPainterPath hole;
            // The hole has a fixed radius of 92, so a ring remains only if the picture's shorter
            // side is more than 186 pixels.
            hole.addEllipse(c, 92, 92);
            shape = shape.subtracted(hole);
        }
        QRadialGradient g(c, outer);
        g.setColorAt(0, QColor(0xFA, 0xFB, 0xFD));
        g.setColorAt(0.75, QColor(0xE2, 0xE8, 0xF0));
        g.setColorAt(1, QColor(0xB8, 0xC3, 0xD3));
        p.setPen(QPen(QColor(0x7A, 0x88, 0x9E), 1.5));
        p.setBrush(g);
        p.drawPath(shape);
        if (b == u"floatmenu_bg") {
            p.setBrush(QColor(0xFF, 0xFF, 0xFF));
            p.setPen(QPen(QColor(0x9A, 0xA5, 0xB8), 1.2));
            p.drawEllipse(c, 37, 37);
        }
    } else if (b == u"splash" || b == u"about" || b == u"logo1" || b == u"logo2" || b == u"icon1") {
        // The icon gets no background, so the area around the mark stays transparent.
        if (b != u"icon1") {
            QLinearGradient g(r.topLeft(), r.bottomRight());
            g.setColorAt(0, QColor(0xF7, 0xF9, 0xFC));
            g.setColorAt(1, QColor(0xD6, 0xE2, 0xF2));
            p.fillRect(r, g);
        }
        const double h = r.height();
        const QString name = QStringLiteral("Scrivo");
        if (b == u"icon1") {
            p.translate(r.center());
            Mark(p, r.width() / 2 - 2);
        } else if (b == u"logo2") {
            p.save();
            // The mark takes the square at the top whose side is the picture's width, and the name
            // goes below it, so the picture has to be taller than wide. At 60 x 80 the mark is
            // centred on (30, 30) and the text box covers 58 to 80.
            p.translate(r.center().x(), r.width() / 2);
            Mark(p, r.width() / 2 - 6);
            p.restore();
            p.setFont(Font(11));
            p.setPen(kInk);
            p.drawText(QRectF(0, r.width() - 2, r.width(), r.height() - r.width() + 2), Qt::AlignCenter, name);
        } else {
            const double m = b == u"splash" ? h * 0.32 : h * 0.36;
            p.save();
            // Leaves a margin of 0.14 h to the left of the mark, and the name starts 0.12 h after
            // it. A splash 200 high has m = 64, the mark's centre at x = 92 and the text at x =
            // 180.
            p.translate(m + h * 0.14, h / 2);
            Mark(p, m);
            p.restore();
            const double x = 2 * m + h * 0.26;
            QFont f = Font(b == u"splash" ? h * 0.24 : h * 0.38);
            // Shrinks the font a pixel at a time until the name fits with 4 pixels to spare. The
            // lower limit of 6 ends the loop even when there is no room at all.
            while (f.pixelSize() > 6 && QFontMetricsF(f).horizontalAdvance(name) > r.width() - x - 4)
                f.setPixelSize(f.pixelSize() - 1);
            p.setFont(f);
            p.setPen(kInk);
            p.drawText(QRectF(x, 0, r.width() - x, h), Qt::AlignVCenter | Qt::AlignLeft, name);
            if (b == u"splash") {
                p.setPen(QPen(kAccent, 4, Qt::SolidLine, Qt::RoundCap));
                p.drawLine(QPointF(x + 4, h * 0.68), QPointF(r.width() - 40, h * 0.68));
            }
        }
    }
    p.end();
    return img;
}

// Expects a lower-case name. Describe uses the answer to keep such names whole and to send them to
// DrawPanel, so a new panel name needs an entry here and a branch there.
bool IsPanel(const QString &b)
{
    return b.endsWith(u"_bg") || b.startsWith(u"winmodetoolbar") || b == u"splash" || b == u"about" || b == u"logo1"
        || b == u"logo2" || b == u"icon1";
}

// Takes a listed name apart, first the state at its end, then the frame at its start.
// "F_S_M_Trans_Pen_Over" is lowered, loses "_over" (Hover), "f_s_m_" (Centre) and "trans_"
// (translucent), and leaves the base "pen". A name with no known ending is in the normal state,
// and one with no known prefix is a bar button.
Picture Describe(const QString &name, QSize size)
{
    Picture pic;
    pic.name = name;
    pic.size = size;
    QString b = name.toLower();
    struct Suffix {
        const char16_t *text;
        State state;
    };
    static const Suffix suffixes[] = {{u"_disable", State::Disabled},
                                      {u"_dis", State::Disabled},
                                      {u"_over", State::Hover},
                                      {u"_down", State::Pressed},
                                      {u"_normal", State::Normal}};
    // Panel names are not searched for a state, so their endings remain part of the name.
    if (!IsPanel(b)) {
        for (const auto &s : suffixes) {
            const QString t = QString::fromUtf16(s.text);
            // The length test keeps a name that consists of nothing but an ending from becoming
            // empty. The loop stops after one match, so a second ending would stay in the base.
            if (b.endsWith(t) && b.size() > t.size()) {
                b.chop(t.size());
                pic.state = s.state;
                break;
            }
        }
    }
    // The longest prefix has to be tested first. With "f_s_" ahead of it, "f_s_m_pen" would become
    // a SubRing with the unknown base "m_pen".
    if (b.startsWith(u"f_s_m_")) {
        pic.frame = Frame::Centre;
        b = b.mid(6);
        if (b.startsWith(u"trans_")) {
            pic.translucent = true;
            b = b.mid(6);
        }
        if (b == u"select_mode")
            b = QStringLiteral("select");
    } else if (b.startsWith(u"f_s_")) {
        pic.frame = Frame::SubRing;
        b = b.mid(4);
    } else if (b.startsWith(u"f_")) {
        pic.frame = Frame::Ring;
        b = b.mid(2);
    } else if (b.startsWith(u"cr_")) {
        pic.frame = Frame::Cursor;
    } else if (IsPanel(b)) {
        pic.frame = Frame::Bare;
    }
    pic.base = b;
    return pic;
}

// Drop arrows of the docked bars: "b", "t", "r", "l" point into the board.
bool DropArrow(const Picture &pic, QImage *out)
{
    // Angles are those of Triangle, where -90 is up: the arrow of the bottom bar points upwards.
    // Returning false leaves out untouched, and Draw goes on to DrawButton.
    static const QHash<QString, double> angle{{"b", -90}, {"t", 90}, {"r", 0}, {"l", 180}};
    if (!angle.contains(pic.base))
        return false;
    QImage img(pic.size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0, 0, pic.size.width(), pic.size.height());
    Plate(p, r, pic.state, false);
    // Pressed moves the arrow by half a pixel, less than the full pixel of DrawButton.
    p.translate(r.center() + (pic.state == State::Pressed ? QPointF(0.5, 0.5) : QPointF()));
    // Just over half of the shorter side: a picture of 20 x 36 gives size 11, with the tip 6.6
    // from the centre.
    const double s = std::min(r.width(), r.height()) * 0.55;
    Triangle(p, angle.value(pic.base), s, pic.state == State::Disabled ? QColor(0xB0, 0xB0, 0xB0) : kInk);
    p.end();
    *out = img;
    return true;
}

// The order matters: the one-letter arrow names have no glyph, so DrawButton would give them
// initials. known can turn false only in DrawButton; the other painters leave it true.
QImage Draw(const Picture &pic, bool *known)
{
    *known = true;
    QImage img;
    if (pic.frame == Frame::Cursor)
        return DrawCursor(pic);
    if (pic.frame == Frame::Bare)
        return DrawPanel(pic);
    if (DropArrow(pic, &img))
        return img;
    return DrawButton(pic, known);
}

// A file that already holds the same bytes is not rewritten and keeps its time stamp, so a build
// that goes by time stamps sees no change. A missing file fails to open and is simply written.
// False means that the file could not be opened or took fewer bytes than given.
bool WriteIfChanged(const QString &path, const QByteArray &data)
{
    QFile old(path);
    if (old.open(QIODevice::ReadOnly) && old.readAll() == data)
        return true;
    old.close();
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

}  // namespace

// Returns 2 for wrong usage and 1 when the list cannot be read or something in it failed. A bad
// line or a failed write does not stop the run, so one run reports the problems of the whole list.
int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <list file> <output folder>\n", argv[0]);
        return 2;
    }
    // Has to be set before the application object is created, which is when Qt chooses its
    // platform plugin. The offscreen one needs no display, so the tool also runs on a build
    // machine without a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Installed before the application object so that messages from its start-up are filtered too.
    // Debug and info output and the QStandardPaths warnings are dropped; the rest goes to stderr.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &msg) {
        if (type != QtDebugMsg && type != QtInfoMsg && !msg.startsWith(u"QStandardPaths"))
            std::fprintf(stderr, "%s\n", qPrintable(msg));
    });
    QGuiApplication app(argc, argv);

    QFile list(QString::fromLocal8Bit(argv[1]));
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QString outDir = QString::fromLocal8Bit(argv[2]);
    // The result is not looked at here: if the folder cannot be made, the writes below fail and
    // set the exit code.
    QDir().mkpath(outDir);

    static const QRegularExpression reSize(QStringLiteral("^(\\d+)x(\\d+)$"));
    QStringList files;
    QHash<QString, QString> seen;
    int lineNo = 0;
    bool failed = false;
    QTextStream in(&list);
    while (!in.atEnd()) {
        // Counted before blank and comment lines are skipped, so the number in a message matches
        // the line in the list file.
        ++lineNo;
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList parts = line.split(QRegularExpression(QStringLiteral("\\s+")));
        QSize size(40, 36);
        if (parts.size() > 1) {
            const auto m = reSize.match(parts[1]);
            // A second field must be a size such as 32x32, and a third is not accepted. Such a
            // line is reported and skipped, and the exit code becomes 1.
            if (!m.hasMatch() || parts.size() > 2) {
                std::fprintf(stderr, "%s:%d: bad line\n", argv[1], lineNo);
                failed = true;
                continue;
            }
            size = QSize(m.captured(1).toInt(), m.captured(2).toInt());
        }
        // Output files are named in lower case, so two spellings of a name would write the same
        // file. The first one listed wins, with its size, and later ones are passed over silently.
        const QString key = parts[0].toLower();
        if (seen.contains(key))
            continue;
        seen.insert(key, parts[0]);
        const Picture pic = Describe(parts[0], size);
        bool known = true;
        const QImage img = Draw(pic, &known);
        // Initials are a usable picture, so this is just a note and does not change the exit code.
        if (!known)
            std::fprintf(stderr, "note: %s drawn with its initials\n", qPrintable(parts[0]));
        QByteArray png;
        {
            // Encoding in memory first gives WriteIfChanged the complete bytes to compare. The
            // inner block ends the buffer before png is read.
            QBuffer buf(&png);
            buf.open(QIODevice::WriteOnly);
            img.save(&buf, "PNG");
        }
        const QString file = key + QStringLiteral(".png");
        if (!WriteIfChanged(outDir + u'/' + file, png)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            failed = true;
        }
        files << file;
    }

    // The entries are bare file names, because rcc resolves them against the folder of the qrc
    // file, which is the output folder. A picture is then found in the program as ":/pictures/"
    // plus its lower-case name with ".png".
    QByteArray qrc = "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/pictures\">\n";
    for (const QString &f : files)
        qrc += "  <file>" + f.toUtf8() + "</file>\n";
    qrc += "</qresource>\n</RCC>\n";
    // Written last and also only when it differs, so a list that yields the same files in the same
    // order leaves it alone.
    if (!WriteIfChanged(outDir + QStringLiteral("/pictures.qrc"), qrc))
        failed = true;
    return failed ? 1 : 0;
}
