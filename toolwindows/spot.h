#pragma once
// The spotlight: a grey veil over the drawing area with one hole, a circle or
// a square. The hole is cut out of the window's shape, so whatever lies
// beneath shows through it and takes the clicks there without a compositor.
// Dragging the veil moves the hole. Main thread.
#include <QAction>
#include <QMenu>
#include <QRect>
#include <QTimer>
#include <array>

#include "platform/form.h"
#include "toolwindows/png_button.h"

class TfrmSpot : public TForm {
    Q_OBJECT
public:
    TfrmSpot();

    TPngImageButton *btnProp = nullptr;
    TPngImageButton *btnClose = nullptr;
    TPngImageButton *btnProp1 = nullptr;
    TPngImageButton *btnClose1 = nullptr;
    QTimer *Timer1 = nullptr;  // 500 ms, one ResetSpot after the board placed the window

    QMenu *mnuPopup = nullptr;
    QAction *mnu0p = nullptr;
    QAction *mnu10p = nullptr;
    QAction *mnu20p = nullptr;
    QAction *mnu30p = nullptr;
    QAction *mnuCircle = nullptr;
    QAction *mnuSquare = nullptr;
    QAction *mnuSmall = nullptr;
    QAction *mnuMid = nullptr;
    QAction *mnuLarge = nullptr;

    QRect R1;            // the hole when a drag started
    bool bDown = false;  // dragging
    int OldX = 0, OldY = 0;
    bool bCircle = true;
    int SpotSize = 250;         // the hole's side or diameter in pixels
    QRect SpotR;                // the hole now
    int AlphaBlendValue = 255;  // the window's alpha (transparency menu)

    // Redraws the veil with the hole centred.
    void ResetSpot();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void BuildMenu();
    void FormShow();
    void Timer1Timer();
    void SetShape(bool circle);
    void SetSize(int size);
    // The window's shape: the veil without the hole.
    void ApplyHole();
};

extern TfrmSpot *frmSpot;
