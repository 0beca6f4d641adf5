/*
 * Supplies the board's texts in the chosen language: menu captions, button hints and message
 * boxes. Hints are set in two passes, first the fixed ones and then those that depend on the
 * option a button last took, read from its Tag. Message boxes take and return plain numbers, and
 * they lower the floating ring while they are open.
 */
#include <QMessageBox>

#include "canvas/canvas.h"
#include "foundation/texts.h"
#include "toolwindows/float_main.h"
#include "toolwindows/window_utils.h"

void TfrmCanvas::SetMenuCaptions()
{
    CaptionMainMenu();
    CaptionPopupMenu();
}

void TfrmCanvas::RefreshButtonHints()
{
    SetFixedButtonHints();

    // Buttons that show the option last chosen: the hint of that option, by Tag.
    const auto byTag = [](TPngImageButton *b, int maxTag, auto keyOf) {
        // A Tag outside the range keeps the hint it had, and the check also guards the table
        // lookups below, whose last index equals maxTag.
        if (b->Tag >= 1 && b->Tag <= maxTag)
            b->SetHint(LangText("Hint", keyOf(b->Tag)));
    };
    const auto swap = [](int t) { return t == 1 ? 951 : 961; };
    const auto paper = [](int t) { return 900 + t; };
    // Colours 1 to 16 have consecutive texts and 17 stands apart: Tag 3 gives 907, Tag 16 gives
    // 920, Tag 17 gives 953.
    const auto color = [](int t) { return t <= 16 ? 904 + t : 953; };
    // Tags start at 1, so entry 0 only fills the place: Tag 3 gives 924. A longer table needs a
    // larger limit in the byTag call as well.
    static const int figureKeys[] = {0, 923, 959, 924, 925, 926, 927, 928, 929, 930, 977};
    const auto figure = [](int t) { return figureKeys[t]; };
    static const int eraserKeys[] = {0, 931, 932, 933, 972, 973, 974};
    const auto eraser = [](int t) { return eraserKeys[t]; };
    static const int zoomKeys[] = {0, 955, 956, 952};
    const auto zoom = [](int t) { return zoomKeys[t]; };
    const auto select = [](int t) { return t == 1 ? 936 : 960; };
    for (TPngImageButton *b : {btnSwapMode, btnSwapModeLR})
        byTag(b, 2, swap);
    for (TPngImageButton *b : {btnPaper, btnPaperLR})
        byTag(b, 4, paper);
    for (TPngImageButton *b : {btnColor, btnColorLR})
        byTag(b, 17, color);
    byTag(btnFigure, 10, figure);
    byTag(btnFigureLR, 9, figure);
    for (TPngImageButton *b : {btnEraser, btnEraserLR})
        byTag(b, 6, eraser);
    for (TPngImageButton *b : {btnZoom, btnZoomLR})
        byTag(b, 3, zoom);
    for (TPngImageButton *b : {btnSelect, btnSelectLR})
        byTag(b, 2, select);
}

// The numbers for icon, buttons and result are those of the Win32 MessageBox, so callers compare
// with 1, 2, 6 and 7. An unknown button type shows OK alone.
int TfrmCanvas::DisplayMsg(const QString &Msg, int DlgType, int ButtonType)
{
    QMessageBox box(this);
    box.setWindowTitle(QStringLiteral("Scrivo"));
    box.setText(Msg);
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    switch (DlgType) {
    case 16: box.setIcon(QMessageBox::Critical); break;
    case 32: box.setIcon(QMessageBox::Question); break;
    case 48: box.setIcon(QMessageBox::Warning); break;
    case 64: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    switch (ButtonType) {
    case 1: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case 3: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
    case 4: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
    }
    box.setObjectName(QStringLiteral("DisplayMsgBox"));

    // The floating ring leaves the topmost layer while the box is open; one
    // already below (another modal window is open) stays there.
    struct RingBelow {
        // Remembered from the opening, so the destructor raises only a ring that this box lowered,
        // on whichever return is taken. A nested box finds the ring already down and leaves it
        // there.
        bool active;
        explicit RingBelow(bool a) : active(a)
        {
            if (active)
                SetTopmost(frmFloatMain, false);
        }
        ~RingBelow()
        {
            if (active)
                SetTopmost(frmFloatMain, true);
        }
    } ringBelow(FToolPosition == fpFloating && frmFloatMain && frmFloatMain->isVisible() && IsTopmost(frmFloatMain));

    switch (box.exec()) {
    case QMessageBox::Ok: return 1;
    case QMessageBox::Yes: return 6;
    case QMessageBox::No: return 7;
    default: return 2;
    }
}

void TfrmCanvas::mnuKORClick(QAction *item)
{
    item->setChecked(true);
    // The choice is only stored; captions are not rebuilt here. FormCreate selects the language
    // after reading the configuration.
    Info.Language = item->data().toInt();
    DisplayMsg(LangText("Config", 318), 32, 0);
}
