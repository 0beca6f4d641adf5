#include <QGuiApplication>
#include <QScreen>

#include "canvas/canvas.h"
#include "platform/resources.h"
#include "toolwindows/float_color.h"
#include "toolwindows/float_eraser.h"
#include "toolwindows/float_figure.h"
#include "toolwindows/float_main.h"
#include "toolwindows/float_note.h"
#include "toolwindows/float_pen.h"
#include "toolwindows/float_rec.h"
#include "toolwindows/float_zoom.h"
#include "toolwindows/menu.h"
#include "toolwindows/menu_user1.h"
#include "toolwindows/menu_user2.h"
#include "toolwindows/menu_user3.h"
#include "toolwindows/window_utils.h"

namespace {

constexpr int BarHeight = 45;     // pnlTopBottom
constexpr int BarWidth = 49;      // pnlLeftRight
constexpr int MultiHeight = 45;   // pnlMulti and its user panels

QRect PrimaryScreen()
{
    QScreen *s = QGuiApplication::primaryScreen();
    return s ? s->geometry() : QRect(0, 0, 1024, 768);
}

QRect Desktop()
{
    QScreen *s = QGuiApplication::primaryScreen();
    return s ? s->virtualGeometry() : QRect(0, 0, 1024, 768);
}

bool SeveralMonitors()
{
    return QGuiApplication::screens().size() > 1;
}

TPngImageButton *Button(QWidget *parent, const char *name, int left, int top, int w, int h, int tag = 0)
{
    return TPngImageButton::Make(parent, name, left, top, w, h, tag);
}

QLabel *Picture(QWidget *parent, const char *name, const QRect &r, bool stretch)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(r);
    l->setScaledContents(stretch);
    return l;
}

} // namespace

