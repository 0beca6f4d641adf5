// Multi-user mode: up to four users draw at once, each in a vertical zone of
// the board with the tool of their own panel along the bottom.
#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

#include "canvas/canvas.h"
#include "foundation/sysutils.h"
#include "platform/cursors.h"
#include "platform/trace.h"
#include "toolwindows/float_main.h"
#include "toolwindows/menu.h"
#include "toolwindows/menu_user1.h"
#include "toolwindows/menu_user2.h"
#include "toolwindows/menu_user3.h"

namespace {

constexpr int ActDown = 50, ActMove = 10, ActUp = 60;  // pointer action codes

// The figure kinds a user may choose, by pen kind 1..8, with their picture base names.
const TEventKind kUserKinds[8] = {ekFree, ekLine, ekRect, ekFillRect, ekEllipse, ekFillEllipse, ekBArrow, ekEArrow};
// Runs parallel to kUserKinds: pen kind k sits at index k - 1 in both, so the two lists must
// change together. ekAreaEraser is in neither, which btnRectEraserUserClick has to allow for.
const char *const kUserKindPictures[8] = {"FREEPEN", "LINE",        "RECTANGLE", "FillRectangle",
                                          "ELLIPSE", "FillEllipse", "BARROW",    "EARROW"};

// A press on a user panel's background picture closes that user's strip.
class TBackgroundClick : public QObject {
public:
    TBackgroundClick(QObject *parent, std::function<void()> f) : QObject(parent), f_(std::move(f)) {}
    bool eventFilter(QObject * /*watched*/, QEvent *e) override
    {
        if (e->type() == QEvent::MouseButtonPress)
            f_();
        return false;
    }

private:
    std::function<void()> f_;
};

// An unused zone is an invalid rectangle and contains no point.
bool Contains(const QRect &r, TPoint p) { return r.isValid() && r.contains(p.X, p.Y); }

}  // namespace

// --- entering, layout, leaving ---

void TfrmCanvas::mnuMultiUser2Click(QAction *Item)
{
    if (!Item)
        return;
    UserCount = int16_t(Item->data().toInt());
    if (FToolPosition == fpMulti) {  // another user count: only the layout changes
        LayoutMultiUser();
        return;
    }
    // Reached only when multi-user mode is not on yet. The early return above keeps a mere change
    // of the user count from storing fpMulti here, which would lose the position to go back to.
    ToolPosBeforeMulti = FToolPosition;
    if (FToolPosition == fpFloating && frmFloatMain) {
        Info.FloatingX = frmFloatMain->x();
        Info.FloatingY = frmFloatMain->y();
    }
    SetToolPosition(fpMulti);
    SetCurrNote(FCurrNote);
    SetEventKind(FEventKind);
}

