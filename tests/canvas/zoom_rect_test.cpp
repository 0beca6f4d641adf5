// The zoom to a dragged rectangle and the navigator: the rectangle's width
// fills the form, the view shows what a redraw at the new scale gives, the
// navigator is placed by the tool bar, follows every scroll, scrolls the board
// when dragged and stays open while the board is zoomed.
#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "tests/canvas/canvas_fixture.h"
#include "toolwindows/navi.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZOOM_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZOOM_TEST_ASAN 1
#endif
#endif

namespace {

using namespace canvastest;

constexpr uint32_t Red = 0x0000FF;  // TColor

class ZoomRect : public ::testing::Test {
protected:
    void SetUp() override
    {
        PrepareHome({});
        c = StartBoard();
        Info.LogoFile.clear();
    }
    void TearDown() override { DestroyForms(); }

    void Mouse(QWidget *w, QEvent::Type type, QPoint p)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, p, w->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    void Drag(QWidget *w, QPoint from, QPoint to)
    {
        Mouse(w, QEvent::MouseButtonPress, from);
        Mouse(w, QEvent::MouseMove, (from + to) / 2);
        Mouse(w, QEvent::MouseMove, to);
        Mouse(w, QEvent::MouseButtonRelease, to);
    }
    // The zoom tool, then a rectangle dragged on the board; the text of a
    // message box shown meanwhile (closed at once).
    QString DragZoom(QPoint from, QPoint to)
    {
        c->SetZoom(3);
        QString text;
        // Lives only while this drag runs: it never fires into a later one.
        QTimer closer;
        closer.setInterval(50);
        QObject::connect(&closer, &QTimer::timeout, [&text, &closer] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                text = box->text();
                box->close();
                closer.stop();
            }
        });
        closer.start();
        Drag(c->pb, from, to);
        QApplication::processEvents();
        return text;
    }
    int ZoomMarkers() const
    {
        int n = 0;
        for (const TEventMaster *em : EMList[0])
            n += em->Kind == ekZoom;
        return n;
    }
    int ScrollMarkers() const
    {
        int n = 0;
        for (const TEventMaster *em : EMList[0])
            n += em->Kind == ekScroll;
        return n;
    }
    QRect Seen() const { return QRect(c->HScrollPos(), c->VScrollPos(), c->width(), c->height()) & c->MemBMP.rect(); }
    // A red rectangle and a red line on the page.
    void DrawFigures()
    {
        DownPoints[0] = {400, 300};
        LastPoints[0] = {600, 450};
        c->CreateShape(ekRect, 600, 450, 0, 6, Red);
        DownPoints[0] = {420, 320};
        LastPoints[0] = {580, 430};
        c->CreateShape(ekLine, 580, 430, 0, 3, Red);
        ASSERT_EQ(EDList[0].Count(), 2);
    }

    TfrmCanvas *c = nullptr;
};

TEST_F(ZoomRect, WidthFillsTheFormWithinTenTimesItsSize)
{
    // A form and board of 1024 x 768.
    c->setGeometry(0, 0, 1024, 768);
    QApplication::processEvents();
    c->CreateBoardBitmaps();
    ASSERT_EQ(c->MemBMP.size(), QSize(1024, 768));
    const QImage before = c->MemBMP.copy();

    // clang-format off
    const struct { const char *Case; QPoint From, To; bool Refused; QSize Board; } cases[] = {
        {"a click does nothing",             {300, 200}, {300, 260}, false, {1024, 768}},
        {"100 wide gives 10486: refused",    {300, 200}, {400, 260}, true,  {1024, 768}},
    };
    // clang-format on
    for (const auto &k : cases) {
        SCOPED_TRACE(k.Case);
        const int markers = ZoomMarkers();
        const QString msg = DragZoom(k.From, k.To);
        EXPECT_EQ(msg, k.Refused ? "Out of magnifying range!" : "");
        EXPECT_EQ(c->MemBMP.size(), k.Board);
        EXPECT_EQ(c->BGScale(), 1.0f);
        EXPECT_EQ(ZoomMarkers(), markers);
        EXPECT_EQ(c->EventKind(), k.Refused ? ekFree : ekZoomRect);
        EXPECT_EQ(frmNavi, nullptr);
        EXPECT_EQ(c->MemBMP, before);
    }
    EXPECT_TRUE(c->mnuPosition->isEnabled());  // refused at 100 %: the layout may change again

    // 103 wide from bottom-right to top-left: 10180 x 7635, the view at the rectangle.
    const int masters = EMList[0].Count();
    EXPECT_EQ(DragZoom({403, 260}, {300, 200}), "");
    EXPECT_EQ(c->MemBMP.size(), QSize(10180, 7635));
    EXPECT_FLOAT_EQ(c->BGScale(), 10180.0f / 1024);
    EXPECT_EQ(c->HorzScrollRange(), 10170);
    EXPECT_EQ(c->VertScrollRange(), 7635);
    EXPECT_EQ(c->HScrollPos(), qRound(10180 * 300 / 1024.0));
    EXPECT_EQ(c->VScrollPos(), qRound(7635 * 200 / 768.0));
    EXPECT_EQ(c->EventKind(), ekFree);
    EXPECT_FALSE(c->mnuPosition->isEnabled());
    ASSERT_NE(frmNavi, nullptr);
    EXPECT_TRUE(frmNavi->isVisible());
    EXPECT_EQ(frmNavi->SourRect(), QRect(0, 0, 10180, 7635));
    ASSERT_EQ(EMList[0].Count(), masters + 1);
    const TEventMaster *marker = EMList[0].Last();
    EXPECT_EQ(marker->Kind, ekZoom);
    EXPECT_EQ(marker->EventID, masters);
    EXPECT_FLOAT_EQ(marker->Scale, c->BGScale());
    EXPECT_EQ(marker->HScroll, 0);  // where the view was before it moved
    EXPECT_EQ(marker->VScroll, 0);
    EXPECT_EQ(marker->StrData, NoStrData);

    // Zooming again from beyond ten times is refused; the board stays.
    c->SetBGScale(10.5f);
    EXPECT_EQ(DragZoom({10, 10}, {900, 500}), "Out of magnifying range!");
    EXPECT_EQ(c->MemBMP.size(), QSize(10180, 7635));
    EXPECT_EQ(ZoomMarkers(), 1);
    EXPECT_EQ(c->EventKind(), ekFree);
}

