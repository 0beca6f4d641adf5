// The side panels' tools of the desktop window: colour and width pop-ups,
// eraser, erase all, capture and region capture.
#include <QDateTime>
#include <QScreen>
#include <QSlider>

#include "foundation/colors.h"
#include "foundation/smooth_pen.h"
#include "foundation/sysutils.h"
#include "foundation/texts.h"
#include "foundation/types.h"
#include "platform/x11/desk_hook.h"
#include "toolwindows/board_access.h"
#include "toolwindows/capture_rect.h"
#include "toolwindows/png_button.h"
#include "toolwindows/win_mode.h"
#include "toolwindows/window_utils.h"

namespace {

// Pairs a pen colour with the stem of its button pictures. Red is in the lowest byte: 255 is RED
// and 16711680 is BLUE.
struct TColorPictures {
    uint32_t Color;
    const char *Name;
};
constexpr std::array<TColorPictures, 16> kColorPictures = {{{0, "BLACK"},
                                                            {128, "Maroon"},
                                                            {32768, "GREEN"},
                                                            {32896, "Olive"},
                                                            {8388608, "Navy"},
                                                            {8388736, "PURPLE"},
                                                            {8421376, "Teal"},
                                                            {8421504, "Gray"},
                                                            {12632256, "Silver"},
                                                            {255, "RED"},
                                                            {65281, "Lime"},
                                                            {65535, "YELLOW"},
                                                            {16711680, "BLUE"},
                                                            {16711935, "Fuchsia"},
                                                            {16776960, "AQUA"},
                                                            {16777215, "WHITE"}}};

// These match the Win32 values for IDYES, IDNO, MB_ICONQUESTION, MB_YESNOCANCEL and MB_YESNO, and
// are used with Board->DisplayMsg.
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;
constexpr int kMsgQuestion = 32;
constexpr int kButtonsYesNoCancel = 3;
constexpr int kButtonsYesNo = 4;

// Mind the order: this takes pressed before hover, while LoadPictures takes hover before pressed.
void LoadSet(std::initializer_list<TPngImageButton *> buttons, const QString &normal, const QString &pressed,
             const QString &hover)
{
    for (TPngImageButton *b : buttons)
        b->LoadPictures(normal, hover, pressed);
}

}  // namespace

void TfrmWinMode::PlaceColorPopup(bool right)
{
    // The right-hand pop-up ends where the right panel begins: with the panel at x 1860 and a
    // pop-up 200 wide, left is 1660.
    const int left = right ? pnlToolR->x() - pnlColor->width() : pnlToolL->width();
    const QScreen *screen = this->screen();
    const int h = screen ? screen->geometry().height() : height();
    pnlColor->move(left, (h - pnlColor->height()) / 2);
    // Only one of the two pop-ups is open at a time; PlacePenWidthPopup hides this one in turn.
    pnlPenWidth->hide();
    pnlColor->show();
    pnlColor->raise();
    UpdateShapes();
}

void TfrmWinMode::btnColorLClick() { PlaceColorPopup(false); }
void TfrmWinMode::btnColorRClick() { PlaceColorPopup(true); }

void TfrmWinMode::PngImageButton1Click(TPngImageButton *Sender)
{
    // Tag is the index into PenColorTable. A missing sender becomes -1 and is dropped by the range
    // test.
    const int i = Sender ? Sender->Tag : -1;
    if (i < 0 || i >= int(ColorButtons.size()))
        return;
    const uint32_t color = PenColorTable[size_t(i)];
    SelectPenColor(color);
    // An existing pen gets the colour straight away; without one, InkDown sets it when it creates
    // the pen.
    if (SmoothPen)
        SmoothPen->PenColor = RGBToColor32(Color32Red(color), Color32Green(color), Color32Blue(color));
    pnlColor->hide();
    if (Board)
        Board->SetPenColor(color);
    // Picking a colour means going back to drawing, so the eraser is switched off. The mode and
    // its display are set separately, here and in the other handlers.
    EraserMode = false;
    ShowEraserState(false);
    UpdateShapes();
}

