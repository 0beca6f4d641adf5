/*
 * Builds and runs the full-screen window laid over the desktop, from its panels and pop-ups to its
 * closing. The constructor makes the widgets, timers and message handlers; the board then calls
 * FormSetting, which for Tag 2 takes the pointer hook, cursors and pen layout and otherwise places
 * only the capture and restore tools. Hook messages pass through WMHookMouse to desk_, which acts
 * on the window through its ports. Panel moves have to be followed by UpdateShapes, because the
 * window shows and takes input only within the shapes last sent. FormClose gives back the hook and
 * the cursors.
 */
#include "toolwindows/win_mode.h"

#include "platform/trace.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QSlider>
#include <QStyleHints>

#include "foundation/colors.h"
#include "foundation/messages_ids.h"
#include "foundation/smooth_pen.h"
#include "foundation/sysutils.h"
#include "foundation/texts.h"
#include "foundation/types.h"
#include "foundation/window_region.h"
#include "platform/resources.h"
#include "platform/x11/desk_hook.h"
#include "toolwindows/board_access.h"
#include "toolwindows/png_button.h"
#include "toolwindows/window_utils.h"

TfrmWinMode *frmWinMode = nullptr;

namespace {

constexpr int kPanelWidth = 84;
constexpr int kPanelHeight = 1080;
constexpr int kCollapsedStrip = 15;
constexpr int kColorPopupHeight = 576;
// In creation order: colour, width, eraser, erase all, capture, region capture, restore, 38 apart.
// PlaceTools later gives the last three new tops.
constexpr std::array<int, 7> kDesignTops = {471, 509, 547, 585, 623, 661, 699};

// A panel painted from a skin picture (or a plain colour); the press and
// release of the mouse on it go to the owner.
class TSkinPanel : public QWidget {
public:
    TSkinPanel(QWidget *parent, QColor color) : QWidget(parent), color_(color) {}
    void SetSkin(const QImage &skin)
    {
        skin_ = skin;
        // The outline found in the picture becomes the widget's mask; a null picture or an empty
        // outline leaves a plain rectangle. paintEvent stretches the picture over the panel but
        // the mask is not stretched, so the two agree only when picture and panel have the same
        // size.
        const QRegion outline = skin.isNull() ? QRegion() : BitmapToRegion(skin);
        if (outline.isEmpty())
            clearMask();
        else
            setMask(outline);
        update();
    }
    std::function<void()> OnPress;
    std::function<void()> OnRelease;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), color_);
        if (!skin_.isNull())
            p.drawImage(rect(), skin_);
    }
    void mousePressEvent(QMouseEvent *) override
    {
        if (OnPress)
            OnPress();
    }
    void mouseReleaseEvent(QMouseEvent *) override
    {
        if (OnRelease)
            OnRelease();
    }

private:
    QColor color_;
    QImage skin_;
};

QColor FromTColor(uint32_t c) { return PenColorToQColor(c, 255); }

TPngImageButton *MakeButton(QWidget *parent, int left, int top)
{
    return TPngImageButton::Make(parent, {.Name = QString(), .Left = left, .Top = top, .Width = 40, .Height = 36});
}

}  // namespace

