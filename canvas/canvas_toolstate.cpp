// The board's drawing tool: tool, pen colour, transparency and width, and the
// pictures of the docked bars and floating rings that show them.
#include "canvas/canvas.h"
#include "foundation/sysutils.h"
#include "foundation/texts.h"
#include "platform/cursors.h"
#include "platform/trace.h"
#include "toolwindows/float_color.h"
#include "toolwindows/float_eraser.h"
#include "toolwindows/float_figure.h"
#include "toolwindows/float_main.h"
#include "toolwindows/float_pen.h"
#include "toolwindows/float_zoom.h"
#include "toolwindows/menu.h"

namespace {

using C = TfrmCanvas;

// Which docked pair a tool's pictures go on, and which ring shows it.
enum class TToolGroup { Figure, Select, Eraser, Zoom };

// One tool of the table: its active pictures, the ring button pressed for it
// and the centre picture of the floating main ring.
struct TToolRow {
    // The key that ToolRow searches by; the first matching row wins.
    TEventKind Kind = ekNone;
    TToolGroup Group = TToolGroup::Figure;
    const char *Normal = nullptr;
    const char *Hover = nullptr;
    const char *Pressed = nullptr;
    const char *Disabled = nullptr;    // null: keep the disabled picture
    // Looked up with findChild, so it must match the button's object name exactly.
    const char *RingButton = nullptr;  // object name in the group's ring
    bool PenSelectDown = true;         // the pen ring's btnSelect (figure, eraser, zoom groups)
    const char *Centre = nullptr;
    const char *CentreLight = nullptr;  // with ptLight; null: Centre
};

using G = TToolGroup;

// ekFreeEraser takes its pictures from EraserSizeInUse (ApplyFreeEraserPictures).
const TToolRow kTools[] = {
    // clang-format off
    {ekFree, G::Figure, "FREEPen_down", "FreePen_Over", "FREEPen_Down", nullptr, "btnFreePen", true, "f_s_m_pen", "f_s_m_trans_freeline"},
    {ekBrush, G::Figure, "BrushPen_down", "BrushPen_Over", "BrushPen_Down", nullptr, "btnBrushPen", true, "f_s_m_brushpen", nullptr},
    {ekLine, G::Figure, "Line_down", "Line_Over", "Line_Down", nullptr, "btnLine", true, "f_s_m_line", "f_s_m_trans_line"},
    {ekRect, G::Figure, "RECTANGLE_down", "RECTANGLE_Over", "RECTANGLE_Down", nullptr, "btnRectangle", true, "f_s_m_rectangle", "f_s_m_trans_rect"},
    {ekFillRect, G::Figure, "FILLRECTANGLE_down", "FILLRECTANGLE_Over", "FILLRECTANGLE_Down", nullptr, "btnFillRectangle", true, "f_s_m_fillrectangle", "f_s_m_trans_fillrect"},
    {ekEllipse, G::Figure, "ELLIPSE_down", "ELLIPSE_Over", "ELLIPSE_Down", nullptr, "btnCircle", true, "f_s_m_ellipse", "f_s_m_trans_circle"},
    {ekFillEllipse, G::Figure, "FILLELLIPSE_down", "FILLELLIPSE_Over", "FILLELLIPSE_Down", nullptr, "btnFillCircle", true, "f_s_m_fillellipse", "f_s_m_trans_fillcircle"},
    {ekBArrow, G::Figure, "BARROW_down", "BARROW_Over", "BARROW_Down", nullptr, "btnBArrow", true, "f_s_m_barrow", "f_s_m_trans_barrow"},
    {ekEArrow, G::Figure, "EARROW_down", "EARROW_Over", "EARROW_Down", nullptr, "btnEArrow", true, "f_s_m_earrow", "f_s_m_trans_sarrow"},
    {ekSmartFigure, G::Figure, "SMARTFIGURE_Down", "SMARTFIGURE_Over", "SMARTFIGURE_Down", nullptr, "btnSmartFigure", false, "f_s_m_smartfigure", nullptr},
    {ekSelect, G::Select, "Select_down", "Select_Over", "Select_Down", nullptr, "btnSelect", true, "f_s_m_select_mode", nullptr},
    {ekMoveAll, G::Select, "MoveAll_down", "MoveAll_Over", "MoveAll_Down", nullptr, "btnMoveAll", false, "f_s_m_MoveAll", nullptr},
    {ekSelEraser, G::Eraser, "ERASER_select", "ERASER_SELECT_Over", "ERASER_SELECT_Down", nullptr, "btnEraserSel", true, "f_s_m_eraser_select", nullptr},
    {ekAreaEraser, G::Eraser, "ERASERAREA_down", "ERASERAREA_Over", "ERASERAREA_Down", nullptr, "btnEraserArea", true, "f_s_m_eraserarea", nullptr},
    {ekFreeEraser, G::Eraser, nullptr, nullptr, nullptr, nullptr, nullptr, false, nullptr, nullptr},
    {ekZoomRect, G::Zoom, "ZoomRect_down", "ZoomRect_Over", "ZoomRect_Down", "zoomrect_disable", "btnZoomRect", true, "f_s_m_zoomrect", nullptr},
    // clang-format on
};

// What a tool of each group resets and releases before it shows itself.
using TResetStep = void (TfrmCanvas::*)();
// Indexed by the value of TToolGroup, so the rows must keep the order of that enum. No row resets
// its own docked pair, which is about to get the active pictures. The eraser row releases its own
// ring because another eraser there may still be down.
const TResetStep kResetsFirst[4][6] = {
    // by TToolGroup; unused places null
    // clang-format off
    {&C::ResetEraserButton, &C::ReleaseEraserRing, &C::ResetZoomButton,
     &C::ReleaseZoomRectButton, &C::ResetSelectButton},
    {&C::ResetFigureButton, &C::ReleaseFigureRing, &C::ResetEraserButton, &C::ReleaseEraserRing,
     &C::ResetZoomButton, &C::ReleaseZoomRectButton},
    {&C::ResetFigureButton, &C::ReleaseFigureRing, &C::ReleaseEraserRing, &C::ResetZoomButton,
     &C::ReleaseZoomRectButton, &C::ResetSelectButton},
    {&C::ResetFigureButton, &C::ReleaseFigureRing, &C::ReleaseEraserRing, &C::ResetEraserButton,
     &C::ResetSelectButton},
    // clang-format on
};

// Gives null for a kind without a row, such as ekEraseAll; ApplyToolPictures then changes nothing.
const TToolRow *ToolRow(TEventKind k)
{
    for (const TToolRow &r : kTools)
        if (r.Kind == k)
            return &r;
    return nullptr;
}

// Pen kinds 1..10 of the figure buttons, in Tag order.
constexpr TEventKind kPenKinds[] = {ekFree,    ekBrush,       ekLine,   ekRect,   ekFillRect,
                                    ekEllipse, ekFillEllipse, ekBArrow, ekEArrow, ekSmartFigure};

// Guards the lookups that use tag - 1 as an index into ten entries: tag 3 is ekLine, while tag 0
// or 11 must not get that far.
bool IsPenKindTag(int tag) { return tag >= 1 && tag <= 10; }

// Relies on the enum values from ekFree to ekEArrow standing together; ekSmartFigure lies outside
// and is named by itself.
bool IsFigureKind(TEventKind k) { return (k >= ekFree && k <= ekEArrow) || k == ekSmartFigure; }

// The figure kinds whose centre picture follows the transparency.
bool HasTransCentre(TEventKind k) { return k == ekFree || (k >= ekLine && k <= ekEArrow); }

QString L1(const char *s) { return QString::fromLatin1(s); }

// Does not test for null buttons, so callers first check that the ring exists.
void ReleaseAll(std::initializer_list<TPngImageButton *> buttons)
{
    for (TPngImageButton *b : buttons)
        b->SetDown(false);
}

}  // namespace

