/*
 * Supplies the program's interface texts and the font that suits their language. LanguageTextTable
 * fixes which texts exist and their English defaults, and LanguageTexts holds the current wording
 * at the same indexes. LoadLanguageTable turns a locale id into a language code, the code into a
 * file name, and refills LanguageTexts from that file; LangText finds section and key in the table
 * and returns the entry at that index. ApplyLanguageFont goes by LanguageID, which
 * LoadLanguageTable does not set, so callers must keep the two in step.
 */
#include "foundation/texts.h"

#include <QFont>
#include <QWidget>
#include <cstring>
#include <vector>

#include "foundation/types.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/trace.h"

// A row's position is also its index in LanguageTexts. Section and key are the names looked up in
// the language files, so changing either cuts the row off from existing translations. Keys have
// gaps, such as 113 and 151, and are not sorted, since 8061 stands before 807; a search must
// therefore not assume order. LanguageTextCount must follow the number of rows: too many rows do
// not compile, while too few compile and leave blank rows at the end.
const std::array<TLanguageText, LanguageTextCount> LanguageTextTable = {{
    {"Common", 1, "Ok"},
    {"Common", 2, "Cancel"},
    {"Common", 3, "No"},
    {"Common", 4, "Close"},
    {"Common", 5, "Yes"},
    {"Messages", 100, "Unable to record a lecture."},
    {"Messages", 101, "Unable to record a lecture in dual display mode."},
    {"Messages", 102, "Please install Microsoft Windows Media Encoder 9 or a higher version."},
    {"Messages", 103, "Do you want to save current lecture?"},
    {"Messages", 104, "Do you want to play the recorded lecture?"},
    {"Messages", 105, "Existing file name, overwrite?"},
    {"Messages", 106, "Do you want to delete the clipart folder?"},
    {"Messages", 107, "Unable to delete the clipart folder."},
    {"Messages", 108, "Designated file folder does not exist."},
    {"Messages", 109, "Designated file folder does not exist."},
    {"Messages", 110, "Clipart folder name or directory is not filled in."},
    {"Messages", 111, "Folder for saving note is not designated."},
    {"Messages", 112, "Characters such as \\ / ; * ? \"\" < > | can not be used for folder naming."},
    {"Messages", 114, "Importing.."},
    {"Messages", 115, "is opening."},
    {"Messages", 116, "Sorting.."},
    {"Messages", 117, "File can not be opened, for file is damaged or Excel program has some problem."},
    {"Messages", 118, "File can not be opened, for file is damaged or Word program has some problem."},
    {"Messages", 119, "File can not be opened, for file is damaged or PowerPoint program has some problem."},
    {"Messages", 120, "Do you want to start recording lecture?"},
    {"Messages", 121, "Do you want to delete all?"},
    {"Messages", 122, "Do you want to delete the selected notes?"},
    {"Messages", 123, "Notes are not selected."},
    {"Messages", 124, "Unable to delete all notes.\t"},
    {"Messages", 125, "Do you want to repalce current background with new one?"},
    {"Messages", 126, "Out of magnifying range!"},
    {"Messages", 127, "Invalid row designating."},
    {"Messages", 128, "Invalid column designating."},
    {"Messages", 129, "The sheet to be imported is not selected."},
    {"Messages", 130, "Background image file does not exit in the designated folder."},
    {"Messages", 131, "Delete All notes?"},
    {"Messages", 132, "Logo image file does not exit in the designated folder."},
    {"Messages", 133, "Expanded display on your PC is detected, unable to record lecture."},
    {"Messages", 134, ""},
    {"Messages", 135, "Do you want to continue region capture?"},
    {"Messages", 136, "Problem happens in audio device setting."},
    {"Messages", 137, "Problem happens in video device setting."},
    {"Messages", 138, "Do you want to start audio recording?"},
    {"Messages", 139, "Unable to start lecture recording."},
    {"Messages", 140, "Do you want to start video recording?"},
    {"Messages", 141, "Can not find audio device."},
    {"Messages", 142, "Can not find video device."},
    {"Messages", 143, "Minimum scale, can not scale down anymore."},
    {"Messages", 144, ""},
    {"Messages", 145, "Number of notes exceeds maximum limit."},
    {"Messages", 146, "Do you want to change the order of notes?"},
    {"Messages", 147, "Sound Card configuration is not set properly or Microphone Jack is not connected."},
    {"Messages", 148, "Microphone configuration is not set properly or Microphone Jack is not connected."},
    {"Messages", 149, "Can not open the file, for the file is damaged or Hangul Program has some problems."},
    {"Messages", 150, "Lumeo Printer is not installed or can not be used."},
    {"Messages", 152, "Do you want to set the selected image as background for new note?"},
    {"Messages", 154, "File format is not acceptable."},
    {"Messages", 155, "This VCN file is not compatible one at current ver."},
    {"Messages", 156,
     "This VCN file is not compatible one at current ver. Will you upgrade project file? It can not be put back after "
     "upgrading."},
    {"Messages", 157, "New ver. was detected. Will you upgrade now?"},
    {"Messages", 158, "Will you upgrade now?"},
    {"Messages", 159, ""},
    {"Messages", 160, "Invalide server property."},
    {"Messages", 161, "Can not find server."},
    {"Messages", 162, "Uploading is finished."},
    {"Messages", 163, "The ID is not registered or the ID, Password are wrong."},
    {"Messages", 164, "ID or Password is not input."},
    {"Messages", 165, "The network connection failure to facilitate the operation failed."},
    {"Messages", 166, "The selected profile is not for DV camera. Video recording cannot be available."},
    {"Messages", 167, "The selected profile is only for DV camera. Video recording cannot be available."},
    {"Messages", 168, "Lecture was stopped temporarily."},
    {"Messages", 169, "If you continue lecture, select \"Yes\", if you finish it, select \"No\"."},
    {"Messages", 170, "It is under transmitting the contents, Will you do  cancel?"},
    {"Messages", 171, "Designating profile was wrong, it cannot be recorded."},
    {"Add Gallery", 200, "Add Clipart Folder"},
    {"Add Gallery", 201, "Clipart Folder Name"},
    {"Add Gallery", 202, "Directory"},
    {"Config", 300, "Configuration"},
    {"Config", 301, "Folder"},
    {"Config", 302, "Project file folder"},
    {"Config", 303, "Where"},
    {"Config", 312, "Note"},
    {"Config", 313, "Note"},
    {"Config", 314, "Note color"},
    {"Config", 315, "Dual display"},
    {"Config", 316, "Dual display Mode"},
    {"Config", 317, "Select dual display mode"},
    {"Config", 318, "This function will be activated after restarting Lumeo."},
    {"Config", 319, "Record"},
    {"Config", 320, "Set recording"},
    {"Config", 321, "Where"},
    {"Config", 322, "Naming file before recording."},
    {"Config", 323, "Information"},
    {"Config", 324, "Volume"},
    {"Config", 325, "Volume"},
    {"Config", 326, "Sound volume"},
    {"Config", 327, "Mic volume"},
    {"Config", 328, "New version is detected."},
    {"Config", 329, "This program is the last version."},
    {"Config", 330, "Update"},
    {"Config", 331, "Show confirm message before recording."},
    {"Config", 332, "Option"},
    {"Config", 333, "Eraser"},
    {"Config", 334, "Show confirm message before erasing all."},
    {"Config", 335, "Toolbar position"},
    {"Config", 336, "Top"},
    {"Config", 337, "Bottom"},
    {"Config", 338, "Left"},
    {"Config", 339, "Right"},
    {"Config", 340, "Floating"},
    {"Config", 341, "Storing toolbar position when Lumeo is finished."},
    {"Config", 342, "Pen"},
    {"Config", 343, "Pen thickness setting"},
    {"Config", 344, "Thinest Pen"},
    {"Config", 345, "Thin Pen"},
    {"Config", 346, "Middle Pen"},
    {"Config", 347, "Thick Pen"},
    {"Config", 348, "Highlight Pen Thickness Setting"},
    {"Config", 349, "Thickness setting"},
    {"Config", 350, "Background Image Selection"},
    {"Config", 351, "Background Transparency\t"},
    {"Config", 352, "Logo Selection"},
    {"Config", 353, "Logo position"},
    {"Config", 354, "Logo Transparency"},
    {"Config", 355, "Recording Type"},
    {"Config", 356, "Video Recording"},
    {"Config", 357, "Audio Recording"},
    {"Config", 358, "Screen Recording"},
    {"Config", 359, "Select when recording"},
    {"Config", 360, "Video Device"},
    {"Config", 361, "Input"},
    {"Config", 362, "Video Profile"},
    {"Config", 363, "Audio Device"},
    {"Config", 364, "Audio Profile"},
    {"Config", 365, "Position of Video Window"},
    {"Config", 366, "Upper Left"},
    {"Config", 367, "Lower Left"},
    {"Config", 368, "Upper Right"},
    {"Config", 369, "Lower Right"},
    {"Config", 370, "Select Tablet Monitor"},
    {"Config", 371, "Tablet Monitor"},
    {"Config", 372, ""},
    {"Config", 373, "Document Importing Window"},
    {"Config", 374, "Show \"\"How to import\"\" window"},
    {"Config", 375, "Upload contents"},
    {"Config", 376, "Server property"},
    {"Config", 377, "Server IP"},
    {"Config", 378, "Port"},
    {"Config", 379, ""},
    {"Config", 380, ""},
    {"Config", 381, ""},
    {"Config", 382, ""},
    {"Config", 383, "Multi-touch on how it works"},
    {"Config", 384, "Multi Drawing"},
    {"Config", 385, "Gesture"},
    {"Config", 386, "Gesture"},
    {"Config", 387, "Input Mode"},
    {"Config", 388, "Enable MultiTouch"},
    {"Clipart", 400, "Clipart"},
    {"Clipart", 401, "Clipart"},
    {"Clipart", 402, "Preview"},
    {"Clipart", 403, "Add"},
    {"Clipart", 404, "Delete"},
    {"Clipart", 405, "Set background"},
    {"Note List", 500, "View note list"},
    {"Note List", 501, "Delete"},
    {"Print", 600, "Print note"},
    {"Print", 601, "Print"},
    {"Print", 602, "Printer"},
    {"Print", 603, "Print current note"},
    {"Print", 604, "Print all"},
    {"Print", 605, "Select notes"},
    {"Save Note", 700, "Save note"},
    {"Save Note", 701, "Where"},
    {"Save Note", 702, "Name"},
    {"Save Note", 703, "Format"},
    {"Save Note", 704, "BMP"},
    {"Save Note", 705, "PNG"},
    {"Save Note", 706, "JPG"},
    {"Save Note", 707, "Select notes"},
    {"Save Note", 708, "Current note"},
    {"Save Note", 709, "All"},
    {"Save Note", 710, "PDF"},
    {"Menu", 800, "New lecture"},
    {"Menu", 801, "Open project"},
    {"Menu", 802, "Save project"},
    {"Menu", 803, "Save project as"},
    {"Menu", 804, "Save Note"},
    {"Menu", 805, "Print Note"},
    {"Menu", 806, "Tools"},
    {"Menu", 8061, "Spotlight"},
    {"Menu", 8062, "Virtual keyboard"},
    {"Menu", 8063, "Blind"},
    {"Menu", 807, "Toolbar position"},
    {"Menu", 8071, "Left"},
    {"Menu", 8072, "Right"},
    {"Menu", 8073, "Top"},
    {"Menu", 8074, "Bottom"},
    {"Menu", 8075, "Floating"},
    {"Menu", 808, ""},
    {"Menu", 809, ""},
    {"Menu", 810, "Confirguration"},
    {"Menu", 811, "Quit Lumeo"},
    {"Menu", 812, "Upload contents"},
    {"Menu", 813, "Multi User"},
    {"Menu", 814, "2 User"},
    {"Menu", 815, "3 User"},
    {"Menu", 816, "4 User"},
    {"Menu", 817, "Select Language"},
    {"Menu", 818, "Gesture Mode"},
    {"Hint", 900, "New note"},
    {"Hint", 901, "New note"},
    {"Hint", 902, "Screen Capture"},
    {"Hint", 903, "Clipart"},
    {"Hint", 904, "Importing Document"},
    {"Hint", 905, "Black"},
    {"Hint", 906, "Maroon"},
    {"Hint", 907, "Green"},
    {"Hint", 908, "Olive"},
    {"Hint", 909, "Navy"},
    {"Hint", 910, "Purple"},
    {"Hint", 911, "Teal"},
    {"Hint", 912, "Gray"},
    {"Hint", 913, "Silver"},
    {"Hint", 914, "Red"},
    {"Hint", 915, "Green"},
    {"Hint", 916, "Yellow"},
    {"Hint", 917, "Blue"},
    {"Hint", 918, "Fuchsia"},
    {"Hint", 919, "Aqua"},
    {"Hint", 920, "White"},
    {"Hint", 921, "Pen Thickness"},
    {"Hint", 922, "Highlight Mode"},
    {"Hint", 923, "Pen Thickness"},
    {"Hint", 924, "Line"},
    {"Hint", 925, "Empty Rectangle"},
    {"Hint", 926, "Filled Rectangle"},
    {"Hint", 927, "Empty Circle"},
    {"Hint", 928, "Filled Circle"},
    {"Hint", 929, "Bi-Directional Arrow"},
    {"Hint", 930, "Uni-Directional Arrow"},
    {"Hint", 931, "Erase all"},
    {"Hint", 932, "Erase Object"},
    {"Hint", 933, "Erase Region"},
    {"Hint", 934, "Previous Note"},
    {"Hint", 935, "Next Note"},
    {"Hint", 936, "Select Object"},
    {"Hint", 937, "View Note List"},
    {"Hint", 938, "Recording"},
    {"Hint", 939, "Pause"},
    {"Hint", 940, "Stop"},
    {"Hint", 941, "Magnifier"},
    {"Hint", 942, "100%"},
    {"Hint", 943, "200%"},
    {"Hint", 944, "300%"},
    {"Hint", 945, "400%"},
    {"Hint", 946, "Blackboard"},
    {"Hint", 947, "Music note"},
    {"Hint", 948, "English note"},
    {"Hint", 949, "Manuscript note"},
    {"Hint", 950, "Graph note"},
    {"Hint", 951, "Window mode"},
    {"Hint", 952, "Magnifying selected region"},
    {"Hint", 953, "Auto pen color"},
    {"Hint", 954, "Region Capture"},
    {"Hint", 955, "Magnifying"},
    {"Hint", 956, "Reduction"},
    {"Hint", 957, "Importing image"},
    {"Hint", 958, "Writing Mode"},
    {"Hint", 959, "Brush Pen"},
    {"Hint", 960, "Note Expansion"},
    {"Hint", 961, "Intelligente Mode"},
    {"Hint", 962, "Eraser"},
    {"Hint", 963, "Pen Color"},
    {"Hint", 964, "Unable to expand note"},
    {"Hint", 965, "Drawing Tools"},
    {"Hint", 966, "Note, Image & Document"},
    {"Hint", 967, "Magnifier"},
    {"Hint", 968, "Recording"},
    {"Hint", 969, "Eraser"},
    {"Hint", 970, "Pen Color & Thickness"},
    {"Hint", 971, "Mode Change"},
    {"Hint", 972, ""},
    {"Hint", 973, ""},
    {"Hint", 974, ""},
    {"Hint", 975, "Undo"},
    {"Hint", 976, "Redo"},
    {"Hint", 977, "Smart Figure"},
    {"Progress", 1100, "Progress status"},
    {"Progress", 1101, "Updating.."},
    {"Progress", 1102, "Importing Document"},
    {"Progress", 1103, "Saving.."},
    {"Progress", 1104, "Opening.."},
    {"Spot", 1200, "Circle"},
    {"Spot", 1201, "Rectangle"},
    {"Spot", 1202, "Small"},
    {"Spot", 1203, "Medium"},
    {"Spot", 1204, "Large"},
    {"Spot", 1205, "Transparency 0%"},
    {"Spot", 1206, "Transparency 10%"},
    {"Spot", 1207, "Transparency 20%"},
    {"Spot", 1208, "Transparency 30%"},
    {"Popup", 1300, "Cut"},
    {"Popup", 1301, "Copy"},
    {"Popup", 1302, "Paste"},
    {"Popup", 1303, "Delete"},
    {"Popup", 1304, "Select all"},
    {"Popup", 1305, ""},
    {"Popup", 1306, ""},
    {"Popup", 1307, ""},
    {"Popup", 1308, ""},
    {"Popup", 1309, "Return to Initial Shape"},
    {"Popup", 1310, "Bring to Front"},
    {"Popup", 1311, "Send to Back"},
    {"Popup", 1312, "Bring Forward"},
    {"Popup", 1313, "Send Backward"},
    {"Popup", 1314, "Group"},
    {"Popup", 1315, "Ungroup"},
    {"Import", 1400, "Importing document"},
    {"Import", 1401, "Selected document"},
    {"Import", 1402, "Number of pages"},
    {"Import", 1403, "Selected page range"},
    {"NotePreview", 1600, "Preview"},
    {"SelRecType", 1700, "Recording Type"},
    {"SelRecType", 1701, "Audio Recording"},
    {"SelRecType", 1702, "Video Recording"},
    {"SelRecType", 1703, "Screen Recording"},
    {"SelRecType", 1704, ""},
    {"SelRecType", 1705, ""},
    {"SelRecType", 1706, ""},
    {"SelRecType", 1707, ""},
    {"SelRecType", 1708, ""},
    {"SelRecType", 1709, ""},
    {"SelRecType", 1710, ""},
    {"SelRecType", 1711, ""},
    {"ShowImportMsg", 1900, "How to Import Document"},
    {"ShowImportMsg", 1901, "Do not Show Again"},
    {"TiffImport", 2000, "Import Document"},
    {"TiffImport", 2001, "Importing Document"},
    {"TiffImport", 2003, "Please check direction of document."},
    {"TiffImport", 2004, "90 degree Rotation(It will be also applied to other note)"},
    {"TiffImport", 2005, "Import"},
    {"TiffImport", 2006, "Loading Document"},
    {"Upload", 2200, "Remote Transmission"},
    {"Upload", 2201, "Login information"},
    {"Upload", 2202, "ID"},
    {"Upload", 2203, "Passcode"},
    {"Upload", 2204, "Login information"},
    {"Upload", 2205, "Logout"},
    {"Upload", 2206, "Transmission information"},
    {"Upload", 2207, "Name of contents"},
    {"Upload", 2208, "Name of subject"},
    {"Upload", 2209, "Name"},
    {"Upload", 2210, "Description"},
    {"Upload", 2211, "Transmission information"},
    {"Upload", 2212, "Connected"},
    {"Upload", 2213, "Not connected"},
    {"Upload", 2214, "On transmission"},
    {"Upload", 2215, "Speed"},
    {"Upload", 2216, "Remaining time"},
    {"Upload", 2217, "Save ID"},
    {"Upload", 2218, "Welcome %s"},
}};