// Runs on entry and again at every change of the user count, so it must both show what the new
// count needs and hide what the old one left. A count outside 2..4 changes nothing.
void TfrmCanvas::LayoutMultiUser()
{
    if (UserCount < 2 || UserCount > 4)
        return;
    QScreen *scr = QGuiApplication::primaryScreen();
    const QRect screen = scr ? scr->geometry() : QRect(0, 0, 1024, 768);
    const int W = Info.UseDual && scr ? scr->virtualGeometry().width() : screen.width();
    const int H = screen.height();
    HideFloatingRings();
    pnlTopBottom->hide();
    pnlLeftRight->hide();

    pnlLeftReturnSingle->move(0, 0);
    pnlRightReturnSingle->move(W - pnlRightReturnSingle->width(), 0);
    pnlMulti->setGeometry(0, H - pnlMulti->height(), W, pnlMulti->height());
    const TMultiLayout L = ComputeMultiLayout(W, H, UserCount);
    for (int n = 1; n <= 4; ++n) {
        const size_t i = size_t(n - 1);
        QWidget *panel = pnlUser[i];
        QWidget *sub = pnlUserSub[i];
        // Copied before the check below, so that a column without a user gets its empty zone too;
        // going from 4 users to 2 would otherwise leave two old zones that still accept strokes.
        UserZones[i] = L.Zones[i];
        if (L.PanelLeft[i] < 0) {
            panel->hide();
            sub->hide();
            continue;
        }
        panel->setGeometry(L.PanelLeft[i], 0, L.P, panel->height());
        ImageUser[i]->setGeometry(0, 0, L.P, panel->height());
        // Centres the tool group: a group 300 wide in a panel 480 wide starts at 90.
        sub->move((panel->width() - sub->width()) / 2, sub->y());
        panel->show();
        sub->show();
    }
    for (size_t k = 0; k < 3; ++k) {
        QWidget *sep = pnlSection[k];
        if (L.Separators[k] >= 0) {
            sep->setGeometry(L.Separators[k], 0, 1, H);
            sep->show();
            sep->raise();
        } else
            sep->hide();
    }
    // Needs the final places of pnlMulti, the panels and the tool groups, as it adds up their
    // positions; it must stay after the loop that sets them.
    ComputeUserButtonRects();

    // All four users are reset, whatever the count: the first table colour, width 1 and the
    // picture of figure kind 1. Choices made before a change of the user count are therefore lost.
    for (int n = 1; n <= 4; ++n) {
        const size_t i = size_t(n - 1);
        ChangeMultiPenKind(btnFigureUser[i], 1, 15 + n);
        SetUserPenColor(n, PenColorTable[0]);
        UserPenWidths[i] = 1;
        ChangeUserPenWidthRes(btnPenWidthUser[i], 1);
        // The property marks a picture that already has its filter; without it each new layout
        // would install one more.
        if (!ImageUser[i]->property("closesStrip").toBool()) {
            ImageUser[i]->installEventFilter(new TBackgroundClick(ImageUser[i], [this, n] { CloseUserStrip(n); }));
            ImageUser[i]->setProperty("closesStrip", true);
        }
    }
    SetPenTrans(ptNormal);
    // The zones were computed in unscaled screen pixels, so the board goes back to scale 1 to
    // match them.
    if (FBGScale != 1.0f)
        SetBGScale(1.0f);
    pb->setCursor(Info.ShowCursor ? scrivo::cursors::Get(crDotPen) : QCursor(Qt::BlankCursor));
    pnlMulti->show();
    pnlMulti->raise();
    pnlLeftReturnSingle->show();
    pnlLeftReturnSingle->raise();
    pnlRightReturnSingle->show();
    pnlRightReturnSingle->raise();
}

// Splits the width into equal whole columns. W = 1920 with 3 users gives P = 640, panels at 0, 640
// and 1280, and separators at 640 and 1280. With unusable input every PanelLeft stays -1, which
// the caller takes as no panel.
TfrmCanvas::TMultiLayout TfrmCanvas::ComputeMultiLayout(int W, int H, int Users)
{
    TMultiLayout L;
    L.PanelLeft.fill(-1);
    if (Users < 2 || Users > 4 || W <= 0 || H <= 0)
        return L;
    L.P = W / Users;
    for (int n = 1; n <= Users; ++n) {
        // The division drops the remainder: 1366 / 4 gives 341, so the last zone ends at column
        // 1363 and 1364 and 1365 stay free. With 2 users the right zone runs to the edge and takes
        // up an odd pixel.
        const int left = (n - 1) * L.P;
        L.PanelLeft[size_t(n - 1)] = left;
        // With 3 or 4 users the columns past the last zone belong to no user.
        const int right = (n == Users && Users == 2) ? W : left + L.P;
        // Both corner points belong to the rectangle, hence the - 1.
        L.Zones[size_t(n - 1)] = QRect(QPoint(left, 0), QPoint(right - 1, H - 1));
    }
    for (int k = 1; k < Users; ++k)
        L.Separators[size_t(k - 1)] = L.Zones[size_t(k - 1)].right() + 1;
    return L;
}

void TfrmCanvas::HideMultiUser()
{
    pnlMulti->hide();
    for (QWidget *w : pnlSection)
        w->hide();
    pnlLeftReturnSingle->hide();
    pnlRightReturnSingle->hide();
    // The strips are windows of their own, so hiding pnlMulti does not take them away. All four
    // are tried because the user count may have changed.
    for (int n = 1; n <= 4; ++n)
        CloseUserStrip(n);
}