TEST_F(ZoomRect, EitherDragDirectionGivesTheSameZoom)
{
    struct TResult {
        QSize Board;
        QPoint Scroll;
        QRect Frame;
    };
    const auto zoom = [this](QPoint from, QPoint to) {
        c->SetZoom(4);
        EXPECT_EQ(DragZoom(from, to), "");
        return TResult{c->MemBMP.size(), {c->HScrollPos(), c->VScrollPos()}, frmNavi ? frmNavi->ZoomCurrR : QRect()};
    };
    const TResult a = zoom({200, 150}, {520, 330});
    for (const auto &[from, to] :
         {std::pair{QPoint(520, 330), QPoint(200, 150)}, {QPoint(200, 330), QPoint(520, 150)}}) {
        const TResult b = zoom(from, to);
        EXPECT_EQ(b.Board, a.Board);
        EXPECT_EQ(b.Scroll, a.Scroll);
        EXPECT_EQ(b.Frame, a.Frame);
    }
    EXPECT_EQ(a.Board.width(), qRound(c->BoardRect.width() * double(c->width()) / 320));
}

TEST_F(ZoomRect, ViewEqualsARedrawAtTheNewScaleAlsoAfterAScroll)
{
    DrawFigures();
    // Free strokes, one half transparent, that leave the view on every side:
    // their ink is measured only where the view shows it.
    c->SetEventKind(ekFree);
    canvastest::SendDrag(c, {{300, 260}, {380, 300}, {450, 330}, {520, 300}, {610, 390}, {700, 480}});
    c->SetPenTrans(ptLight);
    canvastest::SendDrag(c, {{360, 480}, {430, 360}, {500, 250}, {580, 340}, {650, 420}});
    c->SetPenTrans(ptNormal);
    ASSERT_EQ(EDList[0].Count(), 4);
    c->UpdateCanvas(true, true);
    EXPECT_EQ(DragZoom({380, 280}, {620, 470}), "");
    ASSERT_TRUE(c->DrawnOnlyWhereSeen());
    const double s = c->BGScale();
    // The rectangle's left edge, enlarged, where the view shows it.
    const QPoint edge(qRound(400 * s) + 1, qRound(375 * s));
    ASSERT_TRUE(Seen().contains(edge));
    EXPECT_EQ(c->MemBMP.pixelColor(edge), QColor(Qt::red));

    const auto view = [this] { return c->MemBMP.copy(Seen()); };
    QImage seen1 = view();
    const QRect at1 = Seen();
    c->ScrollBox1->horizontalScrollBar()->setValue(c->HScrollPos() + 300);
    c->ScrollBox1->verticalScrollBar()->setValue(c->VScrollPos() + 200);
    const QImage seen2 = view();
    const QRect at2 = Seen();
    ASSERT_NE(at1, at2);
    // The screen shows the bitmap at the scroll position.
    const QImage shown = c->ScrollBox1->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown.pixel(10, 10), seen2.convertToFormat(QImage::Format_RGB32).pixel(10, 10));

    // A whole bitmap drawn anew at this scale has the same pixels in both views.
    c->sparseBits_ = nullptr;
    c->MemBMP.fill(Qt::magenta);
    c->DrawBS();
    EXPECT_EQ(seen1, c->MemBMP.copy(at1));
    EXPECT_EQ(seen2, c->MemBMP.copy(at2));
}

