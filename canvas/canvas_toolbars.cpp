/*
 * Builds the docked horizontal and vertical button bars and the four-user strip, then switches the
 * board between tool positions. One table, kBarButtons, drives the creation of each button with
 * its vertical twin, the fixed hints and the arrow pictures, so the two bars stay in step.
 * BuildToolBars has to run first, because the later methods use the panels and buttons it creates,
 * and it leaves them hidden. SetToolPosition then shows what belongs to the chosen position, hides
 * the rest and reapplies the figure tool; the menu commands reach it directly or through
 * DockToolBar, which also saves the floating ring's place. FToolPosition is the shared state that
 * decides which bar is dressed and placed.
 */
#include <QGuiApplication>
#include <QScreen>

#include "canvas/canvas.h"
#include "foundation/texts.h"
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
#include "toolwindows/navi.h"
#include "toolwindows/window_utils.h"

namespace {

constexpr int BarHeight = 45;    // pnlTopBottom
constexpr int BarWidth = 49;     // pnlLeftRight
constexpr int MultiHeight = 45;  // pnlMulti and its user panels

// Without a primary screen a 1024 x 768 rectangle stands in, so the widths and heights worked out
// from it stay usable.
QRect PrimaryScreen()
{
    QScreen *s = QGuiApplication::primaryScreen();
    return s ? s->geometry() : QRect(0, 0, 1024, 768);
}

// Covers the whole virtual desktop. With two 1920 pixel monitors side by side it is 3840 wide,
// while PrimaryScreen still gives 1920.
QRect Desktop()
{
    QScreen *s = QGuiApplication::primaryScreen();
    return s ? s->virtualGeometry() : QRect(0, 0, 1024, 768);
}

bool SeveralMonitors() { return QGuiApplication::screens().size() > 1; }

// With stretch set, the label scales its pixmap to its own size; otherwise the pixmap keeps its
// natural size. The parent widget owns the label.
QLabel *Picture(QWidget *parent, const QString &name, const QRect &r, bool stretch)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setGeometry(r);
    l->setScaledContents(stretch);
    return l;
}

using C = TfrmCanvas;

// A button of the docked bar and its "LR" twin on the vertical bar. Main
// buttons are 40 x 36 on both bars; arrows are 11 x 36 across, 40 x 11 down.
struct TBarButton {
    const char *Name = nullptr;  // the twin's name adds "LR"
    // A pointer to a canvas member, so that this constant table can name the field before a canvas
    // exists; it is resolved with this->* when the buttons are made.
    TPngImageButton *C::*Button = nullptr;
    TPngImageButton *C::*Twin = nullptr;
    int Left = 0;  // on the horizontal bar, at top 5
    int Top = 0;   // on the vertical bar, at left 4
    // Decides both the 11 pixel side of the button and whether ChangeUpBtnRes swaps its pictures
    // when the bar moves.
    bool Arrow = false;
    // On the arrows wired to btnNoteUpClick this is the menu kind handed to OpenBarStrip. The pen
    // width arrow has its own handler, which does not read the tag.
    int Tag = 0;
    int HintKey = 0;  // fixed hint (section Hint); 0: none, or by the option shown
    // The button is still created, so both member pointers stay valid; it is just not shown.
    bool Hidden = false;
};

