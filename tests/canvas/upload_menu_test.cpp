// The upload command of the board's menu and of the floating ring opens the
// upload dialog; what the dialog leaves behind in Config.ini.
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/ini_file.h"
#include "tests/canvas/canvas_fixture.h"
#include "tests/toolwindows/upload_peer.h"
#include "toolwindows/send_contents.h"

namespace {

// An unusual text, so that finding it in Config.ini could not be a coincidence.
const QString Password = QStringLiteral("Kx9-board-pass");

// A closed dialog may still be among the top-level widgets, so only a visible one counts; null
// means none is open.
TfrmSendContents *ShownDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<TfrmSendContents *>(w); d && d->isVisible())
            return d;
    return nullptr;
}

QMessageBox *ShownBox()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *b = qobject_cast<QMessageBox *>(w); b && b->isVisible())
            return b;
    return nullptr;
}

TEST(UploadMenu, BothMenusOpenTheDialogAndOnlyTheIdIsSaved)
{
    // The peer must exist before the home is prepared, because its port goes into Config.ini. It
    // notes the command of the packet and answers 5, which the dialog reports as a wrong ID or
    // password.
    uploadtest::TPeer peer([](uploadtest::TConn &c, uploadtest::TPeer &p) {
        uploadtest::TPacket k;
        c.ReadPacket(k);
        p.Note(QString::number(k.Command));
        c.Send(5);
    });
    const QString home = canvastest::PrepareHome(
        QStringLiteral("[Upload]\r\nServerIP=127.0.0.1\r\nServerPort=%1\r\n").arg(peer.Port).toLatin1());
    TfrmCanvas *c = canvastest::StartBoard();

    // First from the board's menu: log in (refused) with "Save ID" ticked.
    QStringList boxes;
    int step = 0;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        TfrmSendContents *d = ShownDialog();
        // The box is looked for first because the dialog stays visible beneath it. The step then
        // allows one login, and the close waits until the refusal has been recorded.
        if (QMessageBox *b = ShownBox()) {
            boxes << b->text();
            b->done(QMessageBox::Ok);
        } else if (d && step == 0) {
            step = 1;
            d->edtUserID->setText(QStringLiteral("teacher9"));
            d->edtPW->setText(Password);
            d->chkSaveID->setChecked(true);
            d->btnLoginClick();
        } else if (d && step == 1 && !boxes.isEmpty()) {
            step = 2;
            d->btnCloseClick();
        }
    });
    // Started before trigger(), which returns only once the dialog is closed; without the timer
    // the test would hang there.
    driver.start(20);
    c->mnuSendFile->trigger();
    EXPECT_EQ(step, 2);
    EXPECT_EQ(boxes, QStringList({"The ID is not registered or the ID, Password are wrong."}));
    EXPECT_EQ(peer.Notes(), QStringList({"3"}));

    // Then from the floating ring: the ID comes back and is kept.
    step = 10;
    QString shownId;
    // Drops the first handler while the timer keeps running, so just the new one acts on the
    // second dialog. Steps 10 and 11 cannot be mistaken for the earlier ones.
    QObject::disconnect(&driver, nullptr, nullptr, nullptr);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (TfrmSendContents *d = ShownDialog(); d && step == 10) {
            step = 11;
            shownId = d->edtUserID->text();
            d->btnCloseClick();
        }
    });
    frmFloatMain->mnuSendFile->trigger();
    EXPECT_EQ(step, 11);
    EXPECT_EQ(shownId, "teacher9");
    driver.stop();

    EXPECT_TRUE(c->close());
    const QString config = home + "/Documents/Scrivo/Config.ini";
    TIniFile ini(config);
    // The default "?" tells a missing key from an empty one.
    EXPECT_EQ(ini.ReadString("Upload", "SavedID", "?"), "teacher9");
    EXPECT_EQ(ini.ReadString("Upload", "SaveID", "?"), "1");
    QFile f(config);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The raw bytes are searched, so the password is caught under any section or key.
    EXPECT_FALSE(f.readAll().contains(Password.toUtf8()));
    canvastest::DestroyForms();
}

}  // namespace
