#include "toolwindows/tiff_import.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <algorithm>

#include "foundation/texts.h"

TfrmTiffImport *frmTiffImport = nullptr;

namespace {

constexpr int AnimationDots = 8;
constexpr int AnimationStepMs = 100;

}  // namespace

TBusyAnimation::TBusyAnimation(QWidget *parent) : QWidget(parent)
{
    timer_.setInterval(AnimationStepMs);
    connect(&timer_, &QTimer::timeout, this, [this] {
        frame_ = (frame_ + 1) % AnimationDots;
        update();
    });
}

void TBusyAnimation::Play() { timer_.start(); }

void TBusyAnimation::Stop() { timer_.stop(); }

void TBusyAnimation::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(width() / 2.0, height() / 2.0);
    const double radius = std::min(width(), height()) / 2.0 - 5;
    for (int i = 0; i < AnimationDots; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(i == frame_ ? QColor(40, 90, 200) : QColor(190, 200, 220));
        p.drawEllipse(QPointF(0, -radius), 4, 4);
        p.rotate(360.0 / AnimationDots);
    }
}

TfrmTiffImport::TfrmTiffImport()
    : TForm(QStringLiteral("TfrmTiffImport"), nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setFixedSize(420, 330);
    const auto name = [](QWidget *w, const char *n) { w->setObjectName(QLatin1String(n)); };
    lblInfo = new QLabel(this);
    name(lblInfo, "lblInfo");
    lblInfo->setGeometry(12, 12, 300, 20);
    Animate1 = new TBusyAnimation(this);
    name(Animate1, "Animate1");
    Animate1->setGeometry(180, 60, 60, 60);
    Image321 = new QLabel(this);
    name(Image321, "Image321");
    Image321->setGeometry(12, 40, 240, 180);
    Image321->setScaledContents(true);
    lblPageInfo = new QLabel(this);
    name(lblPageInfo, "lblPageInfo");
    lblPageInfo->setGeometry(264, 40, 144, 20);
    ProgressBar1 = new QProgressBar(this);
    name(ProgressBar1, "ProgressBar1");
    ProgressBar1->setGeometry(12, 230, 396, 18);
    ProgressBar1->setTextVisible(false);
    chkRotate = new QCheckBox(this);
    name(chkRotate, "chkRotate");
    chkRotate->setGeometry(12, 256, 396, 22);
    btnImport = new QPushButton(this);
    name(btnImport, "btnImport");
    btnImport->setGeometry(236, 290, 84, 28);
    btnCancel = new QPushButton(this);
    name(btnCancel, "btnCancel");
    btnCancel->setGeometry(324, 290, 84, 28);
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
}

void TfrmTiffImport::PrepareWaiting()
{
    ProgressBar1->hide();
    chkRotate->setChecked(false);
    lblPageInfo->hide();
    Image321->hide();
    btnImport->setEnabled(false);
    btnCancel->setEnabled(false);
    Animate1->show();
    Animate1->Play();
    ApplyLanguageFont(this);
    setWindowTitle(LangText("TiffImport", 2000));
    lblInfo->setText(LangText("TiffImport", 2001));
    chkRotate->setText(LangText("TiffImport", 2004));
    btnImport->setText(LangText("TiffImport", 2005));
    btnCancel->setText(LangText("Common", 2));
}

TfrmTiffImport::~TfrmTiffImport() { ReleaseHourglass(); }

void TfrmTiffImport::HoldHourglass()
{
    if (hourglass_)
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    hourglass_ = true;
}

void TfrmTiffImport::ReleaseHourglass()
{
    if (!hourglass_)
        return;
    QGuiApplication::restoreOverrideCursor();
    hourglass_ = false;
}

void TfrmTiffImport::closeEvent(QCloseEvent *e)
{
    TForm::closeEvent(e);
    if (!e->isAccepted())
        return;
    Animate1->Stop();
    ReleaseHourglass();
}
