#pragma once
// The settings dialog: ten tabs of folders, pens, page look, dual display,
// recording devices, upload server, volumes, options, update server and
// version. It edits no file: the board fills it with SetValues, shows it
// modally and, on OK, reads Values back.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <array>

#include "platform/form.h"
#include "toolwindows/config_values.h"

class TfrmConfig : public TForm {
    Q_OBJECT
public:
    TfrmConfig();
    ~TfrmConfig() override;

    // Fills every control; Values() then gives the same values back.
    void SetValues(const TConfigValues &v);
    TConfigValues Values() const;

    // 1 when the user asked for an update check (btnUpdateClick).
    int Tag = 0;

    QTabWidget *PageControl1 = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
    // Folder
    QLineEdit *edtDocFolder = nullptr;
    // Pen
    std::array<QSpinBox *, 4> udFPenWidth{};
    // Note
    QComboBox *cbNoteColor = nullptr;
    QLineEdit *edtBGFile = nullptr;
    QSlider *tbBGTrans = nullptr;
    QLabel *lblBGTransValue = nullptr;
    QLineEdit *edtLogoFile = nullptr;
    std::array<QToolButton *, 9> btnLogoPos{};  // btnLogoPos1 .. btnLogoPos9
    QSlider *tbLogoTrans = nullptr;
    QLabel *lblLogoTransValue = nullptr;
    QPushButton *btnNotePreview = nullptr;
    // Dual display
    QCheckBox *chkUseDual = nullptr;
    // Record
    QComboBox *cbContentsType = nullptr;
    QComboBox *cbVideoDevice = nullptr;
    QComboBox *cbInputType = nullptr;
    QCheckBox *chkUseDVAudio = nullptr;
    QComboBox *cbVideoProfile = nullptr;
    QComboBox *cbVideoPos = nullptr;
    QComboBox *cbAudioDevice = nullptr;
    QComboBox *cbAudioProfile = nullptr;
    QLineEdit *edtRecFolder = nullptr;
    QCheckBox *chkRecord = nullptr;
    QCheckBox *chkConfirmRec = nullptr;
    // Upload contents
    QLineEdit *edtServerIP = nullptr;
    QLineEdit *edtServerPort = nullptr;
    // Volume
    QSlider *tbSound = nullptr;
    QSlider *tbMic = nullptr;
    // Option
    QCheckBox *chkConfirmEraser = nullptr;
    QCheckBox *chkShowCursor = nullptr;
    QRadioButton *rbTop = nullptr, *rbBottom = nullptr, *rbLeft = nullptr, *rbRight = nullptr, *rbFloating = nullptr;
    QCheckBox *chkToolPos = nullptr;
    QCheckBox *chkShowImportMsg = nullptr;
    QComboBox *cbLanguage = nullptr;
    // Update
    QRadioButton *rbDefaultServer = nullptr, *rbOtherServer = nullptr;
    QComboBox *cbServerList = nullptr;
    // Information
    QLabel *lblVersion = nullptr;
    QLabel *lblUpdate = nullptr;
    QPushButton *btnUpdate = nullptr;
    QLabel *Label1 = nullptr;
};
