// Volume and mute of the speakers on the main window: the slider and the
// mute button, set up at the first show, the volume commands, and the
// change messages of the sound server or the mixer.
#include <QAbstractButton>
#include <QLabel>
#include <QToolButton>

#include "platform/rounding.h"
#include "platform/trace.h"
#include "player/shell/full_screen.h"
#include "player/shell/player_main.h"
#include "player/shell/volumn_control.h"
#include "player/shell/vostrel_tracker.h"

namespace {

constexpr int kVolumeWidth = 109;
constexpr int kVolumeHeight = 11;
constexpr int kMuteWidth = 20;
constexpr int kMuteHeight = 14;

}  // namespace

// The controls and message handlers are set up before the device is tried, so each early return
// leaves them built but hidden or disabled. Volume stays null when the device count is zero, which
// is why the other methods test it before use.
void TfrmPlayerMain::SetUpVolume()
{
    btnMute = new QToolButton(pnlBar);
    btnMute->setObjectName(QStringLiteral("btnMute"));
    btnMute->setText(QStringLiteral("\U0001F50A"));
    jtVolume = new TVostrelTracker(pnlBar);
    jtVolume->setObjectName(QStringLiteral("jtVolume"));
    jtVolume->SetTrackHeight(6);
    jtVolume->SetTumbWidth(10);
    jtVolume->SetTumbHeight(10);
    jtVolume->DrawStream = true;
    // Right of the time labels.
    const int x = lblTotalTime->geometry().right() + 16;
    // With the label's right edge at 200, x is 216, the button covers 216 to 235 and the slider
    // starts at 240. Both are centred on the bar's height by integer division.
    btnMute->setGeometry(x, (pnlBar->height() - kMuteHeight) / 2, kMuteWidth, kMuteHeight);
    jtVolume->setGeometry(x + kMuteWidth + 4, (pnlBar->height() - kVolumeHeight) / 2, kVolumeWidth, kVolumeHeight);
    // Made while the bar is shown: they show only when told.
    btnMute->show();
    jtVolume->show();
    connect(btnMute, &QAbstractButton::clicked, this, &TfrmPlayerMain::btnMuteClick);
    jtVolume->OnMouseUp = [this](QMouseEvent *) { jtVolumeMouseUp(); };
    // An LParam of 1 marks a WParam that carries a level; otherwise the slider keeps its place and
    // just the mute picture changes.
    OnMessage(WM_VOLUME_MUTED, [this](TMessage &m) {
        if (m.LParam == 1)
            jtVolume->SetValue(double(m.WParam));
        ShowMutePictures(true);
    });
    OnMessage(WM_VOLUME_UNMUTED, [this](TMessage &m) {
        if (m.LParam == 1)
            jtVolume->SetValue(double(m.WParam));
        ShowMutePictures(false);
    });
    OnMessage(MM_MIXM_CONTROL_CHANGE, [this](TMessage &) { ControlChanged(); });

    if (CountAudioCaptureDevices() == 0) {
        jtVolume->hide();
        btnMute->hide();
        return;
    }
    Volume = std::make_unique<TSpeakerVolume>(Handle());
    jtVolume->SetMaximum(100);
    int level = -1;
    // A mixer that gives no level hides the controls, while the other kind of output leaves them
    // visible but disabled.
    if (!Volume->GetLevel(level)) {
        if (Volume->IsMixer()) {
            jtVolume->hide();
            btnMute->hide();
        } else {
            VolumeFailed();
        }
        return;
    }
    jtVolume->SetValue(level);
    ChangeMuteBtn();
}

void TfrmPlayerMain::VolumeFailed()
{
    scrivo::Trace("volume", QStringLiteral("controls disabled"));
    jtVolume->setEnabled(false);
    btnMute->setEnabled(false);
}

// Sets both mute buttons so they agree. The second belongs to a form that may not exist, hence the
// null test, but btnMute itself must have been made by SetUpVolume.
void TfrmPlayerMain::ShowMutePictures(bool muted)
{
    const QString picture = muted ? QStringLiteral("VOLUME_OFF") : QStringLiteral("VOLUME_ON");
    for (QAbstractButton *b : {btnMute, frmToolFrontForm ? frmToolFrontForm->btnMute : nullptr}) {
        if (!b)
            continue;
        b->setProperty("Picture", picture);
        b->setText(muted ? QStringLiteral("\U0001F507") : QStringLiteral("\U0001F50A"));
    }
    btnMute->repaint();
}

void TfrmPlayerMain::ChangeMuteBtn()
{
    bool muted = false;
    if (!Volume || !Volume->GetMute(muted))
        return VolumeFailed();
    ShowMutePictures(muted);
}

void TfrmPlayerMain::btnMuteClick()
{
    bool muted = false;
    // The chain stops at the first failure, so the state is not switched unless its present value
    // could be read.
    if (!Volume || !Volume->GetMute(muted) || !Volume->SetMute(!muted))
        VolumeFailed();
    // The mixer tells no change of its own process: the pictures follow here.
    else if (Volume->IsMixer())
        ShowMutePictures(!muted);
}

void TfrmPlayerMain::jtVolumeMouseUp()
{
    if (!Volume || !Volume->SetLevel(scrivo::RoundHalfEven(jtVolume->Value())))
        VolumeFailed();
}

// Moves by a tenth of the range and stops at the maximum. With a maximum of 100 the step is 10: 85
// becomes 95, while 95 is above 90 and goes straight to 100, which makes the second test false.
void TfrmPlayerMain::UpVolume()
{
    const double max = jtVolume->Maximum();
    const double step = scrivo::RoundHalfEven(max / 10);
    if (jtVolume->Value() > max - step)
        jtVolume->SetValue(max);
    if (jtVolume->Value() < max)
        jtVolume->SetValue(jtVolume->Value() + step);
    jtVolumeMouseUp();
}

// With a step of 10, a value of 25 becomes 15, and a value of 5 is below the step and goes to the
// minimum. The new value is then sent through the same path as a mouse release.
void TfrmPlayerMain::DownVolume()
{
    const double step = scrivo::RoundHalfEven(jtVolume->Maximum() / 10);
    if (step > jtVolume->Value())
        jtVolume->SetValue(jtVolume->Minimum());
    if (jtVolume->Value() > 0)
        jtVolume->SetValue(jtVolume->Value() - step);
    jtVolumeMouseUp();
}

void TfrmPlayerMain::ControlChanged()
{
    // isHidden tells whether the slider itself was hidden, so a slider whose parent is merely not
    // shown is still updated.
    if (jtVolume->isHidden() || !Volume)
        return;
    int level = -1;
    bool muted = false;
    // Both values are read before either is shown; a failed read leaves the display as it was and
    // does not disable the controls.
    if (!Volume->GetLevel(level) || !Volume->GetMute(muted))
        return;
    jtVolume->SetValue(level);
    ShowMutePictures(muted);
}
