#pragma once
// The floating main tool ring: nine picture buttons around a centre picture,
// the program menu, and the seven sub-rings that follow its position.
#include <QAction>
#include <QMenu>
#include <QPoint>
#include <QTimer>
#include <vector>

#include "toolwindows/float_ring.h"

class TfrmFloatMain : public TFloatRing {
    Q_OBJECT
public:
    TfrmFloatMain();

    QLabel *imgMain = nullptr;
    TPngImageButton *btnColor, *btnPenMode, *btnFigure, *btnNote, *btnNext, *btnZoom, *btnRec, *btnEraser, *btnPrev;

    QMenu *mnuMenu = nullptr;
    QAction *mnuNew, *mnuOpen, *mnuSave, *mnuSaveas, *mnuSaveNote, *mnuPrintNote;
    QAction *mnuTools, *mnuVk, *mnuSpotlight, *mnuWarpScreen;
    QAction *mnuPosition, *mnuLeft, *mnuRight, *mnuTop, *mnuBottom, *mnuFloating;
    QAction *mnuMultiUser, *mnuMultiUser2, *mnuMultiUser3, *mnuMultiUser4;
    QAction *mnuGesture, *N8, *mnuSendFile, *mnuConfig, *mnuLanguage, *mnuClose;
    std::vector<QAction *> LanguageItems;  // Tag (locale id) in data()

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
