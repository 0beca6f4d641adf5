#include "toolwindows/warp.h"

TfrmWarp *frmWarp = nullptr;

TfrmWarp::TfrmWarp() : TForm(QStringLiteral("TfrmWarp"), nullptr, Qt::Tool | Qt::FramelessWindowHint)
{
    resize(740, 250);
    btnProp = TPngImageButton::Make(this, "btnProp", 8, 8, 25, 25);
    btnClose = TPngImageButton::Make(this, "btnClose", 39, 8, 25, 25);
    btnProp1 = TPngImageButton::Make(this, "btnProp1", 8, 8, 25, 25);
    btnClose1 = TPngImageButton::Make(this, "btnClose1", 39, 8, 25, 25);
    btnProp1->hide();
    btnClose1->hide();
    connect(btnClose, &TPngImageButton::clicked, this, &QWidget::close);
    connect(btnClose1, &TPngImageButton::clicked, this, &QWidget::close);
}
