/*
 * Fills a frameless strip with one picture button per choice of a menu kind and passes clicks on
 * to the board. SetMenuKind throws away the old buttons, loads the hints and lays out new ones
 * through BuildButton, in an order that depends on the tool position. A button's Tag is its table
 * index plus 1, and ButtonClick interprets it by the current kind. The picture tables, the counts
 * in KindButtonCount and the cases in ButtonClick must therefore change together. Without a board
 * no buttons are built.
 */
#include "toolwindows/menu_strip.h"

#include <QEvent>

#include "foundation/texts.h"
#include "foundation/types.h"
#include "platform/resources.h"
#include "toolwindows/board_access.h"

namespace {

const char *const kPaper[] = {"AddNote",   "BlackBoard", "MusicNote", "EnglishNote", "ManuScript",
                              "GraphNote", "Office",     "Clipart",   "LoadImage"};
// Text numbers in section Hint, index for index with kPaper: Office at index 6 has 904. The order
// also matters to ButtonClick, where tags 7, 8 and 9 are Office, Clipart and LoadImage.
const int kPaperHints[] = {901, 946, 947, 948, 949, 950, 904, 903, 957};
const char *const kColor[] = {"BLACK",  "Maroon", "Green", "Olive",  "Navy", "Purple",  "Teal", "Gray",
                              "Silver", "Red",    "Lime",  "Yellow", "Blue", "Fuchsia", "Aqua", "White"};
const char *const kFigure[] = {"FREEPEN", "BRUSHPEN",    "LINE",   "RECTANGLE", "FillRectangle",
                               "ELLIPSE", "FillEllipse", "BARROW", "EARROW"};
const int kFigureHints[] = {923, 959, 924, 925, 926, 927, 928, 929, 930};
const char *const kEraser[] = {"ERASERALL", "ERASER_SELECT", "ERASERAREA"};
const char *const kZoom[] = {"ZoomIn", "ZoomOut", "ZoomRect", "Zoom100", "Zoom200", "Zoom300", "Zoom400"};
const int kZoomHints[] = {955, 956, 952, 942, 943, 944, 945};
const char *const kSelect[] = {"Select", "MoveAll"};
const char *const kWinMode[] = {"WinMode", "WINMODEInteligent"};
const char *const kFigureNoBrush[] = {"FREEPEN", "LINE",        "RECTANGLE", "FillRectangle",
                                      "ELLIPSE", "FillEllipse", "BARROW",    "EARROW"};
const char *const kUserEraser[] = {"ERASERALL", "ERASER10", "ERASER20", "ERASER30"};

bool InRange(int k, int first, int last) { return k >= first && k <= last; }
bool IsColorKind(int k) { return k == mkColor || InRange(k, mkUserColor1, mkUserColor4); }
bool IsWidthKind(int k) { return InRange(k, mkUserPenWidth1, mkUserPenWidth4) || k == mkPenWidth; }

// Normal picture of table index i of a kind.
QString NormalPicture(int kind, int i)
{
    // The index is not checked against the tables; it must stay below KindButtonCount for the
    // kind.
    if (kind == mkPaper)
        return kPaper[i];
    if (IsColorKind(kind))
        return kColor[i];
    if (kind == mkFigure)
        return kFigure[i];
    if (kind == mkEraser)
        return kEraser[i];
    if (kind == mkZoom)
        return kZoom[i];
    if (kind == mkSelect)
        return kSelect[i];
    if (kind == mkWinMode)
        return kWinMode[i];
    // Pen widths need no table: index 0 is p1 and index 9 is p10.
    if (IsWidthKind(kind))
        return QStringLiteral("p%1").arg(i + 1);
    if (InRange(kind, mkUserFigure1, mkUserFigure4))
        return kFigureNoBrush[i];
    if (InRange(kind, mkUserEraser1, mkUserEraser4))
        return kUserEraser[i];
    return {};
}

}  // namespace