void TfrmCanvas::ComputeUserButtonRects()
{
    // Users past the count keep invalid rectangles, which the hit test skips.
    UserButtonRects.fill(QRect());
    // The order of these rows is a contract with HitUserPanelButton, which turns the row number
    // back into the button's action.
    const std::array<TPngImageButton *, 4> TfrmCanvas::*rows[6] = {
        &TfrmCanvas::btnColorUser,    &TfrmCanvas::btnPenWidthUser, &TfrmCanvas::btnFigureUser,
        &TfrmCanvas::btnFigureUserUp, &TfrmCanvas::btnEraserUser,   &TfrmCanvas::btnRectEraserUser};
    for (int n = 1; n <= std::clamp(UserCount, 2, 4); ++n) {
        const size_t i = size_t(n - 1);
        for (int r = 0; r < 6; ++r) {
            const TPngImageButton *b = (this->*rows[r])[i];
            const int left = b->x() + pnlUserSub[i]->x() + pnlUser[i]->x();
            // The panel's offset is added only vertically, since LayoutMultiUser places pnlMulti
            // at x 0.
            const int top = b->y() + pnlUserSub[i]->y() + pnlUser[i]->y() + pnlMulti->y();
            // Four entries per row: the fifth row's button of user 3 (r = 4, i = 2) lands at index
            // 18, and 18 / 4 and 18 % 4 give both back.
            UserButtonRects[size_t(r * 4) + i] = QRect(left, top, b->width(), b->height());
        }
    }
}

bool TfrmCanvas::AnyMultiSlotDrawing() const
{
    return std::any_of(MultiSlots.begin(), MultiSlots.end(), [](const TMultiSlot &s) { return s.Drawing; });
}

// Finishes a stroke whose release did not arrive on the board, using the slot's last known point
// in place of the release point. The choice of call by kind mirrors the ActUp branch of
// PointerDispatchMulti, so a new kind of tool needs both. It does nothing for a slot that is not
// drawing.
void TfrmCanvas::EndMultiStroke(int Slot)
{
    TMultiSlot &ms = MultiSlots[size_t(Slot)];
    if (!ms.Drawing)
        return;
    if (TouchDrawing[size_t(Slot)]) {
        scrivo::Trace("input", QStringLiteral("slot %1: open multi-user stroke ended at its last point").arg(Slot));
        const TPoint p = LastPoints[size_t(Slot)];
        if (ms.Kind == ekAreaEraser)
            ApplyAreaRect(DownPoints[size_t(Slot)], p, false);
        else if (ms.Kind == ekFree || ms.Kind == ekBrush)
            PenUp(p.X, p.Y, ms.Kind, Slot, ms.Width);
        else
            ShapeUp(p.X, p.Y, ms.Kind, Slot, ms.Width, ms.Color);
        TouchDrawing[size_t(Slot)] = false;
    }
    ms.Drawing = false;
}

void TfrmCanvas::btnLeftReturnSingleClick()
{
    // An open stroke in slot 0 or 1 blocks leaving the mode altogether.
    if (MultiSlots[0].Drawing || MultiSlots[1].Drawing)
        return;
    // Strokes of the other slots end where they are rather than stay open.
    for (int s = 2; s < SlotCount; ++s)
        EndMultiStroke(s);
    // The range test relies on fpBottom to fpFloating standing together in the enum, with
    // fpFloating last. Anything outside it docks the bar at the bottom.
    const TToolPosition back = ToolPosBeforeMulti >= fpBottom && ToolPosBeforeMulti <= fpFloating ? ToolPosBeforeMulti
                                                                                                  : fpBottom;
    if (back == fpFloating)
        SetToolPosition(fpFloating);
    else
        DockToolBar(back);
}

// --- per-user tools ---

void TfrmCanvas::SetUserPenColor(int N, uint32_t c)
{
    if (N < 1 || N > 4)
        return;
    const size_t u = size_t(N - 1);
    // The colour is kept even if the table does not hold it; the button and the saved setting then
    // stay as they were.
    userPenColors_[u] = c;
    for (int i = 0; i < 16; ++i) {
        if (PenColorTable[size_t(i)] != c)
            continue;
        const QString n = QString::fromLatin1(PenColorImages.At(0, i));
        SetButtonImages(btnColorUser[u], n, n + "_OVER", QString(), n + "_DOWN");
        // The setting holds the index from 0 and the button's Tag counts from 1: the fourth colour
        // is stored as 3 and tagged 4. UserStripClick takes tags counted from 1 as well.
        int *const stored[4] = {&Info.User1PenColor, &Info.User2PenColor, &Info.User3PenColor, &Info.User4PenColor};
        *stored[u] = i;
        btnColorUser[u]->Tag = i + 1;
        break;
    }
    RefreshButtonHints();
    if (frmFloatMain)
        frmFloatMain->LoadHint();
    btnFigureClick(nullptr);
}

