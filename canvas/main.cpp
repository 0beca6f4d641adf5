// Entry of the main program: one instance per user; a second start hands its
// first argument to the running board and ends.
#include <QApplication>

#include "canvas/canvas.h"
#include "foundation/messages_ids.h"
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
    QApplication app(argc, argv);
    TNamedMutex mutex(QStringLiteral("Scrivo"));
    if (!mutex.Acquire()) {
        const HWND board = FindWindow(QStringLiteral("TfrmCanvas"), QString());
        if (board) {
            const QStringList args = QCoreApplication::arguments();
            const TCopyDataPath buffer = TCopyDataPath::Encode(args.size() > 1 ? args.at(1) : QString());
            const COPYDATASTRUCT cds = buffer.Message(cdOpenFile);
            SendMessage(board, WM_COPYDATA, ApplicationHandle(), reinterpret_cast<LPARAM>(&cds));
            SetForegroundWindow(board);
        }
        mutex.Close();
        return 0;
    }

    QApplication::setApplicationName(QStringLiteral("Scrivo"));
    CreateForm(frmCanvas)->SetMainForm();
    CreateForm(frmMenu);
    CreateForm(frmSpot);
    CreateForm(frmWarp);
    CreateForm(frmMenu_User1);
    CreateForm(frmMenu_User2);
    CreateForm(frmMenu_User3);

    frmCanvas->setGeometry(TfrmCanvas::BoardScreenRect());
    frmCanvas->show();
    const int rc = app.exec();
    TFormOwner::Instance().DestroyAll();
    mutex.Close();
    return rc;
}
