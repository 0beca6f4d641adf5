/*
 * Draws a page thumbnail twice, in colour and in dimmed grey, and turns mouse drags on it into
 * board scrolling. SetSourRect must succeed before a frame can appear, since drawing and dragging
 * return while GrayedBmp is null. A press or DrawNaviAtScrollPos starts picture_ afresh from the
 * grey copy, while a move repairs only the old frame's area; these paths end in PaintFrame, which
 * asks the image widget to repaint. TNaviImage forwards its mouse events and shows picture_.
 */
#include "toolwindows/navi.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <algorithm>

#include "foundation/event43.h"
#include "platform/codepage.h"
#include "platform/rounding.h"
#include "platform/trace.h"

using scrivo::RoundHalfEven;

TfrmNavi *frmNavi = nullptr;

namespace {
constexpr QRect ImageDesign(25, 11, 160, 120);
}  // namespace

QImage scrivo::navi::GreyImage(const QImage &Img)
{
    QImage out = Img.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            // The weights add up to 5 but the shift divides by 8, so the grey is darkened as well:
            // white gives 255 * 5 >> 3 = 159.
            const int g = (qRed(line[x]) + 3 * qGreen(line[x]) + qBlue(line[x])) >> 3;
            line[x] = qRgb(g, g, g);
        }
    }
    return out;
}

TfrmNavi::TfrmNavi()
    : TForm(QStringLiteral("TfrmNavi"), nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setFixedSize(211, 139);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x57, 0x57, 0x57));  // 5723991
    setPalette(pal);
    setCursor(Qt::SizeAllCursor);
    imgNavigator = new TNaviImage(this);
    imgNavigator->setObjectName(QStringLiteral("imgNavigator"));
    imgNavigator->setGeometry(ImageDesign);
    imgNavigator->setCursor(Qt::PointingHandCursor);
    // Timer1Timer stops the timer on its first tick, so this makes one delayed drawing, which does
    // nothing if Board or the thumbnails are not set by then.
    Timer1 = new QTimer(this);
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &TfrmNavi::Timer1Timer);
    Timer1->start();
}

QSize TfrmNavi::WorkingScreen()
{
    const QScreen *s = QGuiApplication::primaryScreen();
    if (!s)
        return {};
    // With UseDual and a second screen the width spans the virtual desktop while the height stays
    // the primary screen's: two 1920 x 1080 screens side by side give 3840 x 1080.
    const int w = Info.UseDual && QGuiApplication::screens().size() > 1 ? s->virtualGeometry().width()
                                                                        : s->geometry().width();
    return {w, s->geometry().height()};
}

bool TfrmNavi::SetSourRect(const QRect &R)
{
    FSourRect = R;
    const int rw = R.right() + 1, rh = R.bottom() + 1;  // Right and Bottom of (0, 0, w, h)
    if (rw <= 0 || rh <= 0)
        return false;
    QSize img = imgNavigator->size();
    // One side keeps the widget's current length and the other follows the page's proportions:
    // from 160 x 120, a 1920 x 1080 page gives 1080 * 160 / 1920 = 90, so 160 x 90.
    if (rh < rw)
        img.setHeight(RoundHalfEven(double(rh) * img.width() / rw));
    else
        img.setWidth(RoundHalfEven(double(rw) * img.height() / rh));
    // A very long, narrow page could otherwise round to a side of 0 pixels.
    img = img.expandedTo({1, 1});
    const QImage thumb = Board ? Board->PageThumbnail(img) : QImage();
    // The exact size matters because the widget, both thumbnails and ZoomCurrR share one pixel
    // grid.
    if (thumb.isNull() || thumb.size() != img) {
        scrivo::Trace("navi", QStringLiteral("no thumbnail of %1 x %2").arg(img.width()).arg(img.height()));
        return false;
    }
    SourBmp = thumb.convertToFormat(QImage::Format_RGB32);
    GrayedBmp = scrivo::navi::GreyImage(SourBmp);
    imgNavigator->setGeometry((width() - img.width()) / 2, (height() - img.height()) / 2, img.width(), img.height());
    picture_ = GrayedBmp;
    imgNavigator->update();
    return true;
}