// Positions are absolute in both directions, so widening or inserting a button means shifting the
// later rows in Left and in Top. For example btnPaper starts at 100 and is 40 wide, so its arrow
// starts at 140; down the side it starts at 69 and is 36 high, so its arrow starts at 105.
const TBarButton kBarButtons[] = {
    // clang-format off
    {.Name = "btnPaper", .Button = &C::btnPaper, .Twin = &C::btnPaperLR, .Left = 100, .Top = 69},
    {.Name = "btnNoteUp", .Button = &C::btnNoteUp, .Twin = &C::btnNoteUpLR, .Left = 140, .Top = 105, .Arrow = true,
     .Tag = 1},
    {.Name = "btnSwapMode", .Button = &C::btnSwapMode, .Twin = &C::btnSwapModeLR, .Left = 155, .Top = 116, .Tag = 1},
    {.Name = "btnSwapModeUp", .Button = &C::btnSwapModeUp, .Twin = &C::btnSwapModeUpLR, .Left = 195, .Top = 152,
     .Arrow = true, .Tag = 7},
    {.Name = "btnColor", .Button = &C::btnColor, .Twin = &C::btnColorLR, .Left = 211, .Top = 164},
    {.Name = "btnColorUp", .Button = &C::btnColorUp, .Twin = &C::btnColorUpLR, .Left = 251, .Top = 199,
     .Arrow = true, .Tag = 2},
    {.Name = "btnWidth", .Button = &C::btnWidth, .Twin = &C::btnWidthLR, .Left = 267, .Top = 210, .HintKey = 921},
    {.Name = "btnPenWidthUp", .Button = &C::btnPenWidthUp, .Twin = &C::btnPenWidthUpLR, .Left = 307, .Top = 246,
     .Arrow = true, .Tag = 24},
    {.Name = "btnPenTrans", .Button = &C::btnPenTrans, .Twin = &C::btnPenTransLR, .Left = 323, .Top = 257,
     .HintKey = 922},
    {.Name = "btnFigure", .Button = &C::btnFigure, .Twin = &C::btnFigureLR, .Left = 368, .Top = 294},
    {.Name = "btnFigureUp", .Button = &C::btnFigureUp, .Twin = &C::btnFigureUpLR, .Left = 408, .Top = 330,
     .Arrow = true, .Tag = 3},
    {.Name = "btnEraser", .Button = &C::btnEraser, .Twin = &C::btnEraserLR, .Left = 424, .Top = 341},
    {.Name = "btnEraserUp", .Button = &C::btnEraserUp, .Twin = &C::btnEraserUpLR, .Left = 464, .Top = 376,
     .Arrow = true, .Tag = 4},
    {.Name = "btnPrev", .Button = &C::btnPrev, .Twin = &C::btnPrevLR, .Left = 480, .Top = 388, .HintKey = 934},
    {.Name = "btnNext", .Button = &C::btnNext, .Twin = &C::btnNextLR, .Left = 520, .Top = 424, .HintKey = 935},
    {.Name = "btnSelect", .Button = &C::btnSelect, .Twin = &C::btnSelectLR, .Left = 565, .Top = 461, .HintKey = 936},
    {.Name = "btnSelUp", .Button = &C::btnSelUp, .Twin = &C::btnSelUpLR, .Left = 604, .Top = 496, .Arrow = true,
     .Tag = 6},
    {.Name = "btnPaperList", .Button = &C::btnPaperList, .Twin = &C::btnPaperListLR, .Left = 621, .Top = 508,
     .HintKey = 937},
    {.Name = "btnZoom", .Button = &C::btnZoom, .Twin = &C::btnZoomLR, .Left = 666, .Top = 543, .HintKey = 941},
    {.Name = "btnZoomUp", .Button = &C::btnZoomUp, .Twin = &C::btnZoomUpLR, .Left = 706, .Top = 579, .Arrow = true,
     .Tag = 5},
    {.Name = "btnUndo", .Button = &C::btnUndo, .Twin = &C::btnUndoLR, .Left = 721, .Top = 590, .HintKey = 975},
    {.Name = "btnRedo", .Button = &C::btnRedo, .Twin = &C::btnRedoLR, .Left = 760, .Top = 626, .HintKey = 976},
    {.Name = "btnRec", .Button = &C::btnRec, .Twin = &C::btnRecLR, .Left = 800, .Top = 662, .HintKey = 938},
    {.Name = "btnStop", .Button = &C::btnStop, .Twin = &C::btnStopLR, .Left = 840, .Top = 698, .HintKey = 940},
    {.Name = "btnViewVideo", .Button = &C::btnViewVideo, .Twin = &C::btnViewVideoLR, .Left = 880, .Top = 734,
     .Hidden = true},
    // clang-format on
};

