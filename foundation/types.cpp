/*
 * Defines the constant colour and picture tables and the four groups of process-wide state, with
 * short reference names bound to the groups' members. A colour index picks matching entries in the
 * pen table, the note table and the name table. A picture name is found through TImageTable::At as
 * row times column count plus column, so the order of the strings in the flat arrays is the lookup
 * itself. The references alias storage inside the groups, so a Reset of a group shows through the
 * short names at once.
 */
#include "foundation/types.h"

// Indexed 0 to 16 in step with ColorNames and the columns of kPenColor, so reordering one means
// reordering the others. Red sits in the low byte: (1, 255, 0) becomes 1 + 256 * 255 = 65281.
const std::array<uint32_t, ColorTableSize> PenColorTable = {
    RGBColor(0, 0, 0),       RGBColor(128, 0, 0),   RGBColor(0, 128, 0),   RGBColor(128, 128, 0),
    RGBColor(0, 0, 128),     RGBColor(128, 0, 128), RGBColor(0, 128, 128), RGBColor(128, 128, 128),
    RGBColor(192, 192, 192), RGBColor(255, 0, 0),   RGBColor(1, 255, 0),   RGBColor(255, 255, 0),
    RGBColor(0, 0, 255),     RGBColor(255, 0, 255), RGBColor(0, 255, 255), RGBColor(255, 255, 255),
    RGBColor(17, 17, 17)};

// Entries 0 to 15 equal those of PenColorTable. Entry 16, AutoPenColorIndex, differs: here it is
// 30 + 256 * 91 + 65536 * 73 = 4807454.
const std::array<uint32_t, ColorTableSize> NoteColorTable = {
    RGBColor(0, 0, 0),       RGBColor(128, 0, 0),   RGBColor(0, 128, 0),   RGBColor(128, 128, 0),
    RGBColor(0, 0, 128),     RGBColor(128, 0, 128), RGBColor(0, 128, 128), RGBColor(128, 128, 128),
    RGBColor(192, 192, 192), RGBColor(255, 0, 0),   RGBColor(1, 255, 0),   RGBColor(255, 255, 0),
    RGBColor(0, 0, 255),     RGBColor(255, 0, 255), RGBColor(0, 255, 255), RGBColor(255, 255, 255),
    RGBColor(30, 91, 73)};

const std::array<const char *, ColorTableSize> ColorNames = {
    "Black",  "Maroon", "Green",   "Olive", "Navy",  "Purple",          "Teal", "Gray", "Silver", "Red", "Lime",
    "Yellow", "Blue",   "Fuchsia", "Aqua",  "White", "Blackboard Color"};

