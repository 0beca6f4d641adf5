// The buttons of the docked bars: presses of the grouped buttons (a short
// press runs the group's command, a press held 300 ms opens its strip), the
// drop arrows that open the strips at once, and the menu pictures.
#include <QCursor>
#include <QMouseEvent>
#include <algorithm>

#include "canvas/canvas.h"
#include "toolwindows/menu.h"

namespace {

using C = TfrmCanvas;

// Press and release of the grouped buttons, and the click of the menu pictures:
// the picture button itself only reports clicks.
class TBarPressFilter : public QObject {
public:
    // The canvas is the QObject parent and so deletes the filter. The list of vertical buttons is
    // copied, because an initializer_list does not keep its elements alive.
    TBarPressFilter(TfrmCanvas *canvas, std::initializer_list<TPngImageButton *> vertical)
        : QObject(canvas), canvas_(canvas), vertical_(vertical)
    {
    }

protected:
    // Watches the events and returns false throughout, so the buttons still handle them and emit
    // clicked.
    bool eventFilter(QObject *o, QEvent *e) override
    {
        const auto type = e->type();
        // Qt reports the second press of a quick pair as a double click instead of a press.
        // Without that type here, the second press would not be noted and its release would act on
        // old state.
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
            type != QEvent::MouseButtonDblClick)
            return false;
        const Qt::MouseButton button = static_cast<QMouseEvent *>(e)->button();
        // The menu pictures are plain labels without a clicked signal, so a left release on them
        // is turned into img1Click here.
        if (o == canvas_->img1 || o == canvas_->img2) {
            if (type == QEvent::MouseButtonRelease && button == Qt::LeftButton)
                canvas_->img1Click(o);
            return false;
        }
        // Membership in the list, not the position of the bar, chooses the handlers, which is how
        // btnSelectLR comes to use the horizontal ones.
        const bool vertical = std::find(vertical_.begin(), vertical_.end(), o) != vertical_.end();
        const bool press = type != QEvent::MouseButtonRelease;
        if (vertical)
            press ? canvas_->btnPaperLRMouseDown(o, button) : canvas_->btnPaperLRMouseUp(o, button);
        else
            press ? canvas_->btnPaperMouseDown(o, button) : canvas_->btnPaperMouseUp(o, button);
        return false;
    }

private:
    TfrmCanvas *canvas_;
    std::vector<TPngImageButton *> vertical_;  // the rest are on the horizontal bar
};

bool Horizontal(TToolPosition p) { return p == fpBottom || p == fpTop; }
bool Vertical(TToolPosition p) { return p == fpLeft || p == fpRight; }

}  // namespace

// Wires presses, arrows and strips. It needs the bars and tmrBtn to exist already and should run
// once, as repeated connections would repeat each command.
void TfrmCanvas::ConnectBarButtons()
{
    // btnSelectLR takes the handlers of the horizontal bar, as the form binds it.
    const std::initializer_list<TPngImageButton *> horizontal = {btnPaper, btnSwapMode, btnColor,   btnFigure,
                                                                 btnEraser, btnSelect,  btnZoom,    btnSelectLR};
    const std::initializer_list<TPngImageButton *> vertical = {btnPaperLR,  btnSwapModeLR, btnColorLR,
                                                               btnFigureLR, btnEraserLR,   btnZoomLR};
    auto *filter = new TBarPressFilter(this, vertical);
    for (TPngImageButton *b : horizontal)
        b->installEventFilter(filter);
    for (TPngImageButton *b : vertical)
        b->installEventFilter(filter);
    img1->installEventFilter(filter);
    img2->installEventFilter(filter);
    connect(tmrBtn, &QTimer::timeout, this, &TfrmCanvas::tmrBtnTimer);

    // Adapts the signal, which carries the button, to handlers that take a QObject pointer, so
    // they receive the clicked button as Sender.
    const auto click = [this](TPngImageButton *b, void (TfrmCanvas::*f)(QObject *)) {
        connect(b, &TPngImageButton::clicked, this, [this, f](TPngImageButton *s) { (this->*f)(s); });
    };
    // The horizontal arrows can share one handler because their tags name the strip and their x
    // gives its place. The vertical ones have a handler each, since their strips start at
    // different heights.
    for (TPngImageButton *b : {btnNoteUp, btnSwapModeUp, btnColorUp, btnFigureUp, btnEraserUp, btnSelUp, btnZoomUp})
        click(b, &C::btnNoteUpClick);
    click(btnNoteUpLR, &C::btnNoteUpLRClick);
    click(btnSwapModeUpLR, &C::btnSwapModeUpLRClick);
    click(btnColorUpLR, &C::btnColorUpLRClick);
    click(btnFigureUpLR, &C::btnFigureUpLRClick);
    click(btnEraserUpLR, &C::btnEraserUpLRClick);
    click(btnSelUpLR, &C::btnSelUpLRClick);
    click(btnZoomUpLR, &C::btnZoomUpLRClick);
    // For the pen width the main button opens the strip too, just as its arrow does.
    for (TPngImageButton *b : {btnWidth, btnPenWidthUp, btnWidthLR, btnPenWidthUpLR})
        click(b, &C::btnPenWidthUpClick);
    click(btnColor, &C::btnColorClick);
    click(btnPaperList, &C::btnPaperListClick);
    click(btnPaperListLR, &C::btnPaperListClick);
}

