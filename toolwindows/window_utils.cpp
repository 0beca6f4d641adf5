#include "toolwindows/window_utils.h"

#include <QWidget>

void SetTopmost(QWidget *w, bool topmost)
{
    if (!w || IsTopmost(w) == topmost)
        return;
    const bool shown = w->isVisible();
    w->setWindowFlag(Qt::WindowStaysOnTopHint, topmost);  // hides the window
    if (shown)
        w->show();
}

bool IsTopmost(const QWidget *w)
{
    return w && (w->windowFlags() & Qt::WindowStaysOnTopHint);
}
