#pragma once
// Settings record, board state enumerations, colour and button-picture tables
// and the process-wide globals of the main program.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/archive_headers.h"
#include "foundation/capture.h"
#include "foundation/event43.h"
#include "platform/handles.h"

struct TInfo {
    QString DocFolder;
    QString RecFolder;
    bool AskRecName = false;
    QString RecName;
    int ContentsType = 0;  // 0 camera, 1 audio, 2 screen, 3 ask each time
    int VideoDevice = 0;
    int InputType = 0;
    QString VideoProfile;
    int VideoPos = 0;
    int AudioDevice = 0;
    QString AudioProfile;
    int SpotColor = 0, SpotTrans = 0, SpotSize = 0, WarpColor = 0, WarpTrans = 0;
    int NoteColor = 0;
    int PenColor = 0;
    int PenWidth = 0;
    int FPenWidth1 = 0, FPenWidth2 = 0, FPenWidth3 = 0, FPenWidth4 = 0;
    bool UseDual = false;
    int FloatingX = 0, FloatingY = 0;
    QString UserGallery;
    bool ConfirmAllEraser = false;
    bool ConfirmRec = false;
    int ToolPos = 0;
    bool RememberToolPos = false;
    QString LogoFile;
    int LogoPos = 0;
    int LogoTrans = 0;
    QString BGFile;
    int BGTrans = 0;
    bool UsePenOnlyDrawing = false;
    QString SaveNote;
    bool ShowImportMsg = false;
    QString ServerIP;
    int ServerPort = 0;
    bool SaveID = false;
    QString SavedID;
    bool UseDefaultUpdateServer = false;
    int UpdateServerIndex = 0;
    bool UseDVAudio = false;
    int User1PenColor = 0, User2PenColor = 0, User3PenColor = 0, User4PenColor = 0;
    bool MultiPen = false;
    int EraserSize = 0;
    int Language = 0;
    bool ShowCursor = false;
    bool GestureMode = false;
    bool MultiInputMode = false;
};

enum TImportType : uint8_t { itNone, itPowerPoint, itPDF, itHWP };
enum TKavoState : uint8_t { psNone, psPen, psMouse };
enum TCursorState : uint8_t { csNothing, csPen, csSystem };
enum TAppDragMode : uint8_t { dmNone, dmMove, dmSize, dmRotate, dmGesture };
enum TClassState : uint8_t { csNone, csWinMode, csWinDraw, csNoteDraw, csPPTDraw };
enum TToolPosition : uint8_t { fpNone, fpBottom, fpTop, fpLeft, fpRight, fpFloating, fpMulti };
enum TRecState : uint8_t {
    rcNone,
    rcLoading,
    rcRecReady,
    rcPlayReady,
    rcRecording,
    rcPauseRecording,
    rcScreenRecording,
    rcPauseScreenRecording,
    rcPlaying,
    rcPausePlaying,
    rcStop
};

// A file found when a folder's content is sorted by time.
struct TFileExtr {
    QString Name;
    struct {
        uint16_t wYear = 0, wMonth = 0, wDayOfWeek = 0, wDay = 0;
        uint16_t wHour = 0, wMinute = 0, wSecond = 0, wMilliseconds = 0;
    } SystemTime;
};

// Colours are red + 256 * green + 65536 * blue.
constexpr uint32_t RGBColor(int r, int g, int b) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16; }
constexpr int ColorTableSize = 17;
constexpr int AutoPenColorIndex = 16;
extern const std::array<uint32_t, ColorTableSize> PenColorTable;
extern const std::array<uint32_t, ColorTableSize> NoteColorTable;
extern const std::array<const char *, ColorTableSize> ColorNames;

// Button-picture names: rows are the states, columns the buttons.
struct TImageTable {
    int Rows = 0;
    int Cols = 0;
    const char *const *Names = nullptr;  // Rows * Cols, row by row
    const char *At(int row, int col) const { return Names[row * Cols + col]; }
};
extern const TImageTable PaperImages, PenColorImages, FigureImages, FigureImagesNoBrush, EraserImages, EraserSizeImages,
    ZoomImages, WinModeImages, SelectImages, PageImages;
// Every table above, for code that needs all picture names.
extern const std::array<const TImageTable *, 10> AllImageTables;

struct TDocState {
    uint8_t HasFile = 0;
    std::string FileName;  // the whole path, UTF-8
    bool Modified = false;
};

