#pragma once
// Region capture: a frozen picture of the whole (virtual) desktop over the
// screen, on which the user drags a rectangle with marching ants. A left
// release ends it with ModalResult 1 and the rectangle's pixels in
// RectBitmap (empty for an empty selection); a right press ends it with 2.
// The rectangle is cut from the frozen picture the user dragged on, so the
// hint and the ants never end up in it. Main thread.
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QTimer>
#include <cstdint>
#include <vector>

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

    int X1 = 0, Y1 = 0;  // where the left button went down (form coordinates)
    int X2 = 0, Y2 = 0;  // the last point of the drag
    QRect fRect;         // the selection (ordered at the release)
    QImage fBmp;         // the frozen desktop
    QImage RectBitmap;   // the captured rectangle
    QTimer *Timer1 = nullptr;

    // The hint as last shown: its text, whether it is up, and the form point
    // it was asked for.
    QString HintText;
    bool HintShown = false;
    QPoint HintAt;

    // The frame pixels of (X1, Y1)-(X2, Y2) walked from phase, split into red
    // and white, as the four sides are walked: top, right, bottom, left.
    struct TAnts {
        std::vector<QPoint> Red, White;
    };
    static TAnts MarchingAnts(int X1, int Y1, int X2, int Y2, uint8_t Phase);
    // The start value of the ants' mask now (128, 32, 8, 2, 128 ...).
    uint8_t AntsPhase() const { return antsPhase_; }

protected:
    void showEvent(QShowEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void FormCreate();
    void FormShow();
    void Timer1Timer();
    void ShowHintAt(const QPoint &formPoint);
    void HideHint();
    // The frame's ring of pixels repainted from fBmp.
    void EraseFrame();
    // Left and top of the desktop origin the form's coordinates start from.
    static QPoint Origin();

    uint8_t antsPhase_ = 128;
    bool leftDown_ = false;
};
