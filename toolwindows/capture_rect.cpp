#include "toolwindows/capture_rect.h"

TCaptureRectForm::TCaptureRectForm()
    : TModalForm(QStringLiteral("TCaptureRectForm"), Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    Timer1 = new QTimer(this);
    Timer1->setInterval(100);
}

TCaptureRectForm::~TCaptureRectForm() = default;

int TCaptureRectForm::ScreenToBitmapX(int SX) const { return SX - fRect.left(); }
int TCaptureRectForm::ScreenToBitmapY(int SY) const { return SY - fRect.top(); }
