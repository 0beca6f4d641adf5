#pragma once
// A board created and shown inside the test process, and the removal of every
// form it made, so each test starts from nothing.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>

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

}  // namespace canvastest
