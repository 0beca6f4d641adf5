/*
 * Keeps the bitmap a canvas is drawn on and carries out the zoom commands over it. A command
 * changes FBGScale, then ApplyZoom rebuilds MemBMP at BoardRect's size times that factor, so the
 * size never builds up from earlier zooms. Slot pens draw through a pointer to MemBMP, so open
 * strokes are ended before the bitmap is replaced and the pens are attached again afterwards.
 * Commands that rescale switch the event kind while they work and restore it from SavedEventKind,
 * whereas rectangle zoom leaves its kind in force.
 */
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <algorithm>

#include "canvas/board_cache.h"
#include "canvas/canvas.h"
#include "foundation/smooth_pen.h"
#include "foundation/sysutils.h"
#include "foundation/texts.h"
#include "platform/codepage.h"
#include "platform/rounding.h"
#include "platform/trace.h"
#include "toolwindows/float_main.h"

namespace {

QColor NoteColor()
{
    // An out-of-range setting picks the nearest table entry. Red sits in the low byte: 0xFF8040
    // would give red 64, green 128, blue 255.
    const uint32_t c = NoteColorTable[size_t(std::clamp(Info.NoteColor, 0, ColorTableSize - 1))];
    return {int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)};
}

int ScreenHeight()
{
    const QScreen *s = QGuiApplication::primaryScreen();
    // Without a screen the height is 0, which no real bitmap matches, so ApplyZoom then takes its
    // scroll bar branch.
    return s ? s->geometry().height() : 0;
}

QSize Scaled(QSize s, float f)
{
    return {scrivo::RoundHalfEven(s.width() * double(f)), scrivo::RoundHalfEven(s.height() * double(f))};
}

}  // namespace

void TfrmCanvas::CreateBoardBitmaps()
{
    EndSlotStrokes();
    MemBMP = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    MemBMP.fill(NoteColor());
    BackBmp = MemBMP.copy();
    BoardRect = MemBMP.rect();
    SetScrollRanges(MemBMP.width(), MemBMP.height());
    ResetSlotRenderers();
}

void TfrmCanvas::ResetSlotRenderers()
{
    EndSlotStrokes();
    for (int slot = 0; slot < SlotCount; ++slot) {
        SlotPen(slot).SetCanvas(&MemBMP);
        TransStrokes[size_t(slot)].End();
    }
}

void TfrmCanvas::EndSlotStrokes()
{
    for (int slot = 0; slot < SlotCount; ++slot)
        EndSlotStroke(slot);
    bMouseDrawing = false;
}

// Outside rectangle zoom the base is the widget less the docked tool panel; during it, the
// bitmap's present size, so there the factor multiplies what is already scaled. With a 60-pixel
// panel at the bottom, 1000 x 800 at factor 2 becomes 2000 x 1480.
void TfrmCanvas::SetMemBmp(uint32_t)
{
    QSize area = size();
    if (FEventKind == ekZoomRect)
        area = MemBMP.size();
    else if (FToolPosition == fpBottom || FToolPosition == fpTop)
        area.rheight() -= pnlTopBottom->height();
    else if (FToolPosition == fpLeft || FToolPosition == fpRight)
        area.rwidth() -= pnlLeftRight->width();
    const QSize target = Scaled(area, FBGScale);
    if (target.isEmpty() || !IsCorrectZoom(FBGScale))
        return;  // a failed resize keeps the bitmap as it was
    EndSlotStrokes();
    MemBMP = MemBMP.scaled(target).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // This range test depends on the declared order of the tool position values.
    if (FToolPosition >= fpBottom && FToolPosition <= fpFloating)
        SetScrollRanges(MemBMP.width(), MemBMP.height());
    ResetSlotRenderers();
    UpdateCanvas(true, false);
}

