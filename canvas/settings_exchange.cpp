/*
 * Fills the settings dialog's values from the stored record and later merges the edited values
 * back. The merge needs the same values the dialog was first shown with, because comparing shown
 * and edited tells what the user changed. Stored values that had to be shown differently thus
 * survive an untouched dialog: a logo position of 12 appears as 9 and stays 12. The merge also
 * reports what has to be refreshed, by comparing page settings before and after.
 */
#include "canvas/settings_exchange.h"

#include <algorithm>

#include "foundation/sysutils.h"
#include "toolwindows/config_dialog.h"

namespace scrivo::settings {

namespace {

// The edited value when the user changed it to something usable, else Old.
int Taken(int Old, int Shown, int Edited, int Lowest) { return Edited != Shown && Edited >= Lowest ? Edited : Old; }

QString TakenText(const QString &Old, const QString &Shown, const QString &Edited)
{
    return Edited != Shown && !Edited.isEmpty() ? Edited : Old;
}

}  // namespace

QStringList ReadServerAliases(const QString &FileName)
{
    QStringList aliases;
    // An unreadable list becomes an empty one, so the loop adds nothing. A line "x; Main ;y"
    // yields "Main".
    for (const QString &line : ReadServerListLines(FileName).value_or(QStringList()))
        aliases << line.section(QLatin1Char(';'), 1, 1).trimmed();
    return aliases;
}

TConfigValues ConfigValuesFromInfo(const TInfo &Info, int LanguageId, const QStringList &ServerAliases,
                                   const QStringList &VideoDevices, const QStringList &AudioDevices,
                                   bool SeveralMonitors)
{
    TConfigValues v;
    v.DocFolder = Info.DocFolder;
    v.FPenWidth = {Info.FPenWidth1, Info.FPenWidth2, Info.FPenWidth3, Info.FPenWidth4};
    v.NoteColor = Info.NoteColor;
    v.LogoFile = Info.LogoFile;
    v.LogoPos = Info.LogoPos >= 1 && Info.LogoPos <= 9 ? Info.LogoPos : 9;
    v.LogoTrans = Info.LogoTrans;
    v.BGFile = Info.BGFile;
    v.BGTrans = Info.BGTrans;
    v.UseDual = Info.UseDual;
    v.DualEnabled = SeveralMonitors;
    v.RecFolder = Info.RecFolder;
    v.AskRecName = Info.AskRecName;
    v.ConfirmRec = Info.ConfirmRec;
    v.ContentsType = Info.ContentsType;
    v.VideoDeviceNames = VideoDevices;
    v.VideoDevice = Info.VideoDevice;
    v.InputType = Info.InputType;
    v.UseDVAudio = Info.UseDVAudio;
    v.VideoProfile = Info.VideoProfile;
    v.VideoPos = Info.VideoPos;
    v.AudioDeviceNames = AudioDevices;
    v.AudioDevice = Info.AudioDevice;
    v.AudioProfile = Info.AudioProfile;
    v.ConfirmAllEraser = Info.ConfirmAllEraser;
    v.ShowCursor = Info.ShowCursor;
    v.RememberToolPos = Info.RememberToolPos;
    v.ToolPos = Info.ToolPos;
    v.ShowImportMsg = Info.ShowImportMsg;
    // A language missing from the list gives a negative row, raised to 0 here. The copy-back
    // stores a language only when LanguageTouched is set, so this substitute row does not replace
    // the stored one by itself.
    v.LanguageIndex = std::max(TfrmConfig::LanguageRow(LanguageId), 0);
    v.ServerIP = Info.ServerIP;
    v.ServerPort = QString::number(Info.ServerPort);
    v.UseDefaultUpdateServer = Info.UseDefaultUpdateServer;
    v.ServerAliases = ServerAliases;
    // An untouched row 0 leaves the stored -1 in place, since Taken then sees no change.
    v.UpdateServerIndex = Info.UpdateServerIndex == -1 ? 0 : Info.UpdateServerIndex;
    return v;
}

TConfigEffects CopyBackConfigValues(const TConfigValues &Shown, const TConfigValues &Edited, TInfo &Info)
{
    TInfo &I = Info;
    const TConfigValues &s = Shown, &e = Edited;
    TConfigEffects fx;
    I.DocFolder = e.DocFolder;
    // The record keeps the widths in four separate fields, and the pointers let one loop handle
    // them. A width below 1 is refused and the old one kept.
    int *const widths[] = {&I.FPenWidth1, &I.FPenWidth2, &I.FPenWidth3, &I.FPenWidth4};
    for (size_t i = 0; i < 4; ++i)
        *widths[i] = Taken(*widths[i], s.FPenWidth[i], e.FPenWidth[i], 1);

    // The copy must be taken before the first page setting is written, or the comparisons below
    // would find no difference.
    const TInfo before = I;
    I.NoteColor = Taken(I.NoteColor, s.NoteColor, e.NoteColor, 0);
    // The file names are copied without a test, so clearing the text in the dialog clears the
    // stored name, for the logo and the background alike.
    I.LogoFile = e.LogoFile;
    // Taken checks only a lower limit, so the upper one is tested here: an edited 10 or 0 keeps
    // the old position.
    I.LogoPos = e.LogoPos <= 9 ? Taken(I.LogoPos, s.LogoPos, e.LogoPos, 1) : I.LogoPos;
    I.LogoTrans = Taken(I.LogoTrans, s.LogoTrans, e.LogoTrans, 0);
    I.BGFile = e.BGFile;
    I.BGTrans = Taken(I.BGTrans, s.BGTrans, e.BGTrans, 0);
    fx.ColourChanged = I.NoteColor != before.NoteColor;
    // A colour change sets both flags, so PageSettingsChanged alone covers every page setting
    // compared here.
    fx.PageSettingsChanged = fx.ColourChanged || I.LogoFile != before.LogoFile || I.LogoPos != before.LogoPos
        || I.LogoTrans != before.LogoTrans || I.BGFile != before.BGFile || I.BGTrans != before.BGTrans;

    I.UseDual = e.UseDual;
    I.RecFolder = e.RecFolder;
    I.AskRecName = e.AskRecName;
    I.ConfirmRec = e.ConfirmRec;
    // The lowest value 0 in this and the following index fields rejects the -1 of a list with
    // nothing selected.
    I.ContentsType = Taken(I.ContentsType, s.ContentsType, e.ContentsType, 0);
    I.VideoDevice = Taken(I.VideoDevice, s.VideoDevice, e.VideoDevice, 0);
    I.InputType = Taken(I.InputType, s.InputType, e.InputType, 0);
    I.VideoProfile = TakenText(I.VideoProfile, s.VideoProfile, e.VideoProfile);
    I.AudioDevice = Taken(I.AudioDevice, s.AudioDevice, e.AudioDevice, 0);
    I.AudioProfile = TakenText(I.AudioProfile, s.AudioProfile, e.AudioProfile);
    I.VideoPos = Taken(I.VideoPos, s.VideoPos, e.VideoPos, 0);
    I.UseDVAudio = e.UseDVAudio;

    I.ConfirmAllEraser = e.ConfirmAllEraser;
    I.ShowCursor = e.ShowCursor;
    I.RememberToolPos = e.RememberToolPos;
    // A position in range is reported in fx even when it equals the one shown. One out of range
    // leaves both the record and fx.ToolPosition alone.
    if (e.ToolPos >= fpBottom && e.ToolPos <= fpFloating) {
        I.ToolPos = Taken(I.ToolPos, s.ToolPos, e.ToolPos, fpBottom);
        fx.ToolPosition = TToolPosition(e.ToolPos);
    }
    I.ShowImportMsg = e.ShowImportMsg;
    const auto &languages = TfrmConfig::LanguageIds;
    // The index is checked against the table before it is used. Without LanguageTouched, an
    // unlisted language shown as row 0 would be overwritten by the table's first entry.
    if (e.LanguageTouched && e.LanguageIndex >= 0 && e.LanguageIndex < int(languages.size()))
        I.Language = languages[size_t(e.LanguageIndex)];

    I.ServerIP = e.ServerIP;
    bool isNumber = false;
    // Surrounding blanks are dropped and the whole text must be a number: " 8080 " gives 8080,
    // "80a" gives 0.
    const int port = e.ServerPort.trimmed().toInt(&isNumber);
    I.ServerPort = isNumber ? port : 0;
    I.UseDefaultUpdateServer = e.UseDefaultUpdateServer;
    I.UpdateServerIndex = Taken(I.UpdateServerIndex, s.UpdateServerIndex, e.UpdateServerIndex, 0);
    return fx;
}

}  // namespace scrivo::settings
