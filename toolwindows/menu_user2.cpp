/*
 * Gives the strip its form name and title; the global starts null.
 */
#include "toolwindows/menu_user2.h"

TfrmMenu_User2 *frmMenu_User2 = nullptr;

TfrmMenu_User2::TfrmMenu_User2() : TMenuStrip(QStringLiteral("TfrmMenu_User2"), true)
{
    setWindowTitle(QStringLiteral("frmMenu_User2"));
}