// The buttons of one user's panel; names take the user's number (1..4).
struct TUserButton {
    // The %1 is replaced by the user's number and may stand inside the name: for user 2,
    // btnFigureUser%1Up becomes btnFigureUser2Up.
    const char *Name = nullptr;
    // Points to an array with one button per user, indexed by the user's number less one.
    std::array<TPngImageButton *, 4> C::*Buttons = nullptr;
    int Left = 0;  // past the panel's start
    int Width = 40;
    // Gives the button the user's number, 1 to 4, as its tag. The other buttons of the panel get
    // tag 0.
    bool TagIsUser = false;
};

// BuildMultiUserBar goes through these rows once for each user. The last button ends at 192 + 40 =
// 232, which must fit inside the sub-panel widths set there.
const TUserButton kUserButtons[] = {
    // clang-format off
    {.Name = "btnColorUser%1", .Buttons = &C::btnColorUser, .Left = 1},
    {.Name = "btnPenWidthUser%1", .Buttons = &C::btnPenWidthUser, .Left = 46},
    {.Name = "btnFigureUser%1", .Buttons = &C::btnFigureUser, .Left = 91},
    {.Name = "btnFigureUser%1Up", .Buttons = &C::btnFigureUserUp, .Left = 131, .Width = 11},
    {.Name = "btnEraserUser%1", .Buttons = &C::btnEraserUser, .Left = 147, .TagIsUser = true},
    {.Name = "btnRectEraserUser%1", .Buttons = &C::btnRectEraserUser, .Left = 192},
    // clang-format on
};

// Makes a bare child widget owned by its parent. The object name is what style sheets and
// findChild can address it by.
QWidget *Panel(QWidget *parent, const QString &name, const QRect &r)
{
    auto *p = new QWidget(parent);
    p->setObjectName(name);
    p->setGeometry(r);
    return p;
}

}  // namespace

// Creates both docked bars from kBarButtons and then the multi-user strip. It is meant to run
// once: a second call would make new widgets and overwrite the member pointers to the first ones.
void TfrmCanvas::BuildToolBars()
{
    // The width is that of the whole desktop, so a bar along the top or bottom can run on across
    // further monitors.
    pnlTopBottom = Panel(this, "pnlTopBottom", QRect(0, 0, Desktop().width(), BarHeight));
    // The pictures are created before the buttons because Qt stacks later siblings on top; made
    // afterwards, they would cover the buttons and take their clicks.
    img1 = Picture(pnlTopBottom, "img1", QRect(0, 0, 96, 45), false);
    // Starts where img1 ends and is stretched over the rest of the bar: on a desktop 1920 wide it
    // gets 1920 - 96 = 1824 pixels.
    Image2 = Picture(pnlTopBottom, "Image2", QRect(96, 0, Desktop().width() - 96, 45), true);
    pnlLeftRight = Panel(this, "pnlLeftRight", QRect(0, 0, BarWidth, PrimaryScreen().height()));
    img2 = Picture(pnlLeftRight, "img2", QRect(0, 0, 49, 70), false);
    Image1 = Picture(pnlLeftRight, "Image1", QRect(0, 70, 49, PrimaryScreen().height() - 70), true);
    for (const TBarButton &r : kBarButtons) {
        const QString name = QString::fromLatin1(r.Name);
        // clang-format off
        this->*r.Button = TPngImageButton::Make(pnlTopBottom, {.Name = name, .Left = r.Left, .Top = 5,
                                                               .Width = r.Arrow ? 11 : 40, .Height = 36,
                                                               .Tag = r.Tag});
        // The twin has the same tag and a name ending in LR; the press handlers find commands by
        // these names. An arrow lies flat here, 40 x 11 instead of 11 x 36.
        this->*r.Twin = TPngImageButton::Make(pnlLeftRight, {.Name = name + QStringLiteral("LR"), .Left = 4,
                                                             .Top = r.Top, .Width = 40,
                                                             .Height = r.Arrow ? 11 : 36, .Tag = r.Tag});
        // clang-format on
        if (r.Hidden) {
            (this->*r.Button)->hide();
            (this->*r.Twin)->hide();
        }
    }
    // Both bars start hidden, and SetToolPosition shows the one that is needed.
    pnlTopBottom->hide();
    pnlLeftRight->hide();
    BuildMultiUserBar();
}

