#pragma once
// The program's table of numbered screen cursors: custom cursors are
// registered once at start-up and looked up by number by every window.
#include <QCursor>
#include <QGuiApplication>
#include <QPixmap>

namespace scrivo::cursors {

// A cursor from a picture with its hot spot at the picture's centre.
QCursor FromPixmap(const QPixmap &picture);

// Stores (or replaces) the cursor of that number.
void Register(int index, const QCursor &cursor);
bool IsRegistered(int index);
// The registered cursor, or the arrow when that number has none.
QCursor Get(int index);

// The hourglass for the life of the object, also when an error leaves early.
struct TBusyCursor {
    TBusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    TBusyCursor(const TBusyCursor &) = delete;
    TBusyCursor &operator=(const TBusyCursor &) = delete;
};

}  // namespace scrivo::cursors