bool TfrmCanvas::IsCorrectZoom(float s) const
{
    // The bitmap is only reserved, not touched, so on a system that promises
    // memory freely the trial alone would accept anything: a side is also kept
    // within what the recording stores (16-bit board sizes) and the painter
    // draws, and the whole within 1 GiB.
    constexpr qint64 MaxSide = 32767;
    // At four bytes a pixel this is 1 GiB. A 1920 x 1080 board at 8 times has 132,710,400 pixels
    // and fits; at 12 times both sides still fit, but 298,598,400 pixels are refused.
    constexpr qint64 MaxPixels = qint64(1) << 28;
    const bool desktop = Info.UseDual && QGuiApplication::screens().size() > 1;
    const QSize base = desktop ? QGuiApplication::primaryScreen()->virtualGeometry().size() : BoardRect.size();
    const double w = double(s) * base.width(), h = double(s) * base.height();
    // The negated test also turns away NaN, and the side limits come before the casts so that the
    // product cannot overflow.
    if (!(w >= 1 && h >= 1) || w > MaxSide || h > MaxSide || qint64(w) * qint64(h) > MaxPixels)
        return false;
    const QImage trial(scrivo::RoundHalfEven(w), scrivo::RoundHalfEven(h), QImage::Format_ARGB32_Premultiplied);
    return !trial.isNull();
}

// The size of pb inside the scroll box serves as the scroll range, so h is a width and v a height.
void TfrmCanvas::SetScrollRanges(int h, int v) { pb->resize(std::max(h, 0), std::max(v, 0)); }

int TfrmCanvas::HScrollPos() const { return ScrollBox1->horizontalScrollBar()->value(); }
int TfrmCanvas::VScrollPos() const { return ScrollBox1->verticalScrollBar()->value(); }
int TfrmCanvas::HorzScrollRange() const { return pb->width(); }
int TfrmCanvas::VertScrollRange() const { return pb->height(); }