// Filled once during static initialisation, so LangText gives English before the first
// LoadLanguageTable. The table has to stay above this definition, because objects in one source
// file are initialised from top to bottom. Static objects in other source files may be built
// earlier than this one and cannot count on the texts being there.
std::array<QString, LanguageTextCount> LanguageTexts = [] {
    std::array<QString, LanguageTextCount> texts;
    for (int i = 0; i < LanguageTextCount; ++i)
        texts[i] = QString::fromUtf8(LanguageTextTable[i].Default);
    return texts;
}();

namespace {

// One language code with the locale ids that lead to it. The ids are listed one by one because the
// low bits alone do not decide the code: 1028, 3076 and 5124 belong to CHT, yet 2052 and 4100,
// which have the same low ten bits, belong to CHS.
struct TCodeIds {
    const char *Code;
    std::vector<int> Ids;
};

// Locale ids with a language file of their own; every other id uses "ENU".
const TCodeIds LanguageCodes[] = {
    {"ARA", {1025, 2049, 3073, 4097, 5121, 6145, 7169, 8193, 9217, 10241, 11265, 12289, 13313, 14337, 15361, 16385}},
    {"BGR", {1026}},
    {"CHT", {1028, 3076, 5124}},
    {"CSY", {1029}},
    {"DAN", {1030}},
    {"DEU", {1031, 2055, 3079, 4103, 5127}},
    {"ESN", {1034,  2058,  3082,  4106,  5130,  6154,  7178,  8202,  9226,  10250, 11274,
             12298, 13322, 14346, 15370, 16394, 17418, 18442, 19466, 20490, 21514}},
    {"FIN", {1035}},
    {"FRA", {1036, 2060, 3084, 4108, 5132, 6156}},
    {"ITA", {1040, 2064}},
    {"JPN", {1041}},
    {"KOR", {1042}},
    {"NON", {1044, 2068}},
    {"PLK", {1045}},
    {"PTB", {1046, 2070}},
    {"ROM", {1048}},
    {"RUS", {1049}},
    {"SVE", {1053, 2077}},
    {"IND", {1057}},
    {"LTH", {1063}},
    {"FAR", {1065}},
    {"VIT", {1066}},
    {"MNN", {1104, 2128}},
    {"CHS", {2052, 4100}},
};

// Holds the folder set by SetLanguageDirForTests, empty when there is none. Keeping the string
// inside the function means it is built on the first call, so it is ready even if a file name is
// asked for during static initialisation. It returns a reference because the setter writes through
// it.
QString &LanguageDirOverride()
{
    static QString dir;
    return dir;
}

}  // namespace