// One panel per user, each with a centred sub-panel of six buttons; the
// zone separators and the two return buttons.
void TfrmCanvas::BuildMultiUserBar()
{
    // Each width has to hold the six buttons. The second sub-panel is the widest because its
    // buttons start 10 pixels further in and end at 10 + 232 = 242.
    static constexpr int subWidths[4] = {236, 244, 234, 241};
    pnlMulti = Panel(this, "pnlMulti", QRect(0, 0, PrimaryScreen().width(), MultiHeight));
    // Integer division: a screen 1366 wide gives 341 per user, and the 2 pixels left over lie to
    // the right of the fourth panel.
    const int userWidth = PrimaryScreen().width() / 4;
    for (int u = 0; u < 4; ++u) {
        const size_t i = size_t(u);
        QWidget *p = Panel(pnlMulti, QStringLiteral("pnlUser%1").arg(u + 1),
                           QRect(u * userWidth, 0, userWidth, MultiHeight));
        pnlUser[i] = p;
        // The object names run from Image3 to Image6 here and from Image8 to Image11 for the
        // sub-panels, while the fields are indexed 0 to 3.
        ImageUser[i] = Picture(p, QStringLiteral("Image%1").arg(u + 3), QRect(0, 0, userWidth, MultiHeight), true);
        QWidget *sub = Panel(p, QStringLiteral("pnlUser%1Sub").arg(u + 1), QRect(0, 0, subWidths[u], MultiHeight));
        pnlUserSub[i] = sub;
        ImageSection[i] = Picture(sub, QStringLiteral("Image%1").arg(u + 8), QRect(0, 0, subWidths[u], MultiHeight),
                                  true);
        const int x0 = u == 1 ? 10 : 0;
        for (const TUserButton &r : kUserButtons)
            (this->*r.Buttons)[i] = TPngImageButton::Make(
                // clang-format off
                sub, {.Name = QString::fromLatin1(r.Name).arg(u + 1), .Left = x0 + r.Left, .Top = 5, .Width = r.Width,
                    .Height = 36, .Tag = r.TagIsUser ? u + 1 : 0});
        // clang-format on
        for (TPngImageButton *b : {btnColorUser[i], btnPenWidthUser[i], btnFigureUser[i], btnFigureUserUp[i]})
            connect(b, &TPngImageButton::clicked, this, &TfrmCanvas::UserStripButtonClick);
        // One handler serves all four erasers. Their tags, set through TagIsUser, hold the user's
        // number.
        connect(btnEraserUser[i], &TPngImageButton::clicked, this, &TfrmCanvas::btnEraserUser1Click);
        // u is captured by value, so each connection keeps its own user. A reference would dangle
        // once the loop has ended.
        connect(btnRectEraserUser[i], &TPngImageButton::clicked, this, [this, u] { btnRectEraserUserClick(u + 1); });
    }
    // Hiding the strip also hides the user panels and their buttons, as they are its children.
    pnlMulti->hide();
    for (int k = 0; k < 3; ++k) {
        // The three lines between the four zones are children of the canvas, not of pnlMulti, so
        // hiding the strip does not hide them and they need their own hide call.
        pnlSection[size_t(k)] = Panel(this, QStringLiteral("pnlSection%1").arg(k + 1),
                                      QRect(0, 0, 1, PrimaryScreen().height()));
        pnlSection[size_t(k)]->setStyleSheet(QStringLiteral("background: black"));
        // Makes the widget paint the background that its style sheet sets.
        pnlSection[size_t(k)]->setAttribute(Qt::WA_StyledBackground);
        pnlSection[size_t(k)]->hide();
    }
    pnlLeftReturnSingle = Panel(this, "pnlLeftReturnSingle", QRect(0, 0, 32, MultiHeight));
    pnlRightReturnSingle = Panel(this, "pnlRightReturnSingle", QRect(0, 0, 32, MultiHeight));
    btnLeftReturnSingle = TPngImageButton::Make(pnlLeftReturnSingle,
                                                {.Name = "btnLeftReturnSingle", .Width = 32, .Height = 45});
    btnRightReturnSingle = TPngImageButton::Make(pnlRightReturnSingle,
                                                 {.Name = "btnRightReturnSingle", .Width = 32, .Height = 45});
    // LoadPictures takes normal, hover, pressed and disabled in that order; the empty last name
    // means that no disabled picture is given.
    btnLeftReturnSingle->LoadPictures("prevnote", "prevnote_over", "prevnote_Down", QString());
    btnRightReturnSingle->LoadPictures("nextnote", "nextnote_over", "nextnote_Down", QString());
    // Both return buttons run the same command, whichever side they stand on.
    for (TPngImageButton *b : {btnLeftReturnSingle, btnRightReturnSingle})
        connect(b, &TPngImageButton::clicked, this, [this] { btnLeftReturnSingleClick(); });
    pnlLeftReturnSingle->hide();
    pnlRightReturnSingle->hide();
}