// --- press, release, long press ---

void TfrmCanvas::btnPaperMouseDown(QObject *Sender, Qt::MouseButton Button)
{
    if (Button != Qt::LeftButton || IsAnyTouchDrawing())
        return;
    ClickedBtn = qobject_cast<TPngImageButton *>(Sender);
    tmrBtn->start();
    bBtnClick = false;
}

void TfrmCanvas::btnPaperLRMouseDown(QObject *Sender, Qt::MouseButton Button) { btnPaperMouseDown(Sender, Button); }

void TfrmCanvas::btnPaperMouseUp(QObject *Sender, Qt::MouseButton Button) { ShortPress(Sender, Button, false); }

void TfrmCanvas::btnPaperLRMouseUp(QObject *Sender, Qt::MouseButton Button) { ShortPress(Sender, Button, true); }

// The release: unless the long press opened the strip, the command of the
// group by the name of the button pressed, with the released button as Sender.
void TfrmCanvas::ShortPress(QObject *Sender, Qt::MouseButton Button, bool VerticalBar)
{
    if (Button != Qt::LeftButton || IsAnyTouchDrawing())
        return;
    // Stopping the timer first keeps a short press from opening the strip after its command has
    // run.
    tmrBtn->stop();
    // bBtnClick is true when the timer has already fired, so the release that ends a long press
    // runs no command.
    if (bBtnClick || !ClickedBtn)
        return;
    // clang-format off
    static const struct { const char *Name; void (TfrmCanvas::*Command)(QObject *); } commands[] = {
        {"btnPaper", &C::btnPaperClick},   {"btnColor", &C::btnColorClick},   {"btnFigure", &C::btnFigureClick},
        {"btnEraser", &C::btnEraserClick}, {"btnZoom", &C::btnZoomClick},     {"btnSelect", &C::btnSelectClick},
        {"btnSwapMode", &C::btnSwapModeClick},
    };
    // clang-format on
    const QString name = ClickedBtn->objectName();
    // The vertical bar adds LR to the name compared: a release of btnPaperLR matches the btnPaper
    // row.
    for (const auto &r : commands)
        if (name == QLatin1String(r.Name) + (VerticalBar ? QStringLiteral("LR") : QString()))
            (this->*r.Command)(Sender);
}

// The button has been held long enough, so its strip opens. With the tools neither docked across
// nor down the side, nothing opens.
void TfrmCanvas::tmrBtnTimer()
{
    // Stopped here so that holding the button longer does not fire it again.
    tmrBtn->stop();
    // Set before the checks below, so the release is swallowed even if no strip can be shown.
    bBtnClick = true;
    if (!ClickedBtn || !frmMenu)
        return;
    const QString name = ClickedBtn->objectName();
    // The kind is looked up by name because the tags of these buttons hold the current option, not
    // the menu kind.
    if (Horizontal(FToolPosition)) {
        static const std::pair<const char *, int> kinds[] = {
            {"btnPaper", mkPaper}, {"btnColor", mkColor},   {"btnFigure", mkFigure},   {"btnEraser", mkEraser},
            {"btnZoom", mkZoom},   {"btnSelect", mkSelect}, {"btnSwapMode", mkWinMode}};
        for (const auto &[n, kind] : kinds)
            if (name == QLatin1String(n))
                OpenBarStrip(kind, ClickedBtn, 0, true);
    } else if (Vertical(FToolPosition)) {
        static const std::pair<const char *, void (TfrmCanvas::*)(QObject *)> arrows[] = {
            {"btnPaperLR", &C::btnNoteUpLRClick},   {"btnColorLR", &C::btnColorUpLRClick},
            {"btnFigureLR", &C::btnFigureUpLRClick}, {"btnEraserLR", &C::btnEraserUpLRClick},
            {"btnZoomLR", &C::btnZoomUpLRClick},     {"btnSelectLR", &C::btnSelUpLRClick},
            {"btnSwapModeLR", &C::btnSwapModeUpLRClick}};
        for (const auto &[n, arrow] : arrows)
            if (name == QLatin1String(n))
                (this->*arrow)(ClickedBtn);
    }
}

// --- drop arrows ---

