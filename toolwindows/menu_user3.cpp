/*
 * Gives the strip its form name and title; the global starts null.
 */
#include "toolwindows/menu_user3.h"

TfrmMenu_User3 *frmMenu_User3 = nullptr;

TfrmMenu_User3::TfrmMenu_User3() : TMenuStrip(QStringLiteral("TfrmMenu_User3"), true)
{
    setWindowTitle(QStringLiteral("frmMenu_User3"));
}
