/*
 * Carries a note from its own bitmap to the screen images. NoteBmp is the page, ViewBmp the page
 * scaled for the view, and BigScreen or SmallScreen what is shown. The paint methods size ViewBmp,
 * set ViewRect, draw the note and copy the result on; RefreshRect later repeats only the last copy
 * for a changed area. Each of them returns at once in another view mode or while NoteBmp or
 * ViewBmp is null, which ResizeMemBmp sees to.
 */
#include "player/shell/player_views.h"

#include <QFileInfo>
#include <QPainter>
#include <algorithm>

#include "foundation/colors.h"
#include "foundation/geometry.h"
#include "platform/paths.h"
#include "platform/rounding.h"
#include "player/modules/view_math.h"

using namespace player;

namespace {

constexpr QImage::Format kFormat = QImage::Format_ARGB32_Premultiplied;
const QColor kViewBackground(64, 64, 64);

// Copies r of source to the same place of target (clipped to both).
void CopyArea(const QImage &source, QImage &target, const QRect &r)
{
    const QRect area = r.intersected(source.rect()).intersected(target.rect());
    if (area.isEmpty())
        return;
    QPainter p(&target);
    // Source mode replaces the target's pixels, alpha included, instead of blending over them.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(area.topLeft(), source, area);
}

// Right and Bottom lie one past the last pixel, unlike QRect's: a width of 100 at left 10 gives
// Right 110.
void SetViewRect(const QRect &r) { ViewRect = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

// Keeps the pixels when the size already fits; otherwise the old content is lost to a grey image.
// Sides below 1 become 1, since an empty QImage is null and would stop the paint methods.
void Resize(QImage &img, QSize size)
{
    if (img.size() == size && !img.isNull())
        return;
    img = QImage(size.expandedTo(QSize(1, 1)), kFormat);
    img.fill(kViewBackground);
}

}  // namespace

// While the video fills the window, the mode before it decides: vmEntireVideo after vmSwap gives
// SmallScreen. Null means there is no image to show for the mode.
QImage *TPlayerViews::NoteScreen()
{
    const TViewMode mode = ViewMode == vmEntireVideo ? PreviousViewMode : ViewMode;
    if (ViewMode == vmEntireNote)
        return FullScreen.isNull() ? nullptr : &FullScreen;
    if (mode == vmNormal)
        return BigScreen.isNull() ? nullptr : &BigScreen;
    if (mode == vmSwap)
        return SmallScreen.isNull() ? nullptr : &SmallScreen;
    return nullptr;
}

void TPlayerViews::ScreenChanged(const QRect &r)
{
    if (OnScreenChanged)
        OnScreenChanged(r);
}

// Scrolls only when viewY lies outside the visible stretch, whose edges count as inside. With
// position 300 and height 200, 550 moves half a page on to 400, while 250 moves to 150, which puts
// it mid-page.
void TPlayerViews::AutoScroll(int viewY)
{
    const bool tall = NoteBmp.height() > NoteBmp.width();
    if (!tall || (ViewMode != vmNormal && ViewMode != vmEntireNote))
        return;
    const int p = ScrollPos, h = ScrollHeight;
    int to = p;
    if (viewY > p + h)
        to = p + h - h / 2;
    else if (viewY < p)
        to = viewY - h / 2;
    if (to != p) {
        ScrollPos = to;
        if (OnScroll)
            OnScroll(to);
    }
}

// Replaces the page with a blank one, so earlier drawing is lost. BaseBmp is taken only the first
// time and kept after that, and the pen is made last so that it gets the new page.
void TPlayerViews::ResizeMemBmp(int W, int H, uint32_t NoteBColor)
{
    NoteBmp = QImage(QSize(std::clamp(W, 1, player::kViewCoordLimit), std::clamp(H, 1, player::kViewCoordLimit)),
                     kFormat);
    NoteBmp.fill(PenColorToQColor(NoteBColor, 255));
    for (QImage *img : {&ViewBmp, &CopyBmp})
        if (img->isNull())
            Resize(*img, {1, 1});
    if (BaseBmp.isNull())
        BaseBmp = NoteBmp.copy();
    CreateSmoothObject();
}

void TPlayerViews::CreateSmoothObject()
{
    SmoothPen = std::make_unique<TSmoothPen>(PlayerPenPolicy);
    SmoothPen->SetCanvas(&NoteBmp);
}

// Measures against ViewBmp, which must have its final size before this is called.
void TPlayerViews::FitNote()
{
    int w = NoteBmp.width(), h = NoteBmp.height();
    FitSizeKeepAspect(NoteBmp.width(), NoteBmp.height(), ViewBmp.width(), ViewBmp.height(), w, h);
    ViewW = w;
    ViewH = h;
}

void TPlayerViews::DrawNoteIntoView(QImage &target)
{
    QPainter p(&target);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    // A QRect made from two corners includes both, hence the 1 taken off Right and Bottom.
    p.drawImage(QRect(QPoint(ViewRect.Left, ViewRect.Top), QPoint(ViewRect.Right - 1, ViewRect.Bottom - 1)), NoteBmp);
}

void TPlayerViews::RefreshCopy()
{
    // Counts refreshes to skip: at 2, the next two calls leave CopyBmp as it is and the third
    // copies.
    if (CopyRefreshHold > 0) {
        --CopyRefreshHold;
        return;
    }
    CopyBmp = ViewBmp.copy();
}

// A portrait note fills the width and sets the height: 600 x 800 in a width of 300 becomes 400
// high. Other notes, square ones included, are fitted into one page and centred. Returns true for
// portrait.
bool TPlayerViews::ResizeCanvasBmp(QSize pbBig, int pageHeight)
{
    const int nw = std::max(1, NoteBmp.width()), nh = std::max(1, NoteBmp.height());
    const bool portrait = NoteBmp.width() < NoteBmp.height();
    if (portrait) {
        const int h = scrivo::RoundHalfEven(double(nh) * pbBig.width() / nw);
        Resize(ViewBmp, {pbBig.width(), std::clamp(h, 1, player::kViewCoordLimit)});
        ViewW = ViewBmp.width();
        ViewH = ViewBmp.height();
        ViewRect = {0, 0, ViewW, ViewH};
    } else {
        Resize(ViewBmp, {pbBig.width(), pageHeight});
        FitNote();
        SetViewRect(player::CenteredViewRect(NoteBmp.size(), ViewBmp.size()));
    }
    ScrollRange = ViewBmp.height();
    DrawNoteIntoView(ViewBmp);
    RefreshCopy();
    return portrait;
}

void TPlayerViews::PaintBig(QSize pbBig, int pageHeight)
{
    if (NoteBmp.isNull() || ViewBmp.isNull() || ViewMode != vmNormal)
        return;
    ResizeCanvasBmp(pbBig, pageHeight);
    Resize(BigScreen, pbBig);
    CopyArea(ViewBmp, BigScreen, QRect(QPoint(0, 0), pbBig));
}

void TPlayerViews::PaintSmall(QSize pbSmall)
{
    if (NoteBmp.isNull() || ViewBmp.isNull() || ViewMode != vmSwap)
        return;
    // Portrait notes are fitted whole here too, and ScrollRange stays as it was.
    Resize(ViewBmp, pbSmall);
    FitNote();
    SetViewRect(player::CenteredViewRect(NoteBmp.size(), ViewBmp.size()));
    DrawNoteIntoView(ViewBmp);
    RefreshCopy();
    Resize(SmallScreen, pbSmall);
    CopyArea(ViewBmp, SmallScreen, QRect(QPoint(0, 0), pbSmall));
}

// Copies from ViewBmp without redrawing it, so a change must already be there. R is in unzoomed
// units, and the 1 is added because right() is the last pixel inside: 10 to 19 at zoom 2 gives x
// 20 and width 20.
QRect TPlayerViews::RefreshRect(const QRect &R)
{
    if (NoteBmp.isNull() || ViewBmp.isNull() || ViewMode != vmNormal || BigScreen.isNull())
        return {};
    const double z = ZoomFactor;
    const QRect area(scrivo::RoundHalfEven(R.left() * z), scrivo::RoundHalfEven(R.top() * z),
                     scrivo::RoundHalfEven(z * (R.right() + 1 - R.left())),
                     scrivo::RoundHalfEven(z * (R.bottom() + 1 - R.top())));
    CopyArea(ViewBmp, BigScreen, area);
    ScreenChanged(area);
    return area;
}

// Divides by the zoom, which RefreshRect multiplies back: h 100 and width 400 at zoom 2 become 50
// to 249, then again x 100 and width 400. A zoom of 0 or less counts as 1 to keep the division
// defined.
QRect TPlayerViews::InvalidateDrawingRect(int h, int v, QSize formSize)
{
    const double z = ZoomFactor > 0 ? ZoomFactor : 1;
    const QPoint from(scrivo::RoundHalfEven(h / z), scrivo::RoundHalfEven(v / z));
    const QPoint to(scrivo::RoundHalfEven((h + formSize.width()) / z),
                    scrivo::RoundHalfEven((v + formSize.height()) / z));
    return RefreshRect(QRect(from, to - QPoint(1, 1)));
}
