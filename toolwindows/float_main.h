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

    // The tool buttons: each opens its sub-ring and re-applies the choice the
    // ring remembers in its Tag. Nothing while any pointer slot draws.
    void btnColorClick(TPngImageButton *Sender);
    void btnPenModeClick(TPngImageButton *Sender);
    void btnFigureClick(TPngImageButton *Sender);
    void btnNoteClick(TPngImageButton *Sender);
    void btnZoomClick(TPngImageButton *Sender);
    void btnRecClick(TPngImageButton *Sender);
    void btnEraserClick(TPngImageButton *Sender);
    // Previous and next page on the release of any mouse button over them.
    void btnPrevMouseUp(TPngImageButton *Sender, Qt::MouseButton Button);
    void btnNextMouseUp(TPngImageButton *Sender, Qt::MouseButton Button);

protected:
    void moveEvent(QMoveEvent *e) override;
    // A close of the ring's own window after an accepted update closes the
    // board too (asking to save first); otherwise the ring only hides.
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void PopupMenu();
    void imgMainMouseDown(QMouseEvent *e);
    void imgMainMouseMove(QMouseEvent *e);
    void imgMainMouseUp(QMouseEvent *e);
    // True while the ring follows the pointer itself (no window manager to move it).
    bool dragging_ = false;
    QPoint dragStart_;  // pointer position in the ring at the drag's start
};

extern TfrmFloatMain *frmFloatMain;