// The bars have to be built before this runs. It also makes the page and bar connections, so one
// call wires all the docked buttons.
void TfrmCanvas::ConnectToolButtons()
{
    connect(btnFigure, &TPngImageButton::clicked, this, &TfrmCanvas::btnFigureClick);
    connect(btnSelect, &TPngImageButton::clicked, this, &TfrmCanvas::btnSelectClick);
    connect(btnSelectLR, &TPngImageButton::clicked, this, &TfrmCanvas::btnSelectClick);
    connect(btnPenTrans, &TPngImageButton::clicked, this, &TfrmCanvas::btnPenTransClick);
    connect(btnPenTransLR, &TPngImageButton::clicked, this, &TfrmCanvas::btnPenTransLRClick);
    ConnectPageControls();
    ConnectBarButtons();
}

// --- pictures of the grouped buttons ---

void TfrmCanvas::ResetFigureButton()
{
    // Must stay in the order of kPenKinds, since both are indexed by tag - 1.
    static const char *const names[] = {"FreePen", "BrushPen",    "Line",   "RECTANGLE", "FILLRECTANGLE",
                                        "ELLIPSE", "FILLELLIPSE", "BARROW", "EARROW",    "SMARTFIGURE"};
    for (TPngImageButton *b : {btnFigure, btnFigureLR}) {
        if (!IsPenKindTag(b->Tag))
            continue;
        const QString n = L1(names[b->Tag - 1]);
        SetButtonImages(b, n, n + "_Over", QString(), n + "_Down");
    }
}