void TfrmCanvas::ChangeMultiPenKind(TPngImageButton *Btn, int Kind, int SelectorKind)
{
    if (Kind < 1 || Kind > 8)
        return;
    const QString base = QString::fromLatin1(kUserKindPictures[Kind - 1]);
    // The normal picture is the pressed one, which marks the figure as the user's current tool.
    SetButtonImages(Btn, base + "_down", base + "_Over", QString(), base + "_Down");
    // A selector outside the four user figures changes only the button's picture, not a user's
    // tool.
    if (SelectorKind < mkUserFigure1 || SelectorKind > mkUserFigure4)
        return;
    const size_t u = size_t(SelectorKind - mkUserFigure1);
    UserEventKinds[u] = kUserKinds[Kind - 1];
    // Choosing a figure replaces the area eraser, so its button goes back to the unpressed
    // picture; btnRectEraserUserClick does the reverse.
    SetButtonImages(btnRectEraserUser[u], "ERASERAREA", "ERASERAREA_Over", QString(), "ERASERAREA_Down");
}

// Changes only the picture on the button; no user's tool or eraser size is touched.
void TfrmCanvas::ChangeMultiUserEraser(TPngImageButton *Btn, int Kind, int /*SelectorKind*/)
{
    static const char *const names[4] = {"ERASERALL", "ERASER10", "ERASER20", "ERASER30"};
    if (Kind < 1 || Kind > 4)
        return;
    const QString n = QString::fromLatin1(names[Kind - 1]);
    SetButtonImages(Btn, n, n + "_Over", QString(), n + "_Down");
}

void TfrmCanvas::ChangeUserPenWidthRes(TPngImageButton *Btn, int iPenWidth)
{
    if (iPenWidth < 1 || iPenWidth > 10)
        return;
    const QString p = QStringLiteral("p%1").arg(iPenWidth);
    SetButtonImages(Btn, p, p + "_over", QString(), p + "_down");
}

// Kind carries both the sort of choice and the user, so each group of four constants must be
// consecutive. For mkUserPenWidth3 with Tag 5, u is 2: the third user gets width 5 and the picture
// p5. Colour and width tags are checked here, figure and eraser tags in the methods called.
void TfrmCanvas::UserStripClick(int Kind, int Tag)
{
    if (Kind >= mkUserColor1 && Kind <= mkUserColor4) {
        if (Tag >= 1 && Tag <= ColorTableSize)
            SetUserPenColor(Kind - mkUserColor1 + 1, PenColorTable[size_t(Tag - 1)]);
    } else if (Kind >= mkUserPenWidth1 && Kind <= mkUserPenWidth4) {
        const size_t u = size_t(Kind - mkUserPenWidth1);
        if (Tag >= 1 && Tag <= 10) {
            UserPenWidths[u] = Tag;
            ChangeUserPenWidthRes(btnPenWidthUser[u], Tag);
        }
    } else if (Kind >= mkUserFigure1 && Kind <= mkUserFigure4) {
        ChangeMultiPenKind(btnFigureUser[size_t(Kind - mkUserFigure1)], Tag, Kind);
    } else if (Kind >= mkUserEraser1 && Kind <= mkUserEraser4) {
        ChangeMultiUserEraser(btnEraserUser[size_t(Kind - mkUserEraser1)], Tag, Kind);
    }
}

// --- panel buttons and strips ---

TMenuStrip *TfrmCanvas::UserStrip(int N) const
{
    // The first user shares the ordinary frmMenu, so the numbers in the other names are one behind
    // N. The result is null for any other N, and callers must also expect a null form pointer.
    switch (N) {
    case 1: return frmMenu;
    case 2: return frmMenu_User1;
    case 3: return frmMenu_User2;
    case 4: return frmMenu_User3;
    default: return nullptr;
    }
}

void TfrmCanvas::CloseUserStrip(int N)
{
    if (TMenuStrip *s = UserStrip(N); s && s->isVisible())
        s->close();
}

