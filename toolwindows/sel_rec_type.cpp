/*
 * Lets the user pick a recording type and try the devices first, inside the same dialog.
 * FormCreate switches off the choices whose device is missing; the test button starts and stops a
 * test, and a choice made during one restarts it. The captures send frames and sound levels as
 * messages to the window's handle, while timers carry the latest level to the bar every 100 ms, so
 * the bar's pace doesn't depend on the capture's. StopTest is the common way out for the button,
 * closing and destruction.
 */
#include "toolwindows/sel_rec_type.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <cmath>

#include "foundation/capture.h"
#include "foundation/sysutils.h"
#include "foundation/texts.h"
#include "foundation/types.h"
#include "platform/cursors.h"
#include "platform/form.h"
#include "platform/paths.h"
#include "platform/trace.h"

namespace {

constexpr int ChoiceHeight = 182;
constexpr int VideoTestHeight = 596;
constexpr int AudioTestHeight = 296;

QString SelText(int key) { return LangText("SelRecType", key); }

using scrivo::cursors::TBusyCursor;

}  // namespace

TfrmSelRecType::TfrmSelRecType()
    : TModalForm(QStringLiteral("TfrmSelRecType"), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmSelRecType"));
    gbSelRecType = Place(new QGroupBox(this), "gbSelRecType", 8, 8, 410, 105);
    rbAudio = Place(new QRadioButton(gbSelRecType), "rbAudio", 16, 22, 380, 20);
    rbVideo = Place(new QRadioButton(gbSelRecType), "rbVideo", 16, 48, 380, 20);
    rbScreen = Place(new QRadioButton(gbSelRecType), "rbScreen", 16, 74, 380, 20);
    // The order of this list gives the tags 1, 2 and 3, which rbAudioClick stores in Sel;
    // reordering it changes the meaning of Sel.
    int tag = 1;
    for (QRadioButton *rb : {rbAudio, rbVideo, rbScreen}) {
        rb->setProperty("Tag", tag++);
        connect(rb, &QRadioButton::clicked, this, [this, rb] { rbAudioClick(rb); });
    }
    btnTest = Place(new QPushButton(this), "btnTest", 8, 120, 121, 25);
    btnOk = Place(new QPushButton(this), "btnOk", 262, 120, 75, 25);
    btnCancel = Place(new QPushButton(this), "btnCancel", 343, 120, 75, 25);
    connect(btnTest, &QPushButton::clicked, this, &TfrmSelRecType::btnTestClick);
    // Ends with 1 even if no type was clicked; Sel is then still 0.
    connect(btnOk, &QPushButton::clicked, this, [this] { EndModal(1); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { EndModal(2); });

    grpVideoTest = Place(new QGroupBox(this), "grpVideoTest", 8, 160, 412, 321);
    pnlPreview = Place(new QLabel(grpVideoTest), "pnlPreview", 46, 69, 320, 240);
    pnlPreview->setStyleSheet(QStringLiteral("background: black"));
    Panel1 = Place(new QWidget(grpVideoTest), "Panel1", 8, 20, 396, 40);
    lbl1 = Place(new QLabel(Panel1), "lbl1", 4, 4, 388, 32);
    grpAudioTest = Place(new QGroupBox(this), "grpAudioTest", 8, 478, 412, 83);
    Panel2 = Place(new QWidget(grpAudioTest), "Panel2", 8, 18, 396, 22);
    lblMicDevice = Place(new QLabel(Panel2), "lblMicDevice", 4, 2, 388, 18);
    lblInputTest = Place(new QLabel(grpAudioTest), "lblInputTest", 8, 52, 40, 17);
    lblInputTest->setText(QStringLiteral("Level"));
    pbVolume = Place(new QProgressBar(grpAudioTest), "pbVolume", 52, 52, 352, 17);
    pbVolume->setRange(0, 100);
    pbVolume->setValue(0);
    pbVolume->setTextVisible(false);

    tmrAudio = new QTimer(this);
    tmrDV = new QTimer(this);
    for (QTimer *t : {tmrAudio, tmrDV})
        t->setInterval(100);
    // Shows the louder of the two channels, and drops to 0 when both are silent.
    connect(tmrAudio, &QTimer::timeout, this,
            [this] { pbVolume->setValue(LevelPosition(std::max(volumeAvgL, volumeAvgR))); });
    connect(tmrDV, &QTimer::timeout, this, [this] {
        if (volumeAvgL > 0)  // no level: the bar keeps its place
            pbVolume->setValue(LevelPosition(volumeAvgL));
    });
    OnMessage(WM_AUDIO_BUFFER, [this](TMessage &m) { WMAudioBuffer(m); });
    // A frame message can still be waiting after StopTest has destroyed the capture, hence the
    // null test.
    OnMessage(WM_PREVIEW_FRAME, [this](TMessage &) {
        if (VideoCap)
            pnlPreview->setPixmap(QPixmap::fromImage(VideoCap->PreviewFrame().scaled(pnlPreview->size())));
    });
    FormCreate();
}

// Runs while the base window still exists, so the captures are stopped before the handle they post
// to goes away.
TfrmSelRecType::~TfrmSelRecType() { StopTest(); }

void TfrmSelRecType::FormCreate()
{
    ApplyLanguageFont(this);
    setWindowTitle(SelText(1700));
    gbSelRecType->setTitle(SelText(1700));
    rbAudio->setText(SelText(1701));
    rbVideo->setText(SelText(1702));
    rbScreen->setText(SelText(1703));
    btnTest->setText(SelText(1704));
    grpVideoTest->setTitle(SelText(1706));
    lbl1->setText(SelText(1707) + QStringLiteral(": "));
    grpAudioTest->setTitle(SelText(1709));
    lblMicDevice->setText(SelText(1710) + QStringLiteral(": "));
    btnOk->setText(LangText("Common", 1));
    btnCancel->setText(LangText("Common", 2));

    const auto disableAll = [this] {
        for (QRadioButton *rb : {rbAudio, rbVideo, rbScreen})
            rb->setEnabled(false);
    };
    // Each recording type depends on a microphone here, so without one all three choices are
    // disabled.
    if (Info.AudioDevice == -1) {
        disableAll();
    } else if (Info.AudioDevice >= 0 && Info.AudioDevice < AudioDeviceNames.size()) {
        lblMicDevice->setText(lblMicDevice->text() + AudioDeviceNames.at(Info.AudioDevice));
    } else {
        // The stored index is outside the device list; it is reset to -1 in Info, so later readers
        // see no device rather than a stale number.
        lblMicDevice->clear();
        Info.AudioDevice = -1;
        disableAll();
    }
    if (Info.VideoDevice == -1) {
        // The camera's name is looked up only if the microphone check above left the choices
        // enabled. A bad camera index disables just the camera choice.
        rbVideo->setEnabled(false);
    } else if (rbAudio->isEnabled()) {
        if (Info.VideoDevice >= 0 && Info.VideoDevice < VideoDeviceNames.size()) {
            lbl1->setText(lbl1->text() + VideoDeviceNames.at(Info.VideoDevice));
        } else {
            Info.VideoDevice = -1;
            rbVideo->setEnabled(false);
        }
    }
    // Without a usable microphone every choice stays off, the camera's too.
    if (Info.VideoDevice >= 0 && rbAudio->isEnabled())
        rbVideo->setEnabled(CheckDVProfile());
    setFixedSize(428, ChoiceHeight);
    grpVideoTest->hide();
    grpAudioTest->hide();
}

void TfrmSelRecType::SelectChoice(QRadioButton *rb)
{
    // Setting the tick by code doesn't emit clicked, so the handler is called by hand.
    rb->setChecked(true);
    rbAudioClick(rb);
}

void TfrmSelRecType::closeEvent(QCloseEvent *e)
{
    StopTest();
    TModalForm::closeEvent(e);
}

void TfrmSelRecType::rbAudioClick(QRadioButton *Sender)
{
    // Lets pending events run, so that the new tick can be painted before stopping and starting
    // devices holds up the thread.
    QCoreApplication::processEvents();
    Sel = Sender->property("Tag").toInt();
    // The old test must end first: the audio choice starts no camera, so a running camera capture
    // would otherwise carry on.
    StopTest();
    if (btnTestTag == 1)
        StartTest();
}

void TfrmSelRecType::btnTestClick()
{
    if (btnTestTag == 1) {
        StopTest();
        // StopTest leaves the layout alone, so the dialog is shrunk here; that also lets
        // rbAudioClick restart a test without folding the window.
        setFixedSize(428, ChoiceHeight);
        grpVideoTest->hide();
        grpAudioTest->hide();
        btnTestTag = 0;
        btnTest->setText(SelText(1704));
        return;
    }
    btnTestTag = 1;
    btnTest->setText(SelText(1705));
    StartTest();
}

void TfrmSelRecType::StartTest()
{
    grpAudioTest->show();
    if (rbVideo->isChecked()) {
        grpVideoTest->show();
        setFixedSize(428, VideoTestHeight);
        // The sound group sits below the camera group here, and moves up to 160 in the other
        // layout, where that group is hidden.
        grpAudioTest->move(grpAudioTest->x(), 487);
        // Centres the tall dialog vertically and keeps its x: on a screen 1080 high, a height of
        // 596 gives y = 242.
        if (const QScreen *s = QGuiApplication::primaryScreen())
            move(x(), (s->geometry().height() - height()) / 2);
    } else {
        grpVideoTest->hide();
        setFixedSize(428, AudioTestHeight);
        grpAudioTest->move(grpAudioTest->x(), 160);
    }
    const TBusyCursor busy;
    if (rbAudio->isChecked()) {
        StartMicTest();
        return;
    }
    // StartCameraPreview sets this when a DV camera is to supply the sound itself; the microphone
    // feed then stays off.
    bool ownAudio = false;
    StartCameraPreview(ownAudio);
    if (!ownAudio)
        StartMicTest();
}

void TfrmSelRecType::StartCameraPreview(bool &withOwnAudio)
{
    VideoCap = std::make_unique<TVideoCap>(Handle());
    VideoCap->VideoWindowHandle = Handle();
    VideoCap->SetVideoDeviceIndex(Info.VideoDevice);
    int w = 0, h = 0;
    GetProfileVideoSize(scrivo::paths::DataDir() + QStringLiteral("Video Profiles/") + Info.VideoProfile, w, h);
    lbl1->setText(lbl1->text() + QStringLiteral(" ") + QString::asprintf("(%d x %d)", w, h));
    withOwnAudio = VideoCap->IsDV() && Info.UseDVAudio;
    const bool ok = withOwnAudio ? VideoCap->StartPreview_DV(Handle(), true) : VideoCap->StartPreview();
    if (!ok)
        scrivo::Trace("rec", QStringLiteral("camera test: %1").arg(VideoCap->LastError()));
    if (withOwnAudio)
        tmrDV->start();
}

void TfrmSelRecType::StartMicTest()
{
    tmrAudio->start();
    // The capture object is kept between tests and reused, so a feed still running is stopped
    // before the device is set again.
    if (bTesting && micCap_)
        micCap_->StopPreview();
    if (!micCap_)
        micCap_ = std::make_unique<TVideoCap>(Handle());
    micCap_->SetAudioDeviceIndex(Info.AudioDevice);
    // Records whether the feed really started; StopTest relies on it to stop only a running one.
    bTesting = micCap_->StartLevelFeed(Handle());
    if (!bTesting)
        scrivo::Trace("rec", QStringLiteral("microphone test: %1").arg(micCap_->LastError()));
}

void TfrmSelRecType::StopTest()
{
    const TBusyCursor busy;
    // May be called at any time, also twice in a row: the flag and the null tests skip what isn't
    // running. The camera capture is destroyed, the microphone's is only stopped.
    tmrDV->stop();
    tmrAudio->stop();
    if (bTesting && micCap_) {
        micCap_->StopPreview();
        bTesting = false;
    }
    if (VideoCap) {
        VideoCap->StopPreview();
        VideoCap.reset();
    }
}

// The capture posts copies of the left and right RMS levels (0..32767).
void TfrmSelRecType::WMAudioBuffer(TMessage &m)
{
    // Levels are zeroed first, so a message with a negative LParam leaves silence instead of the
    // previous values.
    volumeAvgL = volumeAvgR = volumePeakL = volumePeakR = 0;
    if (m.LParam < 0 || Busy)
        return;
    Busy = true;
    volumeAvgL = volumePeakL = int(std::clamp<WPARAM>(m.WParam, 0, 32767));
    volumeAvgR = volumePeakR = int(std::clamp<LPARAM>(m.LParam, 0, 32767));
    Busy = false;
}

int TfrmSelRecType::LevelPosition(int level)
{
    // The logarithm of 0 has no finite value, so silence returns early.
    if (level <= 0)
        return 0;
    // Level 3277 is about a tenth of full scale, so -20 dB, and (-20 + 60) * 100 / 60 rounds to
    // 67. Level 32 lies just under -60 dB and gives 0.
    const double db = 20.0 * std::log10(double(std::min(level, 32767)) / 32767.0);
    return std::clamp(int(std::lround((db + 60.0) * 100.0 / 60.0)), 0, 100);
}
