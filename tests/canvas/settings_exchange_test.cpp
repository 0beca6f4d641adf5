// The settings dialog's values from the settings record and back: what the
// dialog shows, what an edit stores, what it asks the board to redo.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

#include "canvas/settings_exchange.h"

namespace {

using scrivo::settings::ConfigValuesFromInfo;
using scrivo::settings::CopyBackConfigValues;
using scrivo::settings::TConfigEffects;

// Every field off its default and within what the dialog can show.
TInfo OffDefaults()
{
    // The devices and the server index are 1 because Shown offers two of each, so every one can be
    // selected. Fields left out here keep their defaults and take no part in SameSettings.
    TInfo i;
    i.DocFolder = "/docs";
    i.RecFolder = "/rec";
    i.AskRecName = true;
    i.ContentsType = 1;
    i.VideoDevice = 1;
    i.InputType = 2;
    i.VideoProfile = "v.prx";
    i.VideoPos = 2;
    i.AudioDevice = 1;
    i.AudioProfile = "a.prx";
    i.NoteColor = 5;
    i.FPenWidth1 = 2, i.FPenWidth2 = 4, i.FPenWidth3 = 6, i.FPenWidth4 = 9;
    i.UseDual = true;
    i.ConfirmAllEraser = false;
    i.ConfirmRec = false;
    i.ToolPos = 2;
    i.RememberToolPos = false;
    i.LogoFile = "/logo.png";
    i.LogoPos = 4;
    i.LogoTrans = 100;
    i.BGFile = "/bg.png";
    i.BGTrans = 50;
    i.ShowImportMsg = false;
    i.ServerIP = "10.0.0.7";
    i.ServerPort = 8080;
    i.UseDefaultUpdateServer = false;
    i.UpdateServerIndex = 1;
    i.UseDVAudio = true;
    i.Language = 1031;
    i.ShowCursor = false;
    return i;
}

// Compares field by field, and only the fields named here. A setting added to the dialog has to be
// added to this list as well, or the tests below will not notice when it is changed or lost.
bool SameSettings(const TInfo &a, const TInfo &b)
{
    return a.DocFolder == b.DocFolder && a.RecFolder == b.RecFolder && a.AskRecName == b.AskRecName
        && a.ContentsType == b.ContentsType && a.VideoDevice == b.VideoDevice && a.InputType == b.InputType
        && a.VideoProfile == b.VideoProfile && a.VideoPos == b.VideoPos && a.AudioDevice == b.AudioDevice
        && a.AudioProfile == b.AudioProfile && a.NoteColor == b.NoteColor && a.FPenWidth1 == b.FPenWidth1
        && a.FPenWidth2 == b.FPenWidth2 && a.FPenWidth3 == b.FPenWidth3 && a.FPenWidth4 == b.FPenWidth4
        && a.UseDual == b.UseDual && a.ConfirmAllEraser == b.ConfirmAllEraser && a.ConfirmRec == b.ConfirmRec
        && a.ToolPos == b.ToolPos && a.RememberToolPos == b.RememberToolPos && a.LogoFile == b.LogoFile
        && a.LogoPos == b.LogoPos && a.LogoTrans == b.LogoTrans && a.BGFile == b.BGFile && a.BGTrans == b.BGTrans
        && a.ShowImportMsg == b.ShowImportMsg && a.ServerIP == b.ServerIP && a.ServerPort == b.ServerPort
        && a.UseDefaultUpdateServer == b.UseDefaultUpdateServer && a.UpdateServerIndex == b.UpdateServerIndex
        && a.UseDVAudio == b.UseDVAudio && a.Language == b.Language && a.ShowCursor == b.ShowCursor;
}

// Builds the dialog's values for a record with two servers, two cameras and two microphones. The
// language is a separate argument and does not come from the Language field of the record.
TConfigValues Shown(const TInfo &i, int languageId = 1031)
{
    return ConfigValuesFromInfo(i, languageId, {"First", "Second"}, {"cam0", "cam1"}, {"mic0", "mic1"}, true);
}

TEST(SettingsExchange, FillShowsEveryField)
{
    const TInfo i = OffDefaults();
    // Only one camera and one microphone are offered although the record holds index 1 for both.
    // The index is expected to come through unchanged, not cut down to the list.
    const TConfigValues v = ConfigValuesFromInfo(i, 1031, {"First", "Second"}, {"cam"}, {"mic"}, false);
    EXPECT_EQ(v.DocFolder, "/docs");
    EXPECT_EQ(v.FPenWidth, (std::array<int, 4>{2, 4, 6, 9}));
    EXPECT_EQ(v.NoteColor, 5);
    EXPECT_EQ(v.LogoFile, "/logo.png");
    EXPECT_EQ(v.LogoPos, 4);
    EXPECT_EQ(v.LogoTrans, 100);
    EXPECT_EQ(v.BGFile, "/bg.png");
    EXPECT_EQ(v.BGTrans, 50);
    EXPECT_TRUE(v.UseDual);
    // Having a second screen and wanting to use it are kept apart: the last argument is false, so
    // the option is disabled, yet UseDual still shows the stored true.
    EXPECT_FALSE(v.DualEnabled);
    EXPECT_EQ(v.RecFolder, "/rec");
    EXPECT_TRUE(v.AskRecName);
    EXPECT_FALSE(v.ConfirmRec);
    EXPECT_EQ(v.ContentsType, 1);
    EXPECT_EQ(v.VideoDeviceNames, QStringList{"cam"});
    EXPECT_EQ(v.VideoDevice, 1);
    EXPECT_EQ(v.InputType, 2);
    EXPECT_TRUE(v.UseDVAudio);
    EXPECT_EQ(v.VideoProfile, "v.prx");
    EXPECT_EQ(v.VideoPos, 2);
    EXPECT_EQ(v.AudioDeviceNames, QStringList{"mic"});
    EXPECT_EQ(v.AudioDevice, 1);
    EXPECT_EQ(v.AudioProfile, "a.prx");
    EXPECT_EQ(v.ServerIP, "10.0.0.7");
    // The port travels as text, since the dialog edits it as text; the way back to a number is
    // tested with the edits further down.
    EXPECT_EQ(v.ServerPort, "8080");
    EXPECT_FALSE(v.ConfirmAllEraser);
    EXPECT_FALSE(v.ShowCursor);
    EXPECT_FALSE(v.RememberToolPos);
    EXPECT_EQ(v.ToolPos, 2);
    EXPECT_FALSE(v.ShowImportMsg);
    // Language 1031 stands in row 4 of the list. LanguageTouched starts false, and as long as it
    // stays so the row is not written back.
    EXPECT_EQ(v.LanguageIndex, 4);
    EXPECT_FALSE(v.LanguageTouched);
    EXPECT_FALSE(v.UseDefaultUpdateServer);
    EXPECT_EQ(v.ServerAliases, QStringList({"First", "Second"}));
    EXPECT_EQ(v.UpdateServerIndex, 1);
}

TEST(SettingsExchange, FillMapsWhatTheDialogCannotShow)
{
    struct Case {
        int logoPos, languageId, serverIndex;
        int shownLogoPos, shownLanguageRow, shownServerIndex;
    };
    // Logo positions outside 1 to 9 show as 9, so 0, 10 and -3 all do. A language not in the list,
    // such as 2057 or 0, falls to row 0, which is also the row of 1042. A server index of -1
    // becomes 0, while 3 stays 3 even with an empty server list.
    const Case cases[] = {
        {0, 1042, -1, 9, 0, 0}, {10, 2057, 0, 9, 0, 0}, {-3, 1033, 3, 9, 1, 3},
        {1, 1048, 2, 1, 24, 2}, {9, 3082, 1, 9, 8, 1},  {5, 0, -1, 5, 0, 0},
    };
    for (const Case &c : cases) {
        // The record is otherwise at its defaults, so only the mapped fields matter in this test.
        TInfo i;
        i.LogoPos = c.logoPos;
        i.UpdateServerIndex = c.serverIndex;
        const TConfigValues v = ConfigValuesFromInfo(i, c.languageId, {}, {}, {}, true);
        EXPECT_EQ(v.LogoPos, c.shownLogoPos) << c.logoPos;
        EXPECT_EQ(v.LanguageIndex, c.shownLanguageRow) << c.languageId;
        EXPECT_EQ(v.UpdateServerIndex, c.shownServerIndex) << c.serverIndex;
        EXPECT_TRUE(v.DualEnabled);
    }
}

// OK on an untouched dialog: nothing changes, whatever the record held.
TEST(SettingsExchange, UntouchedValuesChangeNothing)
{
    std::vector<TInfo> infos{TInfo{}, OffDefaults()};
    TInfo odd = OffDefaults();  // values the dialog maps or cannot select
    // Shown as position 9, but the record must keep its 0: a value the dialog had to replace for
    // display is not an edit.
    odd.LogoPos = 0;
    odd.NoteColor = 40;
    // Past the end of the two cameras, so no row matches it, and the old index must survive OK.
    odd.VideoDevice = 7;
    odd.UpdateServerIndex = -1;
    odd.Language = 0;
    odd.ServerPort = -5;
    infos.push_back(odd);
    // 1031 is in the language list and 2057 is not. The second one shows row 0, which must not
    // turn the stored language into that row's.
    for (int languageId : {1031, 2057}) {
        for (const TInfo &before : infos) {
            TInfo after = before;
            const TConfigValues shown = Shown(before, languageId);
            // The same values are passed as shown and as edited, which is what OK on an untouched
            // dialog amounts to.
            const TConfigEffects fx = CopyBackConfigValues(shown, shown, after);
            EXPECT_TRUE(SameSettings(after, before)) << languageId;
            EXPECT_FALSE(fx.ColourChanged);
            EXPECT_FALSE(fx.PageSettingsChanged);
        }
    }
}

// One edit to the values of OffDefaults and what should follow from it. The defaults of the last
// three members mean that nothing is redone and the tool stays at the top, so a case names them
// only where it differs.
struct EditCase {
    const char *name;
    std::function<void(TConfigValues &)> edit;
    std::function<void(TInfo &)> expect;  // applied to the record before the edit
    bool colour = false, page = false;
    // Compared in every case, also in those that have nothing to do with the tool position.
    TToolPosition tool = fpTop;  // OffDefaults' ToolPos 2
};

TEST(SettingsExchange, EditsReachTheRecordAndSayWhatToRedo)
{
    // A change of note colour sets both flags, while the other page settings set only the page
    // flag. Several cases give a value meaning nothing is selected, -1 for lists, 0 for positions
    // or an empty profile, and these must leave the stored value alone.
    const EditCase cases[] = {
        {"note colour", [](auto &v) { v.NoteColor = 16; }, [](auto &i) { i.NoteColor = 16; }, true, true},
        {"note colour not selected", [](auto &v) { v.NoteColor = -1; }, [](auto &) {}},
        {"logo opacity", [](auto &v) { v.LogoTrans = 255; }, [](auto &i) { i.LogoTrans = 255; }, false, true},
        {"background opacity", [](auto &v) { v.BGTrans = 0; }, [](auto &i) { i.BGTrans = 0; }, false, true},
        {"logo position", [](auto &v) { v.LogoPos = 7; }, [](auto &i) { i.LogoPos = 7; }, false, true},
        {"no logo position pressed", [](auto &v) { v.LogoPos = 0; }, [](auto &) {}},
        {"logo file cleared", [](auto &v) { v.LogoFile.clear(); }, [](auto &i) { i.LogoFile.clear(); }, false, true},
        {"background file", [](auto &v) { v.BGFile = "/b2.jpg"; }, [](auto &i) { i.BGFile = "/b2.jpg"; }, false, true},
        {"pen widths",
         [](auto &v) {
             // Pen widths go back to four separate fields and ask for no redo, because they do not
             // alter the pages.
             v.FPenWidth = {1, 3, 7, 10};
         },
         [](auto &i) { i.FPenWidth1 = 1, i.FPenWidth2 = 3, i.FPenWidth3 = 7, i.FPenWidth4 = 10; }},
        {"folders", [](auto &v) { v.DocFolder = "/d2", v.RecFolder = "/r2"; },
         [](auto &i) { i.DocFolder = "/d2", i.RecFolder = "/r2"; }},
        {"indices chosen",
         [](auto &v) { v.ContentsType = 3, v.VideoDevice = 0, v.InputType = 0, v.AudioDevice = 0, v.VideoPos = 0; },
         [](auto &i) { i.ContentsType = 3, i.VideoDevice = 0, i.InputType = 0, i.AudioDevice = 0, i.VideoPos = 0; }},
        {"nothing selected keeps the old index",
         [](auto &v) {
             // A list without a selection reports -1. Storing that would lose the old choice, so
             // all six indices must stay as they were.
             v.ContentsType = v.VideoDevice = v.InputType = v.AudioDevice = v.VideoPos = v.UpdateServerIndex = -1;
         },
         [](auto &) {}},
        {"profiles", [](auto &v) { v.VideoProfile = "v2.prx", v.AudioProfile = "a2.prx"; },
         [](auto &i) { i.VideoProfile = "v2.prx", i.AudioProfile = "a2.prx"; }},
        {"no profile selected", [](auto &v) { v.VideoProfile.clear(), v.AudioProfile.clear(); }, [](auto &) {}},
        {"check boxes",
         [](auto &v) {
             // Each box is set to the opposite of its value in OffDefaults, so one that is not
             // copied back fails the comparison.
             v.UseDual = false, v.AskRecName = false, v.ConfirmRec = true, v.UseDVAudio = false;
             v.ConfirmAllEraser = true, v.ShowCursor = true, v.RememberToolPos = true, v.ShowImportMsg = true;
         },
         [](auto &i) {
             i.UseDual = false, i.AskRecName = false, i.ConfirmRec = true, i.UseDVAudio = false;
             i.ConfirmAllEraser = true, i.ShowCursor = true, i.RememberToolPos = true, i.ShowImportMsg = true;
         }},
        {"tool position", [](auto &v) { v.ToolPos = 3; }, [](auto &i) { i.ToolPos = 3; }, false, false, fpLeft},
        {"no tool position", [](auto &v) { v.ToolPos = 0; }, [](auto &) {}, false, false, fpNone},
        {"language picked", [](auto &v) { v.LanguageIndex = 0, v.LanguageTouched = true; },
         [](auto &i) { i.Language = 1042; }},
        {"language row moved but list untouched", [](auto &v) { v.LanguageIndex = 1; }, [](auto &) {}},
        {"server", [](auto &v) { v.ServerIP = "h", v.ServerPort = "21"; },
         [](auto &i) { i.ServerIP = "h", i.ServerPort = 21; }},
        {"port not a number", [](auto &v) { v.ServerPort = "8o8o"; }, [](auto &i) { i.ServerPort = 0; }},
        {"port empty", [](auto &v) { v.ServerPort.clear(); }, [](auto &i) { i.ServerPort = 0; }},
        {"port too big", [](auto &v) { v.ServerPort = "99999999999"; }, [](auto &i) { i.ServerPort = 0; }},
        {"default update server", [](auto &v) { v.UseDefaultUpdateServer = true, v.UpdateServerIndex = 0; },
         [](auto &i) { i.UseDefaultUpdateServer = true, i.UpdateServerIndex = 0; }},
    };
    for (const EditCase &c : cases) {
        SCOPED_TRACE(c.name);
        const TInfo before = OffDefaults();
        const TConfigValues shown = Shown(before);
        // The edit works on a copy, because the copy back needs both versions: what differs
        // between them is what the user changed.
        TConfigValues edited = shown;
        c.edit(edited);
        // Both records start out equal and expected receives just the one change. An edit that
        // spills over into another field is therefore caught too.
        TInfo actual = before, expected = before;
        c.expect(expected);
        const TConfigEffects fx = CopyBackConfigValues(shown, edited, actual);
        EXPECT_TRUE(SameSettings(actual, expected));
        EXPECT_EQ(fx.ColourChanged, c.colour);
        EXPECT_EQ(fx.PageSettingsChanged, c.page);
        EXPECT_EQ(fx.ToolPosition, c.tool);
    }
}

// Checks the names read from a server list file, where each line holds an address, a semicolon and
// a name.
TEST(SettingsExchange, ServerAliasesOnePerLine)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        QStringList aliases;
    };
    // A line without a name still gives an empty entry, so row numbers keep matching the lines:
    // Three stays at row 2 behind two nameless lines. A line break at the end adds no extra row.
    // The lone byte E9 is not valid UTF-8, so that case needs the text read in the system's code
    // page.
    const Case cases[] = {
        {"CR LF lines", "http://a/;One\r\nhttp://b/;Two\r\n", {"One", "Two"}},
        {"last line without a break", "http://a/;One\r\nhttp://b/;Two", {"One", "Two"}},
        {"blanks around the name", "http://a/ ;  Main server \r\n", {"Main server"}},
        {"no name keeps its row", "http://a/\r\n\r\nhttp://c/;Three\r\n", {"", "", "Three"}},
        {"more fields", "http://a/;One;extra\n", {"One"}},
        {"system code page", "http://a/;Caf\xe9\r\n", {QString::fromUtf8("Café")}},
        {"empty file", "", {}},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The same file is written anew for each case. Truncate keeps the end of a longer earlier
        // case from staying behind a shorter one.
        QFile f(dir.filePath("ServerList.dat"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        // Closing writes out the buffered bytes before the function under test opens the file by
        // its name.
        f.close();
        EXPECT_EQ(scrivo::settings::ReadServerAliases(f.fileName()), c.aliases);
    }
    // A missing file gives an empty list, just as an empty file does, so a caller need not check
    // for the file first.
    EXPECT_TRUE(scrivo::settings::ReadServerAliases(dir.filePath("missing.dat")).isEmpty());
}

}  // namespace
