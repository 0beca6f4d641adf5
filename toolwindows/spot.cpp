#include "toolwindows/spot.h"

TfrmSpot *frmSpot = nullptr;

namespace {
TPngImageButton *SmallButton(QWidget *parent, const char *name, int left, int top)
{
    auto *b = new TPngImageButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(left, top, 25, 25);
    return b;
}
} // namespace

TfrmSpot::TfrmSpot() : TForm(QStringLiteral("TfrmSpot"), nullptr, Qt::Tool | Qt::FramelessWindowHint)
{
    btnProp = SmallButton(this, "btnProp", 8, 8);
    btnClose = SmallButton(this, "btnClose", 39, 8);
    btnProp1 = SmallButton(this, "btnProp1", 8, 8);
    btnClose1 = SmallButton(this, "btnClose1", 39, 8);
    btnProp1->hide();
    btnClose1->hide();
    Timer1 = new QTimer(this);
    Timer1->setInterval(500);
    connect(btnClose, &TPngImageButton::clicked, this, &QWidget::close);
    connect(btnClose1, &TPngImageButton::clicked, this, &QWidget::close);
}
