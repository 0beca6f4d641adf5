/*
 * Defines the strip with userStrip off, so it shows hints.
 */
#include "toolwindows/menu.h"

TfrmMenu *frmMenu = nullptr;

TfrmMenu::TfrmMenu() : TMenuStrip(QStringLiteral("TfrmMenu"), false) {}
