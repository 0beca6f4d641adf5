/*
 * Drives the main ring of the floating tool bar, whose buttons open sub-rings around it or turn
 * the board's pages. Several buttons keep the last choice in their Tag, which sub-rings may write,
 * and send it to the board again when clicked. Button actions are skipped while a touch is
 * drawing. The centre image is both drag handle and menu button, told apart by a timer and by
 * movement, and moveEvent takes the sub-rings along.
 */
#include "toolwindows/float_main.h"

#include <QCloseEvent>
#include <QCursor>
#include <QMouseEvent>
#include <QWindow>

#include "foundation/event43.h"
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
        // Posted, not sent: the message waits in the queue, and the menu handler returns before
        // the board handles it.
        if (Board)
            PostMessage(Board->Handle(), WM_CLOSE, 0, 0);
    });

    tmrBtn = new QTimer(this);
    tmrBtn->setInterval(300);
    // One shot: a left press held for 300 ms opens the menu once; a drag or an earlier release
    // stops the timer first.
    tmrBtn->setSingleShot(true);
    connect(tmrBtn, &QTimer::timeout, this, [this] { PopupMenu(); });

    connect(btnColor, &TPngImageButton::clicked, this, &TfrmFloatMain::btnColorClick);
    connect(btnPenMode, &TPngImageButton::clicked, this, &TfrmFloatMain::btnPenModeClick);
    connect(btnFigure, &TPngImageButton::clicked, this, &TfrmFloatMain::btnFigureClick);
    connect(btnNote, &TPngImageButton::clicked, this, &TfrmFloatMain::btnNoteClick);
    connect(btnZoom, &TPngImageButton::clicked, this, &TfrmFloatMain::btnZoomClick);
    connect(btnRec, &TPngImageButton::clicked, this, &TfrmFloatMain::btnRecClick);
    connect(btnEraser, &TPngImageButton::clicked, this, &TfrmFloatMain::btnEraserClick);
    connect(btnPrev, &TPngImageButton::mouseUp, this, &TfrmFloatMain::btnPrevMouseUp);
    connect(btnNext, &TPngImageButton::mouseUp, this, &TfrmFloatMain::btnNextMouseUp);
}

void TfrmFloatMain::ShowSubRing(QWidget *ring)
{
    if (!ring)
        return;
    // Up and left by FormSpace, the same offset moveEvent uses, so a sub-ring keeps its place
    // around the main ring.
    ring->move(x() - FormSpace, y() - FormSpace);
    ring->show();
    ring->raise();
}

// The ring comes to the front after a sub-ring opened beneath it.
static void BringToFront(TfrmFloatMain *ring)
{
    ring->raise();
    ring->activateWindow();
}

void TfrmFloatMain::btnColorClick(TPngImageButton *)
{
    if (IsAnyTouchDrawing())
        return;
    ShowSubRing(frmFloatColor);
    BringToFront(this);
}

void TfrmFloatMain::btnPenModeClick(TPngImageButton *)
{
    if (IsAnyTouchDrawing())
        return;
    int Kind = btnPenMode->Tag;
    if (frmFloatPen) {
        TPngImageButton *moveAll = frmFloatPen->btnMoveAll;
        if (LanguageID != 1042 && Board) {
            // CurrNote counts from 1. value() gives an empty string for an index outside the list,
            // so without such a page moveAll is disabled.
            const QString page = NoteList.value(Board->CurrNote() - 1);
            moveAll->setEnabled(page.startsWith(QLatin1Char('d')) || page.startsWith(QLatin1Char('w')));
        }
        // The remembered mode is dropped when moveAll is off: a Tag of 2 falls back to 1, and 1 is
        // what the board gets and the Tag keeps.
        if (!moveAll->isEnabled())
            Kind = 1;
    }
    ShowSubRing(frmFloatPen);
    if (Board)
        Board->SetSelect(Kind);
    btnPenMode->Tag = Kind;
    BringToFront(this);
}

void TfrmFloatMain::btnFigureClick(TPngImageButton *)
{
    if (IsAnyTouchDrawing())
        return;
    ShowSubRing(frmFloatFigure);
    if (Board)
        Board->ChangePenKind(btnFigure->Tag);
    BringToFront(this);
}

void TfrmFloatMain::btnNoteClick(TPngImageButton *)
{
    if (IsAnyTouchDrawing())
        return;
    ShowSubRing(frmFloatNote);
    if (frmFloatNote)
        for (TPngImageButton *b : {frmFloatNote->btnNoteList, frmFloatNote->btnLoadImage, frmFloatNote->btnOffice})
            b->SetDown(false);
    BringToFront(this);
}

void TfrmFloatMain::btnZoomClick(TPngImageButton *)
{
    if (IsAnyTouchDrawing())
        return;
    ShowSubRing(frmFloatZoom);
    // Only Tag 3 is applied again on opening; with another Tag the ring is just shown.
    if (btnZoom->Tag == 3 && Board)
        Board->SetZoom(3);
    BringToFront(this);
}