TEST_F(ZoomRect, NavigatorIsPlacedByTheToolBarPosition)
{
    c->SetZoom(5);
    ASSERT_NE(frmNavi, nullptr);
    const int nw = frmNavi->width(), nh = frmNavi->height(), cw = c->width(), ch = c->height();
    frmNavi->move(7, 9);
    // clang-format off
    const struct { TToolPosition Pos; QPoint At; } table[] = {
        {fpFloating, {cw - nw - 18, ch - nh - 18}},
        {fpBottom,   {cw - nw - 18, ch - nh - c->pnlTopBottom->height()}},
        {fpTop,      {cw - nw - 18, ch - nh - 18}},
        {fpLeft,     {cw - nw - 18, ch - nh - 18}},
        {fpRight,    {cw - nw - c->pnlLeftRight->width() - 18, ch - nh - 18}},
        {fpMulti,    {cw - nw - c->pnlLeftRight->width() - 18, ch - nh - 18}},  // not moved
    };
    // clang-format on
    for (const auto &row : table) {
        SCOPED_TRACE(int(row.Pos));
        c->SetToolPosition(row.Pos);
        c->PlaceNavigator();
        EXPECT_EQ(frmNavi->pos(), row.At);
    }
}

TEST_F(ZoomRect, NavigatorFollowsScrollsScrollsTheBoardAndStaysWhileZoomed)
{
    c->SetZoom(5);  // 200 %
    ASSERT_NE(frmNavi, nullptr);
    ASSERT_TRUE(frmNavi->isVisible());
    const QSize img = frmNavi->imgNavigator->size();
    EXPECT_EQ(img.width(), 160);  // a landscape page keeps the image's width
    EXPECT_EQ(img.height(), qRound(160.0 * c->MemBMP.height() / c->MemBMP.width()));
    QApplication::processEvents();
    frmNavi->DrawNaviAtScrollPos();
    EXPECT_EQ(frmNavi->ZoomCurrR.topLeft(), QPoint(0, 0));

    // Every scroll moves the frame.
    c->ScrollBox1->horizontalScrollBar()->setValue(400);
    c->ScrollBox1->verticalScrollBar()->setValue(300);
    const double kx = double(c->ScrollBox1->width()) / frmNavi->ZoomWidth;
    const double ky = double(c->ScrollBox1->height()) / frmNavi->ZoomHeight;
    EXPECT_EQ(frmNavi->ZoomCurrR.x(), qRound(400.0 * img.width() / c->MemBMP.width() / kx));
    EXPECT_EQ(frmNavi->ZoomCurrR.y(), qRound(300.0 * img.height() / c->MemBMP.height() / ky));
    // Inside the frame the page in colour, outside it in grey.
    const QRect f = frmNavi->ZoomCurrR;
    EXPECT_EQ(frmNavi->Picture().pixel(f.center()), frmNavi->SourBmp.pixel(f.center()));
    EXPECT_EQ(frmNavi->Picture().pixel(f.topLeft()), qRgb(0, 0, 0));

    // A drag in the thumbnail scrolls the board; nothing is recorded outside a recording.
    const int scrolls = ScrollMarkers();
    QWidget *image = frmNavi->imgNavigator;
    Mouse(image, QEvent::MouseButtonPress, {img.width() - 1, img.height() - 1});
    const QRect clamped = frmNavi->ZoomCurrR;
    EXPECT_EQ(clamped.right() + 1, img.width());  // the frame stays inside the image
    EXPECT_EQ(clamped.bottom() + 1, img.height());
    Mouse(image, QEvent::MouseMove, {60, 40});
    Mouse(image, QEvent::MouseButtonRelease, {60, 40});
    const QRect r = frmNavi->ZoomCurrR;
    const int hmax = c->ScrollBox1->horizontalScrollBar()->maximum();
    const int vmax = c->ScrollBox1->verticalScrollBar()->maximum();
    EXPECT_EQ(c->HScrollPos(), std::min(hmax, qRound(double(r.x()) * c->HorzScrollRange() / img.width())));
    EXPECT_EQ(c->VScrollPos(), std::min(vmax, qRound(double(r.y()) * c->VertScrollRange() / img.height())));
    EXPECT_EQ(ScrollMarkers(), scrolls);

    // While a lesson is recorded each drag step is one scroll event of slot 0.
    c->SetRecState(rcRecording);
    const int masters = EMList[0].Count();
    Mouse(image, QEvent::MouseButtonPress, {80, 50});
    Mouse(image, QEvent::MouseMove, {90, 55});
    Mouse(image, QEvent::MouseMove, {100, 60});
    Mouse(image, QEvent::MouseButtonRelease, {100, 60});
    c->SetRecState(rcStop);
    ASSERT_EQ(EMList[0].Count(), masters + 2);
    const TEventMaster *step = EMList[0].Last();
    EXPECT_EQ(step->Kind, ekScroll);
    EXPECT_EQ(step->EventID, masters + 1);
    EXPECT_EQ(step->HScroll, c->HScrollPos());
    EXPECT_EQ(step->VScroll, c->VScrollPos());
    EXPECT_EQ(step->Scale, 2.0f);
    EXPECT_EQ(step->StrData, NoStrData);
    EXPECT_EQ(QString::fromStdString(step->NoteName), NoteList[0].section('.', 0, 0).left(21));

    // Closing at 200 % is refused; at 100 % the navigator is gone.
    EXPECT_FALSE(frmNavi->close());
    EXPECT_TRUE(frmNavi->isVisible());
    c->SetZoom(4);
    EXPECT_EQ(frmNavi, nullptr);
}

