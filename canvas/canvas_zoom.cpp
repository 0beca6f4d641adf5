// The zoom to a dragged rectangle and the navigator. A rectangle-zoomed board
// bitmap is only drawn where the view shows it: its pages that were never
// drawn are never touched, so they take no memory, and each scroll draws what
// comes into view. The navigator's thumbnail is made from the page at 100 %.
#include <QApplication>
#include <QPainter>
#include <QScrollBar>

#include "canvas/canvas.h"
#include "foundation/colors.h"
#include "foundation/texts.h"
#include "platform/codepage.h"
#include "platform/rounding.h"
#include "platform/trace.h"
#include "toolwindows/float_main.h"
#include "toolwindows/float_zoom.h"
#include "toolwindows/form_factory.h"

using scrivo::RoundHalfEven;

namespace {

// The board as the navigator sees it. While it exists so may the navigator:
// it frees the window with itself.
class TNaviLink : public TNaviBoard {
public:
    explicit TNaviLink(TfrmCanvas &c) : c_(c) {}
    ~TNaviLink() override { DestroyForm(frmNavi); }
    // A copy would destroy frmNavi a second time in its destructor.
    TNaviLink(const TNaviLink &) = delete;
    TNaviLink &operator=(const TNaviLink &) = delete;

    QSize ScrollBoxSize() const override { return c_.ScrollBox1->size(); }
    QPoint ScrollPos() const override { return {c_.HScrollPos(), c_.VScrollPos()}; }
    QSize ScrollRange() const override { return {c_.HorzScrollRange(), c_.VertScrollRange()}; }
    // Moving the bars emits valueChanged, which ConnectZoomScroll ties to ZoomScrolled, so the
    // newly visible part is drawn without a further call here.
    void SetScrollPos(QPoint Pos) override
    {
        c_.ScrollBox1->horizontalScrollBar()->setValue(Pos.x());
        c_.ScrollBox1->verticalScrollBar()->setValue(Pos.y());
    }
    QSize PageSize() const override { return c_.MemBMP.size(); }
    float Scale() const override { return c_.BGScale(); }
    TRecState RecState() const override { return c_.RecState(); }
    int CurrNote() const override { return c_.CurrNote(); }
    QImage PageThumbnail(QSize Size) override { return c_.PageThumbnail(Size); }
    void RemoveCurrPaper() override { c_.RemoveCurrPaper(); }
    void WriteCurrPaper() override { c_.pb->update(); }

private:
    TfrmCanvas &c_;
};

QColor NoteQColor()
{
    const uint32_t c = NoteColorTable[size_t(std::clamp(Info.NoteColor, 0, ColorTableSize - 1))];
    // The table keeps red in the lowest byte: 0x00102030 gives red 48, green 32, blue 16.
    return {int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)};
}

}  // namespace

bool TfrmCanvas::DrawnOnlyWhereSeen() const
{
    // The bits pointer and the size identify the bitmap that ResizeForRect made. Once MemBMP is
    // another bitmap the answer turns false by itself, and the board counts as drawn whole.
    return sparseBits_ && !MemBMP.isNull() && MemBMP.constBits() == sparseBits_ && MemBMP.size() == sparseSize_;
}

void TfrmCanvas::DrawVisibleArea(bool Again)
{
    if (!DrawnOnlyWhereSeen())
        return;
    // Forgetting the drawn region makes the whole visible part missing again, so it is redrawn
    // even if it was drawn before.
    if (Again)
        sparseDrawn_ = QRegion();
    // Clipped to the bitmap, because the view can reach past its edge. With a view 1920 wide, a
    // scroll from 0 to 100 leaves only the columns 1920 to 2019 missing.
    const QRect seen = QRect(HScrollPos(), VScrollPos(), width(), height()) & MemBMP.rect();
    const QRegion missing = QRegion(seen) - sparseDrawn_;
    for (const QRect &r : missing)
        DrawBSRect(r);
    sparseDrawn_ += missing;
}

bool TfrmCanvas::DrawSeenPageLayer(const QRect &Area, const TEventMaster *Page)
{
    if (Page) {
        DrawBackground(MemBMP, *Page, Area);
        return true;
    }
    // No page image: what the page showed at 100 %, enlarged.
    QPainter p(&MemBMP);
    // The new bitmap's pixels hold no defined values until drawn, so they are replaced and not
    // blended with.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    // The image below is stretched over the whole bitmap. The clip keeps the writes inside Area,
    // so the rest of the bitmap stays untouched and takes no memory.
    p.setClipRect(Area);
    if (zoomBase_.isNull()) {
        p.fillRect(Area, NoteQColor());
    } else {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(MemBMP.rect()), zoomBase_);
    }
    return false;
}

