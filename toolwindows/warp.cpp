/*
 * Shows a grey frameless window over part of the screen and lets the user drag its edges. A press
 * on an edge either hands the sizing to the window system or stores a start point and bounds for
 * the move handler; the release and the close both drop that state. Size changes from either way
 * arrive in resizeEvent, which lays out the edges and then enforces the minimum size and the strip
 * that stays on the screen.
 */
#include "toolwindows/warp.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include "foundation/texts.h"
#include "toolwindows/board_access.h"
#include "toolwindows/overlay_common.h"

TfrmWarp *frmWarp = nullptr;

namespace {

const QColor clGray(128, 128, 128);
constexpr int MinSide = 71;  // sizes of 70 and less become this

QRect PrimaryScreen()
{
    const QScreen *s = QGuiApplication::primaryScreen();
    return s ? s->geometry() : QRect(0, 0, 1024, 768);
}

// A stretched edge picture: a darker strip with a grip line along it.
QLabel *EdgePicture(QWidget *parent, const char *name, bool horizontal, Qt::CursorShape cursor)
{
    // The picture is uniform along its length, so its 64 pixels can be stretched to whatever
    // length the edge gets.
    const int t = TfrmWarp::EdgeThickness;
    QPixmap pm(horizontal ? 64 : t, horizontal ? t : 64);
    QPainter p(&pm);
    QLinearGradient g(0, 0, horizontal ? 0 : t, horizontal ? t : 0);
    g.setColorAt(0, QColor(96, 96, 96));
    g.setColorAt(0.5, QColor(160, 160, 160));
    g.setColorAt(1, QColor(96, 96, 96));
    p.fillRect(pm.rect(), g);
    p.setPen(QColor(70, 70, 70));
    if (horizontal)
        p.drawLine(0, t / 2, pm.width(), t / 2);
    else
        p.drawLine(t / 2, 0, t / 2, pm.height());
    p.end();
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setPixmap(pm);
    l->setScaledContents(true);
    l->setCursor(cursor);
    return l;
}

}  // namespace

TfrmWarp::TfrmWarp() : TForm(QStringLiteral("TfrmWarp"), nullptr, Qt::Tool | Qt::FramelessWindowHint)
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    setFont(f);
    setMouseTracking(true);
    resize(740, 250);
    Image1 = EdgePicture(this, "Image1", true, Qt::SizeVerCursor);
    Image2 = EdgePicture(this, "Image2", true, Qt::SizeVerCursor);
    Image3 = EdgePicture(this, "Image3", false, Qt::SizeHorCursor);
    Image4 = EdgePicture(this, "Image4", false, Qt::SizeHorCursor);
    for (QLabel *l : {Image1, Image2, Image3, Image4})
        l->setMouseTracking(true);
    // clang-format off
    btnProp = TPngImageButton::Make(this, {.Name = "btnProp", .Left = 8, .Top = 8, .Width = 25, .Height = 25});
    btnClose = TPngImageButton::Make(this, {.Name = "btnClose", .Left = 39, .Top = 8, .Width = 25, .Height = 25});
    btnProp1 = TPngImageButton::Make(this, {.Name = "btnProp1", .Left = 8, .Top = 8, .Width = 25, .Height = 25});
    btnClose1 = TPngImageButton::Make(this, {.Name = "btnClose1", .Left = 39, .Top = 8, .Width = 25, .Height = 25});
    // clang-format on
    for (TPngImageButton *b : {btnProp, btnProp1})
        scrivo::overlay::SetPropPictures(b);
    for (TPngImageButton *b : {btnClose, btnClose1})
        scrivo::overlay::SetClosePictures(b);
    btnProp1->hide();
    btnClose1->hide();
    mnuPopup = scrivo::overlay::NewPopupMenu(this, &AlphaBlendValue, {&mnu0p, &mnu10p, &mnu20p, &mnu30p});
    connect(btnProp, &TPngImageButton::clicked, this, [this] { scrivo::overlay::PopupUnder(mnuPopup, btnProp); });
    connect(btnProp1, &TPngImageButton::clicked, this, [this] { scrivo::overlay::PopupUnder(mnuPopup, btnProp1); });
    connect(btnClose, &TPngImageButton::clicked, this, &QWidget::close);
    connect(btnClose1, &TPngImageButton::clicked, this, &QWidget::close);
    ApplyLanguageFont(this);
    // Called by hand, since Qt holds back the event for the earlier resize() until the window is
    // shown.
    LayoutEdges();
}

