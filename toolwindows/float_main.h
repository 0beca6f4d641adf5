#pragma once
// The floating main tool ring: nine picture buttons around a centre picture,
// the program menu, and the seven sub-rings that follow its position.
#include <QMenu>
#include <QPoint>
#include <QTimer>

#include "toolwindows/float_ring.h"
#include "toolwindows/main_menu.h"

class TfrmFloatMain : public TFloatRing, public TMainMenuItems {
    Q_OBJECT
public:
    TfrmFloatMain();

    QLabel *imgMain = nullptr;
    TPngImageButton *btnColor = nullptr;
    TPngImageButton *btnPenMode = nullptr;
    TPngImageButton *btnFigure = nullptr;
    TPngImageButton *btnNote = nullptr;
    TPngImageButton *btnNext = nullptr;
    TPngImageButton *btnZoom = nullptr;
    TPngImageButton *btnRec = nullptr;
    TPngImageButton *btnEraser = nullptr;
    TPngImageButton *btnPrev = nullptr;

    QMenu *mnuMenu = nullptr;  // the program menu (TMainMenuItems)

    QTimer *tmrBtn = nullptr;
    QPoint DownPos;
    int FormSpace = 43;

    // Shows a sub-ring concentric around the ring and brings it to the front.
    void ShowSubRing(QWidget *ring);

protected:
    void moveEvent(QMoveEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void PopupMenu();
    bool dragging_ = false;
    QPoint dragStart_;
};

extern TfrmFloatMain *frmFloatMain;
