/*
 * Checks that the pictures named in the source tree's list load at their listed size, and that
 * their pixels suit their use. ReadList supplies the expected names and sizes. ToneOf and
 * DifferentPixels reduce images to numbers, so the hover, pressed and disabled states can be
 * compared with the normal one without reference images. Other tests cover the lookup by name, the
 * colour at the centre of colour buttons and the transparent parts of the ring backgrounds.
 */
#include "platform/resources.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>
#include <gtest/gtest.h>

#include <cmath>

namespace {

namespace res = scrivo::res;

struct Listed {
    QString name;
    QSize size;
};

// Reads one picture per line: a name, then optionally a size such as "120x80", which gives
// QSize(120, 80). Blank lines and lines starting with # are skipped, and a name without a size
// counts as 40 by 36.
std::vector<Listed> ReadList()
{
    std::vector<Listed> out;
    QFile f(QStringLiteral(SCRIVO_SOURCE_DIR "/resources/pictures.txt"));
    // ASSERT cannot be used in a function that returns a value. If the file does not open, the
    // list stays empty and the caller's size check stops the test.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream in(&f);
    static const QRegularExpression ws(QStringLiteral("\\s+"));
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList parts = line.split(ws);
        QSize size(40, 36);
        if (parts.size() > 1) {
            const QStringList wh = parts[1].split(u'x');
            // value() gives an empty string for a missing part, which toInt turns into 0. An entry
            // of just "120" becomes 120 by 0, and no loaded picture can match that.
            size = QSize(wh.value(0).toInt(), wh.value(1).toInt());
        }
        out.push_back({parts[0], size});
    }
    return out;
}

TEST(Resources, EveryListedPictureLoadsAtItsSize)
{
    const auto list = ReadList();
    // Without this an empty or cut-off list would let the loop pass with little or nothing
    // checked.
    ASSERT_GT(list.size(), 100u);
    for (const auto &l : list) {
        const QImage img = res::LoadPng(l.name);
        // A picture that fails to load ends the test, while a wrong size is reported and the loop
        // goes on.
        ASSERT_FALSE(img.isNull()) << l.name.toStdString();
        EXPECT_EQ(img.size(), l.size) << l.name.toStdString();
        EXPECT_TRUE(res::HasPicture(l.name));
    }
    EXPECT_FALSE(res::LoadPixmap(list.front().name).isNull());
}

// Asks only whether the names are known, in the mixed letter case used here. EXPECT keeps the loop
// going, so one run reports each missing picture.
TEST(Resources, PicturesOfTheBoardStartUp)
{
    // clang-format off
    const char *const names[] = {
        "Logo1", "Logo2", "splash", "topbottom_bg", "leftright_bg", "addnote", "AddNote_over", "AddNote_Down",
        "winmode", "winmode_over", "winmode_Down", "eraserall", "eraserall_over", "eraserall_Down",
        "prevnote", "prevnote_over", "prevnote_disable", "prevnote_Down", "nextnote", "nextnote_over",
        "nextnote_disable", "nextnote_Down", "notelist", "notelist_over", "notelist_Down", "undo", "undo_over",
        "undo_disable", "undo_Down", "redo", "redo_over", "redo_disable", "redo_Down", "rec", "rec_over",
        "rec_disable", "rec_Down", "stop", "stop_over", "stop_disable", "stop_Down", "viewvideo",
        "viewvideo_over", "viewvideo_disable", "viewvideo_Down", "b", "b_over", "b_down", "ERASERALL_down",
        "ERASERAREA", "ERASERAREA_over", "ERASERAREA_down", "CR_DotPEN", "CR_Rotate", "CR_ERASER1",
        "CR_ERASER2", "CR_ERASER3", "floatmenu_bg", "subfloat_bg"};
    // clang-format on
    for (const char *n : names)
        EXPECT_TRUE(res::HasPicture(n)) << n;
}

TEST(Resources, LookupIgnoresCaseAndMissingNamesGiveNull)
{
    const QImage a = res::LoadPng("addnote_over");
    ASSERT_FALSE(a.isNull());
    EXPECT_EQ(res::LoadPng("ADDNOTE_OVER"), a);
    EXPECT_EQ(res::LoadPng("AddNote_Over"), a);
    // The list of names holds the lower-case form, whatever case a caller uses for the lookup.
    EXPECT_TRUE(res::PictureNames().contains("addnote_over"));
    // A name is a bare key and not a path, so an extension, a folder part or a full resource path
    // must find nothing.
    for (const char *bad : {"no_such_picture", "", "addnote.png", "../addnote", ":/pictures/addnote"}) {
        EXPECT_TRUE(res::LoadPng(bad).isNull()) << bad;
        EXPECT_FALSE(res::HasPicture(bad)) << bad;
    }
}

struct Tone {
    double luma = 0;        // mean lightness of opaque pixels
    double saturation = 0;  // mean saturation of opaque pixels
};