void TfrmCanvas::ResetEraserButton()
{
    for (TPngImageButton *b : {btnEraser, btnEraserLR}) {
        switch (b->Tag) {
        case 2:
            SetButtonImages(b, QStringLiteral("ERASER_select"), QStringLiteral("ERASER_SELECT_Over"), QString(),
                            QStringLiteral("ERASER_SELECT_Down"));
            break;
        case 3:
        case 4:
        case 5:
        case 6: {
            static const char *const names[] = {"ERASERAREA", "ERASER10", "ERASER20", "ERASER30"};
            // Tags 3 to 6 map to entries 0 to 3, so tag 5 gives ERASER20.
            const QString n = L1(names[b->Tag - 3]);
            SetButtonImages(b, n, n + "_Over", QString(), n + "_Down");
            break;
        }
        // Tag 1, the whole-page eraser, also ends here and keeps the pictures that EraseWholePage
        // loaded.
        default: break;
        }
    }
}

void TfrmCanvas::ResetZoomButton()
{
    static const char *const names[][2] = {
        {"ZoomIn", "zoomin_disable"}, {"ZoomOut", "zoomout_disable"}, {"ZoomRect", "zoomrect_disable"}};
    for (TPngImageButton *b : {btnZoom, btnZoomLR}) {
        // A tag outside 1 to 3 falls back to entry 0, so the zoom buttons get the ZoomIn pictures.
        const auto &n = names[b->Tag >= 1 && b->Tag <= 3 ? b->Tag - 1 : 0];
        const QString normal = L1(n[0]);
        SetButtonImages(b, normal, normal + "_Over", L1(n[1]), normal + "_Down");
    }
}

void TfrmCanvas::ResetSelectButton()
{
    for (TPngImageButton *b : {btnSelect, btnSelectLR}) {
        // The resting pictures exist for tag 1, Select, and tag 2, MoveAll; other tags change
        // nothing.
        if (b->Tag != 1 && b->Tag != 2)
            continue;
        const QString n = b->Tag == 1 ? QStringLiteral("Select") : QStringLiteral("MoveAll");
        SetButtonImages(b, n, n + "_Over", QString(), n + "_Down");
    }
}

void TfrmCanvas::ReleaseFigureRing()
{
    if (TfrmFloatFigure *r = frmFloatFigure)
        ReleaseAll({r->btnFreePen, r->btnBrushPen, r->btnLine, r->btnRectangle, r->btnFillRectangle, r->btnCircle,
                    r->btnFillCircle, r->btnBArrow, r->btnEArrow, r->btnSmartFigure});
}

void TfrmCanvas::ReleaseEraserRing()
{
    if (TfrmFloatEraser *r = frmFloatEraser)
        ReleaseAll(
            {r->btnEraserAll, r->btnEraserSel, r->btnEraserArea, r->btnEraser10, r->btnEraser20, r->btnEraser30});
}

void TfrmCanvas::ReleaseZoomRectButton()
{
    if (frmFloatZoom)
        frmFloatZoom->btnZoomRect->SetDown(false);
}

// The 16 buttons match the 16 entries that SetPenColor searches.
void TfrmCanvas::ReleaseColorRing()
{
    if (frmFloatColor)
        for (int i = 0; i < 16; ++i)
            frmFloatColor->ColorButton(i)->SetDown(false);
}

void TfrmCanvas::SetCentrePicture(const QString &name)
{
    if (!frmFloatMain)
        return;
    // An empty name clears the centre, which ApplyFreeEraserPictures uses for a size without a
    // picture.
    if (name.isEmpty())
        frmFloatMain->imgMain->clear();
    else
        LoadPngResource(frmFloatMain->imgMain, name);
}

// --- the tool ---

