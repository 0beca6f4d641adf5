/*
 * Gives the strip its form name and title; the global starts null.
 */
#include "toolwindows/menu_user1.h"

TfrmMenu_User1 *frmMenu_User1 = nullptr;

TfrmMenu_User1::TfrmMenu_User1() : TMenuStrip(QStringLiteral("TfrmMenu_User1"), true)
{
    setWindowTitle(QStringLiteral("frmMenu_User1"));
}
