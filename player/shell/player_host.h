#pragma once
// The main window's services as the playback modules see them. The media,
// window and utility services are here; the drawing surfaces and the live
// drawing go to the views (player_views.h).
#include "player/modules/playback_module.h"
#include "player/shell/player_views.h"

class TfrmPlayerMain;

class TPlayerHost final : public player::TPlaybackHost {
public:
    explicit TPlayerHost(TfrmPlayerMain &frm) : frm_(frm) {}

    void ResizeMemBmp(int W, int H, uint32_t NoteBColor) override;
    void CreateSmoothObject() override;
    void ResizeCanvasBmp(bool bRefresh) override;
    void RefreshRect(const QRect &R) override;
    void InvalidateDrawingRect() override;
    void DrawLogo(QImage &bmp) override;
    int CurrNote() const override;
    void SetCurrNote(int Value) override;
    void SetNoteIndex() override;
    void FocusNotes() override;
    void GetNoteTime(int NoteIndex, QString &Text) override;
    void LoadMediaFile() override;
    void LoadBookmark() override;
    void btnStopClick() override;
    double MediaPosition() const override;
    void SetTrackerValue(double Value) override;
    void ShowMainWindow() override;
    void ProcessMessages() override;
    QString MediaPosToTimeStr(double seconds) const override;
    bool SaveBitmap32ToJpeg(const QImage &bmp, const QString &path) override;
    void ClearNoteCache() override;
    QImage *NoteScreen() override;
    void ScreenChanged(const QRect &r) override;
    void AutoScroll(int viewY) override;
    // --- the clock's services (player_host_clock.cpp) ---
    int MediaPlayState() const override;
    void MediaPause() override;
    void MediaPlay() override;
    QString MediaPositionString() const override;
    double RepeatRangeEnd() const override;
    void SetCaption(const QString &text) override;
    void SetTimeText(const QString &text) override;
    void InvalidateNoteViews() override;
    void ScrollNotesToTop() override;
    void RecreateViewBitmap(bool simulate) override;
    void SetBusyCursor(bool busy) override;
    // --- end clock's services ---

    TPlayerViews Views;
    // The big paint box and its page, as the window lays them out (empty
    // until then: the big view is not redrawn).
    QSize pbBigSize;
    int tsBigNotesHeight = 0;
    QSize pbSmallSize;

private:
    TfrmPlayerMain &frm_;
    int currNote_ = 0;
};