void TfrmNavi::DrawNaviAtScrollPos()
{
    if (!Board || GrayedBmp.isNull())
        return;
    picture_ = GrayedBmp.copy();
    const QSize screen = WorkingScreen();
    ZoomWidth = screen.width();
    ZoomHeight = screen.height();
    const QPoint pos = Board->ScrollPos();
    const QSize sb = Board->ScrollBoxSize(), mem = Board->PageSize();
    if (sb.isEmpty() || mem.isEmpty() || ZoomWidth <= 0 || ZoomHeight <= 0)
        return;
    const double imgW = picture_.width(), imgH = picture_.height();
    const double kx = double(sb.width()) / ZoomWidth, ky = double(sb.height()) / ZoomHeight;
    // The scroll box size cancels out against kx and ky here, though not in the position below. A
    // screen width of 1920, a page width of 3840 and a thumbnail width of 160 give a frame 80
    // wide.
    ZoomWidper = RoundHalfEven(sb.width() * imgW / mem.width() / kx);
    ZoomHeiper = RoundHalfEven(sb.height() * imgH / mem.height() / ky);
    const int x = RoundHalfEven(pos.x() * imgW / mem.width() / kx);
    const int y = RoundHalfEven(pos.y() * imgH / mem.height() / ky);
    ZoomCurrR = QRect(x, y, ZoomWidper, ZoomHeiper);
    PaintFrame();
}

// The colour part inside ZoomCurrR and the black frame around it.
void TfrmNavi::PaintFrame()
{
    QPainter p(&picture_);
    p.drawImage(ZoomCurrR.topLeft(), SourBmp, ZoomCurrR);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    // With a 1-pixel pen drawRect covers one pixel more than the rectangle each way. The smaller
    // rectangle keeps the frame inside ZoomCurrR, the only area imgNavigatorMouseMove restores;
    // otherwise a drag would leave black traces.
    p.drawRect(ZoomCurrR.adjusted(0, 0, -1, -1));
    p.end();
    imgNavigator->update();
}

// The frame centred on (X, Y) and kept inside the image.
void TfrmNavi::PlaceFrame(int X, int Y)
{
    const int imgW = picture_.width(), imgH = picture_.height();
    // The limits use the frame size of the last drawing. With an image 160 wide and a frame 80
    // wide, X = 150 becomes 110, which would end at 190, so the frame goes to 80.
    X -= ZoomWidper / 2;
    if (X <= 0)
        X = 0;
    else if (X + ZoomWidper >= imgW)
        X = imgW - ZoomWidper;
    Y -= ZoomHeiper / 2;
    if (Y <= 0)
        Y = 0;
    else if (Y + ZoomHeiper >= imgH)
        Y = imgH - ZoomHeiper;
    // Board is used unchecked: both mouse handlers test it before calling.
    const QSize sb = Board->ScrollBoxSize(), mem = Board->PageSize();
    if (!sb.isEmpty() && !mem.isEmpty() && ZoomWidth > 0 && ZoomHeight > 0) {
        ZoomWidper = RoundHalfEven(sb.width() * double(imgW) / mem.width() / (double(sb.width()) / ZoomWidth));
        ZoomHeiper = RoundHalfEven(sb.height() * double(imgH) / mem.height() / (double(sb.height()) / ZoomHeight));
    }
    ZoomCurrR = QRect(X, Y, ZoomWidper, ZoomHeiper);
    PaintFrame();
}

// A press only moves the frame; the board scrolls from the first move on.
void TfrmNavi::imgNavigatorMouseDown(Qt::MouseButton Button, bool Touch, int X, int Y)
{
    if ((Button != Qt::LeftButton && !Touch) || !Board || GrayedBmp.isNull())
        return;
    picture_ = GrayedBmp.copy();
    PlaceFrame(X, Y);
    Board->RemoveCurrPaper();
}

