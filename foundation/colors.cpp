/*
 * Packs and unpacks colour values, finds an image encoder by MIME type, and picks a pen colour
 * from what is on the screen. The automatic pen colour takes two steps: one overload grabs the
 * primary screen, the other samples the picture and lets the most frequent colour class decide.
 * The split lets the decision run on any picture.
 */
#include "foundation/colors.h"

#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPixmap>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "foundation/event43.h"  // IntMax
#include "foundation/types.h"    // RGBColor

uint32_t RGBToColor32(uint8_t red, uint8_t green, uint8_t blue) { return ARGBToColor32(255, red, green, blue); }

uint32_t ARGBToColor32(uint8_t alpha, uint8_t red, uint8_t green, uint8_t blue)
{
    // Each part is widened before its shift; a uint8_t would become an int, and an alpha of 255
    // shifted by 24 would reach its sign bit.
    return uint32_t(alpha) << 24 | uint32_t(red) << 16 | uint32_t(green) << 8 | uint32_t(blue);
}

uint8_t Color32Red(uint32_t color32) { return uint8_t(color32 >> 16); }
uint8_t Color32Green(uint32_t color32) { return uint8_t(color32 >> 8); }
uint8_t Color32Blue(uint32_t color32) { return uint8_t(color32); }

QColor PenColorToQColor(uint32_t penColor, uint8_t alpha)
{
    return QColor(int(penColor & 0xFF), int(penColor >> 8 & 0xFF), int(penColor >> 16 & 0xFF), alpha);
}

int FindImageEncoder(const QString &mimeType, QByteArray &format)
{
    const QList<QByteArray> types = QImageWriter::supportedMimeTypes();
    for (int i = 0; i < types.size(); ++i) {
        if (QString::fromLatin1(types[i]).compare(mimeType, Qt::CaseInsensitive) != 0)
            continue;
        const QList<QByteArray> formats = QImageWriter::imageFormatsForMimeType(types[i]);
        if (formats.isEmpty())
            continue;
        format = formats.first();
        // The index counts in the full list of supported MIME types, including those skipped
        // above.
        return i;
    }
    return -1;
}

uint32_t DetectAutoPenColor()
{
    QImage screen;
    // Without a GUI application or a screen the picture stays null; no point is then counted and
    // the answer is black.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        if (QScreen *s = QGuiApplication::primaryScreen())
            screen = s->grabWindow(0).toImage();
    }
    return DetectAutoPenColor(screen);
}

uint32_t DetectAutoPenColor(const QImage &screen)
{
    int white = 0, black = 0, red = 0, green = 0, blue = 0;
    const double dpr = screen.isNull() ? 1.0 : screen.devicePixelRatio();
    for (int i = 1; i <= 50; ++i) {
        for (int j = 1; j <= 50; ++j) {
            // The grid spans 20 to 1000 across and 15 to 750 down. At a ratio of 1.5 its first
            // point (20, 15) is read at pixel (30, 22).
            const int x = int(std::floor(20 * i * dpr));
            const int y = int(std::floor(15 * j * dpr));
            if (!screen.valid(x, y))
                continue;  // outside the screen: not counted
            const QRgb p = screen.pixel(x, y);
            const int r = qRed(p), g = qGreen(p), b = qBlue(p);
            // Only pure white and pure black count as such. Greys and ties for the strongest
            // channel, such as (200, 200, 50), are counted nowhere.
            if (r == 255 && g == 255 && b == 255)
                ++white;
            else if (r == 0 && g == 0 && b == 0)
                ++black;
            else if (r > g && r > b)
                ++red;
            else if (g > r && g > b)
                ++green;
            else if (b > g && b > r)
                ++blue;
        }
    }
    const int m = IntMax(IntMax(IntMax(white, black), IntMax(red, green)), blue);
    // The order settles ties: white wins over red, red over blue, and these over green and black.
    // With all counts 0, white equals m too.
    if (white == m)
        return RGBColor(0, 0, 0);
    if (red == m)
        return RGBColor(0, 0, 255);
    if (blue == m)
        return RGBColor(255, 0, 0);
    return RGBColor(255, 255, 255);  // green or black
}
