#pragma once
// Answers the print dialog of either program once it shows.
#include <QApplication>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "foundation/print_dialog.h"

// The dialog, when it shows, is given to choose, then ended with result
// (1 OK, 2 Cancel).
inline void AnswerPrintDialog(const std::function<void(TfrmPrint *)> &choose, int result = 1)
{
    QTimer::singleShot(0, [choose, result] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<TfrmPrint *>(w); d && d->isVisible()) {
                choose(d);
                d->EndModal(result);
                return;
            }
        ADD_FAILURE() << "no print dialog";
    });
}
