/*
 * Moves the player's settings between memory and an ini file, picks the language of the interface
 * texts, and runs the settings dialog. One table ties each ini key to a field of PlayerConfig, and
 * loading and saving both walk it, so they cannot disagree on names. SelectPlayerLanguage reads
 * PlayerConfig, so the settings must be loaded before it for a stored choice to count. The dialog
 * takes its texts while it is constructed, so the language has to be selected before that. Its
 * buttons work on the widgets and close the form with a result for the caller.
 */
#include "player/shell/player_config.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QToolButton>

#include <variant>

#include "foundation/language.h"
#include "foundation/sysutils.h"
#include "foundation/types.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/trace.h"
#include "player/shell/player_texts.h"

// Shared by the whole program. Until LoadPlayerConfig runs it holds the defaults written in the
// struct.
TPlayerConfig PlayerConfig;

namespace {

// One row per stored setting. The kind of member pointer in Field decides whether the value is
// read and written as a Boolean or as an integer. A new bool or int setting needs only a row; a
// third type also needs a branch in both loops, or its key would be passed over silently.
struct TConfigKey {
    const char *Section;
    const char *Key;
    std::variant<bool TPlayerConfig::*, int TPlayerConfig::*> Field;
};

// clang-format off
const TConfigKey ConfigKeys[] = {
    {"Config", "UsePlayPos", &TPlayerConfig::UsePlayPos},
    {"Config", "JumpTime", &TPlayerConfig::JumpTime},
    {"Config", "CtrlJumpTime", &TPlayerConfig::CtrlJumpTime},
    {"Config", "ShiftJumpTime", &TPlayerConfig::ShiftJumpTime},
    {"Config", "UseShortKey", &TPlayerConfig::UseShortKey},
    {"Config", "UseAutoUpdate", &TPlayerConfig::UseAutoUpdate},
    {"UpdateServer", "UseDefaultServer", &TPlayerConfig::UseDefaultServer},
    {"UpdateServer", "ServerIndex", &TPlayerConfig::ServerIndex},
    {"Option", "Language", &TPlayerConfig::Language},
};
// clang-format on

QString PlayerDocumentsFolder() { return scrivo::paths::DocumentsDir() + QStringLiteral("Scrivo Player/"); }

}  // namespace

QString PlayerConfigFileName() { return PlayerDocumentsFolder() + QStringLiteral("Config.ini"); }

void LoadPlayerConfig()
{
    // mkpath also makes missing parent folders, and does nothing harmful when the folder is
    // already there.
    QDir().mkpath(PlayerDocumentsFolder());
    const TIniFile ini(PlayerConfigFileName());
    // Fallbacks come from a fresh struct, not from the present PlayerConfig. If memory holds a
    // JumpTime of 25 and the key is missing, loading gives 10 and not 25.
    const TPlayerConfig defaults;
    for (const TConfigKey &k : ConfigKeys) {
        const QString section = QString::fromLatin1(k.Section), key = QString::fromLatin1(k.Key);
        // get_if gives null unless the row holds this kind of pointer, so exactly one branch runs
        // for each row.
        if (const auto *b = std::get_if<bool TPlayerConfig::*>(&k.Field))
            PlayerConfig.*(*b) = ini.ReadBool(section, key, defaults.*(*b));
        else if (const auto *i = std::get_if<int TPlayerConfig::*>(&k.Field))
            PlayerConfig.*(*i) = ini.ReadInteger(section, key, defaults.*(*i));
    }
}

// The result rests on UpdateFile alone. On failure the reason goes to the trace, and PlayerConfig
// keeps its values.
bool SavePlayerConfig()
{
    QDir().mkpath(PlayerDocumentsFolder());
    TIniFile ini(PlayerConfigFileName());
    for (const TConfigKey &k : ConfigKeys) {
        const QString section = QString::fromLatin1(k.Section), key = QString::fromLatin1(k.Key);
        if (const auto *b = std::get_if<bool TPlayerConfig::*>(&k.Field))
            ini.WriteBool(section, key, PlayerConfig.*(*b));
        else if (const auto *i = std::get_if<int TPlayerConfig::*>(&k.Field))
            ini.WriteInteger(section, key, PlayerConfig.*(*i));
    }
    if (ini.UpdateFile())
        return true;
    scrivo::Trace("SavePlayerConfig", ini.LastError());
    return false;
}

// 2128 is answered before MapToSupportedLanguage is asked, so it gives 1104 whatever that
// function's own mapping is.
int PlayerLanguageCode(int languageId)
{
    // The player has Mongolian texts for both of its identifiers.
    return languageId == 2128 ? 1104 : MapToSupportedLanguage(languageId);
}

