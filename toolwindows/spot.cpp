#include "toolwindows/spot.h"

TfrmSpot *frmSpot = nullptr;

TfrmSpot::TfrmSpot() : TForm(QStringLiteral("TfrmSpot"), nullptr, Qt::Tool | Qt::FramelessWindowHint)
{
    btnProp = TPngImageButton::Make(this, "btnProp", 8, 8, 25, 25);
    btnClose = TPngImageButton::Make(this, "btnClose", 39, 8, 25, 25);
    btnProp1 = TPngImageButton::Make(this, "btnProp1", 8, 8, 25, 25);
    btnClose1 = TPngImageButton::Make(this, "btnClose1", 39, 8, 25, 25);
    btnProp1->hide();
    btnClose1->hide();
    Timer1 = new QTimer(this);
    Timer1->setInterval(500);
    connect(btnClose, &TPngImageButton::clicked, this, &QWidget::close);
    connect(btnClose1, &TPngImageButton::clicked, this, &QWidget::close);
}