// A colour missing from the table is still stored for drawing, but the buttons keep their former
// pictures.
void TfrmWinMode::SelectPenColor(uint32_t Color)
{
    desk_.FPenColor = Color;
    for (const TColorPictures &c : kColorPictures) {
        if (c.Color != Color)
            continue;
        const QString name = QString::fromLatin1(c.Name);
        LoadSet({btnColorL, btnColorR}, name, name + QStringLiteral("_DOWN"), name + QStringLiteral("_OVER"));
        return;
    }
}

void TfrmWinMode::PlacePenWidthPopup(bool right)
{
    QWidget *panel = right ? pnlToolR : pnlToolL;
    const TPngImageButton *button = right ? btnPenWidthR : btnPenWidthL;
    const int left = right ? pnlToolR->x() - pnlPenWidth->width() : pnlToolL->width();
    pnlPenWidth->move(left, panel->y() + button->y());
    pnlColor->hide();
    pnlPenWidth->show();
    pnlPenWidth->raise();
    // Setting the slider must not count as a choice by the user: trPenWidthChangedValue would
    // switch the eraser off just because the pop-up opened.
    const QSignalBlocker quiet(trPenWidth);
    // The scale is reversed, and the handler uses the same formula to turn it back. With a maximum
    // of 10, width 3 gives 10 - 3 + 1 = 8, and 8 gives 3 again.
    trPenWidth->setValue(trPenWidth->maximum() - desk_.FPenWidth + 1);
    UpdateShapes();
}

void TfrmWinMode::btnPenWidthLClick() { PlacePenWidthPopup(false); }
void TfrmWinMode::btnPenWidthRClick() { PlacePenWidthPopup(true); }

// Slider value 10 stands for width 1, value 1 for width 10.
void TfrmWinMode::trPenWidthChangedValue(int Value)
{
    const int width = trPenWidth->maximum() - Value + 1;
    SelectPenWidth(width);
    CurrentPenWidth = width;
    if (Board)
        Board->ChangePenWidthRes();
    EraserMode = false;
    ShowEraserState(false);
}

// The width is stored even outside 1 to 10, but pictures are loaded only within that range.
void TfrmWinMode::SelectPenWidth(int Width)
{
    desk_.FPenWidth = Width;
    if (Width < 1 || Width > 10)
        return;
    const QString name = QStringLiteral("p%1").arg(Width);
    LoadSet({btnPenWidthL, btnPenWidthR}, name, name + QStringLiteral("_down"), name + QStringLiteral("_over"));
}

void TfrmWinMode::btnEraserLClick()
{
    EraserMode = !EraserMode;
    ShowEraserState(EraserMode);
}

// Updates both buttons and the desk pen but leaves EraserMode to the caller. With the eraser on,
// the buttons show the pen, which is what the next click returns to.
void TfrmWinMode::ShowEraserState(bool On)
{
    if (On)
        LoadSet({btnEraserL, btnEraserR}, QStringLiteral("FREEPen"), QStringLiteral("FREEPen_Down"),
                QStringLiteral("FreePen_Over"));
    else
        LoadSet({btnEraserL, btnEraserR}, QStringLiteral("ERASER30"), QStringLiteral("ERASER30_Down"),
                QStringLiteral("ERASER30_Over"));
    for (TPngImageButton *b : {btnEraserL, btnEraserR}) {
        b->Tag = On ? 1 : 0;
        b->SetHint(LangText("Hint", On ? 923 : 962));
    }
    desk_.EraserOn = On;
}

// Without confirmation switched on, or without a Board to ask, the ink is erased directly. Any
// answer other than Yes leaves everything as it was.
void TfrmWinMode::btnEraseAllRClick()
{
    if (Info.ConfirmAllEraser) {
        int answer = 0;
        bShowMessageBox = true;
        raise();
        try {
            answer = Board ? Board->DisplayMsg(LangText("Messages", 121), kMsgQuestion, kButtonsYesNo) : kIdYes;
        } catch (...) {
            // The flag and the topmost state are restored on this path too; otherwise a failed
            // question would leave bShowMessageBox set.
            bShowMessageBox = false;
            SetTopmost(this, true);
            raise();
            throw;
        }
        bShowMessageBox = false;
        SetTopmost(this, true);
        raise();
        if (answer != kIdYes)
            return;
    }
    ClearInk(QRegion(ink_.rect()));
    inkShape_ = QRegion();
    UpdateShapes();
    EraserMode = false;
    ShowEraserState(false);
    // The records are only marked as deleted; they stay in the list.
    for (TEventDetail *d : DeskEventDetails)
        d->Deleted = true;
}