void TfrmCanvas::ApplyZoom()
{
    EndSlotStrokes();
    // Until the board is redrawn from its objects, the zoomed bitmap is the old
    // one scaled (for a rectangle-zoomed one, drawn only in part: the page before it).
    const QImage &from = DrawnOnlyWhereSeen() && !zoomBase_.isNull() ? zoomBase_ : MemBMP;
    sparseBits_ = nullptr;
    MemBMP = from.scaled(Scaled(BoardRect.size(), FBGScale), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Released only after scaling, because from may refer to this very image.
    zoomBase_ = QImage();
    const auto bars = [this](bool on) {
        const Qt::ScrollBarPolicy p = on ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
        ScrollBox1->setHorizontalScrollBarPolicy(p);
        ScrollBox1->setVerticalScrollBarPolicy(p);
    };
    // The bars are hidden only at factor 1 with a bitmap exactly as tall as the primary screen. At
    // other factors their policy stays as it was.
    if (FBGScale == 1.0f && ScreenHeight() == MemBMP.height()) {
        bars(false);
        SetScrollRanges(MemBMP.width(), MemBMP.height());
    } else {
        if (FBGScale == 1.0f)
            bars(true);
        SetScrollRanges(MemBMP.width() - 10, MemBMP.height());
    }
    ResetSlotRenderers();
    UpdateCanvas(true, false);
}

void TfrmCanvas::RecordZoomEvent()
{
    // FCurrNote counts from 1; a number outside the list records an empty page name.
    const std::string page = FCurrNote >= 1 && FCurrNote <= NoteList.size()
        ? scrivo::cp::ToAnsi(NoteList[FCurrNote - 1])
        : std::string();
    // Saturates instead of wrapping: 70000 is stored as 65535, where a plain cast would give 4464.
    const auto u16 = [](int v) { return uint16_t(std::clamp(v, 0, 0xFFFF)); };
    NewEventMaster(0, ekZoom, MediaPos, page, FBGScale, u16(VScrollPos()), u16(HScrollPos()));
}

void TfrmCanvas::DisableLayoutMenus()
{
    // The floating window may not exist; a null pointer stays null through the cast, so the check
    // below still catches it.
    for (TMainMenuItems *m : {static_cast<TMainMenuItems *>(this), static_cast<TMainMenuItems *>(frmFloatMain)})
        if (m) {
            m->mnuPosition->setEnabled(false);
            m->mnuMultiUser->setEnabled(false);
        }
}

void TfrmCanvas::EnableLayoutMenus()
{
    for (TMainMenuItems *m : {static_cast<TMainMenuItems *>(this), static_cast<TMainMenuItems *>(frmFloatMain)})
        if (m) {
            m->mnuPosition->setEnabled(true);
            m->mnuMultiUser->setEnabled(true);
        }
}

void TfrmCanvas::ReloadHints()
{
    RefreshButtonHints();
    if (frmFloatMain)
        frmFloatMain->LoadHint();
}

void TfrmCanvas::ZoomIn()
{
    btnZoom->Tag = btnZoomLR->Tag = 1;
    SavedEventKind = FEventKind;
    SetEventKind(ekZoomIn);
    const float old = FBGScale;
    SetBGScale(FBGScale * 1.2f);
    if (!IsCorrectZoom(FBGScale * 1.2f)) {
        DisplayMsg(LangText("Messages", 126), 64, 0);
        // A refused step restores the factor and event kind; the bitmap needs no undoing, as
        // ApplyZoom has not run yet.
        SetBGScale(old);
        btnZoom->Tag = btnZoomLR->Tag = 2;
        SetEventKind(SavedEventKind);
        return;
    }
    SelEMList.Clear();
    ApplyZoom();
    RecordZoomEvent();
    ShowNavigator();
    SetEventKind(SavedEventKind);
    DisableLayoutMenus();
    ReloadHints();
}

void TfrmCanvas::ZoomOut()
{
    if (FBGScale <= 1.0f) {
        ReloadHints();
        return;
    }
    // A step out is not the exact inverse of a step in: 1.44 goes to 1.152 and is kept, while 1.2
    // goes to 0.96 and falls through to the reset to exactly 1 below.
    SetBGScale(FBGScale * 0.8f);
    if (FBGScale >= 1.0f) {
        btnZoom->Tag = btnZoomLR->Tag = 2;
        SavedEventKind = FEventKind;
        SetEventKind(ekZoomOut);
        SelEMList.Clear();
        ApplyZoom();
        RecordZoomEvent();
        ShowNavigator();
        SetEventKind(SavedEventKind);
        ReloadHints();
        return;
    }
    SetBGScale(1.0f);
    SavedEventKind = FEventKind;
    btnZoom->Tag = btnZoomLR->Tag = 1;
    FreeNavigator();
    SetEventKind(ekZoomIn);
    SelEMList.Clear();
    ApplyZoom();
    SetEventKind(SavedEventKind);
    RecordZoomEvent();
    DisplayMsg(LangText("Messages", 143), 64, 0);
    EnableLayoutMenus();
    ReloadHints();
}

void TfrmCanvas::SetZoom(int Kind)
{
    // Leaves ekZoomFix in force, so the caller must restore SavedEventKind once the zoom event is
    // recorded.
    const auto fixed = [this](float target) {
        SavedEventKind = FEventKind;
        SetEventKind(ekZoomFix);
        SetBGScale(target);
        SelEMList.Clear();
        ApplyZoom();
    };
    if (Kind != 3)
        EndSlotStrokes();  // while the drawing tool is still in force
    switch (Kind) {
    case 1: ZoomIn(); return;
    case 2: ZoomOut(); return;
    case 3:
        btnZoom->Tag = btnZoomLR->Tag = 3;
        SavedEventKind = FEventKind;
        // Only the mode is entered here; nothing is rescaled or recorded yet.
        SetEventKind(ekZoomRect);
        DisableLayoutMenus();
        break;
    case 4:
        FreeNavigator();
        fixed(1.0f);
        for (TPngImageButton *b : {btnZoom, btnZoomLR})
            SetButtonImages(b, QStringLiteral("Zoomin"), QStringLiteral("Zoomin_Over"),
                            QStringLiteral("zoomin_disable"), QStringLiteral("Zoomin_Down"));
        SetEventKind(SavedEventKind);
        RecordZoomEvent();
        EnableLayoutMenus();
        break;
    case 5:
    case 6:
    case 7: {
        // Kinds 5, 6 and 7 mean factors 2, 3 and 4. The check precedes any change to the scale, so
        // a refusal leaves the zoom as it was.
        const float target = float(Kind - 3);
        if (!IsCorrectZoom(target))
            return;
        fixed(target);
        RecordZoomEvent();
        ShowNavigator();
        SetEventKind(SavedEventKind);
        DisableLayoutMenus();
        break;
    }
    default: break;
    }
    ReloadHints();
}

void TfrmCanvas::ClearList()
{
    EndSlotStrokes();
    Cache().Clear();
    ClearSlotLists();
    CopyList.Clear();
    NoteList.clear();
    CacheNoteList.clear();
    pageImages_.clear();
    StrDataList.clear();
    // Comes last so that the buttons are updated after the lists are emptied.
    UpdateUndoButtons();
}

