#include "toolwindows/spot.h"

TfrmSpot *frmSpot = nullptr;

TfrmSpot::TfrmSpot() : TForm(QStringLiteral("TfrmSpot"), nullptr, Qt::Tool | Qt::FramelessWindowHint)
{
    // clang-format off
    btnProp = TPngImageButton::Make(this, {.Name = "btnProp", .Left = 8, .Top = 8, .Width = 25, .Height = 25});
    btnClose = TPngImageButton::Make(this, {.Name = "btnClose", .Left = 39, .Top = 8, .Width = 25, .Height = 25});
    btnProp1 = TPngImageButton::Make(this, {.Name = "btnProp1", .Left = 8, .Top = 8, .Width = 25, .Height = 25});
    btnClose1 = TPngImageButton::Make(this, {.Name = "btnClose1", .Left = 39, .Top = 8, .Width = 25, .Height = 25});
    // clang-format on
    btnProp1->hide();
    btnClose1->hide();
    Timer1 = new QTimer(this);
    Timer1->setInterval(500);
    connect(btnClose, &TPngImageButton::clicked, this, &QWidget::close);
    connect(btnClose1, &TPngImageButton::clicked, this, &QWidget::close);
}
