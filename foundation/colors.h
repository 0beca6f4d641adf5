#pragma once
// Colour values, the automatic pen colour and image encoder look-up.
//
// Two encodings meet here: a board colour (TColor) is 0x00BBGGRR, red in the
// low byte; a colour32 is ARGB, alpha in the high byte and blue in the low one.
#include <QByteArray>
#include <QColor>
#include <QString>
#include <cstdint>

class QImage;

uint32_t RGBToColor32(uint8_t red, uint8_t green, uint8_t blue);  // alpha 255
uint32_t ARGBToColor32(uint8_t alpha, uint8_t red, uint8_t green, uint8_t blue);
uint8_t Color32Red(uint32_t color32);
uint8_t Color32Green(uint32_t color32);
uint8_t Color32Blue(uint32_t color32);
// A board colour (0x00BBGGRR) with the given alpha, red staying red.
QColor PenColorToQColor(uint32_t penColor, uint8_t alpha);

// Index of the first writable image format whose MIME type equals mimeType
// (any letter case), with its QImageWriter format name in format; -1 when none.
int FindImageEncoder(const QString &mimeType, QByteArray &format);

// A pen colour (TColor) that stands out against the screen: black on a mostly
// white screen, blue on red, red on blue, white on green or black.
// Samples the primary screen; call from the GUI thread.
uint32_t DetectAutoPenColor();
// The same decision on a picture of the screen; sample points are in
// device-independent pixels of the picture, points outside it are not counted.
uint32_t DetectAutoPenColor(const QImage &screen);
