#pragma once
// How the player's main window drives the replay of a contents file: one
// playback module per format generation behind TPlaybackModule, made for the
// version of the open contents, and the services of the main window that the
// modules call back through TPlaybackHost.
//
// Calling order: the main window extracts the archive into WorkDir, reads
// ContentsHeader, releases the previous module, makes the module of
// ContentsVersion and calls Load. Then Rewind (followed by a Seek), Steps
// from the tick handlers while the media plays, Seeks, note times and
// starts, PreparePrint before printing, and Release when the contents
// closes (timers already stopped) and at program end. Every call runs on the
// main thread; a Step may let pending messages run, so Steps of different
// streams can interleave, never two of the same stream (StepBusy).
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <memory>

namespace player {

class TNoteListRunner;

// Services of the main window that the modules use. Pure helpers that need
// no window (page-to-bitmap scaling, arrow heads) are free functions below.
class TPlaybackHost {
public:
    virtual ~TPlaybackHost() = default;

    // Bitmaps: NoteBmp := W x H filled with the colour (0x00BBGGRR); the
    // other three are made on first use; a new smoothing pen on NoteBmp.
    virtual void ResizeMemBmp(int W, int H, uint32_t NoteBColor) = 0;
    // A new smoothing pen on NoteBmp, after NoteBmp was reloaded.
    virtual void CreateSmoothObject() = 0;
    // Scales NoteBmp into ViewBmp (and CopyBmp unless CopyRefreshHold > 0).
    virtual void ResizeCanvasBmp(bool bRefresh) = 0;
    // Repaints the part R (page pixels) of the big view from ViewBmp.
    virtual void RefreshRect(const QRect &R) = 0;
    // RefreshRect of the visible part.
    virtual void InvalidateDrawingRect() = 0;
    // Draws the header's logo onto bmp.
    virtual void DrawLogo(QImage &bmp) = 0;

    // The note shown (0-based); setting it repaints and selects it.
    virtual int CurrNote() const = 0;
    virtual void SetCurrNote(int Value) = 0;
    // Selects the current note in the note list.
    virtual void SetNoteIndex() = 0;
    virtual void FocusNotes() = 0;  // does nothing
    // The note's time text from the loaded module.
    virtual void GetNoteTime(int NoteIndex, QString &Text) = 0;

    // Hands the media of the open contents to the media player.
    virtual void LoadMediaFile() = 0;
    virtual void LoadBookmark() = 0;
    virtual void btnStopClick() = 0;
    // The media player's position in seconds (what the steps play up to).
    virtual double MediaPosition() const = 0;
    // The seek slider's Value writer (seconds).
    virtual void SetTrackerValue(double Value) = 0;
    // Shows the main window (the loaders do it after rewinding).
    virtual void ShowMainWindow() = 0;
    // Lets pending window messages run.
    virtual void ProcessMessages() = 0;

    // Live drawing: the screen image of the paint box that shows the note in
    // the current view mode (nullptr when none shows it; live parts of a
    // stroke are then drawn nowhere), the report that its area r changed,
    // and keeping view row y of a tall note inside the scroll box.
    virtual QImage *NoteScreen() { return nullptr; }
    virtual void ScreenChanged(const QRect &r) { Q_UNUSED(r); }
    virtual void AutoScroll(int viewY) { Q_UNUSED(viewY); }

    // Utilities of the shell: "h:mm:ss" of a media position; a bitmap saved
    // as JPEG (false on failure); deletes the files of CacheDir2.
    virtual QString MediaPosToTimeStr(double seconds) const = 0;
    virtual bool SaveBitmap32ToJpeg(const QImage &bmp, const QString &path) = 0;
    virtual void ClearNoteCache() = 0;

    // --- the clock's services for playback steps and seeks ---
    // The media player's play state (1 stopped, 2 paused, 3 playing, 10
    // ready; 0 without media), pause and play, its position text.
    virtual int MediaPlayState() const { return 0; }
    virtual void MediaPause() {}
    virtual void MediaPlay() {}
    virtual QString MediaPositionString() const { return {}; }
    // The seek slider's repeat-range end in seconds, -1 when unset.
    virtual double RepeatRangeEnd() const { return -1; }
    // The main window's caption; the time label (and the floating bar's).
    virtual void SetCaption(const QString &text) { Q_UNUSED(text); }
    virtual void SetTimeText(const QString &text) { Q_UNUSED(text); }
    // Repaints every paint box that can show the note; scrolls the note's
    // scroll box to the top.
    virtual void InvalidateNoteViews() {}
    virtual void ScrollNotesToTop() {}
    // The note list's selected item (0-based), -1 when none.
    virtual int SelectedNoteIndex() const { return -1; }
    // ViewBmp made afresh in the size the current view mode gives it (the
    // page rebuild; simulate: a jump between play ranges).
    virtual void RecreateViewBitmap(bool simulate) { Q_UNUSED(simulate); }
    // The hourglass while a page is rebuilt.
    virtual void SetBusyCursor(bool busy) { Q_UNUSED(busy); }
};

// A host that does nothing: for a module that draws off screen, and the base
// of test hosts. The media position is 0 and no picture is saved.
struct TIdleHost : TPlaybackHost {
    void ResizeMemBmp(int, int, uint32_t) override {}
    void CreateSmoothObject() override {}
    void ResizeCanvasBmp(bool) override {}
    void RefreshRect(const QRect &) override {}
    void InvalidateDrawingRect() override {}
    void DrawLogo(QImage &) override {}
    int CurrNote() const override { return 0; }
    void SetCurrNote(int) override {}
    void SetNoteIndex() override {}
    void FocusNotes() override {}
    void GetNoteTime(int, QString &) override {}
    void LoadMediaFile() override {}
    void LoadBookmark() override {}
    void btnStopClick() override {}
    double MediaPosition() const override { return 0; }
    void SetTrackerValue(double) override {}
    void ShowMainWindow() override {}
    void ProcessMessages() override {}
    QString MediaPosToTimeStr(double) const override { return {}; }
    bool SaveBitmap32ToJpeg(const QImage &, const QString &) override { return false; }
    void ClearNoteCache() override {}
};

// Sets a busy flag for its scope and clears it however the scope ends.
struct TBusyGuard {
    bool &Flag;
    explicit TBusyGuard(bool &f) : Flag(f) { Flag = true; }
    ~TBusyGuard() { Flag = false; }
    TBusyGuard(const TBusyGuard &) = delete;
    TBusyGuard &operator=(const TBusyGuard &) = delete;
};

// One format generation's replay. The lists it loads belong to it.
class TPlaybackModule {
public:
    explicit TPlaybackModule(TPlaybackHost &host) : Host(host) {}
    virtual ~TPlaybackModule() = default;
    TPlaybackModule(const TPlaybackModule &) = delete;
    TPlaybackModule &operator=(const TPlaybackModule &) = delete;

