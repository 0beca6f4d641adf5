// The settings dialog's fill and read-back, and the enable rules between its
// controls.
#include <QButtonGroup>
#include <QDir>

#include "foundation/capture.h"
#include "platform/paths.h"
#include "toolwindows/config_dialog.h"

namespace {

// Enabled with the window colour, or disabled with the button-face colour.
void SetUsable(QWidget *w, bool usable)
{
    // The base colour is taken afresh from the application palette on each call, so switching a
    // control off and on again brings back its normal colour. The other palette entries stay as
    // they are.
    w->setEnabled(usable);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Base, usable ? QPalette().color(QPalette::Base) : QPalette().color(QPalette::Button));
    w->setPalette(pal);
}

// Selects row i, or nothing when i is outside the list.
void Select(QComboBox *cb, int i) { cb->setCurrentIndex(i >= 0 && i < cb->count() ? i : -1); }

// Refills the list and returns the row to select without selecting it. The caller must pass the
// result to Select, because adding items to an empty combo box makes row 0 current by itself: a
// missing profile returns -1, and only Select(-1) clears that row.
int FillProfiles(QComboBox *cb, const QString &folder, const QString &profile)
{
    cb->clear();
    // The two parts are joined without a separator, so this relies on DataDir() ending in one.
    const QDir dir(scrivo::paths::DataDir() + folder);
    cb->addItems(dir.entryList({QStringLiteral("*.prx")}, QDir::Files, QDir::Name));
    if (cb->count() == 0)
        return -1;
    if (profile.isEmpty())
        return 0;
    for (int i = 0; i < cb->count(); ++i)
        if (cb->itemText(i) == profile)
            return i;
    return -1;
}

}  // namespace

int TfrmConfig::FillVideoProfile(const QString &Profile)
{
    return FillProfiles(cbVideoProfile, QStringLiteral("Video Profiles"), Profile);
}

int TfrmConfig::FillAudioProfile(const QString &Profile)
{
    return FillProfiles(cbAudioProfile, QStringLiteral("Audio Profiles"), Profile);
}

void TfrmConfig::SetValues(const TConfigValues &v)
{
    // Must come before FillVideo: cbVideoDeviceChange reads the input type and the DV audio choice
    // from given_, not from v. Values() also starts from this copy.
    given_ = v;
    edtDocFolder->setText(v.DocFolder);
    for (size_t i = 0; i < udFPenWidth.size(); ++i)
        udFPenWidth[i]->setValue(v.FPenWidth[i]);

    Select(cbNoteColor, v.NoteColor);
    edtLogoFile->setText(v.LogoFile);
    (v.LogoPos >= 1 && v.LogoPos <= 9 ? btnLogoPos[size_t(v.LogoPos - 1)] : btnLogoPos[8])->setChecked(true);
    tbLogoTrans->setValue(v.LogoTrans);
    // Called by hand because setValue emits no change signal when the slider already has that
    // value, which would leave the label without its number.
    tbLogoTransChange();
    edtBGFile->setText(v.BGFile);
    tbBGTrans->setValue(v.BGTrans);
    tbBGTransChange();

    chkUseDual->setChecked(v.UseDual);
    chkUseDual->setEnabled(v.DualEnabled);

    edtRecFolder->setText(v.RecFolder);
    chkRecord->setChecked(v.AskRecName);
    chkConfirmRec->setChecked(v.ConfirmRec);
    Select(cbContentsType, v.ContentsType);
    // Video goes before audio: FillAudio looks at whether chkUseDVAudio is enabled, and that is
    // decided here by the selected camera.
    FillVideo(v);
    FillAudio(v);

    chkConfirmEraser->setChecked(v.ConfirmAllEraser);
    chkShowCursor->setChecked(v.ShowCursor);
    chkToolPos->setChecked(v.RememberToolPos);
    SetToolPos(v.ToolPos);
    // setChecked emits no clicked signal, so the enable rule is applied by a direct call.
    chkToolPosClick();
    chkShowImportMsg->setChecked(v.ShowImportMsg);
    cbLanguage->setCurrentIndex(v.LanguageIndex >= 0 && v.LanguageIndex < cbLanguage->count() ? v.LanguageIndex : 0);
    // Cleared after the row is set, so that filling the list does not count as the user's pick.
    // Values() may report row 0 for an unknown language, and this flag lets the caller tell that
    // from a choice.
    languageTouched_ = false;

    edtServerIP->setText(v.ServerIP);
    edtServerPort->setText(v.ServerPort);

    rbDefaultServer->setChecked(v.UseDefaultUpdateServer);
    rbOtherServer->setChecked(!v.UseDefaultUpdateServer);
    cbServerList->clear();
    cbServerList->addItems(v.ServerAliases);
    // An index of -1 becomes row 0, but with an empty alias list Select still ends at no
    // selection.
    Select(cbServerList, v.UpdateServerIndex < 0 ? 0 : v.UpdateServerIndex);
    rbDefaultServerClick();
}