// Looks each text up afresh, so another call after the language has changed renews the hints. Both
// twins get the same text, for example 921 for btnWidth and btnWidthLR.
void TfrmCanvas::SetFixedButtonHints()
{
    for (const TBarButton &r : kBarButtons) {
        // Rows with key 0 are passed over, which leaves alone whatever hint their buttons already
        // have.
        if (!r.HintKey)
            continue;
        const QString hint = LangText("Hint", r.HintKey);
        (this->*r.Button)->SetHint(hint);
        (this->*r.Twin)->SetHint(hint);
    }
}

// The parameters put disabled before pressed, the reverse of LoadPictures. A call with the last
// two swapped would still compile and show the wrong pictures. A null button is ignored.
void TfrmCanvas::SetButtonImages(TPngImageButton *b, const QString &normal, const QString &hover,
                                 const QString &disabled, const QString &pressed)
{
    if (!b)
        return;
    b->LoadPictures(normal, hover, pressed, disabled);
}

// Brings the colour ring and both width buttons into line with CurrentPenWidth, so it has to be
// called after that value changes.
void TfrmCanvas::ChangePenWidthRes()
{
    // Each preset equal to the current width is reported to the ring by its number 1 to 4. If two
    // presets are equal both are reported, the higher number last.
    const int widths[4] = {Info.FPenWidth1, Info.FPenWidth2, Info.FPenWidth3, Info.FPenWidth4};
    for (int n = 1; n <= 4; ++n)
        if (CurrentPenWidth == widths[n - 1] && frmFloatColor)
            frmFloatColor->SetPenWidthRes(n);
    // Width 3 loads p3, p3_over and p3_down. Any width outside 1 to 10 leaves the buttons with
    // their former pictures.
    if (CurrentPenWidth >= 1 && CurrentPenWidth <= 10) {
        const QString p = QStringLiteral("p%1").arg(CurrentPenWidth);
        SetButtonImages(btnWidth, p, p + "_over", QString(), p + "_down");
        SetButtonImages(btnWidthLR, p, p + "_over", QString(), p + "_down");
    }
}