void TfrmWarp::LayoutEdges()
{
    const int t = EdgeThickness, w = width(), h = height();
    Image1->setGeometry(0, 0, w, t);
    Image2->setGeometry(0, h - t, w, t);
    Image3->setGeometry(0, t, t, h - 2 * t);
    Image4->setGeometry(w - t, t, t, h - 2 * t);
    // The buttons start at y 8 and the top edge reaches down to 13, so they have to lie above it.
    for (TPngImageButton *b : {btnProp, btnClose, btnProp1, btnClose1})
        b->raise();
}

void TfrmWarp::resizeEvent(QResizeEvent *e)
{
    TForm::resizeEvent(e);
    LayoutEdges();
    FormResize();
}

void TfrmWarp::FormResize()
{
    // At a width of 740 the close button goes to 740 - 2 x 25 = 690 and the other one to 663.
    btnClose->move(width() - 2 * btnClose->width(), btnClose->y());
    btnProp->move(btnClose->x() - 27, btnProp->y());
    if (width() < MinSide || height() < MinSide) {
        resize(std::max(width(), MinSide), std::max(height(), MinSide));  // comes back here
        return;
    }
    const QRect screen = PrimaryScreen();
    QPoint at = pos();
    // On a 1920 wide screen an x of 1850 or more becomes 1851, which leaves 69 pixels of the
    // window showing.
    if (at.x() >= screen.width() - 70)
        at.setX(screen.width() - 69);
    const TToolPosition position = Board ? Board->ToolPosition() : fpNone;
    // Board is not null in this branch, since without it the position is fpNone. With a screen
    // height of 1080 and a bar of 60, a y of 950 or more becomes 951.
    if (position == fpBottom) {
        const int bar = Board->TopBottomBarHeight();
        if (at.y() >= screen.height() - bar - 70)
            at.setY(screen.height() - bar - 69);
    } else if (position == fpTop || position == fpFloating) {
        if (at.y() >= screen.height() - 70)
            at.setY(screen.height() - 69);
    }
    if (at != pos())
        move(at);
}

void TfrmWarp::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), clGray);
}

void TfrmWarp::StartEdgeSizing(Qt::Edge edge, const QPoint &globalPos)
{
    // When the window system takes over, handSizing_ stays empty, so mouseMoveEvent does not size
    // the window as well.
    if (QWindow *w = windowHandle(); w && w->startSystemResize(edge))
        return;
    handSizing_ = edge;
    sizingStart_ = globalPos;
    sizingBounds_ = geometry();
}

void TfrmWarp::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const QWidget *edge = childAt(e->position().toPoint());
    const QPoint g = e->globalPosition().toPoint();
    if (edge == Image1 && height() > 70)
        StartEdgeSizing(Qt::TopEdge, g);
    else if (edge == Image3 && width() > 70)
        StartEdgeSizing(Qt::LeftEdge, g);
    else if (edge == Image4)
        StartEdgeSizing(Qt::RightEdge, g);
    else if (edge == Image2)
        down = true;
}

void TfrmWarp::mouseMoveEvent(QMouseEvent *e)
{
    scrivo::overlay::CloseSubRingsWhenFloating();
    const QPoint g = e->globalPosition().toPoint();
    if (down) {
        // With the window at y 100 and the pointer at 400 the height becomes 300. A pointer above
        // the window gives 1, which FormResize then raises.
        resize(width(), std::max(1, g.y() - y()));  // 70 and less become 71
        return;
    }
    if (!handSizing_)
        return;
    // Measured from the start of the drag, so that a clamped step leaves no error in the next one.
    const QPoint d = g - sizingStart_;
    QRect r = sizingBounds_;
    // Top and left are clamped here because FormResize enlarges to the right and downwards, which
    // would shift the opposite edge. With top 100 and height 250, bottom() is 349 and the top
    // stops at 349 + 1 - 71 = 279. The right edge may shrink to a width of 1, as FormResize
    // corrects that without moving the left side.
    if (handSizing_ & Qt::TopEdge)
        r.setTop(std::min(r.top() + d.y(), r.bottom() + 1 - MinSide));
    if (handSizing_ & Qt::LeftEdge)
        r.setLeft(std::min(r.left() + d.x(), r.right() + 1 - MinSide));
    if (handSizing_ & Qt::RightEdge)
        r.setRight(std::max(r.right() + d.x(), r.left()));
    setGeometry(r);
}

void TfrmWarp::mouseReleaseEvent(QMouseEvent *)
{
    down = false;
    handSizing_ = {};
}

void TfrmWarp::closeEvent(QCloseEvent *e)
{
    TForm::closeEvent(e);
    // A close in the middle of a drag ends the drag too, as its release may not arrive any more.
    down = false;
    handSizing_ = {};
    scrivo::overlay::EnableOverlayCommandsAgain();
}