// Adds up lightness and saturation over the counted pixels and divides by their number. One white
// and one black pixel give a luma of 0.5 and a saturation of 0. An image with no counted pixels
// keeps both at 0, which also avoids a division by zero.
Tone ToneOf(const QImage &img)
{
    Tone t;
    int n = 0;
    const QImage im = img.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < im.height(); ++y)
        for (int x = 0; x < im.width(); ++x) {
            const QColor c = QColor::fromRgba(im.pixel(x, y));
            // Clear and half-clear pixels, such as soft edges and the surroundings of a button,
            // would distort the mean.
            if (c.alpha() < 200)
                continue;
            t.luma += c.lightnessF();
            t.saturation += c.hsvSaturationF();
            ++n;
        }
    if (n) {
        t.luma /= n;
        t.saturation /= n;
    }
    return t;
}

// Counts the positions where the two images differ. Images of different size give -1, which fails
// the "greater than" checks below. A picture that did not load ends up there too, since a null
// image has size 0 by 0.
int DifferentPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

TEST(Resources, StatesLookDifferent)
{
    // A null pointer means that the set has no picture for that state, and the state is then
    // skipped.
    struct Set {
        const char *normal, *hover, *pressed, *disabled;
    };
    const Set sets[] = {
        {"AddNote", "AddNote_Over", "AddNote_Down", "AddNote_dis"}, {"Red", "Red_Over", "Red_Down", "Red_dis"},
        {"FREEPEN", "FREEPEN_Over", "FREEPEN_Down", "FREEPEN_dis"}, {"undo", "undo_over", "undo_Down", "undo_disable"},
        {"play_normal", "play_over", "play_down", "play_disable"},  {"b", "b_over", "b_down", nullptr},
        {"f_prev", nullptr, "f_prev_down", "f_prev_disable"},
    };
    for (const auto &s : sets) {
        SCOPED_TRACE(s.normal);
        const QImage normal = res::LoadPng(s.normal);
        ASSERT_FALSE(normal.isNull());
        const Tone base = ToneOf(normal);
        // The limits scale with the picture: 40 by 36 has 1440 pixels, so more than 144 must
        // differ for hover and pressed and more than 72 for disabled.
        const int area = normal.width() * normal.height();
        if (s.hover) {
            const QImage h = res::LoadPng(s.hover);
            EXPECT_GT(DifferentPixels(normal, h), area / 10);
            // Hover must be lighter than normal on average, and pressed must be darker.
            EXPECT_GT(ToneOf(h).luma, base.luma);
        }
        if (s.pressed) {
            const QImage p = res::LoadPng(s.pressed);
            EXPECT_GT(DifferentPixels(normal, p), area / 10);
            EXPECT_LT(ToneOf(p).luma, base.luma);
        }
        if (s.disabled) {
            const QImage d = res::LoadPng(s.disabled);
            EXPECT_GT(DifferentPixels(normal, d), area / 20);
            // Below 2 percent mean saturation the picture is practically grey.
            EXPECT_LT(ToneOf(d).saturation, 0.02);
        }
    }
}

TEST(Resources, ColourButtonsShowTheirColour)
{
    struct Case {
        const char *name;
        QColor colour;
    };
    const Case cases[] = {{"Red", QColor(255, 0, 0)},
                          {"Navy", QColor(0, 0, 128)},
                          {"Lime", QColor(0, 255, 0)},
                          {"WHITE", QColor(255, 255, 255)},
                          {"f_s_yellow", QColor(255, 255, 0)}};
    for (const auto &c : cases) {
        const QImage img = res::LoadPng(c.name);
        // In a 40 by 36 picture this is the pixel at (20, 18), so the middle of the button has to
        // be plain colour without a symbol on it.
        const QColor centre = img.pixelColor(img.width() / 2, img.height() / 2);
        // rgb() leaves out the transparency, so only the colour itself is compared.
        EXPECT_EQ(centre.rgb(), c.colour.rgb()) << c.name;
    }
}

TEST(Resources, RingBackgroundsAreShaped)
{
    // The rings take their window shape from the pixels that differ from the corner.
    for (const char *n : {"floatmenu_bg", "subfloat_bg"}) {
        const QImage img = res::LoadPng(n);
        ASSERT_FALSE(img.isNull()) << n;
        // The corner serves as the background value and must be fully transparent. Pixels equal to
        // it lie outside the window shape.
        const QRgb corner = img.pixel(0, 0);
        EXPECT_EQ(qAlpha(corner), 0) << n;
        EXPECT_NE(img.pixel(img.width() / 2, 6), corner) << n;  // on the ring
    }
    const QImage sub = res::LoadPng("subfloat_bg");
    EXPECT_EQ(sub.pixel(sub.width() / 2, sub.height() / 2), sub.pixel(0, 0));  // the main ring shows through
}

}  // namespace