namespace {
// Five rows: normal, pressed, disabled, normal, hovered.

const char *const kPaper[] = {
    "AddNote",          "BlackBoard",      "MusicNote",      "EnglishNote",      "ManuScript",      "GraphNote",
    "Office",           "Clipart",         "LoadImage",      "AddNote_Down",     "BlackBoard_Down", "MusicNote_Down",
    "EnglishNote_Down", "ManuScript_Down", "GraphNote",      "Office_Down",      "Clipart_Down",    "LoadImage_Down",
    "AddNote_dis",      "BlackBoard",      "MusicNote_dis",  "EnglishNote_dis",  "ManuScript_dis",  "GraphNote",
    "Office_dis",       "Clipart_dis",     "LoadImage_dis",  "AddNote",          "BlackBoard",      "MusicNote",
    "EnglishNote",      "ManuScript",      "GraphNote",      "Office",           "Clipart",         "LoadImage",
    "AddNote_Over",     "BlackBoard_Over", "MusicNote_Over", "EnglishNote_Over", "ManuScript_Over", "GraphNote_Over",
    "Office_Over",      "Clipart_Over",    "LoadImage_Over"};

// Builds one row of 17 names by joining adjacent string literals, so s must be a literal, not a
// variable: "BLACK" "_Down" becomes "BLACK_Down".
#define COLORS(s)                                                                                                      \
    "BLACK" s, "Maroon" s, "Green" s, "Olive" s, "Navy" s, "Purple" s, "Teal" s, "Gray" s, "Silver" s, "Red" s,        \
        "Lime" s, "Yellow" s, "Blue" s, "Fuchsia" s, "Aqua" s, "White" s, "AutoColor" s
// At(1, 3) reads entry 1 * 17 + 3 = 20, which is "Olive_Down".
const char *const kPenColor[] = {COLORS(""), COLORS("_Down"), COLORS("_dis"), COLORS(""), COLORS("_Over")};

#define FIGS(s)                                                                                                        \
    "FREEPEN" s, "BRUSHPEN" s, "LINE" s, "RECTANGLE" s, "FillRectangle" s, "ELLIPSE" s, "FillEllipse" s, "BARROW" s,   \
        "EARROW" s
const char *const kFigure[] = {FIGS(""), FIGS("_Down"), FIGS("_dis"), FIGS(""), FIGS("_Over")};
// Leaves out BRUSHPEN, so the columns after FREEPEN lie one lower than in FIGS: LINE is column 2
// there and 1 here. A column number from one table must not be used in the other.
#define FIGSNB(s)                                                                                                      \
    "FREEPEN" s, "LINE" s, "RECTANGLE" s, "FillRectangle" s, "ELLIPSE" s, "FillEllipse" s, "BARROW" s, "EARROW" s
const char *const kFigureNoBrush[] = {FIGSNB(""), FIGSNB("_Down"), FIGSNB("_dis"), FIGSNB(""), FIGSNB("_Over")};

#define ERAS(s) "ERASERALL" s, "ERASER_SELECT" s, "ERASERAREA" s
const char *const kEraser[] = {ERAS(""), ERAS("_Down"), ERAS("_dis"), ERAS(""), ERAS("_Over")};

#define ERSIZE(s) "ERASERALL" s, "ERASER10" s, "ERASER20" s, "ERASER30" s
// Four rows: normal, pressed, hovered, normal. Hovered is row 2, where the five-row tables keep
// disabled, so a row number cannot be carried over from those.
const char *const kEraserSize[] = {ERSIZE(""), ERSIZE("_DOWN"), ERSIZE("_Over"), ERSIZE("")};

#define ZOOM(s) "ZoomIn" s, "ZoomOut" s, "ZoomRect" s, "Zoom100" s, "Zoom200" s, "Zoom300" s, "Zoom400" s
const char *const kZoom[] = {ZOOM(""), ZOOM("_Down"), ZOOM("_dis"), ZOOM(""), ZOOM("_Over")};

#define WINM(s) "WinMode" s, "WINMODEInteligent" s
const char *const kWinMode[] = {WINM(""), WINM("_Down"), WINM("_dis"), WINM(""), WINM("_Over")};

// A row macro would not do here, since row 2 mixes its suffixes: At(2, 0) is the plain "Select"
// and At(2, 1) is "MoveAll_dis".
const char *const kSelect[] = {"Select",      "MoveAll", "Select_Down", "MoveAll_Down", "Select",
                               "MoveAll_dis", "Select",  "MoveAll",     "Select_Over",  "MoveAll_Over"};

#define PAGES(s) "p1" s, "p2" s, "p3" s, "p4" s, "p5" s, "p6" s, "p7" s, "p8" s, "p9" s, "p10" s
// Rows run as in kEraserSize: At(2, 9) is entry 2 * 10 + 9 = 29, "p10_over".
const char *const kPage[] = {PAGES(""), PAGES("_down"), PAGES("_over"), PAGES("")};
}  // namespace

// Rows times columns must equal the array's length, as 5 * 9 = 45 for kPaper: At checks no bounds.
// A name added to a row macro needs the column count raised here too, or the later rows shift.
const TImageTable PaperImages{5, 9, kPaper};
const TImageTable PenColorImages{5, 17, kPenColor};
const TImageTable FigureImages{5, 9, kFigure};
const TImageTable FigureImagesNoBrush{5, 8, kFigureNoBrush};
const TImageTable EraserImages{5, 3, kEraser};
const TImageTable EraserSizeImages{4, 4, kEraserSize};
const TImageTable ZoomImages{5, 7, kZoom};
const TImageTable WinModeImages{5, 2, kWinMode};
const TImageTable SelectImages{5, 2, kSelect};
const TImageTable PageImages{4, 10, kPage};
// A new table has to be entered here by hand, or code that walks this list misses its pictures.
const std::array<const TImageTable *, 10> AllImageTables = {
    &PaperImages,      &PenColorImages, &FigureImages,  &FigureImagesNoBrush, &EraserImages,
    &EraserSizeImages, &ZoomImages,     &WinModeImages, &SelectImages,        &PageImages};

TSettingsGlobals SettingsGlobals;
TDocumentGlobals DocumentGlobals;
TRecordingGlobals RecordingGlobals;
TProgramGlobals ProgramGlobals;

