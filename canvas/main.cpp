// Entry of the main program: one instance per user; a second start hands its
// first argument to the running board and ends.
#include <QApplication>

#include <cstdio>

#include "canvas/canvas.h"
#include "canvas/second_start.h"
#include "foundation/messages_ids.h"
#include "platform/ipc_channel.h"
#include "platform/paths.h"
#include "platform/session.h"
#include "platform/single_instance.h"
#include "toolwindows/form_factory.h"
#include "toolwindows/menu.h"
#include "toolwindows/menu_user1.h"
#include "toolwindows/menu_user2.h"
#include "toolwindows/menu_user3.h"
#include "toolwindows/spot.h"
#include "toolwindows/warp.h"

int main(int argc, char **argv)
{
    // Without a display Qt would abort.
    if (const QString problem = scrivo::session::DisplayProblem(argc, argv); !problem.isEmpty()) {
        std::fprintf(stderr, "Scrivo: %s\n", problem.toUtf8().constData());
        return 1;
    }
    QApplication app(argc, argv);
    if (scrivo::ipc::SocketDir().isEmpty()) {
        ReportStartFailure(QStringLiteral("The private folder \"%1\" cannot be used: it must be a folder of "
                                          "this user, not a link.")
                               .arg(scrivo::paths::RuntimeDirPlace()));
        return 1;
    }
    TNamedMutex mutex(QStringLiteral("Scrivo"));
    if (!mutex.Acquire()) {
        const int rc = HandOverToRunningBoard(argc > 1 ? argv[1] : nullptr);
        mutex.Close();
        return rc;
    }

    QApplication::setApplicationName(QStringLiteral("Scrivo"));
    CreateForm(frmCanvas)->SetMainForm();
    CreateForm(frmMenu);
    CreateForm(frmSpot);
    CreateForm(frmWarp);
    CreateForm(frmMenu_User1);
    CreateForm(frmMenu_User2);
    CreateForm(frmMenu_User3);

    // Logout or shutdown: close as the close command does, without asking.
    scrivo::session::OnSessionEnd([] {
        if (frmCanvas)
            frmCanvas->FormClose();
        QCoreApplication::quit();
    });
    frmCanvas->setGeometry(TfrmCanvas::BoardScreenRect());
    frmCanvas->show();
    const int rc = app.exec();
    TFormOwner::Instance().DestroyAll();
    mutex.Close();
    return rc;
}