void TfrmCanvas::SetEventKind(TEventKind k)
{
    FEventKind = k;
    ApplyToolCursor(k);
    // The brush has no light form, so choosing it sets normal transparency. The former setting is
    // not restored when another tool follows.
    if (k == ekBrush)
        SetPenTrans(ptNormal);
    // Enabled again as soon as a tool other than the brush is chosen.
    for (TPngImageButton *b : {btnPenTrans, btnPenTransLR})
        b->setEnabled(k != ekBrush);
    if (frmFloatFigure)
        frmFloatFigure->btnPenTrans->setEnabled(k != ekBrush);
    // Comes after ApplyToolCursor, which has no case for the free eraser; its cursor is set along
    // with its pictures.
    ApplyToolPictures(k);
}

void TfrmCanvas::ApplyToolCursor(TEventKind k)
{
    switch (k) {
    case ekFree:
    case ekBrush:
    case ekSmartFigure:
        // The free pen shows the dot pen whatever the setting.
        if (Info.ShowCursor || k == ekFree)
            pb->setCursor(scrivo::cursors::Get(crDotPen));
        else
            pb->setCursor(Qt::BlankCursor);
        break;
    case ekLine:
    case ekRect:
    case ekFillRect:
    case ekEllipse:
    case ekFillEllipse:
    case ekBArrow:
    case ekEArrow:
    case ekAreaEraser:
    case ekZoomRect: pb->setCursor(Qt::CrossCursor); break;
    case ekSelect:
    case ekSelEraser: pb->setCursor(Qt::PointingHandCursor); break;
    case ekMoveAll: pb->setCursor(Qt::SizeAllCursor); break;
    // Other kinds keep the cursor they find.
    default: break;
    }
}

// First brings the other groups back to rest, then shows tool k as active on the docked pair, in
// its ring and in the centre picture.
void TfrmCanvas::ApplyToolPictures(TEventKind k)
{
    const TToolRow *row = ToolRow(k);
    if (!row)
        return;
    if (row->Group == G::Select)
        RefreshRect(MemBMP.rect());
    // A null entry is padding, as the groups have different numbers of steps.
    for (TResetStep step : kResetsFirst[int(row->Group)])
        if (step)
            (this->*step)();
    // The row of this tool holds no picture names, so it must not reach the general branch.
    if (k == ekFreeEraser) {
        ApplyFreeEraserPictures();
    } else {
        // The order follows TToolGroup, as does the list of rings below; a new group needs an
        // entry in both and in kResetsFirst.
        TPngImageButton *const pairs[][2] = {
            {btnFigure, btnFigureLR}, {btnSelect, btnSelectLR}, {btnEraser, btnEraserLR}, {btnZoom, btnZoomLR}};
        for (TPngImageButton *b : pairs[int(row->Group)])
            SetButtonImages(b, L1(row->Normal), L1(row->Hover), row->Disabled ? L1(row->Disabled) : QString(),
                            L1(row->Pressed));
        // The figure group's reset steps leave its own ring alone, so the former figure is
        // released here, before the new one is pressed.
        if (row->Group == G::Figure)
            ReleaseFigureRing();
        // The selection tools have no ring of their own and use the pen ring.
        QWidget *const rings[] = {frmFloatFigure, frmFloatPen, frmFloatEraser, frmFloatZoom};
        if (QWidget *ring = rings[int(row->Group)])
            if (auto *b = ring->findChild<TPngImageButton *>(L1(row->RingButton)))
                b->SetDown(true);
        // A tool without a light picture, such as ekBrush, shows its ordinary centre whatever the
        // transparency.
        const bool light = FPenTrans == ptLight && row->CentreLight;
        SetCentrePicture(L1(light ? row->CentreLight : row->Centre));
    }
    if (frmFloatPen) {
        if (row->Group == G::Select) {
            frmFloatPen->btnSelect->SetDown(k == ekSelect);
            frmFloatPen->btnMoveAll->SetDown(k == ekMoveAll);
        } else {
            frmFloatPen->btnSelect->SetDown(row->PenSelectDown);
        }
    }
    if (row->Group == G::Eraser)
        RefreshRect(MemBMP.rect());
}