TEST_F(ZoomRect, TwoFingersDrawingOnAZoomedBoardLeaveTheViewWhereItIs)
{
    c->SetZoom(5);
    QApplication::processEvents();
    c->ScrollBox1->horizontalScrollBar()->setValue(300);
    c->ScrollBox1->verticalScrollBar()->setValue(200);
    static QPointingDevice *touch = QTest::createTouchDevice();
    QTest::touchEvent(c->pb, touch).press(0, {300, 300}).press(1, {500, 320});
    for (int i = 1; i <= 12; ++i) {
        QTest::touchEvent(c->pb, touch).move(0, {300 + 25 * i, 300 + 15 * i}).move(1, {500 + 25 * i, 320 + 15 * i});
        QApplication::processEvents();
    }
    QTest::touchEvent(c->pb, touch).release(0, {600, 480}).release(1, {800, 500});
    QApplication::processEvents();
    EXPECT_EQ(c->HScrollPos(), 300);
    EXPECT_EQ(c->VScrollPos(), 200);
}

TEST_F(ZoomRect, ThumbnailKeepsThePageShapeAndGreysByTheWeightedSum)
{
    c->SetZoom(5);
    ASSERT_NE(frmNavi, nullptr);
    const int h = frmNavi->imgNavigator->height();
    ASSERT_TRUE(frmNavi->SetSourRect(QRect(0, 0, 600, 1200)));  // portrait: the height stays
    EXPECT_EQ(frmNavi->imgNavigator->size(), QSize(qRound(600.0 * h / 1200), h));
    EXPECT_EQ(frmNavi->imgNavigator->x(), (frmNavi->width() - qRound(600.0 * h / 1200)) / 2);
    EXPECT_EQ(frmNavi->SourBmp.size(), frmNavi->imgNavigator->size());

    // clang-format off
    const struct { QRgb In; int Grey; } table[] = {
        {qRgb(255, 255, 255), 159}, {qRgb(0, 0, 0), 0}, {qRgb(255, 0, 0), 31}, {qRgb(0, 255, 0), 95},
        {qRgb(10, 20, 30), 12},
    };
    // clang-format on
    for (const auto &row : table) {
        QImage one(1, 1, QImage::Format_RGB32);
        one.setPixel(0, 0, row.In);
        EXPECT_EQ(scrivo::navi::GreyImage(one).pixel(0, 0), qRgb(row.Grey, row.Grey, row.Grey));
    }
}

#ifndef ZOOM_TEST_ASAN
// Reads the process's address-space size in bytes from /proc.
qint64 AddressSpace()
{
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}

TEST_F(ZoomRect, WithoutMemoryForTheBitmapTheBoardReturnsToOneHundredPercent)
{
    DrawFigures();
    const qint64 used = AddressSpace();
    ASSERT_GT(used, 0);
    rlimit old{};
    getrlimit(RLIMIT_AS, &old);
    rlimit tight = old;
    tight.rlim_cur = rlim_t(used + (qint64(96) << 20));  // far less than the zoomed bitmap
    ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
    const int w = c->width() / 9;  // about nine times the form
    const QString msg = DragZoom({300, 200}, {300 + w, 260});
    setrlimit(RLIMIT_AS, &old);
    EXPECT_EQ(msg, "Out of magnifying range!");
    EXPECT_EQ(c->BGScale(), 1.0f);
    EXPECT_EQ(c->MemBMP.size(), c->size());
    EXPECT_EQ(c->EventKind(), ekFree);
    EXPECT_EQ(frmNavi, nullptr);
    EXPECT_TRUE(c->mnuPosition->isEnabled());
    EXPECT_EQ(c->MemBMP.pixelColor(400, 375), QColor(Qt::red));  // the page drawn again
}
#endif

}  // namespace
