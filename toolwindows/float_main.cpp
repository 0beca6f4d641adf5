#include "toolwindows/float_main.h"

#include <QCursor>
#include <QMouseEvent>

#include "foundation/texts.h"
#include "foundation/types.h"
#include "toolwindows/board_access.h"
#include "toolwindows/float_color.h"
#include "toolwindows/float_eraser.h"
#include "toolwindows/float_figure.h"
#include "toolwindows/float_note.h"
#include "toolwindows/float_pen.h"
#include "toolwindows/float_rec.h"
#include "toolwindows/float_zoom.h"
#include "toolwindows/window_utils.h"

TfrmFloatMain *frmFloatMain = nullptr;

TfrmFloatMain::TfrmFloatMain() : TFloatRing(QStringLiteral("TfrmFloatMain"), 185, "floatmenu_bg", true)
{
    // clang-format off
    btnColor = AddButton({.Name = "btnColor", .Left = 11, .Top = 30, .Picture = "f_color", .HintKey = 970});
    btnPenMode = AddButton({.Name = "btnPenMode", .Tag = 1, .Left = 41, .Top = 8, .Picture = "f_mode", .HintKey = 971});
    btnFigure = AddButton({.Name = "btnFigure", .Tag = 1, .Left = 93, .Top = 8, .Picture = "f_figure", .HintKey = 965});
    btnNote = AddButton({.Name = "btnNote", .Left = 121, .Top = 30, .Picture = "f_note", .HintKey = 966});
    btnNext = AddButton({.Name = "btnNext", .Left = 129, .Top = 80, .Picture = "f_next", .Disabled = "f_next_disable", .HintKey = 935});
    btnZoom = AddButton({.Name = "btnZoom", .Tag = 3, .Left = 107, .Top = 114, .Picture = "f_zoom", .HintKey = 967});
    btnRec = AddButton({.Name = "btnRec", .Left = 66, .Top = 131, .Picture = "f_rec", .HintKey = 968});
    btnEraser = AddButton({.Name = "btnEraser", .Tag = 2, .Left = 22, .Top = 113, .Picture = "f_eraser", .HintKey = 969});
    btnPrev = AddButton({.Name = "btnPrev", .Left = 10, .Top = 80, .Picture = "f_prev", .Disabled = "f_prev_disable", .HintKey = 934});
    // clang-format on

    imgMain = new QLabel(this);
    imgMain->setObjectName(QStringLiteral("imgMain"));
    imgMain->resize(71, 71);
    imgMain->move((width() - imgMain->width()) / 2 + 1, (height() - imgMain->height()) / 2);
    imgMain->installEventFilter(this);

    mnuMenu = new QMenu(this);
    mnuMenu->setObjectName(QStringLiteral("mnuMenu"));
    BuildMainMenu(mnuMenu, false);
    CaptionMainMenu();
    mnuGesture->setVisible(false);
    if (LanguageID == 1025 || LanguageID == 1065)
        mnuMenu->setLayoutDirection(Qt::RightToLeft);

    connect(mnuClose, &QAction::triggered, this, [] {
        if (Board)
            PostMessage(Board->Handle(), WM_CLOSE, 0, 0);
    });

    tmrBtn = new QTimer(this);
    tmrBtn->setInterval(300);
    tmrBtn->setSingleShot(true);
    connect(tmrBtn, &QTimer::timeout, this, [this] { PopupMenu(); });

    connect(btnColor, &TPngImageButton::clicked, this, [this] { ShowSubRing(frmFloatColor); });
    connect(btnPenMode, &TPngImageButton::clicked, this, [this] { ShowSubRing(frmFloatPen); });
    connect(btnFigure, &TPngImageButton::clicked, this, [this] { ShowSubRing(frmFloatFigure); });
    connect(btnNote, &TPngImageButton::clicked, this, [this] { ShowSubRing(frmFloatNote); });
    connect(btnZoom, &TPngImageButton::clicked, this, [this] { ShowSubRing(frmFloatZoom); });
    connect(btnRec, &TPngImageButton::clicked, this, [this] { ShowSubRing(frmFloatRec); });
    connect(btnEraser, &TPngImageButton::clicked, this, [this] { ShowSubRing(frmFloatEraser); });
}

void TfrmFloatMain::ShowSubRing(QWidget *ring)
{
    if (!ring)
        return;
    ring->move(x() - FormSpace, y() - FormSpace);
    ring->show();
    ring->raise();
    raise();
    activateWindow();
}

void TfrmFloatMain::PopupMenu() { mnuMenu->popup(QCursor::pos()); }

void TfrmFloatMain::moveEvent(QMoveEvent *e)
{
    TFloatRing::moveEvent(e);
    QWidget *const rings[] = {frmFloatColor, frmFloatPen,    frmFloatNote, frmFloatEraser,
                              frmFloatRec,   frmFloatFigure, frmFloatZoom};
    for (QWidget *r : rings)
        if (r)
            r->move(x() - FormSpace, y() - FormSpace);
    if (Board && !Board->FirstShowPending()) {
        Info.FloatingX = x();
        Info.FloatingY = y();
    }
}

bool TfrmFloatMain::eventFilter(QObject *o, QEvent *e)
{
    if (o != imgMain)
        return TFloatRing::eventFilter(o, e);
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        auto *me = static_cast<QMouseEvent *>(e);
        const bool touch = me->source() != Qt::MouseEventNotSynthesized;
        if (me->button() == Qt::LeftButton && !touch) {
            DownPos = me->position().toPoint();
            dragStart_ = me->globalPosition().toPoint() - pos();
            dragging_ = false;
            tmrBtn->start();
        } else if (me->button() == Qt::RightButton || (me->buttons() & Qt::RightButton)) {
            PopupMenu();
        }
        return true;
    }
    case QEvent::MouseMove: {
        auto *me = static_cast<QMouseEvent *>(e);
        if (me->buttons() != Qt::LeftButton)
            return true;
        const QPoint p = me->position().toPoint();
        if (!dragging_ && p.x() != DownPos.x() && p.y() != DownPos.y()) {
            tmrBtn->stop();
            dragging_ = true;
        }
        if (dragging_)
            move(me->globalPosition().toPoint() - dragStart_);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *me = static_cast<QMouseEvent *>(e);
        if (me->button() == Qt::LeftButton) {
            tmrBtn->stop();
            dragging_ = false;
        }
        return true;
    }
    default: return TFloatRing::eventFilter(o, e);
    }
}
