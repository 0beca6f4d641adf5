/*
 * Checks how Config.ini fills the global settings and how they are written back to it. Every test
 * starts in a fresh home folder with the globals reset, may lay down a file of its own, and calls
 * ReadConfig before any WriteConfigValues, because the writer takes most values from the globals
 * that the reader filled. The ring's position, the tool position and the gesture switch reach the
 * writer through a TConfigCanvasState instead. Written files are compared as trimmed, non-empty
 * lines, so line endings and blank lines do not count.
 */
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

#include "canvas/canvas.h"
#include "tests/common/test_env.h"

namespace {

class ConfigFile : public ::testing::Test {
protected:
    // The globals outlive a test, so they are cleared here; without that, a value left by one test
    // could pass for one read from the file in the next.
    void SetUp() override
    {
        home = testenv::isolateHome();
        Info = TInfo{};
        GalleryList.clear();
        CurrentPenWidth = 0;
        ToolPosBeforeMulti = fpNone;
    }
    // Ends in a slash, so names are appended directly.
    QString settings() const { return home + "/Documents/Scrivo/"; }
    // WriteOnly alone truncates an existing file. The text reaches the disk when f is destroyed on
    // return, in time for the ReadConfig that follows.
    void writeIni(const QByteArray &text)
    {
        QDir().mkpath(settings());
        QFile f(settings() + "Config.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // Splitting at the line feed leaves the carriage return on the line, and trimming removes it:
    // "Width=4\r" becomes "Width=4". A missing file gives an empty list.
    QStringList iniLines() const
    {
        QFile f(settings() + "Config.ini");
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines;
        for (const QByteArray &l : f.readAll().split('\n')) {
            const QString s = QString::fromUtf8(l).trimmed();
            if (!s.isEmpty())
                lines << s;
        }
        return lines;
    }
    QString home;
};

int ScreenWidth() { return QGuiApplication::primaryScreen()->geometry().width(); }

TEST_F(ConfigFile, MissingFileGivesExactlyTheDefaultsAndMakesTheFolders)
{
    TfrmCanvas::ReadConfig();
    const TInfo &I = Info;
    const QString s = settings();
    // The default position is measured from the right edge of the primary screen: 1681 on a screen
    // 1920 pixels wide.
    EXPECT_EQ(I.FloatingX, ScreenWidth() - 239);
    EXPECT_EQ(I.FloatingY, 27);
    EXPECT_FALSE(I.UseDual);
    EXPECT_EQ(I.UserGallery, "");
    // An empty gallery value must give a list without entries, not a list holding one empty
    // string.
    EXPECT_TRUE(GalleryList.isEmpty());
    // The default folders are built from the settings folder, so they follow the isolated home.
    EXPECT_EQ(I.DocFolder, s + "Scrivo Prj");
    EXPECT_EQ(I.SaveNote, s + "Saved Notes");
    EXPECT_EQ(I.RecFolder, s + "Scrivo Contents");
    EXPECT_FALSE(I.AskRecName);
    EXPECT_EQ(I.RecName, "");
    EXPECT_EQ(I.ContentsType, 3);
    EXPECT_EQ(I.VideoDevice, 0);
    EXPECT_EQ(I.InputType, 0);
    EXPECT_EQ(I.VideoProfile, "Profile 320x240 300K.prx");
    EXPECT_EQ(I.AudioDevice, 0);
    EXPECT_EQ(I.AudioProfile, "Profile 32K Stereo.prx");
    EXPECT_EQ(I.VideoPos, 3);
    EXPECT_FALSE(I.UseDVAudio);
    EXPECT_EQ(I.NoteColor, 16);
    EXPECT_EQ(I.LogoFile, "");
    EXPECT_EQ(I.LogoPos, 9);
    EXPECT_EQ(I.LogoTrans, 255);
    EXPECT_EQ(I.BGFile, "");
    EXPECT_EQ(I.BGTrans, 255);
    EXPECT_EQ(I.PenColor, 0);
    EXPECT_EQ(I.PenWidth, 1);
    // Reading also sets the live pen width, which SetUp had put to 0.
    EXPECT_EQ(CurrentPenWidth, 1);
    EXPECT_EQ(I.FPenWidth1, 1);
    EXPECT_EQ(I.FPenWidth2, 3);
    EXPECT_EQ(I.FPenWidth3, 7);
    EXPECT_EQ(I.FPenWidth4, 10);
    EXPECT_EQ(I.EraserSize, 30);
    EXPECT_TRUE(I.MultiInputMode);
    EXPECT_TRUE(I.ConfirmAllEraser);
    EXPECT_TRUE(I.ConfirmRec);
    EXPECT_FALSE(I.UsePenOnlyDrawing);
    EXPECT_TRUE(I.ShowCursor);
    EXPECT_EQ(I.ToolPos, 5);
    EXPECT_TRUE(I.RememberToolPos);
    EXPECT_TRUE(I.ShowImportMsg);
    EXPECT_TRUE(I.MultiPen);
    EXPECT_EQ(I.Language, 0);
    EXPECT_FALSE(I.GestureMode);
    EXPECT_EQ(I.ServerIP, "");
    EXPECT_EQ(I.ServerPort, 0);
    EXPECT_FALSE(I.SaveID);
    EXPECT_EQ(I.SavedID, "");
    EXPECT_TRUE(I.UseDefaultUpdateServer);
    EXPECT_EQ(I.UpdateServerIndex, 0);

    EXPECT_TRUE(QDir(s + "Scrivo Prj").exists());
    EXPECT_TRUE(QDir(s + "Scrivo Contents").exists());
    // The notes folder is named in the settings but, unlike the other two, not created by reading.
    EXPECT_FALSE(QDir(s + "Saved Notes").exists());
    EXPECT_FALSE(QFile::exists(s + "Config.ini"));  // reading creates no file
}

TEST_F(ConfigFile, EdgeValuesOfTheFile)
{
    // One file holds all the odd values, each under a different key, so that no case hides
    // another.
    writeIni("[Note]\r\nLogoPos=4\r\n"
             "[Record]\r\nVideoProfile=\r\nAudioProfile=\r\nContentsType=abc\r\n"
             "[UpdateServer]\r\nServerIndex=-1\r\n"
             "[Gallery]\r\nUser= A; ;B\r\n"
             "[Option]\r\nGestureMode=1\r\nRememberToolPos=0\r\nToolPos=0\r\n"
             "[Pen]\r\nWidth=7\r\n");
    TfrmCanvas::ReadConfig();
    EXPECT_EQ(Info.NoteColor, 16);  // missing Note Color
    EXPECT_EQ(Info.LogoPos, 4);
    EXPECT_EQ(Info.VideoProfile, "Profile 320x240 300K.prx");  // empty value: the default
    EXPECT_EQ(Info.AudioProfile, "");                          // empty value stays empty
    EXPECT_EQ(Info.ContentsType, 3);                           // not a number: the default
    EXPECT_EQ(Info.UpdateServerIndex, 0);                      // -1 reads as 0
    // The value is split at the semicolons, the parts are trimmed and blank ones dropped: " A", "
    // " and "B" give A and B.
    EXPECT_EQ(GalleryList, QStringList({"A", "B"}));
    EXPECT_TRUE(Info.GestureMode);
    EXPECT_FALSE(Info.RememberToolPos);
    // The position is read even though remembering is off, and 0 counts as a value of its own, not
    // as missing, which would give 5.
    EXPECT_EQ(Info.ToolPos, 0);
    EXPECT_EQ(CurrentPenWidth, 7);
}

TEST_F(ConfigFile, WriteConfigWritesEveryKeyInOrder)
{
    // Fills the settings with their defaults first, so the keys this test does not touch have
    // known values in the expected file.
    TfrmCanvas::ReadConfig();
    GalleryList = QStringList({"A", "B"});
    // Info.PenWidth is still 1 here. The writer saves the live width and copies it into Info,
    // which is checked after the call.
    CurrentPenWidth = 4;
    Info.FloatingX = 1;  // the ring's position is written, not these
    Info.FloatingY = 2;
    Info.ToolPos = 3;
    Info.Language = 1031;
    TConfigCanvasState st;
    st.FloatingLeft = 640;
    // A ring partly above the screen has a negative top, and the sign must survive both the
    // writing and the reading back.
    st.FloatingTop = -20;
    st.ToolPosition = fpLeft;
    // Info.GestureMode is still false from the defaults, so GestureMode=1 in the file can come
    // only from this state.
    st.GestureChecked = true;
    TfrmCanvas::WriteConfigValues(st);
    EXPECT_EQ(Info.PenWidth, 4);

    const QString s = settings();
    // The comparison covers the whole file, so a missing key, an additional one or a changed order
    // fails. The gallery entries are joined by a semicolon without spaces.
    const QStringList expected = {"[Position]",
                                  "FloatingX=640",
                                  "FloatingY=-20",
                                  "UseDual=0",
                                  "[Gallery]",
                                  "User=A;B",
                                  "[Folder]",
                                  "DocFolder=" + s + "Scrivo Prj",
                                  "SaveNote=" + s + "Saved Notes",
                                  "[Record]",
                                  "Folder=" + s + "Scrivo Contents",
                                  "Nameing=0",
                                  "Name=",
                                  "ContentsType=3",
                                  "VideoDevice=0",
                                  "InputType=0",
                                  "VideoProfile=Profile 320x240 300K.prx",
                                  "AudioDevice=0",
                                  "AudioProfile=Profile 32K Stereo.prx",
                                  "VideoPos=3",
                                  "UseDVAudio=0",
                                  "[Spot]",
                                  "Color=0",
                                  "Trans=0",
                                  "Size=0",
                                  "[Warp]",
                                  "Color=0",
                                  "Trans=0",
                                  "[Note]",
                                  "Color=16",
                                  "LogoFile=",
                                  "LogoPos=9",
                                  "LogoTrans=255",
                                  "BGFile=",
                                  "BGTrans=255",
                                  "[Pen]",
                                  "Color=0",
                                  "Width=4",
                                  "FPenWidth1=1",
                                  "FPenWidth2=3",
                                  "FPenWidth3=7",
                                  "FPenWidth4=10",
                                  "EraserSize=30",
                                  "MultiInputMode=1",
                                  "[Option]",
                                  "Eraser=1",
                                  "Record=1",
                                  "UsePenOnlyDrawing=0",
                                  "ShowCursor=1",
                                  "RememberToolPos=1",
                                  "ToolPos=3",
                                  "ShowImportMsg=1",
                                  "MultiPen=1",
                                  "Language=1031",
                                  "GestureMode=1",
                                  "[Upload]",
                                  "ServerIP=",
                                  "ServerPort=0",
                                  "SaveID=0",
                                  "SavedID=",
                                  "[UpdateServer]",
                                  "UseDefaultServer=1",
                                  "ServerIndex=0"};
    EXPECT_EQ(iniLines(), expected);

    // And it reads back as written.
    Info = TInfo{};
    // The settings were blanked just before, so the values checked below come from the file. The
    // position returns as the ring's 640 and -20, not as the 1 and 2 that Info held.
    TfrmCanvas::ReadConfig();
    EXPECT_EQ(Info.FloatingX, 640);
    EXPECT_EQ(Info.FloatingY, -20);
    EXPECT_EQ(Info.Language, 1031);
    EXPECT_EQ(CurrentPenWidth, 4);
    EXPECT_TRUE(Info.GestureMode);
}

TEST_F(ConfigFile, ToolPosIsWrittenOnlyWhenRemembered)
{
    // The file says 2 and Info will say 4, so the line left after the write shows which of them
    // won.
    writeIni("[Option]\r\nToolPos=2\r\n");
    TfrmCanvas::ReadConfig();
    Info.RememberToolPos = false;
    Info.ToolPos = 4;
    TfrmCanvas::WriteConfigValues(TConfigCanvasState{});
    // With remembering off the old line is left as it was, neither replaced by 4 nor removed.
    EXPECT_TRUE(iniLines().contains("ToolPos=2"));
    // The switch itself is still written, or the next start would not know that it is off.
    EXPECT_TRUE(iniLines().contains("RememberToolPos=0"));

    // Remembered while in multi-user mode: the position before it is saved.
    Info.RememberToolPos = true;
    // fpTop is stored as 2, which is also what the file already holds. The second write with
    // fpLeft, stored as 3, shows that the line really is replaced.
    ToolPosBeforeMulti = fpTop;
    TConfigCanvasState multi;
    multi.ToolPosition = fpMulti;
    TfrmCanvas::WriteConfigValues(multi);
    EXPECT_TRUE(iniLines().contains("ToolPos=2"));
    // In this mode Info.ToolPos, still 4, is not the source of the saved position.
    EXPECT_FALSE(iniLines().contains("ToolPos=4"));
    ToolPosBeforeMulti = fpLeft;
    TfrmCanvas::WriteConfigValues(multi);
    EXPECT_TRUE(iniLines().contains("ToolPos=3"));
}

TEST_F(ConfigFile, EmptyGalleryIsWrittenEmpty)
{
    TfrmCanvas::ReadConfig();
    TfrmCanvas::WriteConfigValues(TConfigCanvasState{});
    // The key stays in the file with nothing after the equals sign. Whole lines are compared, so
    // "User=A" would not match.
    EXPECT_TRUE(iniLines().contains("User="));
}

}  // namespace