// Assigns a fresh value into the existing object, so the references below stay bound. Fields added
// to the struct later are covered without a change here.
void TSettingsGlobals::Reset() { *this = TSettingsGlobals{}; }
void TDocumentGlobals::Reset() { *this = TDocumentGlobals{}; }
// The old TVideoCap is destroyed when the null pointer is moved in, and the encoder function
// pointers turn null, so they must be set again before a call.
void TRecordingGlobals::Reset() { *this = TRecordingGlobals{}; }
void TProgramGlobals::Reset() { *this = TProgramGlobals{}; }

void ResetDocumentState()
{
    // The drawing lives in a group of its own, so an empty document takes both resets. Settings
    // and recording state stay as they are.
    ModelGlobals.Reset();
    DocumentGlobals.Reset();
}

void ResetAllGlobals()
{
    // Settings go last, so the folder names still hold their values while the other groups release
    // what they own.
    ResetDocumentState();
    RecordingGlobals.Reset();
    ProgramGlobals.Reset();
    SettingsGlobals.Reset();
}

TInfo &Info = SettingsGlobals.Info;
QString &TempDir = SettingsGlobals.TempDir;
QString &WorkDir = SettingsGlobals.WorkDir;
QString &SaveDir = SettingsGlobals.SaveDir;
QString &CacheDir = SettingsGlobals.CacheDir;
int &CurrentPenWidth = SettingsGlobals.CurrentPenWidth;
QStringList &GalleryList = SettingsGlobals.GalleryList;
int &LanguageID = SettingsGlobals.LanguageID;
QString &UpdateServerURL = SettingsGlobals.UpdateServerURL;

TDocState &DocState = DocumentGlobals.DocState;
// The reference to the list outlives a Reset, but pointers to its former items do not.
TObjectList<TEventMaster> &CopyList = DocumentGlobals.CopyList;
int &PasteCount = DocumentGlobals.PasteCount;
QStringList &NoteList = DocumentGlobals.NoteList;
QStringList &CacheNoteList = DocumentGlobals.CacheNoteList;
QStringList &StrDataList = DocumentGlobals.StrDataList;
double &MediaPos = DocumentGlobals.MediaPos;
TProjectHeader &ProjectHeader = DocumentGlobals.ProjectHeader;

QStringList &AudioDeviceNames = RecordingGlobals.AudioDeviceNames;
QStringList &VideoDeviceNames = RecordingGlobals.VideoDeviceNames;
// Refers to the owning pointer, not to the capture object, so it reads as null after a Reset and
// has to be tested before use.
std::unique_ptr<TVideoCap> &VideoCap = RecordingGlobals.VideoCap;
scrivo::TLibrary &EncoderLibrary = RecordingGlobals.EncoderLibrary;
TStartEnc &StartEnc = RecordingGlobals.StartEnc;
TEncCall &PauseEnc = RecordingGlobals.PauseEnc;
TEncCall &ResumeEnc = RecordingGlobals.ResumeEnc;
TEncCall &EndEnc = RecordingGlobals.EndEnc;
int &RecordStartNote = RecordingGlobals.RecordStartNote;
int &RecordFirstEventIndex = RecordingGlobals.RecordFirstEventIndex;
QString &ContentsFileName = RecordingGlobals.ContentsFileName;
std::string &ScreenRecFileName = RecordingGlobals.ScreenRecFileName;
QString &RecClockText = RecordingGlobals.RecClockText;
TContentsHeader &ContentsHeader = RecordingGlobals.ContentsHeader;

bool &ProgramClosing = ProgramGlobals.ProgramClosing;
// Set by TUpdateCheck::CheckVersion, which does not clear it again; ProgramGlobals.Reset does.
bool &UpdateAvailable = ProgramGlobals.UpdateAvailable;
bool &UpdateAccepted = ProgramGlobals.UpdateAccepted;
bool &UpdateClosing = ProgramGlobals.UpdateClosing;
int &SavedFloatingLeft = ProgramGlobals.SavedFloatingLeft;
bool &BoardAwayForPrint = ProgramGlobals.BoardAwayForPrint;
bool &ImagePrintPending = ProgramGlobals.ImagePrintPending;
bool &GalleryWasOpen = ProgramGlobals.GalleryWasOpen;
TToolPosition &ToolPosBeforeMulti = ProgramGlobals.ToolPosBeforeMulti;
bool &SpotWasOpen = ProgramGlobals.SpotWasOpen;
bool &WarpWasOpen = ProgramGlobals.WarpWasOpen;
TPoint &SavedCanvasPos = ProgramGlobals.SavedCanvasPos;