TMenuStrip::TMenuStrip(const QString &className, bool userStrip)
    : TForm(className, nullptr, Qt::Tool | Qt::FramelessWindowHint), userStrip_(userStrip)
{
    resize(209, 78);
    img1 = new QLabel(this);
    img1->setObjectName(QStringLiteral("img1"));
    img1->setScaledContents(true);
    img1->setGeometry(rect());
    ApplyLanguageFont(this);
    img1->setPixmap(scrivo::res::LoadPixmap(QStringLiteral("topbottom_bg")));
}

int TMenuStrip::KindButtonCount(int kind, bool screenRecording, bool userStrip)
{
    if (kind == mkPaper || kind == mkFigure)
        return 9;
    if (IsColorKind(kind))
        return 16;
    if (kind == mkEraser)
        return 3;
    if (kind == mkZoom)
        return 7;
    if (kind == mkSelect)
        return 2;
    if (kind == mkWinMode)
        return screenRecording ? 1 : 2;
    // Tested before IsWidthKind, which accepts mkPenWidth too and would give a user strip 10
    // buttons.
    if (kind == mkPenWidth)
        return userStrip ? 0 : 10;
    if (IsWidthKind(kind))
        return 10;
    if (InRange(kind, mkUserFigure1, mkUserFigure4))
        return 8;
    if (InRange(kind, mkUserEraser1, mkUserEraser4))
        return 4;
    return 0;
}

void TMenuStrip::SetMenuKind(int kind)
{
    FMenuKind = kind;
    // The buttons are deleted at once, so pointers taken from Btns do not outlive a call.
    for (TPngImageButton *&b : Btns) {
        delete b;
        b = nullptr;
    }
    const bool screenRec = Board && Board->RecState() == rcScreenRecording;
    BtnCount = KindButtonCount(kind, screenRec, userStrip_);

    // Hints are stored by table index, not by slot, so they stay right when the column is built in
    // reverse. Entries left from a longer kind do no harm, as only indexes below BtnCount are
    // read.
    if (!userStrip_) {
        if (kind == mkPaper)
            for (int i = 0; i < 9; ++i)
                Hints[size_t(i)] = LangText("Hint", kPaperHints[i]);
        else if (IsColorKind(kind)) {
            for (int i = 0; i < 16; ++i)
                Hints[size_t(i)] = LangText("Hint", 905 + i);
            Hints[16] = LangText("Hint", 953);
        } else if (kind == mkFigure)
            for (int i = 0; i < 9; ++i)
                Hints[size_t(i)] = LangText("Hint", kFigureHints[i]);
        else if (kind == mkEraser)
            for (int i = 0; i < 3; ++i)
                Hints[size_t(i)] = LangText("Hint", 931 + i);
        else if (kind == mkZoom)
            for (int i = 0; i < 7; ++i)
                Hints[size_t(i)] = LangText("Hint", kZoomHints[i]);
        else if (kind == mkSelect) {
            Hints[0] = LangText("Hint", 936);
            Hints[1] = LangText("Hint", 960);
        } else if (kind == mkWinMode) {
            Hints[0] = LangText("Hint", 951);
            Hints[1] = LangText("Hint", 961);
        } else if (IsWidthKind(kind))
            for (int i = 0; i < 10; ++i)
                Hints[size_t(i)] = QString::number(i + 1);
        else
            Hints.fill(QString());  // the multi-user figure and eraser kinds show no hints
    }

    if (userStrip_)
        resize(40, BtnCount * 36);
    const TToolPosition pos = Board ? Board->ToolPosition() : fpNone;
    // At the bottom and in multi-user mode the first choice goes to the lowest slot. With 3
    // buttons, slot 2 gets tag 1 and index 0, and slot 0 gets tag 3 and index 2. At the top, left
    // and right the order runs downwards; other positions get no buttons.
    if (pos == fpBottom || pos == fpMulti) {
        for (int s = BtnCount - 1; s >= 0; --s)
            BuildButton(s, BtnCount - s, BtnCount - s - 1);
    } else if (pos == fpTop || pos == fpLeft || pos == fpRight) {
        for (int s = 0; s < BtnCount; ++s)
            BuildButton(s, s + 1, s);
    }
    img1->setGeometry(rect());
}