// LanguageID keeps the identifier itself and not the code: a setting of 2128 leaves LanguageID at
// 2128 while the texts of 1104 are loaded. Code that reads LanguageID later must expect
// identifiers that are not in the dialog's list.
int SelectPlayerLanguage()
{
    LanguageID = PlayerConfig.Language != 0 ? PlayerConfig.Language : SystemDefaultLanguageID();
    const int code = PlayerLanguageCode(LanguageID);
    scrivo::Trace("SelectPlayerLanguage", QStringLiteral("%1 -> %2").arg(LanguageID).arg(code));
    ApplyPlayerLanguage(code);
    return code;
}

void ApplyPlayerLanguage(int code) { LoadPlayerLanguageTable(code); }

// --- the settings dialog ---

const int PlayerLanguageCodes[25] = {1042, 1033, 1041, 1036, 1031, 1040, 1046, 2052, 3082, 1049, 1030, 1057, 1026,
                                     1045, 1065, 1063, 1104, 1066, 1028, 1053, 2068, 1035, 1029, 1025, 1048};

// Matches exactly, without any mapping: 1104 gives 16, but 2128 gives -1 unless it goes through
// PlayerLanguageCode first.
int PlayerLanguageEntry(int languageId)
{
    for (int i = 0; i < 25; ++i)
        if (PlayerLanguageCodes[i] == languageId)
            return i;
    return -1;
}

// Takes identifiers as well as codes, which is why 4100 is tested although the language list lacks
// it. The English name is set first and stays for everything not tested: 1036 gets the ENU file.
QString ShortkeyFileName(int languageId)
{
    const char *name = "InfoShortkey_ENU.txt";
    if (languageId == 1028 || languageId == 2052 || languageId == 4100)
        name = "InfoShortkey_ENUCHS.txt";
    else if (languageId == 1041)
        name = "InfoShortkey_ENUJPN.txt";
    else if (languageId == 1042)
        name = "InfoShortkey_KOR.txt";
    return scrivo::paths::DataDir() + QStringLiteral("player/") + QLatin1String(name);
}

namespace {

// clang-format off
const char16_t *const LanguageNames[25] = {
    u"한국어", u"English", u"日本語", u"français", u"Deutsch", u"italiano", u"português", u"简体中文", u"español",
    u"русский", u"dansk", u"Indonesia", u"български", u"polski", u"فارسی", u"Lietuvos", u"Монгол", u"Việt",
    u"繁体中文", u"Svenska", u"Norsk", u"Suomi", u"čeština", u"العربية", u"român",
};
// clang-format on

constexpr int MaxShortkeyBytes = 1024 * 1024;

// Makes a child widget that its parent owns and deletes. The position is relative to that parent,
// so controls inside a group box count from the box's corner.
template <class W>
W *Named(QWidget *parent, const char *name, int x, int y, int w, int h)
{
    auto *c = new W(parent);
    c->setObjectName(QLatin1String(name));
    c->setGeometry(x, y, w, h);
    return c;
}

QString Text(int key) { return PlayerText("Config", key); }

}  // namespace

