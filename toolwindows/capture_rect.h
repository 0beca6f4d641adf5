#pragma once
// Region capture: a frozen picture of the whole (virtual) desktop over the
// screen, on which the user drags a rectangle with marching ants. A left
// release ends it with ModalResult 1 and the rectangle's pixels in
// RectBitmap (empty for an empty selection); a right press ends it with 2.
#include <QImage>
#include <QRect>
#include <QTimer>

#include "platform/modal_form.h"

class TCaptureRectForm : public TModalForm {
    Q_OBJECT
public:
    // Grabs the desktop once; the form covers it.
    TCaptureRectForm();
    ~TCaptureRectForm() override;

    // A screen coordinate relative to the selection's left or top.
    int ScreenToBitmapX(int SX) const;
    int ScreenToBitmapY(int SY) const;

    QRect fRect;        // the selection (ordered at the release)
    QImage fBmp;        // the frozen desktop
    QImage RectBitmap;  // the captured rectangle
    QTimer *Timer1 = nullptr;
};
