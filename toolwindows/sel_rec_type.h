#pragma once
// The recording-type dialog: audio, camera or screen, with a device test (a
// live camera picture and a microphone level bar fed by the capture's
// posted sound levels). Modal; main thread.
#include <memory>

#include "platform/modal_form.h"

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;
class TVideoCap;

class TfrmSelRecType : public TModalForm {
    Q_OBJECT
public:
    TfrmSelRecType();
    ~TfrmSelRecType() override;

    QGroupBox *gbSelRecType = nullptr;
    QRadioButton *rbAudio = nullptr;
    QRadioButton *rbVideo = nullptr;
    QRadioButton *rbScreen = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnTest = nullptr;
    int btnTestTag = 0;  // 1 while testing
    QGroupBox *grpVideoTest = nullptr;
    QLabel *pnlPreview = nullptr;
    QWidget *Panel1 = nullptr;
    QLabel *lbl1 = nullptr;
    QGroupBox *grpAudioTest = nullptr;
    QProgressBar *pbVolume = nullptr;
    QLabel *lblInputTest = nullptr;
    QWidget *Panel2 = nullptr;
    QLabel *lblMicDevice = nullptr;
    QTimer *tmrAudio = nullptr;
    QTimer *tmrDV = nullptr;

    std::unique_ptr<TVideoCap> VideoCap;  // the camera test
    bool bTesting = false;                // the microphone test runs
    int volumeAvgR = 0;
    int volumeAvgL = 0;
    int volumePeakR = 0;
    int volumePeakL = 0;
    bool Busy = false;
    int Sel = 0;          // 1 audio, 2 camera, 3 screen; 0 before a choice

    // Ticks the radio button and runs its click handler.
    void SelectChoice(QRadioButton *rb);
    // Stops the camera and microphone tests.
    void StopTest();
    void rbAudioClick(QRadioButton *Sender);
    void btnTestClick();
    // Bar position 0..100 of an RMS level 0..32767: -60 dB full scale and
    // below give 0, full scale 100, evenly in decibels between.
    static int LevelPosition(int level);

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void FormCreate();
    void StartTest();
    void StartCameraPreview(bool &withOwnAudio);
    void StartMicTest();
    void WMAudioBuffer(TMessage &m);

    std::unique_ptr<TVideoCap> micCap_;  // the microphone's level feed
};
