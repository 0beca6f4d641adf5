#pragma once
// The settings dialog: ten tabs of folders, pens, page look, dual display,
// recording devices, upload server, volumes, options, update server and
// version. It edits no file: the board fills it with SetValues, shows it
// modally and, on OK, reads Values back. Making it reads both system volumes:
// a missing device disables its slider after its message (the board's box).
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
#include <vector>

#include "platform/modal_form.h"
#include "toolwindows/config_values.h"

class QButtonGroup;
class QCloseEvent;
class QPainter;

class TfrmConfig : public TModalForm {
    Q_OBJECT
public:
    TfrmConfig();
    ~TfrmConfig() override;

    // Rows of cbLanguage: the locale id of each row, in row order.
    static constexpr std::array<int, 25> LanguageIds = {1042, 1033, 1041, 1036, 1031, 1040, 1046, 2052, 3082,
                                                        1049, 1030, 1057, 1026, 1045, 1065, 1063, 1104, 1066,
                                                        1028, 1053, 2068, 1035, 1029, 1025, 1048};
    // The row of a locale id, -1 when the list lacks it.
    static int LanguageRow(int languageId);

    // Fills every control; Values() then gives the same values back. An index
    // outside its list selects nothing (-1 in Values); a LanguageIndex outside
    // the list shows row 0 with LanguageTouched false; UpdateServerIndex -1
    // shows the first server. A selected camera is looked at through a
    // capture object of the dialog's own, never the board's.
    void SetValues(const TConfigValues &v);
    TConfigValues Values() const;

    // 1 when the user asked for an update check (btnUpdateClick).
    int Tag = 0;

    // The product's home page opened by Label1Click; only http and https
    // addresses are opened.
    QString HomePage = QStringLiteral("https://scrivo.example.org/");

    void FormCreate();
    void FormClose();
    void FormDestroy();
    // Checks the folders and pictures (message, tab and focus on the first
    // failure, the dialog stays open); then sets both volumes and ends with OK.
    void btnOkClick();
    void btnCancelClick();
    void btnUpdateClick();
    void btnVKClick();
    void btnLogoClick();
    void btnBGFileClick();
    void btnDelBGFileClick();
    void btnDelLogoFileClick();
    void btnNotePreviewClick();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void cbVideoDeviceChange();
    void chkUseDVAudioClick();
    void chkToolPosClick();
    void rbDefaultServerClick();
    void Label1Click();
    void edtDocFolderEnter();
    void tbSoundChange();
    void tbMicChange();
    void tbBGTransChange();
    void tbLogoTransChange();
    // Lists the *.prx files of the program's profile folder; the row of
    // Profile (exact, case-sensitive), 0 for an empty Profile, -1 when the
    // list is empty or lacks it.
    int FillVideoProfile(const QString &Profile);
    int FillAudioProfile(const QString &Profile);
    // Owner drawing of colour row index into rect (selected rows on white).
    void cbNoteColorDrawItem(QPainter &p, const QRect &rect, int index, bool selected) const;

    QTabWidget *PageControl1 = nullptr;
    QWidget *tsFolder = nullptr;
    QWidget *tsPen = nullptr;
    QWidget *tsNote = nullptr;
    QWidget *tsDual = nullptr;
    QWidget *tsRecord = nullptr;
    QWidget *tsUpload = nullptr;
    QWidget *tsVolume = nullptr;
    QWidget *tsOption = nullptr;
    QWidget *tsUpdate = nullptr;
    QWidget *tsInfo = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnVK = nullptr;
    // Folder
    QLineEdit *edtDocFolder = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    // Pen
    std::array<QSpinBox *, 4> udFPenWidth{};
    // Note
    QComboBox *cbNoteColor = nullptr;
    QLineEdit *edtBGFile = nullptr;
    QToolButton *btnBGFile = nullptr;
    QToolButton *btnDelBGFile = nullptr;
    QSlider *tbBGTrans = nullptr;
    QLabel *lblBGTransValue = nullptr;
    QLineEdit *edtLogoFile = nullptr;
    QToolButton *btnLogo = nullptr;
    QToolButton *btnDelLogoFile = nullptr;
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
    QToolButton *SpeedButton2 = nullptr;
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
    QLabel *img1 = nullptr;

protected:
    void ModalEnded() override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void BuildFolderPen();
    void BuildNote();
    void BuildRecord();
    void BuildOthers();
    void ApplyTexts();
    void ReadVolumes();
    // Message box of the board (information icon, OK), then the tab and the edit.
    bool FailCheck(int messageKey, QWidget *tab, QLineEdit *edit);
    int ShowMessage(const QString &text, int dlgType, int buttonType);
    void SetToolPos(int pos);
    int ToolPos() const;
    void FillVideo(const TConfigValues &v);
    void FillAudio(const TConfigValues &v);

    struct TCaption {
        QWidget *Control;
        const char *Section;
        int Key;
    };
    std::vector<TCaption> captions_;
    QButtonGroup *logoGroup_ = nullptr;
    QButtonGroup *toolPosGroup_ = nullptr;
    TConfigValues given_;  // what SetValues had: lists and values the dialog does not edit
    bool languageTouched_ = false;
};
