// The main window's settings button and dialog, and its side of the update
// check: the server list, the check on the chosen server, the accepted update
// and the updater's start at close.
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <optional>

#include "foundation/sysutils.h"
#include "foundation/types.h"
#include "platform/trace.h"
#include "player/shell/player_config.h"
#include "player/shell/player_main.h"
#include "player/shell/player_messages.h"
#include "player/shell/player_texts.h"
#include "player/shell/player_update.h"

namespace {

// The step in the edit, or the default when it holds no number.
int StepOf(const QLineEdit *edit, int fallback)
{
    // toInt refuses empty text, letters and values too large for int, and each of these gives the
    // fallback; zero and negative numbers pass as typed.
    bool ok = false;
    const int v = edit->text().toInt(&ok);
    return ok ? v : fallback;
}

// Field 1 of a ServerList.dat line, without leading blanks.
QString ServerOfLine(const QString &line)
{
    // Only leading spaces go: "  abc;Main" gives "abc". A line that starts with a semicolon gives
    // the empty text.
    QString url = line.section(QLatin1Char(';'), 0, 0);
    while (url.startsWith(QLatin1Char(' ')))
        url.remove(0, 1);
    return url;
}

}  // namespace

// Needs pnlBar and btnEntireVideo, which hold and place the new button. The two handlers tie the
// update thread's messages to this window: a ready list leads to the check on the chosen server,
// an accepted update closes the window.
void TfrmPlayerMain::CreateSettingsControls()
{
    auto *b = new QToolButton(pnlBar);
    b->setObjectName(QStringLiteral("btnConfig"));
    b->setText(QStringLiteral("\u2699"));
    b->setToolTip(PlayerText("Hint", 311));
    b->setGeometry(btnEntireVideo->geometry().translated(btnEntireVideo->width() + 2, 0));
    connect(b, &QAbstractButton::clicked, this, &TfrmPlayerMain::btnConfigClick);
    btnConfig = b;
    OnMessage(WM_PLAYER_SERVERLIST_READY, [this](TMessage &m) { WMPlayerServerListReady(m); });
    OnMessage(WM_PLAYER_UPDATE_ACCEPTED, [this](TMessage &m) { WMPlayerUpdateAccepted(m); });
}

// Fills the dialog from PlayerConfig and writes the fields back only when ShowModal gives 1. Any
// other result leaves the settings alone, except that a ServerIndex of -1 has already become 0.
void TfrmPlayerMain::btnConfigClick()
{
    TfrmConfig dlg(this);
    player::ApplyLanguageFont(&dlg);
    const TPlayerConfig &c = PlayerConfig;
    dlg.chkUsePlayPos->setChecked(c.UsePlayPos);
    dlg.edtJumpTime->setText(QString::number(c.JumpTime));
    dlg.edtCtrlJumpTime->setText(QString::number(c.CtrlJumpTime));
    dlg.edtShiftJumpTime->setText(QString::number(c.ShiftJumpTime));
    dlg.chkUseShortkey->setChecked(c.UseShortKey);
    dlg.chkUseAutoUpgrade->setChecked(c.UseAutoUpdate);
    dlg.rbDefaultServer->setChecked(c.UseDefaultServer);
    dlg.rbOtherServer->setChecked(!c.UseDefaultServer);
    // The list shows field 2 of each line, while ServerOfLine takes field 1. Each line adds one
    // item, even if its text is empty, so an item's index is also its line number, which
    // WMPlayerServerListReady relies on.
    if (const std::optional<QStringList> lines = ReadServerListLines(player::ServerListPath()))
        for (const QString &line : *lines)
            dlg.cbServerList->addItem(line.section(QLatin1Char(';'), 1, 1).trimmed());
    if (PlayerConfig.ServerIndex == -1)
        PlayerConfig.ServerIndex = 0;
    // An index past the end selects nothing. After OK that is stored as -1, which the next use
    // turns back into 0.
    dlg.cbServerList->setCurrentIndex(PlayerConfig.ServerIndex < dlg.cbServerList->count() ? PlayerConfig.ServerIndex
                                                                                           : -1);
    if (const int entry = PlayerLanguageEntry(LanguageID); entry >= 0)
        dlg.SelectLanguageEntry(entry);
    // The server choice is not offered: the dialog is shown without it.
    dlg.gbUpdate->hide();
    dlg.gbAutoUpdate->hide();
    dlg.resize(dlg.width(), 446);
    dlg.btnClose->move(dlg.btnClose->x(), 376);
    dlg.Panel3->resize(dlg.Panel3->width(), 400);
    dlg.lblVersion->move(dlg.lblVersion->x(), 356);
    dlg.Label1->move(dlg.Label1->x(), 372);
    dlg.btnInitConfig->move(dlg.btnInitConfig->x(), 367);
    dlg.Panel2->resize(dlg.Panel2->width(), 400);
    dlg.Memo1->resize(dlg.Memo1->width(), 382);
    if (dlg.ShowModal() != 1)
        return;
    PlayerConfig.UsePlayPos = dlg.chkUsePlayPos->isChecked();
    // A step that cannot be read becomes 10, 60 or 300, not the value that was in force before.
    PlayerConfig.JumpTime = StepOf(dlg.edtJumpTime, 10);
    PlayerConfig.CtrlJumpTime = StepOf(dlg.edtCtrlJumpTime, 60);
    PlayerConfig.ShiftJumpTime = StepOf(dlg.edtShiftJumpTime, 300);
    PlayerConfig.UseShortKey = dlg.chkUseShortkey->isChecked();
    PlayerConfig.UseAutoUpdate = dlg.chkUseAutoUpgrade->isChecked();
    // The hidden server controls still hold what was loaded above, so reading them back keeps the
    // choice, unless the index lay past the end of the list.
    PlayerConfig.UseDefaultServer = dlg.rbDefaultServer->isChecked();
    PlayerConfig.ServerIndex = dlg.cbServerList->currentIndex();
    if (dlg.Tag == 1)
        StartPlayerUpdateCheck(PlayerConfig.UseAutoUpdate);
}