// Every control has a fixed place in pixels and no layout manager is used, so a longer text or a
// new row means changing the numbers by hand. Parents are made before their children throughout.
TfrmConfig::TfrmConfig(QWidget *parent)
    : TModalForm(QStringLiteral("TfrmConfig"),
                 Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint, parent)
{
    setObjectName(QStringLiteral("frmConfig"));
    resize(539, 608);
    btnConfig = Named<QToolButton>(this, "btnConfig", 8, 8, 137, 33);
    btnShortkey = Named<QToolButton>(this, "btnShortkey", 8, 47, 137, 33);
    // A QButtonGroup is exclusive by default: checking one page button unchecks the other, and a
    // click on the checked one leaves it checked.
    auto *group = new QButtonGroup(this);
    for (QToolButton *b : {btnConfig, btnShortkey}) {
        b->setCheckable(true);
        group->addButton(b);
    }
    btnConfig->setChecked(true);
    btnClose = Named<QPushButton>(this, "btnClose", 8, 567, 137, 33);

    Panel3 = Named<QWidget>(this, "Panel3", 151, 8, 382, 592);
    gbGeneral = Named<QGroupBox>(Panel3, "gbGeneral", 8, 6, 361, 91);
    chkUsePlayPos = Named<QCheckBox>(gbGeneral, "chkUsePlayPos", 24, 25, 297, 17);
    lblLanguage = Named<QLabel>(gbGeneral, "lblLanguage", 24, 63, 77, 17);
    cbLanguage = Named<QComboBox>(gbGeneral, "cbLanguage", 77, 56, 264, 21);

    gbPlay = Named<QGroupBox>(Panel3, "gbPlay", 8, 103, 361, 181);
    lblPlay = Named<QLabel>(gbPlay, "lblPlay", 24, 32, 320, 17);
    // Makes one line of label, edit and unit and stores them in the members passed by reference.
    // For y = 64 the labels sit at 64 and the edit at 61, as it is taller. The digit pattern also
    // accepts an empty edit and sets no limit on length, so whoever reads the value must be ready
    // for both.
    auto row = [this](const char *label, const char *edit, const char *sec, int y, QLabel *&l, QLineEdit *&e,
                      QLabel *&s) {
        l = Named<QLabel>(gbPlay, label, 24, y, 243, 17);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        e = Named<QLineEdit>(gbPlay, edit, 273, y - 3, 49, 21);
        e->setAlignment(Qt::AlignRight);
        // Digits only: a typed or pasted character of any other kind leaves the edit as it was.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
        s = Named<QLabel>(gbPlay, sec, 326, y, 33, 17);
    };
    row("lblJumpTime", "edtJumpTime", "lblSec1", 64, lblJumpTime, edtJumpTime, lblSec1);
    row("lblCtrlJumpTime", "edtCtrlJumpTime", "lblSec2", 91, lblCtrlJumpTime, edtCtrlJumpTime, lblSec2);
    row("lblShiftJumpTime", "edtShiftJumpTime", "lblSec3", 118, lblShiftJumpTime, edtShiftJumpTime, lblSec3);
    btnInitPlayPos = Named<QPushButton>(gbPlay, "btnInitPlayPos", 247, 145, 75, 25);

    gbShortkey = Named<QGroupBox>(Panel3, "gbShortkey", 8, 290, 361, 59);
    chkUseShortkey = Named<QCheckBox>(gbShortkey, "chkUseShortkey", 24, 26, 297, 17);
    gbAutoUpdate = Named<QGroupBox>(Panel3, "gbAutoUpdate", 8, 355, 361, 61);
    chkUseAutoUpgrade = Named<QCheckBox>(gbAutoUpdate, "chkUseAutoUpgrade", 24, 26, 217, 17);
    btnUpdate = Named<QPushButton>(gbAutoUpdate, "btnUpdate", 247, 22, 75, 25);
    gbUpdate = Named<QGroupBox>(Panel3, "gbUpdate", 8, 422, 361, 122);
    rbDefaultServer = Named<QRadioButton>(gbUpdate, "rbDefaultServer", 42, 35, 263, 17);
    rbOtherServer = Named<QRadioButton>(gbUpdate, "rbOtherServer", 42, 65, 263, 17);
    cbServerList = Named<QComboBox>(gbUpdate, "cbServerList", 56, 88, 289, 21);
    lblVersion = Named<QLabel>(Panel3, "lblVersion", 16, 556, 240, 15);
    Label1 = Named<QLabel>(Panel3, "Label1", 16, 572, 240, 15);
    btnInitConfig = Named<QPushButton>(Panel3, "btnInitConfig", 270, 556, 99, 25);

    // Lies on the same rectangle as Panel3; the two are pages, and the page buttons show one and
    // hide the other.
    Panel2 = Named<QWidget>(this, "Panel2", 151, 8, 382, 592);
    Memo1 = Named<QPlainTextEdit>(Panel2, "Memo1", 8, 8, 364, 577);
    Memo1->setReadOnly(true);

    connect(btnConfig, &QToolButton::clicked, this, &TfrmConfig::btnConfigClick);
    connect(btnShortkey, &QToolButton::clicked, this, &TfrmConfig::btnShortkeyClick);
    // QComboBox sends activated only for a choice by the user, not for setCurrentIndex. This is
    // what keeps SelectLanguageEntry from raising the note.
    connect(cbLanguage, &QComboBox::activated, this, &TfrmConfig::cbLanguageChange);
    connect(btnInitPlayPos, &QPushButton::clicked, this, &TfrmConfig::btnInitPlayPosClick);
    connect(btnInitConfig, &QPushButton::clicked, this, &TfrmConfig::btnInitConfigClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmConfig::btnCloseClick);
    connect(btnUpdate, &QPushButton::clicked, this, &TfrmConfig::btnUpdateClick);
    // Must come last, as it uses the widgets made above without checking them.
    FormCreate();
}