void TMenuStrip::BuildButton(int slot, int tag, int index)
{
    // The extra 8 pixels are a margin of 4 above and below the column: 3 buttons make a height of
    // 116, and the last one covers 76 to 112.
    resize(40, BtnCount * 36 + 8);
    auto *b = new TPngImageButton(this);
    Btns[size_t(slot)] = b;
    b->setGeometry(0, slot * 36 + 4, 40, 36);
    b->Tag = tag;
    connect(b, &TPngImageButton::clicked, this, &TMenuStrip::ButtonClick);
    const QString normal = NormalPicture(FMenuKind, index);
    // GraphNote uses its normal picture when pressed too, and the colour kinds do so for hover;
    // the others take the _down and _over names.
    const QString pressed = (FMenuKind == mkPaper && normal == QLatin1String("GraphNote")) ? normal : normal + "_down";
    const QString hover = IsColorKind(FMenuKind) ? normal : normal + "_over";
    QString disabled;
    if (FMenuKind == mkSelect)
        disabled = index == 0 ? QStringLiteral("Select") : QStringLiteral("MoveAll_dis");
    b->LoadPictures(normal, hover, pressed, disabled);
    b->SetHint(userStrip_ ? QString() : Hints[size_t(index)]);
    // Tag 2 is MoveAll. Unless the language is Korean (1042), it is enabled only when the current
    // page's entry in NoteList starts with a lower-case d or w. CurrNote counts from 1, and
    // value() returns an empty string for an index outside the list, which disables the button.
    if (FMenuKind == mkSelect && tag == 2 && LanguageID != 1042 && Board) {
        const QString page = NoteList.value(Board->CurrNote() - 1);
        b->setEnabled(page.startsWith('d') || page.startsWith('w'));
    }
    b->show();
}

void TMenuStrip::ButtonClick(TPngImageButton *sender)
{
    const int t = sender->Tag;
    if (Board) {
        switch (FMenuKind) {
        case mkPaper:
            if (t >= 1 && t <= 6)
                Board->LoadNote(t);
            else if (t == 7)
                Board->DocumentPrint();
            else if (t == 8)
                Board->OpenClipart();
            else if (t == 9)
                Board->LoadImage();
            break;
        case mkZoom: Board->SetZoom(t); break;
        case mkWinMode: Board->SetWindowMode(t); break;
        case mkColor:
            // The bounds test guards the table access, since tags start at 1 and the table at 0.
            if (t >= 1 && t <= ColorTableSize)
                Board->SetPenColor(PenColorTable[size_t(t - 1)]);
            break;
        case mkFigure: Board->ChangePenKind(t); break;
        case mkEraser: Board->ChangeEraser(t); break;
        case mkSelect: Board->SetSelect(t); break;
        case mkPenWidth:
            // Set first, because ChangePenWidthRes takes no argument for the new width.
            CurrentPenWidth = t;
            Board->ChangePenWidthRes();
            break;
        default:
            // Relies on the user kinds being numbered without a gap, 8 to 23; the board receives
            // the kind to tell users and tools apart.
            if (InRange(FMenuKind, mkUserColor1, mkUserEraser4))
                Board->UserStripClick(FMenuKind, t);
            break;
        }
    }
    // The strip closes after any click, even when no board took it.
    close();
}

bool TMenuStrip::ClickAt(const QPoint &screen)
{
    for (int s = 0; s < BtnCount; ++s) {
        TPngImageButton *b = Btns[size_t(s)];
        // A slot is null when the tool position got no buttons although BtnCount is set. Button
        // rectangles are compared in screen coordinates, so a point in the 4 pixel margin hits
        // nothing.
        if (b && QRect(b->mapToGlobal(QPoint(0, 0)), b->size()).contains(screen)) {
            ButtonClick(b);
            return true;
        }
    }
    return false;
}

bool TMenuStrip::event(QEvent *e)
{
    // A strip normally closes when its window loses activation. In multi-user mode it stays open,
    // so that working in another window does not dismiss it.
    if (e->type() == QEvent::WindowDeactivate && isVisible() && !(Board && Board->ToolPosition() == fpMulti))
        close();
    return TForm::event(e);
}