void TfrmCanvas::BuildToolBars()
{
    // Horizontal bar: buttons 36 high at top 5; main buttons 40 wide, arrows 11.
    pnlTopBottom = new QWidget(this);
    pnlTopBottom->setObjectName(QStringLiteral("pnlTopBottom"));
    pnlTopBottom->setGeometry(0, 0, Desktop().width(), BarHeight);
    img1 = Picture(pnlTopBottom, "img1", QRect(0, 0, 96, 45), false);
    Image2 = Picture(pnlTopBottom, "Image2", QRect(96, 0, Desktop().width() - 96, 45), true);
    QWidget *h = pnlTopBottom;
    btnPaper = Button(h, "btnPaper", 100, 5, 40, 36);
    btnNoteUp = Button(h, "btnNoteUp", 140, 5, 11, 36, 1);
    btnSwapMode = Button(h, "btnSwapMode", 155, 5, 40, 36);
    btnSwapModeUp = Button(h, "btnSwapModeUp", 195, 5, 11, 36, 7);
    btnColor = Button(h, "btnColor", 211, 5, 40, 36);
    btnColorUp = Button(h, "btnColorUp", 251, 5, 11, 36, 2);
    btnWidth = Button(h, "btnWidth", 267, 5, 40, 36);
    btnPenWidthUp = Button(h, "btnPenWidthUp", 307, 5, 11, 36, 24);
    btnPenTrans = Button(h, "btnPenTrans", 323, 5, 40, 36);
    btnFigure = Button(h, "btnFigure", 368, 5, 40, 36);
    btnFigureUp = Button(h, "btnFigureUp", 408, 5, 11, 36, 3);
    btnEraser = Button(h, "btnEraser", 424, 5, 40, 36);
    btnEraserUp = Button(h, "btnEraserUp", 464, 5, 11, 36, 4);
    btnPrev = Button(h, "btnPrev", 480, 5, 40, 36);
    btnNext = Button(h, "btnNext", 520, 5, 40, 36);
    btnSelect = Button(h, "btnSelect", 565, 5, 40, 36);
    btnSelUp = Button(h, "btnSelUp", 604, 5, 11, 36, 6);
    btnPaperList = Button(h, "btnPaperList", 621, 5, 40, 36);
    btnZoom = Button(h, "btnZoom", 666, 5, 40, 36);
    btnZoomUp = Button(h, "btnZoomUp", 706, 5, 11, 36, 5);
    btnUndo = Button(h, "btnUndo", 721, 5, 40, 36);
    btnRedo = Button(h, "btnRedo", 760, 5, 40, 36);
    btnRec = Button(h, "btnRec", 800, 5, 40, 36);
    btnStop = Button(h, "btnStop", 840, 5, 40, 36);
    btnViewVideo = Button(h, "btnViewVideo", 880, 5, 40, 36);
    btnViewVideo->hide();
    pnlTopBottom->hide();

    // Vertical bar: buttons 40 wide at left 4; main buttons 36 high, arrows 11.
    pnlLeftRight = new QWidget(this);
    pnlLeftRight->setObjectName(QStringLiteral("pnlLeftRight"));
    pnlLeftRight->setGeometry(0, 0, BarWidth, PrimaryScreen().height());
    img2 = Picture(pnlLeftRight, "img2", QRect(0, 0, 49, 70), false);
    Image1 = Picture(pnlLeftRight, "Image1", QRect(0, 70, 49, PrimaryScreen().height() - 70), true);
    QWidget *v = pnlLeftRight;
    btnPaperLR = Button(v, "btnPaperLR", 4, 69, 40, 36);
    btnNoteUpLR = Button(v, "btnNoteUpLR", 4, 105, 40, 11, 1);
    btnSwapModeLR = Button(v, "btnSwapModeLR", 4, 116, 40, 36);
    btnSwapModeUpLR = Button(v, "btnSwapModeUpLR", 4, 152, 40, 11, 7);
    btnColorLR = Button(v, "btnColorLR", 4, 164, 40, 36);
    btnColorUpLR = Button(v, "btnColorUpLR", 4, 199, 40, 11, 2);
    btnWidthLR = Button(v, "btnWidthLR", 4, 210, 40, 36);
    btnPenWidthUpLR = Button(v, "btnPenWidthUpLR", 4, 246, 40, 11, 24);
    btnPenTransLR = Button(v, "btnPenTransLR", 4, 257, 40, 36);
    btnFigureLR = Button(v, "btnFigureLR", 4, 294, 40, 36);
    btnFigureUpLR = Button(v, "btnFigureUpLR", 4, 330, 40, 11, 3);
    btnEraserLR = Button(v, "btnEraserLR", 4, 341, 40, 36);
    btnEraserUpLR = Button(v, "btnEraserUpLR", 4, 376, 40, 11, 4);
    btnPrevLR = Button(v, "btnPrevLR", 4, 388, 40, 36);
    btnNextLR = Button(v, "btnNextLR", 4, 424, 40, 36);
    btnSelectLR = Button(v, "btnSelectLR", 4, 461, 40, 36);
    btnSelUpLR = Button(v, "btnSelUpLR", 4, 496, 40, 11, 6);
    btnPaperListLR = Button(v, "btnPaperListLR", 4, 508, 40, 36);
    btnZoomLR = Button(v, "btnZoomLR", 4, 543, 40, 36);
    btnZoomUpLR = Button(v, "btnZoomUpLR", 4, 579, 40, 11, 5);
    btnUndoLR = Button(v, "btnUndoLR", 4, 590, 40, 36);
    btnRedoLR = Button(v, "btnRedoLR", 4, 626, 40, 36);
    btnRecLR = Button(v, "btnRecLR", 4, 662, 40, 36);
    btnStopLR = Button(v, "btnStopLR", 4, 698, 40, 36);
    btnViewVideoLR = Button(v, "btnViewVideoLR", 4, 734, 40, 36);
    btnViewVideoLR->hide();
    pnlLeftRight->hide();

    // Multi-user bar: one panel per user, each with a sub-panel of six buttons.
    pnlMulti = new QWidget(this);
    pnlMulti->setObjectName(QStringLiteral("pnlMulti"));
    pnlMulti->setGeometry(0, 0, PrimaryScreen().width(), MultiHeight);
    static const char *const userNames[4][9] = {
        {"pnlUser1", "Image3", "Image8", "btnColorUser1", "btnPenWidthUser1", "btnFigureUser1", "btnFigureUser1Up",
         "btnEraserUser1", "btnRectEraserUser1"},
        {"pnlUser2", "Image4", "Image9", "btnColorUser2", "btnPenWidthUser2", "btnFigureUser2", "btnFigureUser2Up",
         "btnEraserUser2", "btnRectEraserUser2"},
        {"pnlUser3", "Image5", "Image10", "btnColorUser3", "btnPenWidthUser3", "btnFigureUser3",
         "btnFigureUser3Up", "btnEraserUser3", "btnRectEraserUser3"},
        {"pnlUser4", "Image6", "Image11", "btnColorUser4", "btnPenWidthUser4", "btnFigureUser4",
         "btnFigureUser4Up", "btnEraserUser4", "btnRectEraserUser4"}};
    const int userWidth = PrimaryScreen().width() / 4;
    for (int u = 0; u < 4; ++u) {
        const char *const *n = userNames[u];
        QWidget *p = new QWidget(pnlMulti);
        p->setObjectName(QString::fromLatin1(n[0]));
        p->setGeometry(u * userWidth, 0, userWidth, MultiHeight);
        pnlUser[size_t(u)] = p;
        ImageUser[size_t(u)] = Picture(p, n[1], QRect(0, 0, userWidth, MultiHeight), true);
        ImageSection[size_t(u)] = Picture(p, n[2], QRect(0, 0, userWidth, MultiHeight), true);
        const int x0 = u == 1 ? 10 : 0;
        btnColorUser[size_t(u)] = Button(p, n[3], x0 + 1, 5, 40, 36);
        btnPenWidthUser[size_t(u)] = Button(p, n[4], x0 + 46, 5, 40, 36);
        btnFigureUser[size_t(u)] = Button(p, n[5], x0 + 91, 5, 40, 36);
        btnFigureUserUp[size_t(u)] = Button(p, n[6], x0 + 131, 5, 11, 36);
        btnEraserUser[size_t(u)] = Button(p, n[7], x0 + 147, 5, 40, 36, u + 1);
        btnRectEraserUser[size_t(u)] = Button(p, n[8], x0 + 192, 5, 40, 36);
    }
    pnlMulti->hide();
}