void TfrmCanvas::UserStripButtonClick(TPngImageButton *Btn)
{
    // No strip opens while anyone is drawing, not only the user who pressed.
    if (!Btn || AnyMultiSlotDrawing())
        return;
    int n = 0, kind = 0;
    for (size_t u = 0; u < 4 && !n; ++u) {
        if (Btn == btnColorUser[u])
            kind = mkUserColor1 + int(u);
        else if (Btn == btnPenWidthUser[u])
            kind = mkUserPenWidth1 + int(u);
        else if (Btn == btnFigureUser[u] || Btn == btnFigureUserUp[u])
            kind = mkUserFigure1 + int(u);
        if (kind)
            n = int(u) + 1;
    }
    // For a button that belongs to no user n is still 0, and UserStrip gives null. This return is
    // what keeps n - 1 below from wrapping around.
    TMenuStrip *strip = UserStrip(n);
    if (!strip)
        return;
    const size_t u = size_t(n - 1);
    const int X = Btn->x() + pnlUser[u]->x() + pnlUserSub[u]->x();
    if (strip->isVisible()) {
        // Each user has one strip for all their buttons, and its left edge tells which button
        // opened it. At another x it is closed and opened again with the new kind.
        const bool same = strip->x() == X;
        strip->close();
        if (same)
            return;  // a second press closes the strip it opened
    }
    strip->SetMenuKind(kind);
    strip->show();
    // Placed after SetMenuKind and show(), so the height read is that of the current content. With
    // the panel at y 1000 and a strip 60 high, it goes to 940.
    strip->move(X, pnlMulti->y() - strip->height());
    strip->raise();
}

void TfrmCanvas::btnEraserUser1Click(TPngImageButton *Sender)
{
    if (!Sender || Sender->Tag < 1 || Sender->Tag > 4 || AnyMultiSlotDrawing())
        return;
    const int n = Sender->Tag;
    CloseUserStrip(n);
    const QRect zone = UserZones[size_t(n - 1)];
    // Clears the whole zone at once, and only this user's; the neighbours' drawings lie in other
    // zones.
    if (zone.isValid())
        EraseAll(zone);
}

void TfrmCanvas::btnRectEraserUserClick(int N)
{
    if (N < 1 || N > 4 || AnyMultiSlotDrawing())
        return;
    const size_t u = size_t(N - 1);
    CloseUserStrip(N);
    // Looked up before the kind is overwritten below, because the old kind tells which figure
    // button to show unpressed. If the area eraser was already chosen, nothing is found and the
    // button stays as it is.
    const auto *k = std::find(std::begin(kUserKinds), std::end(kUserKinds), UserEventKinds[u]);
    if (k != std::end(kUserKinds)) {
        const QString base = QString::fromLatin1(kUserKindPictures[k - std::begin(kUserKinds)]);
        SetButtonImages(btnFigureUser[u], base, base + "_Over", QString(), base + "_Down");
    }
    UserEventKinds[u] = ekAreaEraser;
    SetButtonImages(btnRectEraserUser[u], "ERASERAREA_down", "ERASERAREA_Over", QString(), "ERASERAREA_Down");
}

void TfrmCanvas::HitUserPanelButton(QPoint Screen)
{
    // The stored rectangles are in the board window's coordinates, so the screen point is
    // converted first.
    const QPoint p = mapFromGlobal(Screen);
    for (size_t r = 0; r < UserButtonRects.size(); ++r) {
        if (!UserButtonRects[r].isValid() || !UserButtonRects[r].contains(p))
            continue;
        const size_t u = r % 4;
        switch (r / 4) {
        case 0: UserStripButtonClick(btnColorUser[u]); break;
        case 1: UserStripButtonClick(btnPenWidthUser[u]); break;
        case 2: UserStripButtonClick(btnFigureUser[u]); break;
        case 3: UserStripButtonClick(btnFigureUserUp[u]); break;
        case 4: btnEraserUser1Click(btnEraserUser[u]); break;
        default: btnRectEraserUserClick(int(u) + 1); break;
        }
        return;
    }
    // No button was hit: a press on the bare panel closes that user's strip, as TBackgroundClick
    // does for mouse presses that reach the picture through Qt.
    for (int n = 1; n <= 4; ++n) {
        const QWidget *panel = pnlUser[size_t(n - 1)];
        if (panel->isVisible() && panel->geometry().translated(pnlMulti->pos()).contains(p)) {
            CloseUserStrip(n);
            return;
        }
    }
}

