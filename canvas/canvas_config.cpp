/*
 * Loads the board's settings from Config.ini into Info at the start and writes them back later.
 * ReadConfig creates the folders, fills each field with the stored value or a default, and derives
 * GalleryList and CurrentPenWidth from them. WriteConfig gathers the state that lives in windows
 * and menus, then hands it to WriteConfigValues, which combines it with Info and those two live
 * members. Section and key names are repeated as literals on both sides and have to match. A
 * failed save is reported on stderr, in the trace and, where a user can see it, in a message box.
 */
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

#include <cstdio>

#include "canvas/canvas.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/trace.h"
#include "toolwindows/float_main.h"

namespace {

// Without a primary screen a width of 1024 is assumed, so the default floating position can still
// be computed.
int ScreenWidth()
{
    QScreen *s = QGuiApplication::primaryScreen();
    return s ? s->geometry().width() : 1024;
}

const QString kDefaultVideoProfile = QStringLiteral("Profile 320x240 300K.prx");
const QString kDefaultAudioProfile = QStringLiteral("Profile 32K Stereo.prx");

// A box only where someone can see it: a widget application on a real screen.
bool Interactive()
{
    // The cast also fails when there is no application object at all. QMessageBox is a widget and
    // needs a QApplication.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return false;
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

// Lost settings are never silent: stderr always, a message box when interactive.
void ReportNotSaved(const QString &fileName, const QString &why)
{
    const QString text = QStringLiteral("The settings could not be saved to %1.\n%2").arg(fileName, why);
    std::fprintf(stderr, "Scrivo: %s\n", text.toLocal8Bit().constData());
    scrivo::Trace("config", text);
    if (!Interactive())
        return;
    // exec blocks until the user closes the box, so a failed save holds up its caller here. The
    // stderr and trace output come first and don't depend on the box.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Scrivo"), text, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("ConfigNotSavedBox"));
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.exec();
}

}  // namespace

// The result ends in a slash, and callers append file and folder names to it directly.
// DocumentsDir has to end in a separator for the same reason.
QString TfrmCanvas::SettingsFolder() { return scrivo::paths::DocumentsDir() + QStringLiteral("Scrivo/"); }

QString TfrmCanvas::ConfigFileName() { return SettingsFolder() + QStringLiteral("Config.ini"); }

// Fills Info from the file. A missing key takes the default given in its call, so a first run
// without Config.ini yields a complete set of settings.
void TfrmCanvas::ReadConfig()
{
    const QString folder = SettingsFolder();
    QDir dir;
    if (!dir.exists(folder))
        dir.mkpath(folder);  // the documents folder may be missing too
    // mkdir creates a single level only, so the settings folder has to be made by the mkpath above
    // first. Failures are not checked here, and reading goes on with whatever exists.
    for (const char *sub : {"Scrivo Prj", "Scrivo Contents"})
        if (!dir.exists(folder + QLatin1String(sub)))
            dir.mkdir(folder + QLatin1String(sub));

    const TIniFile ini(ConfigFileName());
    TInfo &I = Info;
    // The default places the window 239 pixels from the right edge of the primary screen: 1920
    // wide gives 1681.
    I.FloatingX = ini.ReadInteger("Position", "FloatingX", ScreenWidth() - 239);
    I.FloatingY = ini.ReadInteger("Position", "FloatingY", 27);
    I.UseDual = ini.ReadBool("Position", "UseDual", false);
    I.UserGallery = ini.ReadString("Gallery", "User", QString());
    I.DocFolder = ini.ReadString("Folder", "DocFolder", folder + QStringLiteral("Scrivo Prj"));
    I.SaveNote = ini.ReadString("Folder", "SaveNote", folder + QStringLiteral("Saved Notes"));
    I.RecFolder = ini.ReadString("Record", "Folder", folder + QStringLiteral("Scrivo Contents"));
    // The key is spelled "Nameing" in WriteConfigValues as well. Changing it would lose the value
    // in existing files.
    I.AskRecName = ini.ReadBool("Record", "Nameing", false);
    I.RecName = ini.ReadString("Record", "Name", QString());
    I.ContentsType = ini.ReadInteger("Record", "ContentsType", 3);
    I.VideoDevice = ini.ReadInteger("Record", "VideoDevice", 0);
    I.InputType = ini.ReadInteger("Record", "InputType", 0);
    I.VideoProfile = ini.ReadString("Record", "VideoProfile", kDefaultVideoProfile);
    // The default in ReadString covers a missing key; this covers a key that is present but empty.
    if (I.VideoProfile.isEmpty())
        I.VideoProfile = kDefaultVideoProfile;
    I.AudioDevice = ini.ReadInteger("Record", "AudioDevice", 0);
    I.AudioProfile = ini.ReadString("Record", "AudioProfile", kDefaultAudioProfile);
    I.VideoPos = ini.ReadInteger("Record", "VideoPos", 3);
    I.UseDVAudio = ini.ReadBool("Record", "UseDVAudio", false);
    I.NoteColor = ini.ReadInteger("Note", "Color", 16);
    I.LogoFile = ini.ReadString("Note", "LogoFile", QString());
    I.LogoPos = ini.ReadInteger("Note", "LogoPos", 9);
    I.LogoTrans = ini.ReadInteger("Note", "LogoTrans", 255);
    I.BGFile = ini.ReadString("Note", "BGFile", QString());
    I.BGTrans = ini.ReadInteger("Note", "BGTrans", 255);
    I.PenColor = ini.ReadInteger("Pen", "Color", 0);
    I.PenWidth = ini.ReadInteger("Pen", "Width", 1);
    I.FPenWidth1 = ini.ReadInteger("Pen", "FPenWidth1", 1);
    I.FPenWidth2 = ini.ReadInteger("Pen", "FPenWidth2", 3);
    I.FPenWidth3 = ini.ReadInteger("Pen", "FPenWidth3", 7);
    I.FPenWidth4 = ini.ReadInteger("Pen", "FPenWidth4", 10);
    I.EraserSize = ini.ReadInteger("Pen", "EraserSize", 30);
    I.MultiInputMode = ini.ReadBool("Pen", "MultiInputMode", true);
    I.ConfirmAllEraser = ini.ReadBool("Option", "Eraser", true);
    I.ConfirmRec = ini.ReadBool("Option", "Record", true);
    I.UsePenOnlyDrawing = ini.ReadBool("Option", "UsePenOnlyDrawing", false);
    I.ShowCursor = ini.ReadBool("Option", "ShowCursor", true);
    I.ToolPos = ini.ReadInteger("Option", "ToolPos", 5);
    I.RememberToolPos = ini.ReadBool("Option", "RememberToolPos", true);
    I.ShowImportMsg = ini.ReadBool("Option", "ShowImportMsg", true);
    I.MultiPen = ini.ReadBool("Option", "MultiPen", true);
    I.Language = ini.ReadInteger("Option", "Language", 0);
    I.ServerIP = ini.ReadString("Upload", "ServerIP", QString());
    I.ServerPort = ini.ReadInteger("Upload", "ServerPort", 0);
    I.SaveID = ini.ReadBool("Upload", "SaveID", false);
    I.SavedID = ini.ReadString("Upload", "SavedID", QString());
    I.UseDefaultUpdateServer = ini.ReadBool("UpdateServer", "UseDefaultServer", true);
    I.UpdateServerIndex = ini.ReadInteger("UpdateServer", "ServerIndex", 0);
    // Only -1 is mapped to the first entry; other values are taken as stored.
    if (I.UpdateServerIndex == -1)
        I.UpdateServerIndex = 0;
    I.GestureMode = ini.ReadBool("Option", "GestureMode", false);

    // Splits the stored list at semicolons, drops leading white space and skips blank parts: "a;
    // b;;c" gives a, b and c. Trailing spaces are kept. An empty setting splits into one empty
    // part, which is skipped too, so the list ends up empty.
    GalleryList.clear();
    for (const QString &part : I.UserGallery.split(QLatin1Char(';'))) {
        qsizetype i = 0;
        while (i < part.size() && part.at(i).isSpace())
            ++i;
        if (i < part.size())
            GalleryList.append(part.mid(i));
    }
    // The live pen width starts from the stored one, and WriteConfigValues copies it back into
    // Info before saving.
    CurrentPenWidth = I.PenWidth;
}

// Takes window and menu state as a parameter, so this method does not touch the floating window or
// the menu itself. Nothing counts as saved until UpdateFile succeeds at the end.
void TfrmCanvas::WriteConfigValues(const TConfigCanvasState &state)
{
    QDir().mkpath(SettingsFolder());
    TIniFile ini(ConfigFileName());
    TInfo &I = Info;
    ini.WriteInteger("Position", "FloatingX", state.FloatingLeft);
    ini.WriteInteger("Position", "FloatingY", state.FloatingTop);
    ini.WriteBool("Position", "UseDual", I.UseDual);
    // The join mirrors the split in ReadConfig, so an entry that itself contains a semicolon would
    // come back as two.
    ini.WriteString("Gallery", "User", GalleryList.join(QLatin1Char(';')));
    ini.WriteString("Folder", "DocFolder", I.DocFolder);
    ini.WriteString("Folder", "SaveNote", I.SaveNote);
    ini.WriteString("Record", "Folder", I.RecFolder);
    ini.WriteBool("Record", "Nameing", I.AskRecName);
    ini.WriteString("Record", "Name", I.RecName);
    ini.WriteInteger("Record", "ContentsType", I.ContentsType);
    ini.WriteInteger("Record", "VideoDevice", I.VideoDevice);
    ini.WriteInteger("Record", "InputType", I.InputType);
    ini.WriteString("Record", "VideoProfile", I.VideoProfile);
    ini.WriteInteger("Record", "AudioDevice", I.AudioDevice);
    ini.WriteString("Record", "AudioProfile", I.AudioProfile);
    ini.WriteInteger("Record", "VideoPos", I.VideoPos);
    ini.WriteBool("Record", "UseDVAudio", I.UseDVAudio);
    ini.WriteInteger("Spot", "Color", I.SpotColor);
    ini.WriteInteger("Spot", "Trans", I.SpotTrans);
    ini.WriteInteger("Spot", "Size", I.SpotSize);
    ini.WriteInteger("Warp", "Color", I.WarpColor);
    ini.WriteInteger("Warp", "Trans", I.WarpTrans);
    ini.WriteInteger("Note", "Color", I.NoteColor);
    ini.WriteString("Note", "LogoFile", I.LogoFile);
    ini.WriteInteger("Note", "LogoPos", I.LogoPos);
    ini.WriteInteger("Note", "LogoTrans", I.LogoTrans);
    ini.WriteString("Note", "BGFile", I.BGFile);
    ini.WriteInteger("Note", "BGTrans", I.BGTrans);
    ini.WriteInteger("Pen", "Color", I.PenColor);
    // Info still holds the width as last loaded or saved, so it is refreshed from the live value
    // before being written.
    I.PenWidth = CurrentPenWidth;
    ini.WriteInteger("Pen", "Width", I.PenWidth);
    ini.WriteInteger("Pen", "FPenWidth1", I.FPenWidth1);
    ini.WriteInteger("Pen", "FPenWidth2", I.FPenWidth2);
    ini.WriteInteger("Pen", "FPenWidth3", I.FPenWidth3);
    ini.WriteInteger("Pen", "FPenWidth4", I.FPenWidth4);
    ini.WriteInteger("Pen", "EraserSize", I.EraserSize);
    ini.WriteBool("Pen", "MultiInputMode", I.MultiInputMode);
    ini.WriteBool("Option", "Eraser", I.ConfirmAllEraser);
    ini.WriteBool("Option", "Record", I.ConfirmRec);
    ini.WriteBool("Option", "UsePenOnlyDrawing", I.UsePenOnlyDrawing);
    ini.WriteBool("Option", "ShowCursor", I.ShowCursor);
    ini.WriteBool("Option", "RememberToolPos", I.RememberToolPos);
    // The position is written only when it is to be remembered. In fpMulti the position held
    // before that mode is stored instead, so the next start does not get fpMulti from here.
    if (I.RememberToolPos)
        ini.WriteInteger("Option", "ToolPos", state.ToolPosition == fpMulti ? int(ToolPosBeforeMulti) : I.ToolPos);
    ini.WriteBool("Option", "ShowImportMsg", I.ShowImportMsg);
    ini.WriteBool("Option", "MultiPen", I.MultiPen);
    ini.WriteInteger("Option", "Language", I.Language);
    ini.WriteString("Upload", "ServerIP", I.ServerIP);
    ini.WriteInteger("Upload", "ServerPort", I.ServerPort);
    ini.WriteBool("Upload", "SaveID", I.SaveID);
    ini.WriteString("Upload", "SavedID", I.SavedID);
    ini.WriteBool("UpdateServer", "UseDefaultServer", I.UseDefaultUpdateServer);
    ini.WriteInteger("UpdateServer", "ServerIndex", I.UpdateServerIndex);
    // The menu's check mark decides this value, not Info.GestureMode.
    ini.WriteBool("Option", "GestureMode", state.GestureChecked);
    if (!ini.UpdateFile())
        ReportNotSaved(ini.FileName(), ini.LastError());
}

// Collects the live state for WriteConfigValues. Without a floating window, the position loaded by
// ReadConfig is written again, so it is not lost. The gesture menu item must exist by now, as it
// is used unchecked.
void TfrmCanvas::WriteConfig()
{
    TConfigCanvasState st;
    if (frmFloatMain) {
        st.FloatingLeft = frmFloatMain->x();
        st.FloatingTop = frmFloatMain->y();
    } else {
        st.FloatingLeft = Info.FloatingX;
        st.FloatingTop = Info.FloatingY;
    }
    st.ToolPosition = FToolPosition;
    st.GestureChecked = mnuGesture->isChecked();
    WriteConfigValues(st);
}
