#pragma once
// The player's settings (PlayerConfig), kept in Config.ini of the folder
// "Scrivo Player" in the user's documents folder, the choice of the
// interface language at start, and the settings dialog.
#include <QString>

#include "platform/modal_form.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

struct TPlayerConfig {
    bool UsePlayPos = true;
    int JumpTime = 10;  // seconds
    int CtrlJumpTime = 60;
    int ShiftJumpTime = 300;
    bool UseShortKey = true;
    bool UseAutoUpdate = true;
    bool UseDefaultServer = true;
    int ServerIndex = 0;  // -1: none chosen
    int Language = 0;     // language identifier; 0 follows the system
    bool operator==(const TPlayerConfig &) const = default;
};
extern TPlayerConfig PlayerConfig;

// DocumentsDir + "Scrivo Player/Config.ini".
QString PlayerConfigFileName();
// Makes the folder when missing and reads every key; a missing file or key
// (or a value that is not a number) gives the default.
void LoadPlayerConfig();
// Writes every key (Booleans as 1 and 0); false when the file cannot be written.
bool SavePlayerConfig();

// A language identifier to the language code whose texts the player shows;
// everything without texts of its own gives 1033.
int PlayerLanguageCode(int languageId);
// LanguageID := PlayerConfig.Language, or the system's identifier when that
// is 0; then ApplyPlayerLanguage of its code. Returns the code.
int SelectPlayerLanguage();
// Loads the interface texts of the code (the forms are the same in every
// language, so switching them always succeeds).
void ApplyPlayerLanguage(int code);

// The 25 language codes of the settings dialog's language list, in its order.
extern const int PlayerLanguageCodes[25];
// Entry of the language list for a code; -1 for a code it does not hold.
int PlayerLanguageEntry(int languageId);
// The shortcut list file of a language identifier, in the player's data folder.
QString ShortkeyFileName(int languageId);

// The settings dialog: it shows and edits values only. The caller fills it
// from PlayerConfig, shows it modally and reads it back on OK; the language
// list alone writes PlayerConfig.Language itself, at once.
class TfrmConfig : public TModalForm {
    Q_OBJECT
public:
    explicit TfrmConfig(QWidget *parent = nullptr);

    void FormCreate();
    void btnConfigClick();
    void btnShortkeyClick();
    void cbLanguageChange(int index);
    void btnInitPlayPosClick();
    void btnInitConfigClick();
    void btnCloseClick();
    void btnUpdateClick();
    // The caller's selection of a language entry: no note is shown for it.
    void SelectLanguageEntry(int index);

    int Tag = 0;  // 1: closed by btnUpdate

    QToolButton *btnConfig = nullptr;
    QToolButton *btnShortkey = nullptr;
    QPushButton *btnClose = nullptr;
    QWidget *Panel3 = nullptr;
    QGroupBox *gbGeneral = nullptr;
    QCheckBox *chkUsePlayPos = nullptr;
    QLabel *lblLanguage = nullptr;
    QComboBox *cbLanguage = nullptr;
    QGroupBox *gbPlay = nullptr;
    QLabel *lblPlay = nullptr;
    QLabel *lblJumpTime = nullptr;
    QLineEdit *edtJumpTime = nullptr;
    QLabel *lblSec1 = nullptr;
    QLabel *lblCtrlJumpTime = nullptr;
    QLineEdit *edtCtrlJumpTime = nullptr;
    QLabel *lblSec2 = nullptr;
    QLabel *lblShiftJumpTime = nullptr;
    QLineEdit *edtShiftJumpTime = nullptr;
    QLabel *lblSec3 = nullptr;
    QPushButton *btnInitPlayPos = nullptr;
    QGroupBox *gbShortkey = nullptr;
    QCheckBox *chkUseShortkey = nullptr;
    QGroupBox *gbAutoUpdate = nullptr;
    QCheckBox *chkUseAutoUpgrade = nullptr;
    QPushButton *btnUpdate = nullptr;
    QGroupBox *gbUpdate = nullptr;
    QRadioButton *rbDefaultServer = nullptr;
    QRadioButton *rbOtherServer = nullptr;
    QComboBox *cbServerList = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *Label1 = nullptr;
    QPushButton *btnInitConfig = nullptr;
    QWidget *Panel2 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;

private:
    int languageEntry_ = -1;  // the entry last chosen
};
