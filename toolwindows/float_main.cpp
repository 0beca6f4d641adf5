#include "toolwindows/float_main.h"

#include <QCursor>
#include <QMouseEvent>

#include "canvas/canvas.h"
#include "foundation/texts.h"
#include "foundation/types.h"
#include "toolwindows/float_color.h"
#include "toolwindows/float_eraser.h"
#include "toolwindows/float_figure.h"
#include "toolwindows/float_note.h"
#include "toolwindows/float_pen.h"
#include "toolwindows/float_rec.h"
#include "toolwindows/float_zoom.h"
#include "toolwindows/window_utils.h"

TfrmFloatMain *frmFloatMain = nullptr;

namespace {

QAction *Item(QMenu *m, const char *name, int key)
{
    QAction *a = m->addAction(LangText("Menu", key));
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

QAction *Sub(QMenu *parent, QMenu *&sub, const char *name, int key)
{
    sub = parent->addMenu(LangText("Menu", key));
    sub->setObjectName(QString::fromLatin1(name));
    QAction *a = sub->menuAction();
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

} // namespace

TfrmFloatMain::TfrmFloatMain() : TFloatRing(QStringLiteral("TfrmFloatMain"), 185, "floatmenu_bg", true)
{
    btnColor = AddButton("btnColor", 0, 11, 30, "f_color", "Hint", 970);
    btnPenMode = AddButton("btnPenMode", 1, 41, 8, "f_mode", "Hint", 971);
    btnFigure = AddButton("btnFigure", 1, 93, 8, "f_figure", "Hint", 965);
    btnNote = AddButton("btnNote", 0, 121, 30, "f_note", "Hint", 966);
    btnNext = AddButton("btnNext", 0, 129, 80, "f_next", "Hint", 935, "f_next_disable");
    btnZoom = AddButton("btnZoom", 3, 107, 114, "f_zoom", "Hint", 967);
    btnRec = AddButton("btnRec", 0, 66, 131, "f_rec", "Hint", 968);
    btnEraser = AddButton("btnEraser", 2, 22, 113, "f_eraser", "Hint", 969);
    btnPrev = AddButton("btnPrev", 0, 10, 80, "f_prev", "Hint", 934, "f_prev_disable");

    imgMain = new QLabel(this);
    imgMain->setObjectName(QStringLiteral("imgMain"));
    imgMain->resize(71, 71);
    imgMain->move((width() - imgMain->width()) / 2 + 1, (height() - imgMain->height()) / 2);
    imgMain->installEventFilter(this);

    mnuMenu = new QMenu(this);
    mnuMenu->setObjectName(QStringLiteral("mnuMenu"));
    mnuNew = Item(mnuMenu, "mnuNew", 800);
    mnuOpen = Item(mnuMenu, "mnuOpen", 801);
    mnuSave = Item(mnuMenu, "mnuSave", 802);
    mnuSaveas = Item(mnuMenu, "mnuSaveas", 803);
    mnuMenu->addSeparator();
    mnuSaveNote = Item(mnuMenu, "mnuSaveNote", 804);
    mnuPrintNote = Item(mnuMenu, "mnuPrintNote", 805);
    mnuMenu->addSeparator();
    QMenu *tools, *position, *multi, *language;
    mnuTools = Sub(mnuMenu, tools, "mnuTools", 806);
    mnuVk = Item(tools, "mnuVk", 8062);
    mnuSpotlight = Item(tools, "mnuSpotlight", 8061);
    mnuWarpScreen = Item(tools, "mnuWarpScreen", 8063);
    mnuPosition = Sub(mnuMenu, position, "mnuPosition", 807);
    mnuLeft = Item(position, "mnuLeft", 8071);
    mnuRight = Item(position, "mnuRight", 8072);
    mnuTop = Item(position, "mnuTop", 8073);
    mnuBottom = Item(position, "mnuBottom", 8074);
    position->addSeparator();
    mnuFloating = Item(position, "mnuFloating", 8075);
    mnuMultiUser = Sub(mnuMenu, multi, "mnuMultiUser", 813);
    mnuMultiUser2 = Item(multi, "mnuMultiUser2", 814);
    mnuMultiUser3 = Item(multi, "mnuMultiUser3", 815);
    mnuMultiUser4 = Item(multi, "mnuMultiUser4", 816);
    mnuMultiUser2->setData(2);
    mnuMultiUser3->setData(3);
    mnuMultiUser4->setData(4);
    mnuGesture = Item(mnuMenu, "mnuGesture", 818);
    mnuGesture->setCheckable(true);
    mnuGesture->setVisible(false);
    N8 = mnuMenu->addSeparator();
    N8->setObjectName(QStringLiteral("N8"));
    mnuSendFile = Item(mnuMenu, "mnuSendFile", 812);
    mnuMenu->addSeparator();
    mnuConfig = Item(mnuMenu, "mnuConfig", 810);
    mnuLanguage = Sub(mnuMenu, language, "mnuLanguage", 817);
    LanguageItems = AddLanguageItems(language);
    mnuMenu->addSeparator();
    mnuClose = Item(mnuMenu, "mnuClose", 811);
    N8->setVisible(true);
    mnuSendFile->setVisible(true);
    if (LanguageID == 1025 || LanguageID == 1065)
        mnuMenu->setLayoutDirection(Qt::RightToLeft);

    connect(mnuClose, &QAction::triggered, this, [] {
        if (frmCanvas)
            PostMessage(frmCanvas->Handle(), WM_CLOSE, 0, 0);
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

void TfrmFloatMain::PopupMenu()
{
    mnuMenu->popup(QCursor::pos());
}

void TfrmFloatMain::moveEvent(QMoveEvent *e)
{
    TFloatRing::moveEvent(e);
    QWidget *const rings[] = {frmFloatColor, frmFloatPen, frmFloatNote, frmFloatEraser,
                              frmFloatRec,   frmFloatFigure, frmFloatZoom};
    for (QWidget *r : rings)
        if (r)
            r->move(x() - FormSpace, y() - FormSpace);
    if (frmCanvas && !frmCanvas->FirstShow) {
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
    default:
        return TFloatRing::eventFilter(o, e);
    }
}
