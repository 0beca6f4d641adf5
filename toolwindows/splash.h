#pragma once
// The start-up picture, shown while the board comes up.
#include <QLabel>

#include "platform/form.h"

class TfrmSplash : public TForm {
    Q_OBJECT
public:
    TfrmSplash();

    QLabel *Image1 = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
};

extern TfrmSplash *frmSplash;