// --- pointer dispatch ---

void TfrmCanvas::PointerDispatchMulti(TPoint P, int Action, int Slot)
{
    // Each pointer has its own slot, and its stroke state is kept there, so several users can draw
    // at once without mixing their strokes.
    if (Slot < 0 || Slot >= SlotCount)
        return;
    const size_t s = size_t(Slot);
    TMultiSlot &ms = MultiSlots[s];
    const bool onBoard = P.X >= 0 && P.Y >= 0 && P.X < pb->width() && P.Y < pb->height();
    if (Action == ActDown) {
        EndMultiStroke(Slot);  // its last release was off the board
        // The press is judged by the widget under it, so a point beyond the board still reaches
        // the panels and strips.
        const QPoint screen = pb->mapToGlobal(QPoint(P.X, P.Y));
        QWidget *under = QApplication::widgetAt(screen);
        if (!under)
            return;
        if (under == pnlMulti || pnlMulti->isAncestorOf(under)) {
            HitUserPanelButton(screen);
            return;
        }
        if (auto *strip = qobject_cast<TMenuStrip *>(under->window())) {
            // Only the four user strips get the click; a press on another strip is swallowed by
            // the return below.
            for (int n = 1; n <= 4; ++n)
                if (strip == UserStrip(n))
                    strip->ClickAt(screen);
            return;
        }
        if (!onBoard || (under != ScrollBox1 && !ScrollBox1->isAncestorOf(under)))
            return;
        int n = 0;
        // The zone is looked up only at the press. It decides whose tool the stroke uses until it
        // ends.
        for (int z = 1; z <= 4 && !n; ++z)
            if (Contains(UserZones[size_t(z - 1)], P))
                n = z;
        if (!n)
            return;
        CloseUserStrip(n);
        const size_t u = size_t(n - 1);
        // The tool is copied into the slot, so a stroke keeps the kind, colour and width it began
        // with.
        ms = {.Kind = UserEventKinds[u], .Color = UserPenColor(n), .Width = UserPenWidths[u], .Drawing = true};
        if (ms.Kind == ekFree || ms.Kind == ekBrush) {
            PenDown(P.X, P.Y, ms.Kind, Slot, ms.Width, ms.Color);
        } else if (ms.Kind == ekAreaEraser) {
            TakeStrokeTool(Slot, ms.Kind);
            // The area eraser only remembers its two corners for now; the board is erased between
            // them at the release.
            DownPoints[s] = LastPoints[s] = P;
        } else {
            ShapeDown(P.X, P.Y, ms.Kind, Slot);
        }
        strokeTools_[s].PenWidth = ms.Width;  // the band shows the user's pen
        strokeTools_[s].PenColor = ms.Color;
        TouchDrawing[s] = true;
    } else if (Action == ActMove) {
        // No zone is tested here, so a stroke may run on into a neighbour's zone. Moves off the
        // board are skipped, and the stroke goes on when the pointer returns.
        if (!onBoard || !TouchDrawing[s] || !ms.Drawing)
            return;
        if (ms.Kind == ekFree || ms.Kind == ekBrush)
            PenMove(P.X, P.Y, ms.Kind, Slot);
        else if (ms.Kind == ekAreaEraser)
            LastPoints[s] = P;
        else
            ShapeMove(P.X, P.Y, ms.Kind, Slot);
    } else if (Action == ActUp) {
        if (!onBoard)
            return;  // the stroke stays open until a release on the board
        if (TouchDrawing[s] && ms.Drawing) {
            if (ms.Kind == ekFree || ms.Kind == ekBrush) {
                PenUp(P.X, P.Y, ms.Kind, Slot, ms.Width);
            } else if (ms.Kind == ekAreaEraser) {
                LastPoints[s] = P;
                ApplyAreaRect(DownPoints[s], P, false);
            } else {
                ShapeUp(P.X, P.Y, ms.Kind, Slot, ms.Width, ms.Color);
            }
        }
        // Both flags are cleared even if no stroke was open, so the slot starts clean at its next
        // press.
        TouchDrawing[s] = false;
        ms.Drawing = false;
    }
}