    // The ContentsVersion this module replays.
    virtual uint8_t Version() const = 0;

    // Reads the record files of WorkDir, fills NotesList (and CacheNotesList
    // when listed), loads the bookmarks, prepares the note images, rewinds,
    // shows the main window and hands the media over (LoadMediaFile).
    // contentsPath is the archive's path. False, with error set, when a
    // mandatory member is missing or unreadable; the media is then not handed
    // over, the lists read so far stay until Release.
    virtual bool Load(const QString &contentsPath, QString &error) = 0;
    // Reads the play ranges (PlayRanges, TotalPlayTime) once the media is
    // ready. Generations without play ranges clear them.
    virtual void LoadPlayRanges();
    // ZoomFactor := 1, NoteBmp cleared to the header's canvas size and note
    // colour, play indices to the start, the first note shown.
    virtual void Rewind() = 0;
    // Clears the replay marks from pos (seconds) on before a restart;
    // generations that do it inside Seek do nothing here.
    virtual void ResetDrawnFlags(double pos);

    // Steps: StepStreams() streams (a touch or the one legacy stream), each
    // stepped from its own timer. A Step reads the media position itself,
    // applies what has become due, and keeps StepBusy(stream) set while it
    // runs. Out-of-range streams do nothing.
    virtual int StepStreams() const = 0;
    virtual void Step(int stream) = 0;
    virtual bool StepBusy(int stream) const = 0;
    // True when the stream has events at all (a stream without gets no timer).
    virtual bool StreamHasEvents(int stream) const = 0;

    // The media player and the slider already stand at pos (seconds) and
    // Paused is set: rebuild the note showing there with its events up to
    // pos; play indices to the first event after it. isFromNoteList: the
    // jump came from the note list.
    virtual void Seek(bool isFromNoteList, double pos) = 0;
    // A jump between play ranges: the note without its events, indices set.
    // Generations without play ranges do nothing.
    virtual void SimulateSeek(bool isFromNoteList, double pos);

    // Text := the media time at which the note is first shown; the index
    // base is the module's own (1-based for 4.3); Text unchanged when the
    // note is never shown.
    virtual void GetNoteTime(int NoteIndex, QString &Text) = 0;
    // Media position (seconds) at which the 0-based note is first shown
    // during the recording; -1 when none.
    virtual double GetNotePos(int NoteIndex) = 0;

    // Frees every list; the module can load again afterwards.
    virtual void Release() = 0;
    // Before printing notes: does nothing in every generation.
    virtual void PreparePrint();
    // The note-thumbnail thread of the generation over the loaded lists, not
    // started; isListUpdate: draw the thumbnails, else only rebuild the list.
    // None by default.
    virtual std::unique_ptr<TNoteListRunner> CreateNoteThumbnails(bool isListUpdate) const;

    // The main window's services, for the routines of a generation.
    TPlaybackHost &PlaybackHost() const { return Host; }

protected:
    TPlaybackHost &Host;
};

// The module of a version byte; nullptr for cvNone and for generations this
// player cannot replay.
std::unique_ptr<TPlaybackModule> CreatePlaybackModule(uint8_t version, TPlaybackHost &host);

// Page-to-bitmap scaling (GetZoomInR): from a page of oW x oH to a bitmap of
// bmpW x bmpH. Points round to nearest (halves to even); rectangles are not
// rounded. A zero page size leaves the value unchanged.
QPoint GetZoomInR(int bmpW, int bmpH, QPoint P, int oW, int oH);
QRectF GetZoomInR(int bmpW, int bmpH, const QRectF &R, int oW, int oH);

// The two outer corners of an arrow head (length 20, width 30) at mp when
// EArrow, else at dp.
void CalcArrow(QPoint dp, QPoint mp, QPoint &Pt1, QPoint &Pt2, bool EArrow);

}  // namespace player
