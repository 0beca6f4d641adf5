#pragma once
// The program's pictures (buttons, panels, cursors), compiled into the
// program and looked up by name without regard to case.
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>

namespace scrivo::res {
// Makes sure the compiled-in pictures are registered (called by the lookups).
void InitResources();
// The picture of that name; a null image (and a trace line) when there is none.
QImage LoadPng(const QString &name);
QPixmap LoadPixmap(const QString &name);
bool HasPicture(const QString &name);
// Every picture name, in lower case.
QStringList PictureNames();
}