void TfrmCanvas::OpenBarStrip(int Kind, const TPngImageButton *Pressed, int VerticalTop, bool HorizontalBar)
{
    if (!frmMenu || !Kind)
        return;
    // The kind is set before the size is read, because the size decides the place below.
    frmMenu->SetMenuKind(Kind);
    const QSize size = frmMenu->size();
    if (HorizontalBar && Horizontal(FToolPosition) && Pressed) {
        const QRect bar = pnlTopBottom->geometry();
        // Above a bottom bar or right below a top bar: with the bar at y = 1035 and a strip 60
        // high, the strip starts at 975; under a top bar it starts at 45.
        const int top = FToolPosition == fpBottom ? bar.top() - size.height() : bar.height();
        frmMenu->move(bar.left() + Pressed->x(), top);
    } else if (!HorizontalBar && Vertical(FToolPosition)) {
        const QRect bar = pnlLeftRight->geometry();
        // Beside a left bar the strip starts at x = 49. For a right bar it ends where the bar
        // begins.
        const int left = FToolPosition == fpLeft ? bar.width() : bar.left() - size.width();
        frmMenu->move(left, VerticalTop);
    }
    // If neither branch applied, the strip is shown where it last stood.
    frmMenu->show();
    frmMenu->raise();
}

// Serves all horizontal arrows except the pen width one. A tag of 0 opens nothing, as OpenBarStrip
// refuses that kind.
void TfrmCanvas::btnNoteUpClick(QObject *Sender)
{
    auto *b = qobject_cast<TPngImageButton *>(Sender);
    if (!b || IsAnyTouchDrawing())
        return;
    OpenBarStrip(b->Tag, b, 0, true);
}

// Works for both bars: the height, the vertical arrow's y less 40 (246 - 40 = 206), is used just
// when the bar stands at the side.
void TfrmCanvas::btnPenWidthUpClick(QObject *Sender)
{
    if (IsAnyTouchDrawing())
        return;
    const bool horizontal = !Vertical(FToolPosition);
    OpenBarStrip(mkPenWidth, qobject_cast<TPngImageButton *>(Sender), btnPenWidthUpLR->y() - 40, horizontal);
}

void TfrmCanvas::btnNoteUpLRClick(QObject *)
{
    if (!IsAnyTouchDrawing())
        OpenBarStrip(mkPaper, nullptr, 0, false);
}

void TfrmCanvas::btnColorUpLRClick(QObject *)
{
    if (!IsAnyTouchDrawing())
        OpenBarStrip(mkColor, nullptr, 0, false);
}

void TfrmCanvas::btnFigureUpLRClick(QObject *)
{
    if (!IsAnyTouchDrawing())
        OpenBarStrip(mkFigure, nullptr, 180, false);
}

// Taken from the arrow's own place, so it follows a change in kBarButtons: 376 - 40 = 336.
void TfrmCanvas::btnEraserUpLRClick(QObject *)
{
    if (!IsAnyTouchDrawing())
        OpenBarStrip(mkEraser, nullptr, btnEraserUpLR->y() - 40, false);
}

// This strip starts further above its arrow than the eraser's: 579 - 110 = 469.
void TfrmCanvas::btnZoomUpLRClick(QObject *)
{
    if (!IsAnyTouchDrawing())
        OpenBarStrip(mkZoom, nullptr, btnZoomUpLR->y() - 110, false);
}

void TfrmCanvas::btnSelUpLRClick(QObject *)
{
    if (!IsAnyTouchDrawing())
        OpenBarStrip(mkSelect, nullptr, btnSelUpLR->y() - 40, false);
}

// Level with the main button at y = 116, not with the arrow below it.
void TfrmCanvas::btnSwapModeUpLRClick(QObject *)
{
    if (!IsAnyTouchDrawing())
        OpenBarStrip(mkWinMode, nullptr, btnSwapModeLR->y(), false);
}

// --- grouped buttons' commands ---

void TfrmCanvas::btnZoomClick(QObject *Sender)
{
    auto *b = qobject_cast<TPngImageButton *>(Sender);
    if (!b)
        return;
    if (b->Tag == 1 || b->Tag == 2)
        SetZoom(b->Tag);
    else if (b->Tag == 3)
        SetEventKind(ekZoomRect);
}

// Repeats the eraser last chosen, which ChangeEraser keeps in the tags of both twins.
void TfrmCanvas::btnEraserClick(QObject *Sender)
{
    if (auto *b = qobject_cast<TPngImageButton *>(Sender))
        ChangeEraser(b->Tag);
}

// popup returns at once instead of waiting for a choice, so the event filter that called this is
// not held up.
void TfrmCanvas::img1Click(QObject *)
{
    if (!IsAnyTouchDrawing())
        pm1->popup(QCursor::pos());
}
