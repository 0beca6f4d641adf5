// The real program, used as a new user would: a lesson with a red rectangle
// is opened, the zoom rectangle is chosen on the floating zoom ring, and a
// rectangle dragged over the figure by the X server's own mouse shows the
// figure enlarged, with the navigator in the bottom-right corner.
#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QThread>
#include <gtest/gtest.h>

#include "tests/canvas/canvas_fixture.h"
#include "toolwindows/navi.h"

// The X headers come last: their macros clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

using testenv::WaitFor;

const QString kBin = QStringLiteral(SCRIVO_BIN_DIR "/Scrivo");
const uint32_t Red = 0x0000FF;  // TColor

// Where the program puts what the user clicks: screen points taken from the
// same forms made in this process from the same settings.
struct TLayout {
    QPoint ZoomButton;      // the main ring's zoom button
    QPoint ZoomRectButton;  // the zoom ring's rectangle choice
    QSize Navigator;
    QSize Board;
};

// A project whose first page holds one red rectangle (400, 300)-(600, 450),
// saved by a board of this process, and the layout of that board.
TLayout SaveRectangleProject(const QString &path)
{
    TfrmCanvas *c = canvastest::StartBoard();
    Info.LogoFile.clear();
    c->PrepareNew({});
    DownPoints[0] = {400, 300};
    LastPoints[0] = {600, 450};
    c->CreateShape(ekRect, 600, 450, 0, 6, Red);
    EXPECT_TRUE(c->SaveDoc(path, 0));
    TLayout l;
    l.ZoomButton = frmFloatMain->pos() + frmFloatMain->btnZoom->geometry().center();
    const QPoint ring = frmFloatMain->pos() - QPoint(frmFloatMain->FormSpace, frmFloatMain->FormSpace);
    l.ZoomRectButton = ring + frmFloatZoom->btnZoomRect->geometry().center();
    TfrmNavi navi;
    l.Navigator = navi.size();
    l.Board = c->size();
    canvastest::DestroyForms();
    return l;
}

QImage Screen() { return QGuiApplication::primaryScreen()->grabWindow(0).toImage(); }
bool IsRed(const QImage &shot, int x, int y)
{
    const QColor p = QColor::fromRgb(shot.pixel(x, y));
    return p.red() > 180 && p.green() < 90 && p.blue() < 90;
}

class XInput {
public:
    XInput() : dpy_(XOpenDisplay(nullptr)) {}
    ~XInput()
    {
        if (dpy_)
            XCloseDisplay(dpy_);
    }
    XInput(const XInput &) = delete;
    XInput &operator=(const XInput &) = delete;
    bool Open() const { return dpy_ != nullptr; }
    void MoveTo(QPoint p)
    {
        XTestFakeMotionEvent(dpy_, -1, p.x(), p.y(), 0);
        Sync();
    }
    void Button(bool down)
    {
        XTestFakeButtonEvent(dpy_, 1, down ? True : False, 0);
        Sync();
    }
    void Click(QPoint p)
    {
        MoveTo(p);
        Button(true);
        Button(false);
    }

private:
    void Sync()
    {
        XFlush(dpy_);
        QThread::msleep(20);
    }
    Display *dpy_ = nullptr;
};

TEST(ZoomProgram, RectangleDraggedOverAFigureShowsItEnlargedWithTheNavigator)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display";
    const QString home = canvastest::PrepareHome({});
    QDir().mkpath(home + "/Lessons");
    const TLayout layout = SaveRectangleProject(home + "/Lessons/rectangle.vpj");
    ResetAllGlobals();

    QProcess scrivo;
    scrivo.setProcessEnvironment(testenv::ProgramEnvironment());
    scrivo.start(kBin, {home + "/Lessons/rectangle.vpj"});
    ASSERT_TRUE(scrivo.waitForStarted(10000));
    QString trace;
    const auto traced = [&] { return trace += QString::fromUtf8(scrivo.readAllStandardError()); };
    QImage shot;
    ASSERT_TRUE(WaitFor([&] {
        traced();
        shot = Screen();
        return trace.contains("form created: TfrmFloatMain") && IsRed(shot, 400, 375) && IsRed(shot, 500, 300);
    })) << traced().toStdString();

    XInput x;
    ASSERT_TRUE(x.Open());
    x.Click(layout.ZoomButton);
    QThread::msleep(300);
    x.Click(layout.ZoomRectButton);
    QThread::msleep(300);
    // The rectangle (380, 280)-(620, 470) around the figure.
    const QPoint from(380, 280), to(620, 470);
    x.MoveTo(from);
    x.Button(true);
    for (int i = 1; i <= 8; ++i)
        x.MoveTo(from + (to - from) * i / 8);
    x.Button(false);

    // The board is now W' = W x form width / 240 wide, the view at the rectangle's corner.
    const double s = double(layout.Board.width()) / (to.x() - from.x());
    const int W2 = qRound(layout.Board.width() * s),
              H2 = qRound(layout.Board.height() * double(W2) / layout.Board.width());
    const int h = qRound(double(W2) * from.x() / layout.Board.width());
    const int v = qRound(double(H2) * from.y() / layout.Board.height());
    const auto screenX = [&](int boardX) { return qRound(boardX * double(W2) / layout.Board.width()) - h; };
    const auto screenY = [&](int boardY) { return qRound(boardY * double(H2) / layout.Board.height()) - v; };
    const QPoint navi(layout.Board.width() - layout.Navigator.width() - 18,
                      layout.Board.height() - layout.Navigator.height() - 18);
    const bool zoomed = WaitFor(
        [&] {
            traced();
            shot = Screen();
            return IsRed(shot, screenX(400), screenY(375)) && IsRed(shot, screenX(600), screenY(375))
                && IsRed(shot, screenX(500), screenY(300)) && !IsRed(shot, screenX(500), screenY(375))
                && QColor::fromRgb(shot.pixel(navi + QPoint(3, 3))) == QColor(0x57, 0x57, 0x57)
                && trace.contains("rectangle 240 wide");
        },
        10000);
    traced();
    EXPECT_TRUE(zoomed) << trace.toStdString();
    if (!zoomed)
        shot.save(home + "/../zoom_e2e_failure.png");
    // The enlarged edges lie far apart: the figure shows some five times its size.
    EXPECT_GT(screenX(600) - screenX(400), 1000);
    scrivo.kill();
    scrivo.waitForFinished(5000);
}

}  // namespace