void TfrmCanvas::SetButtonImages(TPngImageButton *b, const QString &normal, const QString &hover,
                                 const QString &disabled, const QString &pressed)
{
    if (!b)
        return;
    b->LoadPictures(normal, hover, pressed, disabled);
}

void TfrmCanvas::ChangePenWidthRes()
{
    const int widths[4] = {Info.FPenWidth1, Info.FPenWidth2, Info.FPenWidth3, Info.FPenWidth4};
    for (int n = 1; n <= 4; ++n)
        if (CurrentPenWidth == widths[n - 1] && frmFloatColor)
            frmFloatColor->SetPenWidthRes(n);
    if (CurrentPenWidth >= 1 && CurrentPenWidth <= 10) {
        const QString p = QStringLiteral("p%1").arg(CurrentPenWidth);
        SetButtonImages(btnWidth, p, p + "_over", QString(), p + "_down");
        SetButtonImages(btnWidthLR, p, p + "_over", QString(), p + "_down");
    }
}

void TfrmCanvas::ChangeUpBtnRes()
{
    QString d;
    switch (FToolPosition) {
    case fpBottom: d = QStringLiteral("b"); break;
    case fpTop: d = QStringLiteral("t"); break;
    case fpLeft: d = QStringLiteral("r"); break;
    case fpRight: d = QStringLiteral("l"); break;
    default: return;
    }
    const bool vertical = FToolPosition == fpLeft || FToolPosition == fpRight;
    TPngImageButton *const arrows[2][8] = {
        {btnNoteUp, btnColorUp, btnPenWidthUp, btnFigureUp, btnEraserUp, btnZoomUp, btnSwapModeUp, btnSelUp},
        {btnNoteUpLR, btnColorUpLR, btnPenWidthUpLR, btnFigureUpLR, btnEraserUpLR, btnZoomUpLR, btnSwapModeUpLR,
         btnSelUpLR}};
    for (TPngImageButton *b : arrows[vertical ? 1 : 0])
        SetButtonImages(b, d, d + "_over", d, d + "_down");
}