// The screen recorder's exports (C linkage in the library).
using TStartEnc = int (*)(const char *path, int quality);
using TEncCall = int (*)();

// Process-wide state, grouped by lifetime. Each group has one Reset that frees
// what it owns and sets every value back to its start; the names the program
// uses are views into the groups.

// Settings, folders and language: read at start and kept for the process.
struct TSettingsGlobals {
    TInfo Info;
    QString TempDir, WorkDir, SaveDir, CacheDir;
    int CurrentPenWidth = 0;
    QStringList GalleryList;
    int LanguageID = 0;
    QString UpdateServerURL;
    void Reset();
};

// The open document besides its drawing (see TModelGlobals): emptied by a new
// or opened document.
struct TDocumentGlobals {
    TDocState DocState;
    TObjectList<TEventMaster> CopyList;
    int PasteCount = 0;
    QStringList NoteList, CacheNoteList;
    QStringList StrDataList;
    double MediaPos = 0;
    TProjectHeader ProjectHeader;  // of the open project; zero for a new document
    void Reset();
};

// Capture devices, the screen recorder library and the running recording.
struct TRecordingGlobals {
    QStringList AudioDeviceNames, VideoDeviceNames;
    std::unique_ptr<TVideoCap> VideoCap;
    scrivo::TLibrary EncoderLibrary;  // not valid: not loaded
    TStartEnc StartEnc = nullptr;
    TEncCall PauseEnc = nullptr;
    TEncCall ResumeEnc = nullptr;
    TEncCall EndEnc = nullptr;
    int RecordStartNote = 0, RecordFirstEventIndex = 0;
    QString ContentsFileName;
    std::string ScreenRecFileName;
    QString RecClockText;
    TContentsHeader ContentsHeader;  // of the running recording, until its save
    void Reset();
};

// The program's own state: update check, closing and tool-window bookkeeping.
struct TProgramGlobals {
    bool ProgramClosing = false, UpdateAvailable = false, UpdateAccepted = false;
    // Set with UpdateAccepted just before the board closes for an accepted update.
    bool UpdateClosing = false;
    int SavedFloatingLeft = 0;
    bool BoardAwayForPrint = false;
    // Set before a picture goes to the virtual printer; the TIFF window fits its pages for it.
    bool ImagePrintPending = false;
    TToolPosition ToolPosBeforeMulti = fpNone;
    bool SpotWasOpen = false, WarpWasOpen = false, GalleryWasOpen = false;
    // The canvas's Left and Top, kept when the floating layout leaves for the desktop mode.
    TPoint SavedCanvasPos;
    void Reset();
};

extern TSettingsGlobals SettingsGlobals;
extern TDocumentGlobals DocumentGlobals;
extern TRecordingGlobals RecordingGlobals;
extern TProgramGlobals ProgramGlobals;

// Empties the open document: its drawing (ModelGlobals) and DocumentGlobals.
void ResetDocumentState();
// Sets every group back to its start, as at process start.
void ResetAllGlobals();

extern TInfo &Info;
extern QString &TempDir, &WorkDir, &SaveDir, &CacheDir;
extern int &CurrentPenWidth;
extern QStringList &GalleryList;
extern TDocState &DocState;
extern TStartEnc &StartEnc;
extern TEncCall &PauseEnc, &ResumeEnc, &EndEnc;
extern scrivo::TLibrary &EncoderLibrary;
extern TObjectList<TEventMaster> &CopyList;
extern int &PasteCount;
extern QStringList &NoteList, &CacheNoteList;
extern QStringList &AudioDeviceNames, &VideoDeviceNames;
extern std::unique_ptr<TVideoCap> &VideoCap;
extern double &MediaPos;
extern int &RecordStartNote, &RecordFirstEventIndex;
extern int &LanguageID;
extern QString &UpdateServerURL;
extern bool &ProgramClosing, &UpdateAvailable, &UpdateAccepted, &UpdateClosing;
extern int &SavedFloatingLeft;
extern bool &BoardAwayForPrint;
extern bool &ImagePrintPending;
extern bool &GalleryWasOpen;
extern TToolPosition &ToolPosBeforeMulti;
extern QString &ContentsFileName;
extern std::string &ScreenRecFileName;
extern QString &RecClockText;
extern bool &SpotWasOpen, &WarpWasOpen;
extern TPoint &SavedCanvasPos;
extern QStringList &StrDataList;
extern TProjectHeader &ProjectHeader;
extern TContentsHeader &ContentsHeader;
