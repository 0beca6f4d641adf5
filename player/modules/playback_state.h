#pragma once
// What the player's main window and its playback modules share: the version
// of the open contents, its header, the four bitmaps the modules draw into,
// the view geometry, the note lists, the play ranges, the seek flags and the
// player's folders. Main thread only, except ThumbnailsBusy (atomic: a
// thumbnail thread clears it).
#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <vector>

#include "player/modules/contents_header.h"
#include "player/modules/types43.h"

// Version byte of the open contents: which module replays it.
enum TContentsVersion : uint8_t {
    cvNone = 0,    // nothing the player can replay
    cv41181 = 1,   // 4.1.18.x and 4.2.x
    cv411710 = 2,  // 4.1.17.10 and 4.1.17.11
    cv43 = 3,      // 4.3 and later
};

// The player's folders, each with a final '/'. TempDir is the foundation's
// (InitTempDir): the private per-user base.
struct TPlayerFolders {
    QString WorkDir;     // members of the open contents archive
    QString CacheDir;    // note images made for thumbnails, by NotesList name
    QString CacheDir2;   // note bitmaps kept while playing ("<note>.bmp")
    QString AppDataDir;  // lasting files: RecentFiles.dat, WorkFolder.dat
    void Reset();
};
extern TPlayerFolders PlayerFolders;

namespace player {

extern QString &WorkDir, &CacheDir, &CacheDir2, &AppDataDir;

// Where the shown note lies in the paint box (right and bottom exclusive).
struct TViewRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    bool operator==(const TViewRect &) const = default;
};

struct TPlaybackState {
    uint8_t ContentsVersion = cvNone;
    TContentsHeaderAnsi ContentsHeader;

    // Made by the main window's ResizeMemBmp on first use (null before),
    // all Format_ARGB32_Premultiplied.
    QImage NoteBmp;     // the page in recorded canvas size; events drawn here
    QImage ViewBmp;     // NoteBmp scaled for display; live strokes in view pixels
    QImage CopyBmp;     // view-side source of erasers, ViewBmp's size
    QImage BaseBmp;     // the note's base picture, NoteBmp's size
    int32_t ViewW = 0;  // size at which the note is shown
    int32_t ViewH = 0;
    TViewRect ViewRect;
    float ZoomFactor = 1;         // 1 after every rewind
    int32_t CopyRefreshHold = 0;  // > 0: the next view redraws leave CopyBmp alone

    QStringList NotesList;       // "<note>.jpg" per note, in note order
    QStringList CacheNotesList;  // thumbnails already in CacheDir
    QString CurrentNoteFile;     // "<note>.jpg" of the note shown

    std::vector<TPlayRange> PlayRanges;
    double TotalPlayTime = 0;  // seconds; 0 = no play ranges
    bool Paused = false;       // media paused or stopped when the seek began
    bool Simulating = false;   // the seek is a jump between play ranges
    std::atomic<bool> ThumbnailsBusy = false;

    // Back to no contents (bitmaps kept: they live to the end of the program).
    void Reset();
};
extern TPlaybackState Playback;

// The familiar names, as references into Playback.
extern uint8_t &ContentsVersion;
extern TContentsHeaderAnsi &ContentsHeader;
extern QImage &NoteBmp, &ViewBmp, &CopyBmp, &BaseBmp;
extern int32_t &ViewW, &ViewH;
extern TViewRect &ViewRect;
extern float &ZoomFactor;
extern int32_t &CopyRefreshHold;
extern QStringList &NotesList, &CacheNotesList;
extern QString &CurrentNoteFile;
extern std::vector<TPlayRange> &PlayRanges;
extern double &TotalPlayTime;
extern bool &Paused, &Simulating;
extern std::atomic<bool> &ThumbnailsBusy;

// A page point of NoteBmp as shown in the view: (ViewW * x div NoteBmp width
// + ViewRect.Left, ViewH * y div NoteBmp height + ViewRect.Top), integer
// arithmetic; the point unchanged while NoteBmp is null or empty.
QPoint PageToView(int x, int y);

}  // namespace player