// Reads FToolPosition, so the new position must be stored before this is called.
void TfrmCanvas::ChangeUpBtnRes()
{
    QString d;
    // Bottom and top use their own initial, but the sides are crossed: a bar docked left takes the
    // r pictures and one docked right the l pictures.
    switch (FToolPosition) {
    case fpBottom: d = QStringLiteral("b"); break;
    case fpTop: d = QStringLiteral("t"); break;
    case fpLeft: d = QStringLiteral("r"); break;
    case fpRight: d = QStringLiteral("l"); break;
    // Positions without a docked bar leave the arrows as they are.
    default: return;
    }
    // Just the arrows of the bar in use are loaded; those of the other bar get theirs when it is
    // docked.
    const bool vertical = FToolPosition == fpLeft || FToolPosition == fpRight;
    for (const TBarButton &r : kBarButtons)
        if (r.Arrow)
            SetButtonImages(this->*(vertical ? r.Twin : r.Button), d, d + "_over", d, d + "_down");
}

// Each ring pointer may be null, so each is tested before it is hidden.
void TfrmCanvas::HideFloatingRings()
{
    QWidget *const rings[] = {frmFloatMain,   frmFloatColor, frmFloatPen, frmFloatFigure,
                              frmFloatEraser, frmFloatNote,  frmFloatRec, frmFloatZoom};
    for (QWidget *r : rings)
        if (r)
            r->hide();
}

// Takes the main ring out of the topmost layer while the tools float. UnSetFormFloat puts it back,
// so the two calls belong in pairs.
void TfrmCanvas::SetFormFloat()
{
    if (FToolPosition == fpFloating && frmFloatMain)
        SetTopmost(frmFloatMain, false);
}

void TfrmCanvas::UnSetFormFloat()
{
    if (FToolPosition != fpFloating)
        return;
    if (frmFloatMain)
        SetTopmost(frmFloatMain, true);
    // The navigator is raised as well, but just while the board is zoomed, that is, while the
    // scale is not exactly 1.
    if (FBGScale != 1.0f && frmNavi)
        SetTopmost(frmNavi, true);
}

// Moves the tools to position p. Each case hides what the other positions show, then the common
// tail stores the choice and redraws the board.
void TfrmCanvas::SetToolPosition(TToolPosition p)
{
    // Asking for the current position does nothing at all, so this cannot be used to place a bar
    // again after the screen size has changed.
    if (p == FToolPosition)
        return;
    // Stored before the rest because ChangeUpBtnRes and btnFigureClick choose their buttons by it.
    FToolPosition = p;
    // The range test relies on the order of the enum values: a position declared between fpBottom
    // and fpFloating also closes the multi-user strip.
    if (p >= fpBottom && p <= fpFloating)
        HideMultiUser();
    const QRect screen = PrimaryScreen();
    const QRect desktop = Desktop();
    // Enables the four docking items except the one for the current position, so the user cannot
    // pick it again.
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
        // On a screen 1080 high the 45 pixel bar goes to y = 1035 at the bottom, or to y = 0 at
        // the top.
        pnlTopBottom->setGeometry(0, p == fpBottom ? screen.height() - pnlTopBottom->height() : 0, desktop.width(),
                                  pnlTopBottom->height());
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
            // Pulls a saved place back when the ring would stick out to the right, and likewise
            // below. With a ring 200 wide on a 1920 screen, a saved x of 1900 becomes 1720.
            if (left > screen.width() - frmFloatMain->width())
                left = screen.width() - frmFloatMain->width();
            if (top > screen.height() - frmFloatMain->height())
                top = screen.height() - frmFloatMain->height();
            frmFloatMain->move(left, top);
            SetTopmost(frmFloatMain, true);
            frmFloatMain->show();
            frmFloatMain->raise();
            // The ring has a menu of its own, so its docking items are set here separately from
            // those of the canvas.
            for (QAction *a :
                 {frmFloatMain->mnuBottom, frmFloatMain->mnuTop, frmFloatMain->mnuLeft, frmFloatMain->mnuRight})
                a->setEnabled(true);
            frmFloatMain->mnuFloating->setEnabled(false);
        }
        // Both docked bars go even when there is no main ring.
        pnlLeftRight->hide();
        pnlTopBottom->hide();
        break;
    case fpMulti:
        HideFloatingRings();
        ChangeUpBtnRes();
        pnlLeftRight->hide();
        pnlTopBottom->hide();
        LayoutMultiUser();
        break;
    default: break;
    }
    SetScrollRanges(MemBMP.width() - 10, MemBMP.height());
    Info.ToolPos = int(p);
    RefreshRect(MemBMP.rect());
    ResetSlotRenderers();
    // Applies the figure tool tagged on the button of the new position, if that tag is 1 to 10. A
    // selection or eraser tool in use then gives way to it. The argument is ignored.
    btnFigureClick(nullptr);
}

