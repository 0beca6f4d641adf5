#pragma once
// A board created and shown inside the test process, and the removal of every
// form it made, so each test starts from nothing.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "canvas/canvas.h"
#include "platform/form_owner.h"
#include "tests/common/test_env.h"
#include "toolwindows/float_color.h"
#include "toolwindows/float_eraser.h"
#include "toolwindows/float_figure.h"
#include "toolwindows/float_main.h"
#include "toolwindows/float_note.h"
#include "toolwindows/float_pen.h"
#include "toolwindows/float_rec.h"
#include "toolwindows/float_zoom.h"
#include "toolwindows/form_factory.h"
#include "toolwindows/splash.h"

namespace canvastest {

// Destroys every form the board made, as the program does when it ends.
inline void DestroyForms() { TFormOwner::Instance().DestroyAll(); }

// Fresh home with the given Config.ini text (none when empty); resets the settings.
inline QString PrepareHome(const QByteArray &configIni)
{
    const QString home = testenv::isolateHome();
    ResetAllGlobals();
    if (!configIni.isEmpty()) {
        QDir().mkpath(home + "/Documents/Scrivo");
        QFile f(home + "/Documents/Scrivo/Config.ini");
        f.open(QIODevice::WriteOnly);
        f.write(configIni);
    }
    QApplication::setQuitOnLastWindowClosed(false);
    return home;
}

// Creates the board and runs its first show.
inline TfrmCanvas *StartBoard()
{
    TfrmCanvas *c = CreateForm(frmCanvas);
    c->setGeometry(TfrmCanvas::BoardScreenRect());
    c->show();
    QApplication::processEvents();
    return c;
}

inline QRect Screen() { return QGuiApplication::primaryScreen()->geometry(); }

// The touch screen the touch tests press on.
inline QPointingDevice *TouchScreen()
{
    static QPointingDevice *dev = QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen);
    return dev;
}

}  // namespace canvastest

// Mouse events on the paint box, details put straight into the recording
// model, and the page drawn anew, as the board tests share them.
#include <QMouseEvent>
#include <memory>
#include <vector>

#include "foundation/messages_ids.h"

namespace canvastest {

// A press or move with button held, or its release, sent to the board's paint box.
inline void SendMouse(TfrmCanvas *c, QEvent::Type type, QPoint p, Qt::MouseButton button = Qt::LeftButton)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, p, c->pb->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                  Qt::NoModifier);
    QApplication::sendEvent(c->pb, &e);
}

// A left-button drag: press at the first point, a move to each of the others,
// release at the last one (or at release when that is given).
inline void SendDrag(TfrmCanvas *c, const std::vector<QPoint> &pts, QPoint release = {-1, -1})
{
    SendMouse(c, QEvent::MouseButtonPress, pts.front());
    for (size_t i = 1; i < pts.size(); ++i)
        SendMouse(c, QEvent::MouseMove, pts[i]);
    SendMouse(c, QEvent::MouseButtonRelease, release.x() < 0 ? pts.back() : release);
}

// The message of device pen `pen` (its slot) at a screen point, with its action (down, move, up).
inline void SendPen(TfrmCanvas *c, int pen, QPoint screen, int action)
{
    const WPARAM w = (WPARAM(screen.x()) << 16) | WPARAM(screen.y());
    SendMessage(c->Handle(), DevicePenMessage(pen), w, action);
}

// The detail of em's object in em's slot: rectangle r, its corners as the
// start and end points, the pen's colour and width; the caller sets the rest.
inline TEventDetail *AddDetail(const TEventMaster *em, TMyRect r, uint32_t colour, int width)
{
    auto ed = std::make_unique<TEventDetail>();
    ed->EventID = em->EventID;
    ed->OriginRF = ed->BoundRF = r;
    ed->osP = ed->msP = {r.X, r.Y};
    ed->oeP = ed->meP = {r.X + r.Width, r.Y + r.Height};
    ed->PenColor = colour;
    ed->PenWidth = int16_t(width);
    TEventDetail *d = ed.get();
    EDList[em->TouchIndex].Add(std::move(ed));
    return d;
}

// One recorded point of the pen stroke id in slot.
inline TFreePenPoints *AddPenPoint(int slot, uint16_t id, TMouseBtn action, int x, int y)
{
    auto p = std::make_unique<TFreePenPoints>();
    p->EventID = id;
    p->MouseAction = action;
    p->oP = p->mP = {x, y};
    TFreePenPoints *out = p.get();
    FreePtsList[size_t(slot)].Add(std::move(p));
    return out;
}

// The current page drawn anew from the model; the board keeps what it showed.
inline QImage Redrawn(TfrmCanvas *c)
{
    const QImage live = c->MemBMP.copy();
    c->UpdateCanvas(true, false);
    QImage redrawn = c->MemBMP.copy();
    c->MemBMP = live;
    return redrawn;
}

}  // namespace canvastest

// A test on a board shown in a fresh home; its forms go after each test.
#include <gtest/gtest.h>

namespace canvastest {

class ShownBoard : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = PrepareHome({});
        c = StartBoard();
    }
    void TearDown() override { DestroyForms(); }
    // Pages without the settings' logo and background picture.
    static void NoLogoNorBackground()
    {
        Info.LogoFile.clear();
        Info.BGFile.clear();
    }

    QString home;
    TfrmCanvas *c = nullptr;
};

}  // namespace canvastest
