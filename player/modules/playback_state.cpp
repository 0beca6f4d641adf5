/*
 * Holds the single Playback and PlayerFolders objects and binds the plain names to their fields,
 * so a write through either spelling is seen by both. The references are bound once; the Reset
 * methods assign into the existing objects, which keeps them valid when contents are closed and
 * opened again. PageToView reads this shared geometry to place page points in the view.
 */
#include "player/modules/playback_state.h"

#include <QPoint>

TPlayerFolders PlayerFolders;

void TPlayerFolders::Reset() { *this = TPlayerFolders(); }

namespace player {

QString &WorkDir = PlayerFolders.WorkDir;
QString &CacheDir = PlayerFolders.CacheDir;
QString &CacheDir2 = PlayerFolders.CacheDir2;
QString &AppDataDir = PlayerFolders.AppDataDir;

TPlaybackState Playback;

// The atomic member makes the struct unassignable, so fields are reset by name and a new field
// needs its own line here.
void TPlaybackState::Reset()
{
    ContentsVersion = cvNone;
    ContentsHeader = {};
    ViewW = ViewH = 0;
    ViewRect = {};
    ZoomFactor = 1;
    CopyRefreshHold = 0;
    NotesList.clear();
    CacheNotesList.clear();
    CurrentNoteFile.clear();
    PlayRanges.clear();
    TotalPlayTime = 0;
    Paused = Simulating = false;
}

uint8_t &ContentsVersion = Playback.ContentsVersion;
TContentsHeaderAnsi &ContentsHeader = Playback.ContentsHeader;
QImage &NoteBmp = Playback.NoteBmp;
QImage &ViewBmp = Playback.ViewBmp;
QImage &CopyBmp = Playback.CopyBmp;
QImage &BaseBmp = Playback.BaseBmp;
int32_t &ViewW = Playback.ViewW;
int32_t &ViewH = Playback.ViewH;
TViewRect &ViewRect = Playback.ViewRect;
float &ZoomFactor = Playback.ZoomFactor;
int32_t &CopyRefreshHold = Playback.CopyRefreshHold;
QStringList &NotesList = Playback.NotesList;
QStringList &CacheNotesList = Playback.CacheNotesList;
QString &CurrentNoteFile = Playback.CurrentNoteFile;
std::vector<TPlayRange> &PlayRanges = Playback.PlayRanges;
double &TotalPlayTime = Playback.TotalPlayTime;
bool &Paused = Playback.Paused;
bool &Simulating = Playback.Simulating;
std::atomic<bool> &ThumbnailsBusy = Playback.ThumbnailsBusy;

QPoint PageToView(int x, int y)
{
    if (NoteBmp.width() <= 0 || NoteBmp.height() <= 0)
        return {x, y};
    // The product is formed in 64 bits before dividing, as it could exceed 32 bits. With ViewW
    // 800, a note 1600 wide and Left 10, x 101 gives 50 + 10 = 60, the fraction being dropped.
    const int64_t vx = int64_t(ViewW) * x / NoteBmp.width() + ViewRect.Left;
    const int64_t vy = int64_t(ViewH) * y / NoteBmp.height() + ViewRect.Top;
    return {int(vx), int(vy)};
}

}  // namespace player