// Meant to run once, from the constructor: a second call would add the 25 language names again.
void TfrmConfig::FormCreate()
{
    Panel3->show();
    Panel2->hide();
    setWindowTitle(Text(900));
    btnConfig->setText(Text(901));
    btnShortkey->setText(Text(902));
    btnClose->setText(PlayerText("Common", 4));
    gbGeneral->setTitle(Text(904));
    chkUsePlayPos->setText(Text(905));
    lblLanguage->setText(Text(922));
    gbPlay->setTitle(Text(906));
    lblPlay->setText(Text(907));
    lblJumpTime->setText(Text(908));
    lblCtrlJumpTime->setText(Text(909));
    lblShiftJumpTime->setText(Text(910));
    for (QLabel *l : {lblSec1, lblSec2, lblSec3})
        l->setText(Text(917));
    btnInitPlayPos->setText(Text(911));
    gbShortkey->setTitle(Text(912));
    chkUseShortkey->setText(Text(913));
    gbAutoUpdate->setTitle(Text(914));
    chkUseAutoUpgrade->setText(Text(915));
    btnInitConfig->setText(Text(916));
    btnUpdate->setText(Text(918));
    gbUpdate->setTitle(Text(919));
    rbDefaultServer->setText(Text(920));
    rbOtherServer->setText(Text(921));
    // The names stand in the order of PlayerLanguageCodes, so a list index is also an index into
    // the codes: entry 2 is Japanese and 1041. Change both arrays together. Qt makes the first
    // added entry current, while languageEntry_ stays -1 until an entry is selected or chosen.
    for (const char16_t *name : LanguageNames)
        cbLanguage->addItem(QString::fromUtf16(name));
    // A missing or unreadable list leaves the page empty; the dialog still opens.
    QFile list(ShortkeyFileName(LanguageID));
    // Reads at most 1 MiB; the rest of a longer file is not shown.
    if (list.open(QIODevice::ReadOnly))
        Memo1->setPlainText(QString::fromUtf8(list.read(MaxShortkeyBytes)));
    else
        scrivo::Trace("TfrmConfig", QStringLiteral("no shortcut list %1").arg(list.fileName()));
    // Read once, while the dialog is built; a later change of UpdateAvailable does not reach an
    // open dialog.
    btnUpdate->setEnabled(UpdateAvailable);
    // Disabling the group would already disable its children. Disabling each one as well keeps
    // them off even if only the group is enabled later.
    for (QWidget *w : std::initializer_list<QWidget *>{gbUpdate, rbDefaultServer, rbOtherServer, cbServerList})
        w->setEnabled(false);
    lblVersion->setText(QStringLiteral("Scrivo Player ver ") + GetFileVersionText());
    Label1->setText(QStringLiteral("Copyright (C) Scrivo. All rights reserved."));
}

void TfrmConfig::btnConfigClick()
{
    if (!btnConfig->isChecked())
        return;
    Panel3->show();
    Panel2->hide();
}

// Panel2 takes over the present geometry of Panel3 before it is shown, so both pages cover the
// same area.
void TfrmConfig::btnShortkeyClick()
{
    if (!btnShortkey->isChecked())
        return;
    Panel3->hide();
    Panel2->setGeometry(Panel3->geometry());
    Panel2->show();
}

// Stores what the list really took, read back from it. With -1, the answer of PlayerLanguageEntry
// for an unknown code, the selection is cleared, and whatever the user then picks counts as a
// change.
void TfrmConfig::SelectLanguageEntry(int index)
{
    cbLanguage->setCurrentIndex(index);
    languageEntry_ = cbLanguage->currentIndex();
}

// Choosing the same entry again does nothing. Otherwise index 2, say, stores 1041, but neither
// LanguageID nor the loaded texts change here, and nothing is written to the file. No entry stands
// for 0, so the list cannot bring back following the system.
void TfrmConfig::cbLanguageChange(int index)
{
    if (index < 0 || index >= 25 || index == languageEntry_)
        return;
    // Set before the message box, whose exec() runs an event loop of its own.
    languageEntry_ = index;
    PlayerConfig.Language = PlayerLanguageCodes[index];
    QMessageBox box(QMessageBox::Information, QStringLiteral("Scrivo Player"), PlayerText("Messages", 106),
                    QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("LanguageNote"));
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

// The same numbers as the defaults in TPlayerConfig; keep the two in step. Only the edits change.
void TfrmConfig::btnInitPlayPosClick()
{
    edtJumpTime->setText(QStringLiteral("10"));
    edtCtrlJumpTime->setText(QStringLiteral("60"));
    edtShiftJumpTime->setText(QStringLiteral("300"));
}

// Resets the check boxes and the jump times on the form but leaves the language and the update
// server as they are. PlayerConfig is not touched.
void TfrmConfig::btnInitConfigClick()
{
    chkUsePlayPos->setChecked(true);
    btnInitPlayPosClick();
    chkUseShortkey->setChecked(true);
    chkUseAutoUpgrade->setChecked(true);
}

void TfrmConfig::btnCloseClick() { EndModal(1); }

// Closes with the same result as btnClose, so Tag is what tells the caller that an update was
// asked for. It is set before EndModal so that it is in place when the caller goes on.
void TfrmConfig::btnUpdateClick()
{
    Tag = 1;
    EndModal(1);
}