void TfrmConfig::FillVideo(const TConfigValues &v)
{
    cbVideoDevice->clear();
    cbInputType->clear();
    chkUseDVAudio->setChecked(v.UseDVAudio);
    // Starts disabled; only cbVideoDeviceChange enables it, when the selected camera is a DV
    // device.
    chkUseDVAudio->setEnabled(false);
    const bool any = !v.VideoDeviceNames.isEmpty();
    for (QWidget *w : {static_cast<QWidget *>(cbVideoDevice), static_cast<QWidget *>(cbInputType),
                       static_cast<QWidget *>(cbVideoProfile), static_cast<QWidget *>(cbVideoPos)})
        SetUsable(w, any);
    if (any) {
        cbVideoDevice->addItems(v.VideoDeviceNames);
        Select(cbVideoDevice, v.VideoDevice);
        // Without a selected camera no capture object is made, and the input list stays empty.
        if (cbVideoDevice->currentIndex() >= 0)
            cbVideoDeviceChange();
    }
    // The profile list is filled even when there is no camera and the control is disabled, so a
    // profile name found in the folder still comes back from Values().
    Select(cbVideoProfile, FillVideoProfile(v.VideoProfile));
    Select(cbVideoPos, v.VideoPos);
}

void TfrmConfig::FillAudio(const TConfigValues &v)
{
    cbAudioDevice->clear();
    const bool any = !v.AudioDeviceNames.isEmpty();
    SetUsable(cbAudioDevice, any);
    SetUsable(cbAudioProfile, any);
    if (any) {
        cbAudioDevice->addItems(v.AudioDeviceNames);
        Select(cbAudioDevice, v.AudioDevice);
        // During FillVideo the audio list did not yet hold these devices, so the DV rule is
        // applied again now: with DV audio checked, the device list just enabled is disabled
        // again.
        if (chkUseDVAudio->isEnabled())
            chkUseDVAudioClick();
    }
    Select(cbAudioProfile, FillAudioProfile(v.AudioProfile));
}