void TfrmWinMode::btnCaptureRClick()
{
    if (Board)
        Board->DoCapture(tag_ == 2);
}

void TfrmWinMode::btnSelCaptureRClick()
{
    if (tag_ == 2) {
        // The hook stops and the normal cursors return before the region is picked.
        // RegionCaptureCancelled starts both again.
        scrivo::x11::KillHook();
        desk_.RestoreCursors();
    }
    CollapsePanels();
    RunRegionCapture();
}

// Hides the window, lets the desktop repaint for 100 ms, then picks.
void TfrmWinMode::RunRegionCapture()
{
    tmrTopMost->stop();
    hide();
    // Passing this as context drops the call if the window is destroyed during the wait.
    QTimer::singleShot(100, this, [this] { PickAfterHide(); });
}

// A missing picker or an exception counts as a cancelled capture. The window and its topmost timer
// come back in every case, before the result is looked at.
void TfrmWinMode::PickAfterHide()
{
    int result = 0;
    QImage picture;
    try {
        result = PickRegion ? PickRegion(picture) : 0;
    } catch (...) {
        result = 0;
    }
    show();
    tmrTopMost->start();
    if (result == 1) {
        // A null picture becomes an image of width 0, which SaveAndInsertRegion recognises and
        // skips. The message is posted, so the question is asked after this method has returned.
        SelCaptureBmp = picture.isNull() ? QImage(0, 0, QImage::Format_RGB32)
                                         : picture.convertToFormat(QImage::Format_RGB32);
        PostMessage(Handle(), WM_REGION_CAPTURED, 0, 0);
    } else {
        // The right button ends the capture as the question's Cancel does.
        RegionCaptureCancelled();
    }
}

int TfrmWinMode::DefaultPickRegion(QImage &picture)
{
    TCaptureRectForm form;
    const int result = form.ShowModal();
    // The deep copy gives the caller its own pixels, independent of the form that ends with this
    // method.
    if (result == 1)
        picture = form.RectBitmap.copy();
    return result;
}

void TfrmWinMode::WMRegionCaptured(TMessage &)
{
    if (!Board)
        return;
    // Yes and No both save and insert the region and differ only in what follows. Any other answer
    // discards the picture and puts the desktop window back.
    const int answer = Board->DisplayMsg(LangText("Messages", 135), kMsgQuestion, kButtonsYesNoCancel);
    if (answer == kIdYes) {
        SaveAndInsertRegion();
        tmrSelCapture->start();
    } else if (answer == kIdNo) {
        SaveAndInsertRegion();
        Board->SetClassState(csNoteDraw);
    } else {
        SelCaptureBmp = QImage();
        RegionCaptureCancelled();
    }
    unsetCursor();
}

// Board must not be null here; WMRegionCaptured tests it before calling. An empty picture or a
// failed save inserts nothing and leaves the captured state alone.
void TfrmWinMode::SaveAndInsertRegion()
{
    if (SelCaptureBmp.width() == 0)
        return;
    const QString file = TempDir + DateTimeStamp(QDateTime::currentDateTime()) + QStringLiteral(".jpg");
    if (!SaveBitmapAsJpeg(SelCaptureBmp, file))
        return;
    Board->AddImageFile(-1, -1, file);
    Board->SetSelCaptured(true);
}

void TfrmWinMode::RegionCaptureCancelled()
{
    // The window is placed before the hook starts, because OverPanels converts the hook's points
    // with the window's position.
    PlaceFullScreen();
    if (tag_ == 2) {
        scrivo::x11::RunHook(Handle(), [this](QPoint p) { return OverPanels(p); });
        desk_.SetPenCursors();
    }
    EraserMode = false;
    ShowEraserState(false);
}

void TfrmWinMode::PlaceFullScreen()
{
    setGeometry(QRect(QPoint(0, 0), WorkingSize()));
    SetTopmost(this, true);
    // SetTopmost shows again only a window that was visible, so a hidden one needs this call.
    show();
    raise();
}