// The free eraser by EraserSizeInUse; a size without pictures keeps the
// eraser pair, its ring button and the cursor, and empties the centre.
void TfrmCanvas::ApplyFreeEraserPictures()
{
    const int size = EraserSizeInUse;
    if (size != 10 && size != 20 && size != 30) {
        SetCentrePicture(QString());
        return;
    }
    // Size 20 loads ERASER20, ERASER20_Over and ERASER20_Down on both twins.
    const QString n = QStringLiteral("ERASER%1").arg(size);
    SetButtonImages(btnEraser, n, n + "_Over", QString(), n + "_Down");
    SetButtonImages(btnEraserLR, n, n + "_Over", QString(), n + "_Down");
    if (frmFloatEraser) {
        TPngImageButton *const ring[] = {frmFloatEraser->btnEraser10, frmFloatEraser->btnEraser20,
                                         frmFloatEraser->btnEraser30};
        // Size 20 gives index 20 / 10 - 1 = 1, the middle button. The size check above keeps the
        // index within 0 to 2.
        ring[size / 10 - 1]->SetDown(true);
    }
    SetCentrePicture(QStringLiteral("f_s_m_eraser%1").arg(size));
    // Relies on three consecutive cursor numbers starting at crEraser1; size 30 takes crEraser1 +
    // 2.
    pb->setCursor(scrivo::cursors::Get(crEraser1 + size / 10 - 1));
}

// Stores the colour and shows it where it is one of the 16 in the table. A colour outside the
// table still becomes the pen colour, but the buttons, their tags and Info.PenColor keep the
// previous entry and no ring button is down.
void TfrmCanvas::SetPenColor(uint32_t c)
{
    FPenColor = c;
    ReleaseColorRing();
    for (int i = 0; i < 16; ++i) {
        if (PenColorTable[size_t(i)] != c)
            continue;
        const QString n = L1(PenColorImages.At(0, i));
        SetButtonImages(btnColor, n, n + "_OVER", QString(), n + "_DOWN");
        SetButtonImages(btnColorLR, n, n + "_OVER", QString(), n + "_DOWN");
        if (frmFloatColor)
            frmFloatColor->ColorButton(i)->SetDown(true);
        // The setting counts from 0 and the tags from 1: the fifth colour is stored as 4 and
        // tagged 5.
        Info.PenColor = i;
        btnColor->Tag = i + 1;
        btnColorLR->Tag = Info.PenColor + 1;
        break;
    }
    RefreshButtonHints();
    if (frmFloatMain)
        frmFloatMain->LoadHint();
    // Choosing a colour also returns to the figure tool on the current bar, so the user can draw
    // with it straight away.
    btnFigureClick(nullptr);
}

// Sets the transparency and shows it on both bars, in the figure ring and in the centre picture.
// It does not check for the brush; btnPenTransClick does that.
void TfrmCanvas::SetPenTrans(TPenTransparency t)
{
    FPenTrans = t;
    // While light is on, the pressed picture also serves as the normal one, so the button looks
    // held down.
    const QString normal = t == ptLight ? QStringLiteral("Trans_down") : QStringLiteral("Trans");
    for (TPngImageButton *b : {btnPenTrans, btnPenTransLR})
        SetButtonImages(b, normal, QStringLiteral("trans_over"), QStringLiteral("Trans_Dis"),
                        QStringLiteral("Trans_down"));
    if (frmFloatFigure)
        frmFloatFigure->btnPenTrans->SetDown(t == ptLight);
    // The row and its light picture are used without a check, so each kind that HasTransCentre
    // accepts needs a row in kTools with CentreLight filled in.
    if (HasTransCentre(FEventKind)) {
        const TToolRow *row = ToolRow(FEventKind);
        SetCentrePicture(L1(t == ptLight ? row->CentreLight : row->Centre));
    }
    if (frmFloatFigure)
        frmFloatFigure->btnPenTrans->repaint();
}

// Kind 4 tags both buttons and selects ekRect. A kind outside 1 to 10 is still stored in the tags,
// but the tool stays as it is.
void TfrmCanvas::ChangePenKind(int Kind)
{
    btnFigure->Tag = Kind;
    btnFigureLR->Tag = Kind;
    if (IsPenKindTag(Kind))
        SetEventKind(kPenKinds[Kind - 1]);
    RefreshButtonHints();
    RefreshRect(MemBMP.rect());
}

// Runs or selects an eraser: 1 erases the page, 2 and 3 are the selection and area erasers, and 4
// to 6 are the free eraser in three sizes.
void TfrmCanvas::ChangeEraser(int Kind)
{
    if (frmMenu)
        frmMenu->close();
    // The tags are set before the tool changes, as ResetEraserButton reads them when another tool
    // later takes over.
    btnEraser->Tag = Kind;
    btnEraserLR->Tag = Kind;
    if (Kind == 1) {
        // Without ConfirmAllEraser the page is erased at once; with it, the message box has to
        // return 6.
        if (!Info.ConfirmAllEraser || DisplayMsg(LangText("Messages", 121), 32, 4) == 6)
            EraseWholePage();
        UndoRedoClear();
    } else if (Kind == 2 || Kind == 3) {
        RefreshRect(MemBMP.rect());
        SetEventKind(Kind == 2 ? ekSelEraser : ekAreaEraser);
    } else if (Kind >= 4 && Kind <= 6) {
        // The eraser ring's size buttons choose the free eraser of that size.
        EraserSizeInUse = 10 * (Kind - 3);
        // EraserSizeInUse must be set by now, since the pictures and cursor are chosen by it: kind
        // 5 gives 10 * (5 - 3) = 20.
        SetEventKind(ekFreeEraser);
    }
    RefreshButtonHints();
}