TConfigValues TfrmConfig::Values() const
{
    // Starting from the copy carries through what no control edits, such as the device names, the
    // server aliases and DualEnabled.
    TConfigValues v = given_;
    v.DocFolder = edtDocFolder->text();
    for (size_t i = 0; i < udFPenWidth.size(); ++i)
        v.FPenWidth[i] = udFPenWidth[i]->value();

    v.NoteColor = cbNoteColor->currentIndex();
    v.LogoFile = edtLogoFile->text();
    v.LogoPos = 0;
    for (const QToolButton *b : btnLogoPos)
        if (b->isChecked()) {
            v.LogoPos = b->property("Tag").toInt();
            break;
        }
    v.LogoTrans = tbLogoTrans->value();
    v.BGFile = edtBGFile->text();
    v.BGTrans = tbBGTrans->value();

    v.UseDual = chkUseDual->isChecked();

    v.RecFolder = edtRecFolder->text();
    v.AskRecName = chkRecord->isChecked();
    v.ConfirmRec = chkConfirmRec->isChecked();
    v.ContentsType = cbContentsType->currentIndex();
    v.VideoDevice = cbVideoDevice->currentIndex();
    v.InputType = cbInputType->currentIndex();
    v.UseDVAudio = chkUseDVAudio->isChecked();
    v.VideoProfile = cbVideoProfile->currentText();
    v.VideoPos = cbVideoPos->currentIndex();
    v.AudioDevice = cbAudioDevice->currentIndex();
    v.AudioProfile = cbAudioProfile->currentText();
    v.VideoProfileIndex = cbVideoProfile->currentIndex();
    v.AudioProfileIndex = cbAudioProfile->currentIndex();

    v.ServerIP = edtServerIP->text();
    v.ServerPort = edtServerPort->text();

    v.ConfirmAllEraser = chkConfirmEraser->isChecked();
    v.ShowCursor = chkShowCursor->isChecked();
    v.RememberToolPos = chkToolPos->isChecked();
    v.ToolPos = ToolPos();
    v.ShowImportMsg = chkShowImportMsg->isChecked();
    v.LanguageIndex = cbLanguage->currentIndex();
    v.LanguageTouched = languageTouched_;

    v.UseDefaultUpdateServer = rbDefaultServer->isChecked();
    v.UpdateServerIndex = cbServerList->currentIndex();
    return v;
}

// The button ids in the group are the ToolPos values. A position without a button, such as 0,
// clears the whole choice.
void TfrmConfig::SetToolPos(int pos)
{
    if (QAbstractButton *b = toolPosGroup_->button(pos)) {
        b->setChecked(true);
        return;
    }
    // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted while the
    // buttons are cleared and then restored.
    toolPosGroup_->setExclusive(false);
    for (QAbstractButton *b : toolPosGroup_->buttons())
        b->setChecked(false);
    toolPosGroup_->setExclusive(true);
}

// checkedId() is -1 when no button is checked, and the values use 0 for that.
int TfrmConfig::ToolPos() const { return std::max(toolPosGroup_->checkedId(), 0); }

// First puts the dependent controls into the state for a plain camera, then opens up what the
// device offers: an input list for a crossbar, or the DV audio box for a DV device. Without that
// reset, the inputs of the previous camera would remain.
void TfrmConfig::cbVideoDeviceChange()
{
    TVideoCap cap(Handle());  // a temporary one: the board's own may be recording
    cap.SetVideoDeviceIndex(cbVideoDevice->currentIndex());
    cbInputType->clear();
    SetUsable(cbInputType, false);
    chkUseDVAudio->setEnabled(false);
    cbAudioDevice->setEnabled(cbAudioDevice->count() > 0);
    if (cap.IsCrossBar()) {
        SetUsable(cbInputType, true);
        cbInputType->addItems(cap.FInputList);
        // The input comes from the values given to SetValues, so changing cameras drops an edit
        // made in between. A given input of 2 on a device with two inputs selects nothing.
        Select(cbInputType, given_.InputType);
    } else if (cap.IsDV()) {
        chkUseDVAudio->setEnabled(true);
        chkUseDVAudio->setChecked(given_.UseDVAudio);
        chkUseDVAudioClick();
    }
}

// DV audio replaces the separate audio device, so the list is usable only while the box is
// unchecked and the list has rows.
void TfrmConfig::chkUseDVAudioClick()
{
    cbAudioDevice->setEnabled(!chkUseDVAudio->isChecked() && cbAudioDevice->count() > 0);
}

// Remembering the position disables the five fixed choices but does not uncheck them, so ToolPos()
// still returns the one selected.
void TfrmConfig::chkToolPosClick()
{
    for (QRadioButton *rb : {rbTop, rbBottom, rbLeft, rbRight, rbFloating})
        rb->setEnabled(!chkToolPos->isChecked());
}

void TfrmConfig::rbDefaultServerClick() { cbServerList->setEnabled(!rbDefaultServer->isChecked()); }

void TfrmConfig::tbBGTransChange() { lblBGTransValue->setText(QString::number(tbBGTrans->value())); }

void TfrmConfig::tbLogoTransChange() { lblLogoTransValue->setText(QString::number(tbLogoTrans->value())); }