void TfrmFloatMain::btnRecClick(TPngImageButton *)
{
    if (IsAnyTouchDrawing())
        return;
    ShowSubRing(frmFloatRec);
    BringToFront(this);
}

void TfrmFloatMain::btnEraserClick(TPngImageButton *)
{
    if (IsAnyTouchDrawing())
        return;
    ShowSubRing(frmFloatEraser);
    if (Board)
        Board->ChangeEraser(btnEraser->Tag);
    BringToFront(this);
}

void TfrmFloatMain::btnPrevMouseUp(TPngImageButton *, Qt::MouseButton)
{
    if (!IsAnyTouchDrawing() && Board)
        Board->btnPrevMouseUp(nullptr);
}

void TfrmFloatMain::btnNextMouseUp(TPngImageButton *, Qt::MouseButton)
{
    if (!IsAnyTouchDrawing() && Board)
        Board->btnNextMouseUp(nullptr);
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
    // Moves made while the first show is pending are not stored, so they cannot overwrite the
    // position in Info.
    if (Board && !Board->FirstShowPending()) {
        Info.FloatingX = x();
        Info.FloatingY = y();
    }
}

void TfrmFloatMain::closeEvent(QCloseEvent *e)
{
    // Only a close with UpdateClosing set, a board present and the tools floating takes the path
    // below; the rest is left to the base class.
    if (!UpdateClosing || !Board || Board->ToolPosition() != fpFloating) {
        TFloatRing::closeEvent(e);
        return;
    }
    // A running recording is ended and kept, not dropped.
    Board->SaveRunningRecording();
    // The question is asked only for a modified document; for an unmodified one the left side of
    // || is true and AskSaveOnClose is not called.
    const bool canClose = !DocState.Modified || Board->AskSaveOnClose();
    // After a refusal the flag stays true, so the next close event comes this way again; after
    // consent it is cleared before CloseBoard runs.
    UpdateClosing = !canClose;
    if (!canClose) {
        e->ignore();
        return;
    }
    e->accept();
    Board->CloseBoard();
}

bool TfrmFloatMain::eventFilter(QObject *o, QEvent *e)
{
    if (o != imgMain)
        return TFloatRing::eventFilter(o, e);
    switch (e->type()) {
    // Returning true ends the event here, so the label does not handle it as well.
    case QEvent::MouseButtonPress: imgMainMouseDown(static_cast<QMouseEvent *>(e)); return true;
    case QEvent::MouseMove: imgMainMouseMove(static_cast<QMouseEvent *>(e)); return true;
    case QEvent::MouseButtonRelease: imgMainMouseUp(static_cast<QMouseEvent *>(e)); return true;
    default: return TFloatRing::eventFilter(o, e);
    }
}

static bool FromTouch(const QMouseEvent *e) { return e->source() != Qt::MouseEventNotSynthesized; }

void TfrmFloatMain::imgMainMouseDown(QMouseEvent *e)
{
    dragging_ = false;
    // Presses synthesised from touch do not start the menu timer.
    if (e->button() == Qt::LeftButton && !FromTouch(e)) {
        DownPos = e->position().toPoint();
        tmrBtn->start();
    } else if (e->button() == Qt::RightButton || (e->buttons() & Qt::RightButton)) {
        PopupMenu();
    }
}

void TfrmFloatMain::imgMainMouseMove(QMouseEvent *e)
{
    if (e->buttons() != Qt::LeftButton && !FromTouch(e))
        return;
    if (dragging_) {
        move(e->globalPosition().toPoint() - dragStart_);
        return;
    }
    const QPoint p = e->position().toPoint();
    // A drag needs a change on both axes: from DownPos (30, 30) a move to (31, 31) starts it,
    // while one to (34, 30) does not and leaves the menu timer running.
    if (p.x() == DownPos.x() || p.y() == DownPos.y())
        return;
    // Stopped before the ring moves, or the menu would pop up during the drag.
    tmrBtn->stop();
    imgMain->releaseMouse();
    // The window system moves the ring until the button is released; without
    // a window manager that can, the ring follows the pointer itself.
    QWindow *w = windowHandle();
    if (w && w->startSystemMove())
        return;
    dragging_ = true;
    // DownPos is relative to the image, so it is mapped to the ring. With the image at (58, 57), a
    // press at (30, 30) gives (88, 87); a pointer at (500, 400) then puts the ring at (412, 313),
    // and the grabbed spot stays under the pointer.
    dragStart_ = imgMain->mapTo(this, DownPos);
    move(e->globalPosition().toPoint() - dragStart_);
}

void TfrmFloatMain::imgMainMouseUp(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        // A release within the 300 ms cancels the menu, so a short left click on the image opens
        // nothing.
        tmrBtn->stop();
        dragging_ = false;
    }
}