const TEventMaster *TfrmCanvas::PageMaster(int Note) const
{
    if (Note < 0 || Note >= NoteList.size())
        return nullptr;
    QString base = NoteList[Note];
    // Only the last extension goes: "page.1.bmp" is looked up as "page.1".
    if (const int dot = base.lastIndexOf(QLatin1Char('.')); dot >= 0)
        base.truncate(dot);
    const std::string name = scrivo::cp::ToAnsi(base);
    // NoteName holds ANSI text, hence the conversion above. Only slot 0 is searched, and the first
    // master with the name wins.
    for (const TEventMaster *EM : EMList[0])
        if (EM->NoteName == name)
            return EM;
    return nullptr;
}

QImage TfrmCanvas::RenderPageAt100()
{
    QImage img(BoardRect.size(), QImage::Format_ARGB32_Premultiplied);
    if (img.isNull())
        return {};
    // The scale is a member that the drawing methods share, so it is changed for the time of this
    // drawing and must be put back. A return added in between would leave the board at the wrong
    // scale.
    const float keep = FBGScale;
    FBGScale = 1.0f;  // the page image at the board's own size
    // FCurrNote counts from 1, NoteList from 0. Without a current page this is -1, for which
    // PageMaster returns null.
    const int note = FCurrNote - 1;
    if (const TEventMaster *page = PageMaster(note))
        DrawBackground(img, *page);
    else if (zoomBase_.size() == img.size())
        img = zoomBase_.copy();
    else
        img.fill(NoteQColor());
    // The background comes first, then the objects slot by slot, then the logo, so each later
    // layer lies over the earlier ones.
    for (int slot = 0; slot < SlotCount; ++slot)
        for (const TEventMaster *EM : EMList[size_t(slot)])
            DrawObject(*EM, img, note);
    DrawLogo(img);
    FBGScale = keep;
    return img;
}

