#pragma once
// The desktop mode's window: full screen, topmost and see-through over the
// live desktop. Only its two side panels, their pop-ups and the ink drawn on
// it show and (the panels only) take input. Tag 1 is the plain window mode,
// Tag 2 the desktop pen, which writes over the applications.
#include <QImage>
#include <QTimer>

#include "platform/form.h"

class TfrmWinMode : public TForm {
    Q_OBJECT
public:
    // Tag: 1 window mode, 2 desktop pen. Starts the four desktop lists empty.
    explicit TfrmWinMode(int Tag);
    ~TfrmWinMode() override;

    int Tag() const { return tag_; }

    // Called by the board after it placed the window (hook, cursors, layout).
    void FormSetting();
    // The desktop-pen layout (all seven tools) and the window-mode layout.
    void AlignBtnsForInteligent();
    void AlignBtnsForWinMode();

    // The ink drawn over the desktop, in window (= screen) pixels; transparent
    // where the desktop shows.
    const QImage &InkLayer() const { return ink_; }

    QTimer *tmrTopMost = nullptr;  // started by the board after set-up

private:
    int tag_ = 1;
    QImage ink_;
};

// The desktop window while the desktop mode is on; null otherwise. Never owned here.
extern TfrmWinMode *frmWinMode;