void TfrmNavi::imgNavigatorMouseMove(Qt::MouseButtons Buttons, bool Touch, int X, int Y)
{
    if ((!(Buttons & Qt::LeftButton) && !Touch) || !Board || GrayedBmp.isNull() || picture_.isNull())
        return;
    {
        // The grey must go back under the old frame before PlaceFrame overwrites ZoomCurrR.
        QPainter p(&picture_);
        p.drawImage(ZoomCurrR.topLeft(), GrayedBmp, ZoomCurrR);
    }
    PlaceFrame(X, Y);
    Board->RemoveCurrPaper();
    const QSize range = Board->ScrollRange();
    // The frame's offset as a share of the image is applied to the scroll range: 40 of 160 pixels
    // in a range of 3840 gives 960.
    const QPoint pos(RoundHalfEven(double(ZoomCurrR.x()) * range.width() / picture_.width()),
                     RoundHalfEven(double(ZoomCurrR.y()) * range.height() / picture_.height()));
    Board->SetScrollPos(pos);
    if (Board->RecState() != rcRecording)
        return;
    // CurrNote counts from 1 and NoteList from 0; a number outside the list records an empty page
    // name.
    const int note = Board->CurrNote() - 1;
    const std::string page = note >= 0 && note < NoteList.size() ? scrivo::cp::ToAnsi(NoteList[note]) : std::string();
    // The event takes the position the board reports after scrolling, not the one asked for,
    // vertical before horizontal and each limited to 16 bits.
    const QPoint now = Board->ScrollPos();
    const auto u16 = [](int v) { return uint16_t(std::clamp(v, 0, 0xFFFF)); };
    NewEventMaster(0, ekScroll, MediaPos, page, Board->Scale(), u16(now.y()), u16(now.x()));
}

void TfrmNavi::imgNavigatorMouseUp()
{
    if (Board)
        Board->WriteCurrPaper();
}

void TfrmNavi::Timer1Timer()
{
    Timer1->stop();
    DrawNaviAtScrollPos();
}

void TfrmNavi::closeEvent(QCloseEvent *e)
{
    if (Board && Board->Scale() != 1.0f) {
        e->ignore();  // the board is zoomed: the navigator stays
        return;
    }
    TForm::closeEvent(e);
}

void TfrmNavi::mousePressEvent(QMouseEvent *e)
{
    // Outside the image the window is dragged by the window system.
    if (e->button() == Qt::LeftButton && windowHandle())
        windowHandle()->startSystemMove();
}

// An opaque widget gets no background from Qt, so paintEvent has to cover its whole area, with
// plain grey while there is no picture.
TNaviImage::TNaviImage(TfrmNavi *navi) : QWidget(navi), navi_(navi) { setAttribute(Qt::WA_OpaquePaintEvent); }

void TNaviImage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (navi_->Picture().isNull())
        p.fillRect(rect(), Qt::gray);
    else
        p.drawImage(0, 0, navi_->Picture());
}

// Mouse events synthesized from another input, such as touch, count as touch.
static bool FromTouch(const QMouseEvent *e) { return e->source() != Qt::MouseEventNotSynthesized; }

void TNaviImage::mousePressEvent(QMouseEvent *e)
{
    navi_->imgNavigatorMouseDown(e->button(), FromTouch(e), e->position().toPoint().x(), e->position().toPoint().y());
}

void TNaviImage::mouseMoveEvent(QMouseEvent *e)
{
    // A synthesized move with no button down must not count as a drag.
    navi_->imgNavigatorMouseMove(e->buttons(), FromTouch(e) && e->buttons() != Qt::NoButton,
                                 e->position().toPoint().x(), e->position().toPoint().y());
}

void TNaviImage::mouseReleaseEvent(QMouseEvent *) { navi_->imgNavigatorMouseUp(); }

// QWidget's default would treat the second press of a double-click as a normal press and place the
// frame again.
void TNaviImage::mouseDoubleClickEvent(QMouseEvent *) {}