void TfrmCanvas::EraseWholePage()
{
    // Remembered because the next call overwrites FEventKind.
    const TEventKind before = FEventKind;
    SetEventKind(ekEraseAll);
    scrivo::Trace("tool", QStringLiteral("erase page %1").arg(FCurrNote));
    // Loaded by hand, as ekEraseAll has no row in kTools and SetEventKind therefore leaves the
    // pictures alone.
    SetButtonImages(btnEraser, QStringLiteral("ERASERALL"), QStringLiteral("ERASERALL_Over"), QString(),
                    QStringLiteral("ERASERALL_Down"));
    SetButtonImages(btnEraserLR, QStringLiteral("ERASERALL"), QStringLiteral("ERASERALL_Over"), QString(),
                    QStringLiteral("ERASERALL_Down"));
    EraseAll();
    RecordEditSnapshot(ekDelAll);
    // Ends on a drawing tool. A figure tool in use before comes back; after a selection or eraser
    // tool the tagged figure is taken, so tag 3 gives ekLine; with tag 0 it is the free pen.
    if (IsFigureKind(before))
        SetEventKind(before);
    else if (btnFigure->Tag != 0)
        ChangePenKind(btnFigure->Tag);
    else
        SetEventKind(ekFree);
}

void TfrmCanvas::SetSelect(int Kind)
{
    // FCurrNote counts from 1. An index outside the list yields an empty name, which starts with
    // neither letter below.
    const QString page = NoteList.value(FCurrNote - 1);
    const bool moveAllOffered = page.startsWith('d') || page.startsWith('w') || LanguageID == 1042;
    // Where moving the whole page is not offered, any request turns into a plain selection, and
    // the tags then record 1 rather than the kind asked for.
    if (!moveAllOffered)
        Kind = 1;
    if (Kind == 1)
        SetEventKind(ekSelect);
    else if (Kind == 2)
        SetEventKind(ekMoveAll);
    btnSelect->Tag = Kind;
    btnSelectLR->Tag = Kind;
    RefreshButtonHints();
}

// Reapplies the figure tool of the bar in use. Sender is ignored, so SetToolPosition and
// SetPenColor can pass null.
void TfrmCanvas::btnFigureClick(QObject * /*Sender*/)
{
    TPngImageButton *figure = nullptr;
    switch (FToolPosition) {
    case fpBottom:
    case fpTop: figure = btnFigure; break;
    case fpLeft:
    case fpRight: figure = btnFigureLR; break;
    // The floating ring has a figure button with its own tag, separate from the docked twins.
    case fpFloating: figure = frmFloatMain ? frmFloatMain->btnFigure : nullptr; break;
    default: break;
    }
    // Without a button the tag counts as 0, which selects no tool; the board is just redrawn.
    const int tag = figure ? figure->Tag : 0;
    if (IsPenKindTag(tag))
        SetEventKind(kPenKinds[tag - 1]);
    RefreshRect(MemBMP.rect());
}

void TfrmCanvas::btnPenTransClick(QObject * /*Sender*/)
{
    // The brush is refused here as well as by disabling the buttons, which keeps its transparency
    // normal however the call arrives.
    if (IsAnyTouchDrawing() || FEventKind == ekBrush)
        return;
    SetPenTrans(FPenTrans == ptNormal ? ptLight : ptNormal);
}

void TfrmCanvas::btnPenTransLRClick(QObject *Sender) { btnPenTransClick(Sender); }

// Takes the tool from the tag of the button pressed. Unlike SetSelect it neither changes the tags
// nor checks the page, and a tag other than 1 or 2 does nothing.
void TfrmCanvas::btnSelectClick(QObject *Sender)
{
    auto *b = qobject_cast<TPngImageButton *>(Sender);
    if (!b || IsAnyTouchDrawing())
        return;
    if (b->Tag == 1)
        SetEventKind(ekSelect);
    else if (b->Tag == 2)
        SetEventKind(ekMoveAll);
}
