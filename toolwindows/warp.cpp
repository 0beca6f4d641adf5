#include "toolwindows/warp.h"

TfrmWarp *frmWarp = nullptr;

TfrmWarp::TfrmWarp() : TForm(QStringLiteral("TfrmWarp"), nullptr, Qt::Tool | Qt::FramelessWindowHint)
{
    resize(740, 250);
    // clang-format off
    btnProp = TPngImageButton::Make(this, {.Name = "btnProp", .Left = 8, .Top = 8, .Width = 25, .Height = 25});
    btnClose = TPngImageButton::Make(this, {.Name = "btnClose", .Left = 39, .Top = 8, .Width = 25, .Height = 25});
    btnProp1 = TPngImageButton::Make(this, {.Name = "btnProp1", .Left = 8, .Top = 8, .Width = 25, .Height = 25});
    btnClose1 = TPngImageButton::Make(this, {.Name = "btnClose1", .Left = 39, .Top = 8, .Width = 25, .Height = 25});
    // clang-format on
    btnProp1->hide();
    btnClose1->hide();
    connect(btnClose, &TPngImageButton::clicked, this, &QWidget::close);
    connect(btnClose1, &TPngImageButton::clicked, this, &QWidget::close);
}