// Walks the rows until one lists the locale and returns its three-letter code. Ids can share a
// file: 1031 and 2055 both give DEU. 1033 is in no row and gives ENU, as does an unknown, zero or
// negative id, so the result is never empty. No id appears in two rows, so the order of the rows
// does not matter; keep it so when adding ids.
QString LanguageCode(int locale)
{
    for (const TCodeIds &c : LanguageCodes)
        for (int id : c.Ids)
            if (id == locale)
                return QString::fromLatin1(c.Code);
    return QStringLiteral("ENU");
}

// Returns the folder with a slash at its end, since LanguageFileName appends the code directly. An
// override of /tmp/lang becomes /tmp/lang/, and one that already ends in a slash is used as it is.
// The standard folder is passed on untouched, so LanguageDir has to bring its own slash.
QString LanguageFolder()
{
    const QString &dir = LanguageDirOverride();
    if (dir.isEmpty())
        return scrivo::paths::LanguageDir();
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

// Takes effect at the next LanguageFileName or LoadLanguageTable call; texts already loaded stay
// as they are. An empty string brings back the standard folder. The setting is shared by the whole
// process, so a test that changes it should put it back.
void SetLanguageDirForTests(const QString &dir) { LanguageDirOverride() = dir; }

// Only builds the name and does not check that the file exists. With the folder /tmp/lang/, locale
// 1036 gives /tmp/lang/FRA.lng and 1033 gives /tmp/lang/ENU.lng.
QString LanguageFileName(int locale) { return LanguageFolder() + LanguageCode(locale) + QStringLiteral(".lng"); }

// Replaces all the texts with those of the locale's file. Strings that LangText handed out earlier
// are copies and keep their old wording, so open windows have to fetch and set their texts again.
// LanguageTexts is changed in place without a lock, so no other thread may read it meanwhile.
void LoadLanguageTable(int locale)
{
    const QString fileName = LanguageFileName(locale);
    if (scrivo::TraceEnabled())
        scrivo::Trace("LoadLanguageTable", fileName);
    // A missing file reads as empty: every entry takes its default.
    TIniFile ini(fileName);
    for (int i = 0; i < LanguageTextCount; ++i) {
        const TLanguageText &t = LanguageTextTable[i];
        // For locale 1042 the second row is read from section Common, key 2, of KOR.lng. The
        // fallback comes from the table and not from the current LanguageTexts entry, so a key
        // missing in the new file shows English rather than a remainder of the language loaded
        // before.
        LanguageTexts[i] = ini.ReadString(QString::fromLatin1(t.Section), QString::number(t.Key),
                                          QString::fromUtf8(t.Default));
    }
}

// Finds the table position of a text, or -1 for a null section, an unknown section or an unknown
// key. Common with key 3 gives 2, and Messages with key 100 gives 5, behind the five Common rows.
// Common with key 100 gives -1, because both parts must match in the same row.
int LanguageTextIndex(const char *section, int key)
{
    if (!section)
        return -1;
    // The integer is compared first, which spares a string comparison for rows with another key.
    // strcmp then compares the section by content and with regard to case, and it needs the null
    // test above.
    for (int i = 0; i < LanguageTextCount; ++i)
        if (LanguageTextTable[i].Key == key && std::strcmp(LanguageTextTable[i].Section, section) == 0)
            return i;
    return -1;
}

// Returns the current wording by value. An unknown text gives an empty string and no exception, so
// a mistyped key shows up as a blank label. A row whose default is empty can give an empty string
// as well, but without a trace line; LanguageTextIndex tells the two cases apart. Placeholders
// such as the %s in Upload 2218 come back unfilled.
QString LangText(const char *section, int key)
{
    const int i = LanguageTextIndex(section, key);
    // The index must be tested before use, as -1 would read in front of the array. The trace
    // message is built only when tracing is on, and a null section is written as (null).
    if (i < 0) {
        if (scrivo::TraceEnabled())
            scrivo::Trace(
                "LangText",
                QStringLiteral("no text %1 %2").arg(QString::fromUtf8(section ? section : "(null)")).arg(key));
        return QString();
    }
    return LanguageTexts[i];
}

// Gives a widget the font families, point size and reading direction for LanguageID; a null widget
// is ignored. Qt passes font and direction on to child widgets that have not set their own, so a
// call on a container also reaches its contents. After a change of language it has to be called
// again, since nothing here follows LanguageID.
void ApplyLanguageFont(QWidget *control)
{
    if (!control)
        return;
    // The named Windows fonts come first; the others are what Debian has.
    QStringList families{QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")};
    int size = 8;
    bool rightToLeft = false;
    // The cases compare whole locale ids, not the codes from LanguageCode. The order within each
    // family list matters: Qt takes the first family it finds installed and goes on to the next
    // when one is missing.
    switch (LanguageID) {
    case 1025:
    case 1065: rightToLeft = true; break;
    case 1041:
        families = {QStringLiteral("MS UI Gothic"), QStringLiteral("Noto Sans CJK JP"), QStringLiteral("IPAGothic"),
                    QStringLiteral("VL Gothic")};
        size = 9;
        break;
    case 2052:
    case 4100:
        families = {QStringLiteral("simsun"), QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Zen Hei"),
                    QStringLiteral("AR PL UMing CN")};
        size = 9;
        break;
    default:
        // English, Korean and every other language (the character set the
        // rows differ in has no meaning for Unicode fonts).
        break;
    }
    // Starting from the widget's own font keeps its weight, italics and other settings; only the
    // families and the size are replaced. A new QFont would reset them to the defaults.
    QFont font = control->font();
    font.setFamilies(families);
    font.setPointSize(size);
    control->setFont(font);
    // For the other languages the widget's direction is not touched, so one set elsewhere
    // survives.
    if (rightToLeft)
        control->setLayoutDirection(Qt::RightToLeft);
}