// --- position commands ---

void TfrmCanvas::DockToolBar(TToolPosition p)
{
    // Has to come before SetToolPosition, since afterwards FToolPosition no longer tells that the
    // ring was floating. The saved place is used the next time the tools float.
    if (FToolPosition == fpFloating && frmFloatMain) {
        Info.FloatingX = frmFloatMain->x();
        Info.FloatingY = frmFloatMain->y();
    }
    SetToolPosition(p);
    SetCurrNote(FCurrNote);    // the page buttons of the bar now shown
    SetEventKind(FEventKind);  // and its tool pictures
}

void TfrmCanvas::mnuBottomClick() { DockToolBar(fpBottom); }
void TfrmCanvas::mnuTopClick() { DockToolBar(fpTop); }
void TfrmCanvas::mnuLeftClick() { DockToolBar(fpLeft); }
void TfrmCanvas::mnuRightClick() { DockToolBar(fpRight); }
// Skips DockToolBar, as there is no floating place to save when going to the ring.
void TfrmCanvas::mnuFloatingClick() { SetToolPosition(fpFloating); }
// Gives 0 as long as the bar has not been built, so callers can ask at any time.
int TfrmCanvas::TopBottomBarHeight() const { return pnlTopBottom ? pnlTopBottom->height() : 0; }

// Ties a set of program menu items to the canvas commands; null items are skipped. Calling it
// twice with the same items would run each command twice per click.
void TfrmCanvas::ConnectProgramMenus(TMainMenuItems &items)
{
    const auto on = [this](QAction *a, void (TfrmCanvas::*f)()) {
        if (a)
            connect(a, &QAction::triggered, this, f);
    };
    on(items.mnuNew, &TfrmCanvas::mnuNewClick);
    on(items.mnuOpen, &TfrmCanvas::mnuOpenClick);
    on(items.mnuSave, &TfrmCanvas::mnuSaveClick);
    on(items.mnuSaveas, &TfrmCanvas::mnuSaveasClick);
    on(items.mnuBottom, &TfrmCanvas::mnuBottomClick);
    on(items.mnuTop, &TfrmCanvas::mnuTopClick);
    on(items.mnuLeft, &TfrmCanvas::mnuLeftClick);
    on(items.mnuRight, &TfrmCanvas::mnuRightClick);
    on(items.mnuFloating, &TfrmCanvas::mnuFloatingClick);
    on(items.mnuSaveNote, &TfrmCanvas::mnuSaveNoteClick);
    on(items.mnuPrintNote, &TfrmCanvas::mnuPrintNoteClick);
    on(items.mnuVk, &TfrmCanvas::mnuVkClick);
    on(items.mnuSpotlight, &TfrmCanvas::mnuSpotlightClick);
    on(items.mnuWarpScreen, &TfrmCanvas::mnuWarpScreenClick);
    on(items.mnuSendFile, &TfrmCanvas::mnuSendFileClick);
    on(items.mnuConfig, &TfrmCanvas::mnuConfigClick);
    // The three items share one handler, and the captured action tells it which of them was
    // chosen.
    for (QAction *a : {items.mnuMultiUser2, items.mnuMultiUser3, items.mnuMultiUser4})
        if (a)
            connect(a, &QAction::triggered, this, [this, a] { mnuMultiUser2Click(a); });
}
