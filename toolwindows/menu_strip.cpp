#include "toolwindows/menu_strip.h"

#include <QEvent>

#include "canvas/canvas.h"
#include "foundation/texts.h"
#include "foundation/types.h"
#include "platform/resources.h"

namespace {

const char *const kPaper[] = {"AddNote", "BlackBoard", "MusicNote", "EnglishNote", "ManuScript",
                              "GraphNote", "Office", "Clipart", "LoadImage"};
const int kPaperHints[] = {901, 946, 947, 948, 949, 950, 904, 903, 957};
const char *const kColor[] = {"BLACK", "Maroon", "Green", "Olive", "Navy", "Purple", "Teal", "Gray",
                              "Silver", "Red", "Lime", "Yellow", "Blue", "Fuchsia", "Aqua", "White"};
const char *const kFigure[] = {"FREEPEN", "BRUSHPEN", "LINE", "RECTANGLE", "FillRectangle",
                               "ELLIPSE", "FillEllipse", "BARROW", "EARROW"};
const int kFigureHints[] = {923, 959, 924, 925, 926, 927, 928, 929, 930};
const char *const kEraser[] = {"ERASERALL", "ERASER_SELECT", "ERASERAREA"};
const char *const kZoom[] = {"ZoomIn", "ZoomOut", "ZoomRect", "Zoom100", "Zoom200", "Zoom300", "Zoom400"};
const int kZoomHints[] = {955, 956, 952, 942, 943, 944, 945};
const char *const kSelect[] = {"Select", "MoveAll"};
const char *const kWinMode[] = {"WinMode", "WINMODEInteligent"};
const char *const kFigureNoBrush[] = {"FREEPEN", "LINE", "RECTANGLE", "FillRectangle",
                                      "ELLIPSE", "FillEllipse", "BARROW", "EARROW"};
const char *const kUserEraser[] = {"ERASERALL", "ERASER10", "ERASER20", "ERASER30"};

bool IsColorKind(int k) { return k == 2 || (k >= 8 && k <= 11); }
bool IsWidthKind(int k) { return (k >= 12 && k <= 15) || k == 24; }

// Normal picture of table index i of a kind.
QString NormalPicture(int kind, int i)
{
    if (kind == 1) return kPaper[i];
    if (IsColorKind(kind)) return kColor[i];
    if (kind == 3) return kFigure[i];
    if (kind == 4) return kEraser[i];
    if (kind == 5) return kZoom[i];
    if (kind == 6) return kSelect[i];
    if (kind == 7) return kWinMode[i];
    if (IsWidthKind(kind)) return QStringLiteral("p%1").arg(i + 1);
    if (kind >= 16 && kind <= 19) return kFigureNoBrush[i];
    if (kind >= 20 && kind <= 23) return kUserEraser[i];
    return {};
}

} // namespace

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
    switch (kind) {
    case 1: return 9;
    case 2: case 8: case 9: case 10: case 11: return 16;
    case 3: return 9;
    case 4: return 3;
    case 5: return 7;
    case 6: return 2;
    case 7: return screenRecording ? 1 : 2;
    case 12: case 13: case 14: case 15: return 10;
    case 16: case 17: case 18: case 19: return 8;
    case 20: case 21: case 22: case 23: return 4;
    case 24: return userStrip ? 0 : 10;
    default: return 0;
    }
}

void TMenuStrip::SetMenuKind(int kind)
{
    FMenuKind = kind;
    for (TPngImageButton *&b : Btns) {
        delete b;
        b = nullptr;
    }
    const bool screenRec = frmCanvas && frmCanvas->RecState() == rcScreenRecording;
    BtnCount = KindButtonCount(kind, screenRec, userStrip_);

    if (!userStrip_) {
        if (kind == 1)
            for (int i = 0; i < 9; ++i) Hints[size_t(i)] = LangText("Hint", kPaperHints[i]);
        else if (IsColorKind(kind)) {
            for (int i = 0; i < 16; ++i) Hints[size_t(i)] = LangText("Hint", 905 + i);
            Hints[16] = LangText("Hint", 953);
        } else if (kind == 3)
            for (int i = 0; i < 9; ++i) Hints[size_t(i)] = LangText("Hint", kFigureHints[i]);
        else if (kind == 4)
            for (int i = 0; i < 3; ++i) Hints[size_t(i)] = LangText("Hint", 931 + i);
        else if (kind == 5)
            for (int i = 0; i < 7; ++i) Hints[size_t(i)] = LangText("Hint", kZoomHints[i]);
        else if (kind == 6) {
            Hints[0] = LangText("Hint", 936);
            Hints[1] = LangText("Hint", 960);
        } else if (kind == 7) {
            Hints[0] = LangText("Hint", 951);
            Hints[1] = LangText("Hint", 961);
        } else if (IsWidthKind(kind))
            for (int i = 0; i < 10; ++i) Hints[size_t(i)] = QString::number(i + 1);
        else
            Hints.fill(QString());  // the multi-user figure and eraser kinds show no hints
    }

    if (userStrip_)
        resize(40, BtnCount * 36);
    const TToolPosition pos = frmCanvas ? frmCanvas->ToolPosition() : fpNone;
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
    resize(40, BtnCount * 36 + 8);
    auto *b = new TPngImageButton(this);
    Btns[size_t(slot)] = b;
    b->setGeometry(0, slot * 36 + 4, 40, 36);
    b->Tag = tag;
    connect(b, &TPngImageButton::clicked, this, &TMenuStrip::ButtonClick);
    const QString normal = NormalPicture(FMenuKind, index);
    const QString pressed = (FMenuKind == 1 && normal == QLatin1String("GraphNote")) ? normal : normal + "_down";
    const QString hover = IsColorKind(FMenuKind) ? normal : normal + "_over";
    QString disabled;
    if (FMenuKind == 6)
        disabled = index == 0 ? QStringLiteral("Select") : QStringLiteral("MoveAll_dis");
    b->LoadPictures(normal, hover, pressed, disabled);
    b->SetHint(userStrip_ ? QString() : Hints[size_t(index)]);
    if (FMenuKind == 6 && tag == 2 && LanguageID != 1042 && frmCanvas) {
        const QString page = NoteList.value(frmCanvas->CurrNote() - 1);
        b->setEnabled(page.startsWith('d') || page.startsWith('w'));
    }
    b->show();
}

void TMenuStrip::ButtonClick(TPngImageButton *sender)
{
    const int t = sender->Tag;
    if (FMenuKind == 24 && frmCanvas) {
        CurrentPenWidth = t;
        frmCanvas->ChangePenWidthRes();
    }
    close();
}

bool TMenuStrip::event(QEvent *e)
{
    if (e->type() == QEvent::WindowDeactivate && isVisible() &&
        !(frmCanvas && frmCanvas->ToolPosition() == fpMulti))
        close();
    return TForm::event(e);
}
