#include <QMessageBox>

#include "canvas/canvas.h"
#include "foundation/texts.h"
#include "toolwindows/float_main.h"
#include "toolwindows/window_utils.h"

void TfrmCanvas::SetMenuCaptions()
{
    const struct {
        QAction *Item;
        const char *Section;
        int Key;
    } captions[] = {
        {mnuNew, "Menu", 800},         {mnuOpen, "Menu", 801},       {mnuSave, "Menu", 802},
        {mnuSaveas, "Menu", 803},      {mnuSaveNote, "Menu", 804},   {mnuPrintNote, "Menu", 805},
        {mnuTools, "Menu", 806},       {mnuSpotlight, "Menu", 8061}, {mnuVk, "Menu", 8062},
        {mnuWarpScreen, "Menu", 8063}, {mnuPosition, "Menu", 807},   {mnuLeft, "Menu", 8071},
        {mnuRight, "Menu", 8072},      {mnuTop, "Menu", 8073},       {mnuBottom, "Menu", 8074},
        {mnuFloating, "Menu", 8075},   {mnuSwapMode, "Menu", 808},   {mnuConfig, "Menu", 810},
        {mnuClose, "Menu", 811},       {mnuSendFile, "Menu", 812},   {mnuMultiUser, "Menu", 813},
        {mnuMultiUser2, "Menu", 814},  {mnuMultiUser3, "Menu", 815}, {mnuMultiUser4, "Menu", 816},
        {mnuLanguage, "Menu", 817},    {mnuGesture, "Menu", 818},    {mnuCut, "Popup", 1300},
        {mnuCopy, "Popup", 1301},      {mnuPaste, "Popup", 1302},    {mnuDelete, "Popup", 1303},
        {mnuSelectAll, "Popup", 1304}, {mnuReset, "Popup", 1309},    {mnuBtF, "Popup", 1310},
        {mnuStB, "Popup", 1311},       {mnuBF, "Popup", 1312},       {mnuSB, "Popup", 1313},
        {mnuGroup, "Popup", 1314},     {mnuUngroup, "Popup", 1315}};
    for (const auto &c : captions)
        c.Item->setText(LangText(c.Section, c.Key));
    N8->setVisible(true);
    mnuSendFile->setVisible(true);
}

void TfrmCanvas::RefreshButtonHints()
{
    const auto both = [](TPngImageButton *a, TPngImageButton *b, const QString &h) {
        a->SetHint(h);
        b->SetHint(h);
    };
    both(btnWidth, btnWidthLR, LangText("Hint", 921));
    both(btnPenTrans, btnPenTransLR, LangText("Hint", 922));
    both(btnPrev, btnPrevLR, LangText("Hint", 934));
    both(btnNext, btnNextLR, LangText("Hint", 935));
    both(btnSelect, btnSelectLR, LangText("Hint", 936));
    both(btnPaperList, btnPaperListLR, LangText("Hint", 937));
    both(btnRec, btnRecLR, LangText("Hint", 938));
    both(btnStop, btnStopLR, LangText("Hint", 940));
    both(btnZoom, btnZoomLR, LangText("Hint", 941));
    both(btnUndo, btnUndoLR, LangText("Hint", 975));
    both(btnRedo, btnRedoLR, LangText("Hint", 976));

    // Buttons that show the option last chosen: the hint of that option, by Tag.
    const auto byTag = [](TPngImageButton *b, int maxTag, auto keyOf) {
        if (b->Tag >= 1 && b->Tag <= maxTag)
            b->SetHint(LangText("Hint", keyOf(b->Tag)));
    };
    const auto swap = [](int t) { return t == 1 ? 951 : 961; };
    const auto paper = [](int t) { return 900 + t; };
    const auto color = [](int t) { return t <= 16 ? 904 + t : 953; };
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

    // The floating ring leaves the topmost layer while the box is open.
    struct RingBelow {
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
    } ringBelow(FToolPosition == fpFloating && frmFloatMain && frmFloatMain->isVisible());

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
    Info.Language = item->data().toInt();
    DisplayMsg(LangText("Config", 318), 32, 0);
}