void TfrmCanvas::HideFloatingRings()
{
    QWidget *const rings[] = {frmFloatMain, frmFloatColor, frmFloatPen,  frmFloatFigure,
                              frmFloatEraser, frmFloatNote, frmFloatRec, frmFloatZoom};
    for (QWidget *r : rings)
        if (r)
            r->hide();
}

void TfrmCanvas::SetFormFloat()
{
    if (FToolPosition == fpFloating && frmFloatMain)
        SetTopmost(frmFloatMain, false);
}

void TfrmCanvas::UnSetFormFloat()
{
    if (FToolPosition == fpFloating && frmFloatMain)
        SetTopmost(frmFloatMain, true);
}

void TfrmCanvas::SetToolPosition(TToolPosition p)
{
    if (p == FToolPosition)
        return;
    FToolPosition = p;
    if (p >= fpBottom && p <= fpFloating) {
        pnlMulti->hide();
        QWidget *const strips[] = {frmMenu, frmMenu_User1, frmMenu_User2, frmMenu_User3};
        for (QWidget *s : strips)
            if (s)
                s->close();
    }
    const QRect screen = PrimaryScreen();
    const QRect desktop = Desktop();
    const auto dockedItems = [this](QAction *disabled) {
        for (QAction *a : {mnuBottom, mnuTop, mnuLeft, mnuRight})
            a->setEnabled(a != disabled);
    };
    switch (p) {
    case fpBottom:
    case fpTop:
        HideFloatingRings();
        dockedItems(p == fpBottom ? mnuBottom : mnuTop);
        ChangeUpBtnRes();
        pnlLeftRight->hide();
        pnlTopBottom->setGeometry(0, p == fpBottom ? screen.height() - pnlTopBottom->height() : 0,
                                  desktop.width(), pnlTopBottom->height());
        pnlTopBottom->show();
        pnlTopBottom->raise();
        break;
    case fpLeft:
    case fpRight: {
        HideFloatingRings();
        dockedItems(p == fpLeft ? mnuLeft : mnuRight);
        ChangeUpBtnRes();
        const int w = pnlLeftRight->width();
        if (p == fpLeft)
            pnlLeftRight->setGeometry(0, 0, w, screen.height());
        else if (SeveralMonitors() && Info.UseDual)
            pnlLeftRight->setGeometry(desktop.width() - w, 0, w, desktop.height());
        else
            pnlLeftRight->setGeometry(screen.width() - w, 0, w, screen.height());
        pnlLeftRight->show();
        pnlLeftRight->raise();
        pnlTopBottom->hide();
        break;
    }
    case fpFloating:
        if (frmFloatMain) {
            int left = Info.FloatingX, top = Info.FloatingY;
            if (left > screen.width() - frmFloatMain->width())
                left = screen.width() - frmFloatMain->width();
            if (top > screen.height() - frmFloatMain->height())
                top = screen.height() - frmFloatMain->height();
            frmFloatMain->move(left, top);
            SetTopmost(frmFloatMain, true);
            frmFloatMain->show();
            frmFloatMain->raise();
            for (QAction *a : {frmFloatMain->mnuBottom, frmFloatMain->mnuTop, frmFloatMain->mnuLeft,
                               frmFloatMain->mnuRight})
                a->setEnabled(true);
            frmFloatMain->mnuFloating->setEnabled(false);
        }
        pnlLeftRight->hide();
        pnlTopBottom->hide();
        break;
    case fpMulti:
        HideFloatingRings();
        ChangeUpBtnRes();
        pnlLeftRight->hide();
        pnlTopBottom->hide();
        break;
    default:
        break;
    }
    Info.ToolPos = int(p);
    RefreshRect(MemBMP.rect());
}