QImage TfrmCanvas::PageThumbnail(QSize Size)
{
    QImage page;
    if (!DrawnOnlyWhereSeen())
        page = MemBMP;  // drawn whole
    else if (zoomBase_.size() == BoardRect.size() && zoomBaseCurrent_)
        page = zoomBase_;
    else
        page = RenderPageAt100();
    if (page.isNull() || Size.isEmpty())
        return {};
    return page.scaled(Size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void TfrmCanvas::ZoomScrolled()
{
    DrawVisibleArea(false);
    if (frmNavi)
        frmNavi->DrawNaviAtScrollPos();
}

void TfrmCanvas::ConnectZoomScroll()
{
    // The scroll area's own pan gesture would scroll a zoomed board under two
    // fingers that draw: the board scrolls only by its bars and the navigator.
    ScrollBox1->viewport()->ungrabGesture(Qt::PanGesture);
    // MakeNavigator calls this each time. Without UniqueConnection every call would add a
    // connection, and one scroll would run ZoomScrolled several times.
    for (QScrollBar *bar : {ScrollBox1->horizontalScrollBar(), ScrollBox1->verticalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, &TfrmCanvas::ZoomScrolled, Qt::UniqueConnection);
    if (frmFloatZoom)
        connect(frmFloatZoom->btnZoomRect, &TPngImageButton::clicked, this, &TfrmCanvas::btnZoomRectClick,
                Qt::UniqueConnection);
}

void TfrmCanvas::btnZoomRectClick() { SetZoom(3); }

TfrmNavi &TfrmCanvas::MakeNavigator()
{
    if (!frmNavi || !naviLink_) {
        // The old link goes before the new form is made: its destructor destroys frmNavi and would
        // otherwise take the new window with it.
        naviLink_.reset();
        CreateForm(frmNavi);
        naviLink_ = std::make_unique<TNaviLink>(*this);
        frmNavi->Board = naviLink_.get();
    }
    ConnectZoomScroll();
    return *frmNavi;
}

void TfrmCanvas::FreeNavigator() { naviLink_.reset(); }

void TfrmCanvas::PlaceNavigator()
{
    // The navigator must exist here. A 300 x 200 window on a 1920 x 1080 canvas with the tools on
    // the left goes to (1602, 862).
    TfrmNavi &n = *frmNavi;
    const int nw = n.width(), nh = n.height(), cw = width(), ch = height();
    switch (FToolPosition) {
    case fpBottom: n.move(cw - nw - 18, ch - nh - pnlTopBottom->height()); break;
    case fpTop:
    case fpLeft:
    case fpFloating: n.move(cw - nw - 18, ch - nh - 18); break;
    case fpRight: n.move(cw - nw - pnlLeftRight->width() - 18, ch - nh - 18); break;
    default: break;
    }
}

bool TfrmCanvas::ShowNavigator()
{
    // At 100 % or below no navigator is needed, which counts as success. False is returned only
    // when SetSourRect fails.
    if (FBGScale <= 1.0f)
        return true;
    TfrmNavi &n = MakeNavigator();
    n.show();
    if (!n.SetSourRect(QRect(0, 0, MemBMP.width(), MemBMP.height())))
        return false;
    n.Tag = 0;
    PlaceNavigator();
    n.Timer1->start();
    return true;
}

void TfrmCanvas::EnablePositionMenus()
{
    mnuPosition->setEnabled(true);
    if (frmFloatMain)
        frmFloatMain->mnuPosition->setEnabled(true);
}

void TfrmCanvas::ZoomRectFailed()
{
    scrivo::Trace("zoom", QStringLiteral("rectangle zoom failed: back to 100 %"));
    DisplayMsg(LangText("Messages", 126), 64, 0);
    EnablePositionMenus();
    SetBGScale(1.0f);
    SetEventKind(ekFree);
    FreeNavigator();
    // Ends the sparse state before the bitmaps are made anew, so the new one cannot be taken for
    // the sparse one even if it lands at the same address.
    sparseBits_ = nullptr;
    zoomBase_ = QImage();
    CreateBoardBitmaps();
    SetScrollRanges(MemBMP.width(), MemBMP.height());
    UpdateCanvas(true, false);
}

void TfrmCanvas::ZoomToRect()
{
    TPoint P = DownPoints[0], Q = LastPoints[0];
    // A rectangle without width would make the division by w below fail.
    if (P.X == Q.X)
        return;
    if (P.X > Q.X)
        std::swap(P.X, Q.X);
    if (P.Y > Q.Y)
        std::swap(P.Y, Q.Y);
    const float old = FBGScale;
    const int W = MemBMP.width(), H = MemBMP.height(), w = Q.X - P.X;
    // The rectangle's width is to fill the view. On a 1920 x 1080 board and view, a rectangle 480
    // wide gives W2 = 1920 * 1920 / 480 = 7680 and H2 = 1080 * 7680 / 1920 = 4320.
    const int W2 = RoundHalfEven(double(W) * width() / w), H2 = RoundHalfEven(double(H) * W2 / std::max(W, 1));
    scrivo::Trace("zoom", QStringLiteral("rectangle %1 wide: %2 x %3").arg(w).arg(W2).arg(H2));
    // Checked before anything is resized, so a refusal leaves the bitmap as it was. In the example
    // the width limit is 19200, so a rectangle 192 wide is refused and one 193 wide passes.
    if (old > 10 || W2 >= 10 * width() || H2 >= 10 * height() || W <= 0 || H2 <= 0) {
        DisplayMsg(LangText("Messages", 126), 64, 0);
        SetBGScale(old);
        SetEventKind(ekFree);
        if (FBGScale == 1.0f)
            EnablePositionMenus();
        return;
    }
    TfrmNavi &navi = MakeNavigator();
    navi.ZoomWidth = w;
    navi.ZoomHeight = Q.Y - P.Y;
    if (!ResizeForRect(W2, H2, old))
        return ZoomRectFailed();
    if (!frmNavi->SetSourRect(QRect(0, 0, W2, H2)))
        return ZoomRectFailed();
    frmNavi->Tag = 0;
    frmNavi->show();
    PlaceNavigator();
    frmNavi->Timer1->start();
    RecordZoomEvent();
    // Comes after ResizeForRect has set the ranges, because a scroll bar clamps its value to them.
    // In the example a rectangle starting at x = 240 scrolls to 7680 * 240 / 1920 = 960.
    ScrollBox1->horizontalScrollBar()->setValue(RoundHalfEven(double(W2) * P.X / W));
    ScrollBox1->verticalScrollBar()->setValue(RoundHalfEven(double(H2) * P.Y / H));
    DrawVisibleArea(false);  // when the view did not move
    UpdateCanvas(false, false);
    frmNavi->DrawNaviAtScrollPos();
    SetEventKind(ekFree);
}

// The board bitmap at W x H, drawn only where it is seen. False (the bitmap
// unchanged) when there is no memory for it.
bool TfrmCanvas::ResizeForRect(int W, int H, float Old)
{
    EndSlotStrokes();
    QImage big(W, H, QImage::Format_ARGB32_Premultiplied);  // its pages are taken when drawn
    if (big.isNull())
        return false;
    // Only a board at 100 % can give the base picture. A zoom from an already zoomed board keeps
    // the older zoomBase_ but marks it as not current, so PageThumbnail does not use it.
    zoomBaseCurrent_ = Old == 1.0f;
    if (zoomBaseCurrent_)
        zoomBase_ = MemBMP;  // the page at 100 %, as the board showed it
    MemBMP = std::move(big);
    // constBits is used because bits could detach the image and give it a new address, which
    // DrawnOnlyWhereSeen would take for another bitmap.
    sparseBits_ = MemBMP.constBits();
    sparseSize_ = MemBMP.size();
    sparseDrawn_ = QRegion();
    // The scale is relative to the board's own width: 7680 on a board of 1920 gives 4.
    SetBGScale(float(W) / float(std::max(BoardRect.width(), 1)));
    ClearSelObjs();
    SetScrollRanges(W - 10, H);
    ResetSlotRenderers();
    return true;
}
