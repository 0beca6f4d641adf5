#pragma once
// Window outlines made from bitmaps: the pixels of a picture that are not its
// key colour (or, for ink layers, that are visibly covered), as a region of
// row runs. Pure functions; any thread.
#include <QImage>
#include <QRect>
#include <QRegion>

// The region of all pixels whose value differs from the top-left pixel,
// compared in the image's own pixel format (8, 16, 24 or 32 bits per pixel,
// every byte). For any other depth no pixel is key colour: every row spans the
// whole width. A null image gives an empty region.
QRegion BitmapToRegion(const QImage &bitmap);

// The pixels inside within (clipped to the image) whose alpha is at least
// minAlpha, in image coordinates. For 32-bit images with alpha; other formats
// count as opaque everywhere.
QRegion OpaqueRegion(const QImage &image, const QRect &within, int minAlpha);