TfrmWinMode::TfrmWinMode(int Tag)
    : TForm(QStringLiteral("TfrmWinMode"), nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      tag_(Tag)
{
    PickRegion = &TfrmWinMode::DefaultPickRegion;
    auto timer = [this](int ms, bool on) {
        auto *t = new QTimer(this);
        t->setInterval(ms);
        if (on)
            t->start();
        return t;
    };
    tmrTopMost = timer(1000, false);
    tmrMouseWait = timer(100, false);
    tmrCheckDblclick = timer(100, false);
    tmrSelCapture = timer(100, false);
    connect(tmrTopMost, &QTimer::timeout, this, [this] { tmrTopMostTimer(); });
    connect(tmrMouseWait, &QTimer::timeout, this, [this] { desk_.tmrMouseWaitTimer(); });
    connect(tmrCheckDblclick, &QTimer::timeout, this, [this] { desk_.tmrCheckDblclickTimer(); });
    connect(tmrSelCapture, &QTimer::timeout, this, [this] {
        // Stopped first, so that one start of the timer gives one capture, even if the capture
        // lets other events run.
        tmrSelCapture->stop();
        RunRegionCapture();
    });
    OnMessage(WM_HOOK_MOUSEDOWN, [this](TMessage &m) { WMHookMouse(m); });
    OnMessage(WM_HOOK_MOUSEMOVE, [this](TMessage &m) { WMHookMouse(m); });
    OnMessage(WM_HOOK_MOUSEUP, [this](TMessage &m) { WMHookMouse(m); });
    OnMessage(WM_REGION_CAPTURED, [this](TMessage &m) { WMRegionCaptured(m); });
    OnMessage(WM_CLOSE, [this](TMessage &) { CloseFromUser(); });
    // Raising this topmost window while a message box is open could cover the box.
    OnMessage(WM_ACTIVATE, [this](TMessage &) {
        if (!bShowMessageBox)
            raise();
    });
    FormCreate();
}

// After a normal close FormClose has already run. A window deleted without one still has to do it
// here, since the hook holds a callback that uses this object. The global is cleared only if it
// still points here, so another window's entry survives.
TfrmWinMode::~TfrmWinMode()
{
    if (!closing_)
        FormClose();
    if (frmWinMode == this)
        frmWinMode = nullptr;
}

void TfrmWinMode::FormCreate()
{
    setWindowTitle(QStringLiteral("Scrivo"));
    setAttribute(Qt::WA_TranslucentBackground);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    setFont(f);
    MakePanels();
    MakePopups();
    for (TPngImageButton *b : {btnCaptureL, btnCaptureR})
        b->LoadPictures(QStringLiteral("capture"), QStringLiteral("capture_over"), QStringLiteral("capture_Down"));
    for (TPngImageButton *b : {btnSelCaptureL, btnSelCaptureR})
        b->LoadPictures(QStringLiteral("regioncapture"), QStringLiteral("regioncapture_over"),
                        QStringLiteral("regioncapture_Down"));
    for (TPngImageButton *b : {btnRestoreL, btnRestoreR})
        b->LoadPictures(QStringLiteral("BlackBoard"), QStringLiteral("BlackBoard_over"),
                        QStringLiteral("BlackBoard_Down"));
    for (TPngImageButton *b : {btnEraseAllL, btnEraseAllR})
        b->LoadPictures(QStringLiteral("eraserall"), QStringLiteral("eraserall_over"),
                        QStringLiteral("eraserall_Down"));
    DeskEventMasters.Clear();
    DeskEventDetails.Clear();
    DeskPenPoints.Clear();
    DeskEraserPoints.Clear();
    const QSize ws = WorkingSize();
    resize(ws);
    // The ink layer has the window's size, so ink and window coordinates are the same. A new
    // QImage has undefined pixels, hence the fill.
    ink_ = QImage(ws, QImage::Format_ARGB32_Premultiplied);
    ink_.fill(Qt::transparent);
}

void TfrmWinMode::MakePanels()
{
    const QColor yellow = FromTColor(RGBColor(255, 255, 0));
    auto *left = new TSkinPanel(this, yellow);
    auto *right = new TSkinPanel(this, yellow);
    left->OnPress = [this] { Image1MouseDown(); };
    right->OnPress = [this] { Image2MouseDown(); };
    pnlToolL = left;
    pnlToolR = right;
    for (QWidget *p : {pnlToolL, pnlToolR})
        p->resize(kPanelWidth, kPanelHeight);
    // Pointers to the members, listed in the order of kDesignTops, let one loop create both sides.
    // The right offset mirrors the left: 84 - 40 - 12 = 32.
    std::array<TPngImageButton **, 7> l = {&btnColorL,   &btnPenWidthL,   &btnEraserL, &btnEraseAllL,
                                           &btnCaptureL, &btnSelCaptureL, &btnRestoreL};
    std::array<TPngImageButton **, 7> r = {&btnColorR,   &btnPenWidthR,   &btnEraserR, &btnEraseAllR,
                                           &btnCaptureR, &btnSelCaptureR, &btnRestoreR};
    for (size_t i = 0; i < l.size(); ++i) {
        *l[i] = MakeButton(pnlToolL, 12, kDesignTops[i]);
        *r[i] = MakeButton(pnlToolR, 32, kDesignTops[i]);
    }
    auto on = [this](TPngImageButton *b, void (TfrmWinMode::*handler)()) {
        connect(b, &TPngImageButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    on(btnColorL, &TfrmWinMode::btnColorLClick);
    on(btnColorR, &TfrmWinMode::btnColorRClick);
    on(btnPenWidthL, &TfrmWinMode::btnPenWidthLClick);
    on(btnPenWidthR, &TfrmWinMode::btnPenWidthRClick);
    for (TPngImageButton *b : {btnEraserL, btnEraserR})
        on(b, &TfrmWinMode::btnEraserLClick);
    for (TPngImageButton *b : {btnEraseAllL, btnEraseAllR})
        on(b, &TfrmWinMode::btnEraseAllRClick);
    for (TPngImageButton *b : {btnCaptureL, btnCaptureR})
        on(b, &TfrmWinMode::btnCaptureRClick);
    for (TPngImageButton *b : {btnSelCaptureL, btnSelCaptureR})
        on(b, &TfrmWinMode::btnSelCaptureRClick);
    for (TPngImageButton *b : {btnRestoreL, btnRestoreR})
        on(b, &TfrmWinMode::btnRestoreRClick);
}

void TfrmWinMode::MakePopups()
{
    pnlColor = new TSkinPanel(this, FromTColor(4227327));
    pnlColor->resize(40, kColorPopupHeight);
    for (size_t i = 0; i < ColorButtons.size(); ++i) {
        auto *b = MakeButton(pnlColor, 0, 0);
        ColorButtons[i] = b;
        connect(b, &TPngImageButton::clicked, this, [this](TPngImageButton *s) { PngImageButton1Click(s); });
    }
    pnlColor->hide();

    pnlPenWidth = new TSkinPanel(this, QColor(0xE4, 0xE8, 0xEE));
    pnlPenWidth->resize(40, 169);
    trPenWidth = new QSlider(Qt::Vertical, pnlPenWidth);
    // Range and value are set before the signal is connected, so that building the slider does not
    // run trPenWidthChangedValue.
    trPenWidth->setRange(1, 10);
    trPenWidth->setValue(1);
    trPenWidth->setGeometry(6, 4, 29, 162);
    connect(trPenWidth, &QSlider::valueChanged, this, [this](int v) { trPenWidthChangedValue(v); });
    pnlPenWidth->hide();

    auto *eraser = new TSkinPanel(this, FromTColor(RGBColor(180, 180, 180)));
    eraser->resize(DeskEraserWidth, DeskEraserHeight);
    eraser->SetSkin(scrivo::res::LoadPng(QStringLiteral("ERASER30")).scaled(DeskEraserWidth, DeskEraserHeight));
    eraser->OnRelease = [eraser] { eraser->hide(); };
    pnlEraser = eraser;
    pnlEraser->hide();
}

void TfrmWinMode::FormSetting()
{
    for (TPngImageButton *b : {btnCaptureL, btnCaptureR})
        b->SetHint(LangText("Hint", 902));
    for (TPngImageButton *b : {btnSelCaptureL, btnSelCaptureR})
        b->SetHint(LangText("Hint", 954));
    for (TPngImageButton *b : {btnRestoreL, btnRestoreR})
        b->SetHint(LangText("Hint", 958));
    for (TPngImageButton *b : {btnEraseAllL, btnEraseAllR})
        b->SetHint(LangText("Hint", 931));
    for (TPngImageButton *b : {btnEraserL, btnEraserR})
        b->SetHint(LangText("Hint", 962));
    for (TPngImageButton *b : {btnPenWidthL, btnPenWidthR})
        b->SetHint(LangText("Hint", 921));
    for (TPngImageButton *b : {btnColorL, btnColorR})
        b->SetHint(LangText("Hint", 963));
    desk_.NoteWidth = width();
    desk_.NoteHeight = height();
    scrivo::Trace("winmode", QStringLiteral("set up, kind %1").arg(tag_));
    if (tag_ == 2) {
        // A refused hook is only traced and the set-up goes on without it. The callback lets the
        // hook tell points on the panels from those elsewhere, which belong to the pen.
        if (!scrivo::x11::RunHook(Handle(), [this](QPoint p) { return OverPanels(p); }))
            scrivo::Trace("winmode", QStringLiteral("no hold on the pointer devices: the pen draws nothing"));
        desk_.SetPenCursors();
        SelectPenColor(Board ? Board->PenColor() : 0);
        SelectPenWidth(CurrentPenWidth);
        AlignBtnsForInteligent();
        ShowEraserState(EraserMode);
        if (const HWND pointer = FindSiblingPointerWindow())
            SendMessage(pointer, WM_DESKPEN_WINDOW, Handle(), 1);
    } else {
        AlignBtnsForWinMode();
    }
    const bool pen = tag_ == 2;
    static_cast<TSkinPanel *>(pnlToolL)->SetSkin(
        scrivo::res::LoadPng(pen ? QStringLiteral("winmodetoolbarL_B") : QStringLiteral("winmodetoolbarL_s")));
    static_cast<TSkinPanel *>(pnlToolR)->SetSkin(
        scrivo::res::LoadPng(pen ? QStringLiteral("winmodetoolbarR_B") : QStringLiteral("winmodetoolbarR_s")));
    desk_.DoubleClickTime = uint32_t(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    desk_.dFirstTime = 0;
    desk_.dSecondTime = 0;
    // PlaceTools has sent the shapes once, but the skins set since then may have changed the
    // panels' masks.
    UpdateShapes();
}

// The size to cover: the bounds of all screens together when UseDual is set and there is more than
// one, so two of 1920 x 1080 side by side give 3840 x 1080; otherwise the primary screen. Without
// a screen it is 336 x 1080, four panel widths.
QSize TfrmWinMode::WorkingSize() const
{
    const QScreen *primary = QGuiApplication::primaryScreen();
    if (!primary)
        return {kPanelWidth * 4, kPanelHeight};
    if (Info.UseDual && QGuiApplication::screens().size() > 1)
        return primary->virtualGeometry().size();
    return primary->geometry().size();
}

void TfrmWinMode::AlignBtnsForInteligent()
{
    SmoothPen = std::make_unique<TSmoothPen>(BoardPenPolicy);
    trPenWidth->setGeometry(6, 4, 29, 162);
    for (size_t i = 0; i < ColorButtons.size(); ++i) {
        // The array order is not the order on screen. Buttons 1 to 6 run downwards from 0 to 180,
        // 7 to 12 upwards from 396 to 216, and 13 to 16 upwards from 540 to 432, which fills the
        // 576 pixels without gap or overlap. Tag keeps the array index, not the slot.
        const int k = int(i) + 1;  // PngImageButtonk
        const int top = k <= 6 ? (k - 1) * 36 : (k <= 12 ? 216 + (12 - k) * 36 : 432 + (16 - k) * 36);
        TPngImageButton *b = ColorButtons[i];
        b->Tag = int(i);
        b->move(0, top);
        b->LoadPictures(QString::fromLatin1(PenColorImages.At(0, int(i))),
                        QString::fromLatin1(PenColorImages.At(4, int(i))),
                        QString::fromLatin1(PenColorImages.At(1, int(i))));
        b->SetHint(QString());
    }
    PlaceTools(true, 623, 661, 700);
}

void TfrmWinMode::AlignBtnsForWinMode() { PlaceTools(false, 545, 583, 622); }

// Both panels collapsed at the screen's sides; the pen tools shown or not;
// capture, region capture and back at those tops on both panels.
void TfrmWinMode::PlaceTools(bool penTools, int captureTop, int selCaptureTop, int restoreTop)
{
    const QSize ws = WorkingSize();
    // Centred also when the screen is lower than the panel: a height of 768 gives a top of -156,
    // and the tools, from 471 down, still fall on the screen. At a width of 1920 the right panel
    // starts at 1905 and the left one at -69, so 15 pixels of each remain visible.
    const int top = (ws.height() - kPanelHeight) / 2;
    pnlToolR->setGeometry(ws.width() - kCollapsedStrip, top, kPanelWidth, kPanelHeight);
    pnlToolL->setGeometry(kCollapsedStrip - kPanelWidth, top, kPanelWidth, kPanelHeight);
    for (TPngImageButton *b :
         {btnColorL, btnColorR, btnPenWidthL, btnPenWidthR, btnEraserL, btnEraserR, btnEraseAllL, btnEraseAllR})
        b->setVisible(penTools);
    for (TPngImageButton *b : {btnCaptureL, btnCaptureR})
        b->move(b->x(), captureTop);
    for (TPngImageButton *b : {btnSelCaptureL, btnSelCaptureR})
        b->move(b->x(), selCaptureTop);
    for (TPngImageButton *b : {btnRestoreL, btnRestoreR})
        b->move(b->x(), restoreTop);
    UpdateShapes();
}

// Only moves the panels; the caller has to send the shapes afterwards.
void TfrmWinMode::CollapseBoth()
{
    const int w = WorkingSize().width();
    pnlToolR->move(w - kCollapsedStrip, pnlToolR->y());
    pnlToolL->move(kCollapsedStrip - kPanelWidth, pnlToolL->y());
}

// Every contact collapses the panels; the shapes are sent again only when
// that changed something.
void TfrmWinMode::CollapsePanels()
{
    const QRegion before = PanelsRegion(true);
    CollapseBoth();
    pnlColor->hide();
    pnlPenWidth->hide();
    if (PanelsRegion(true) != before)
        UpdateShapes();
}

// The panels jump open: there is no slide on this system.
void TfrmWinMode::Image1MouseDown()
{
    // Opening one side closes the pop-ups and the other side, so one panel at most is open
    // afterwards.
    pnlColor->hide();
    pnlPenWidth->hide();
    pnlToolR->move(WorkingSize().width() - kCollapsedStrip, pnlToolR->y());
    pnlToolL->move(0, pnlToolL->y());
    UpdateShapes();
}

// The mirror of Image1MouseDown: at a width of 1920 the right panel moves from 1905 to 1836 and
// shows its full 84 pixels, while the left one goes back to -69.
void TfrmWinMode::Image2MouseDown()
{
    pnlColor->hide();
    pnlPenWidth->hide();
    pnlToolL->move(kCollapsedStrip - kPanelWidth, pnlToolL->y());
    pnlToolR->move(WorkingSize().width() - pnlToolR->width(), pnlToolR->y());
    UpdateShapes();
}

void TfrmWinMode::btnRestoreRClick() { BackToBoard(); }

void TfrmWinMode::BackToBoard()
{
    if (!Board)
        return;
    // Nothing may escape from here: CloseFromUser still has to tell the board afterwards, and Qt
    // does not support exceptions that leave an event handler.
    try {
        Board->SetClassState(csNoteDraw);
    } catch (...) {  // NOLINT(bugprone-empty-catch): a failed switch back is swallowed
    }
}

// Switches the board's state first, lets pending events run, and then tells the board that the
// mode is closed. Board is tested here again, since those events may have changed it. No member is
// used after the switch, so the rest does not depend on the window outliving them.
void TfrmWinMode::CloseFromUser()
{
    BackToBoard();
    QCoreApplication::processEvents();
    if (Board)
        SendMessage(Board->Handle(), WM_DESKMODE_CLOSED, 0, 0);
}

// A close by the window manager (Alt+F4, task bar) asks the board to take
// over; the board's own close() then ends the window.
void TfrmWinMode::closeEvent(QCloseEvent *e)
{
    if (e->spontaneous()) {
        e->ignore();
        CloseFromUser();
        return;
    }
    FormClose();
    e->accept();
}

void TfrmWinMode::FormClose()
{
    // Reached from closeEvent and, if that never came, from the destructor; closing_ keeps a
    // second call from giving up the hook and cursors again.
    if (tag_ == 2 && !closing_) {
        if (const HWND pointer = FindSiblingPointerWindow())
            SendMessage(pointer, WM_DESKPEN_WINDOW, Handle(), 1);
        scrivo::x11::KillHook();
        desk_.RestoreCursors();
    }
    closing_ = true;
    tmrMouseWait->stop();
    tmrCheckDblclick->stop();
    tmrSelCapture->stop();
    tmrTopMost->stop();
    SelCaptureBmp = QImage();
}

void TfrmWinMode::tmrTopMostTimer()
{
    // Only the plain window mode is brought to the front at each tick; for Tag 2 the timer has no
    // effect.
    if (tag_ == 1 && isVisible())
        raise();
}

void TfrmWinMode::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::ActivationChange) {
        if (isActiveWindow()) {
            if (!bShowMessageBox)
                raise();
        } else if (tag_ == 1) {
            // Window mode collapses its panels when the window loses activation. With Tag 2 that
            // is left to desk_, which has CollapsePanels among its ports.
            CollapsePanels();
        }
    }
    TForm::changeEvent(e);
}

// LParam carries the address of a hook record; its values are copied out at once and the record is
// not kept after the call. Only the three hook messages are bound to this handler, so whatever is
// neither down nor move is an up.
void TfrmWinMode::WMHookMouse(TMessage &m)
{
    if (m.LParam == 0)
        return;
    const auto *r = reinterpret_cast<const TMouseHookRecord *>(m.LParam);  // NOLINT(performance-no-int-to-ptr)
    const int x = r->X;
    const int y = r->Y;
    const uint32_t marker = r->ExtraInfo;
    if (m.Msg == WM_HOOK_MOUSEDOWN)
        desk_.MouseDown(x, y, marker);
    else if (m.Msg == WM_HOOK_MOUSEMOVE)
        desk_.MouseMove(x, y, marker);
    else
        desk_.MouseUp(x, y, marker);
}