void TfrmPlayerMain::StartPlayerUpdateCheck(bool UseAutoUpdate)
{
    scrivo::Trace("update", QStringLiteral("no check started (auto update %1)").arg(UseAutoUpdate));
}

// Starts the check on the chosen server once the list is there. An unreadable list ends it
// silently; an index outside the list, a refused address or a check already running ends it with a
// trace line.
void TfrmPlayerMain::WMPlayerServerListReady(TMessage &)
{
    const std::optional<QStringList> lines = ReadServerListLines(player::ServerListPath());
    if (!lines)
        return;
    if (PlayerConfig.ServerIndex == -1)
        PlayerConfig.ServerIndex = 0;
    const int index = PlayerConfig.ServerIndex;
    if (index < 0 || index >= lines->size()) {
        scrivo::Trace("update", QStringLiteral("no server line %1").arg(index));
        return;
    }
    const QString url = ServerOfLine(lines->at(index));
    if (!IsAuthenticatedUpdateUrl(url) || TUpdateCheck::CheckRunning()) {
        scrivo::Trace("update", QStringLiteral("server %1 not checked").arg(url));
        return;
    }
    UpdateServerURL = url;
    // Created suspended so that isGetList and UpdateServer are set before Resume lets it run.
    auto *thread = new player::TUpdateThread(Handle(), true, this);
    thread->isGetList = false;
    thread->UpdateServer = UpdateServerURL;
    thread->Resume();
}

void TfrmPlayerMain::WMPlayerUpdateAccepted(TMessage &)
{
    // Set before close(), because StartAcceptedUpdate does nothing without it.
    UpdateAccepted = true;
    close();
}

// Needs both an available and an accepted update. UpdaterStarted is set before the attempt, so a
// second call does nothing, even when the first one failed. The address is checked again here
// because the update thread also writes UpdateServerURL.
void TfrmPlayerMain::StartAcceptedUpdate()
{
    if (!UpdateAvailable || !UpdateAccepted || UpdaterStarted)
        return;
    UpdaterStarted = true;
    if (!IsAuthenticatedUpdateUrl(UpdateServerURL) || !StartUpdater(UpdateServerURL, QLatin1Char('2')))
        scrivo::Trace("update", QStringLiteral("updater not started for %1").arg(UpdateServerURL));
}
