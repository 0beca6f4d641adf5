#pragma once
// The drawing surfaces of the main window and how they reach the screen:
// NoteBmp (the page, recorded canvas size), ViewBmp (the note scaled for the
// paint box that shows it), CopyBmp and BaseBmp (the sources erasers restore
// from), the view geometry, and the screen images of the three paint boxes
// that can show the note (pbBig, pbSmall, the full-screen window's pbBig).
// The window paints a paint box from its screen image; the playback modules
// draw through the TDrawHost interface this class implements, so they and
// their tests need no widget. Main thread only.
#include <QImage>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "foundation/smooth_pen.h"
#include "player/modules/playback_state.h"
#include "player/modules/view_math.h"   // LogoPlace, DrawLogo
#include "player/shell/player_utils.h"  // TViewMode

// The main window's view state and the operations on the shared bitmaps
// (NoteBmp, ViewBmp, CopyBmp, BaseBmp, ViewW, ViewH, ViewRect, ZoomFactor,
// CopyRefreshHold of playback_state.h). The window's playback host forwards
// its bitmap, repaint and live-drawing services here.
class TPlayerViews {
public:
    // --- live drawing services of the playback host ---
    // pbBig in vmNormal, pbSmall in vmSwap, the one the entire-video view
    // came from, the full-screen paint box in vmEntireNote; else none.
    QImage *NoteScreen();
    void ScreenChanged(const QRect &r);
    // Tall notes in vmNormal and vmEntireNote: scrolls so that y stays shown.
    void AutoScroll(int viewY);

    // --- bitmaps ---
    // Makes the four bitmaps on first use; NoteBmp := W x H in NoteBColor
    // (a board colour, 0x00BBGGRR); a new stroke renderer bound to it.
    void ResizeMemBmp(int W, int H, uint32_t NoteBColor);
    // A new stroke renderer on NoteBmp (after NoteBmp was reloaded).
    void CreateSmoothObject();
    // ViewW, ViewH: NoteBmp fitted into ViewBmp keeping its aspect.
    void FitNote();
    // The big view: ViewBmp sized for pbBig (a portrait note as wide as pbBig
    // and as tall as it scales, else pbBig's width x the page's height),
    // NoteBmp drawn into ViewRect, CopyBmp refreshed unless held. True when
    // the scroll box needs its vertical bar; ScrollRange is its range.
    bool ResizeCanvasBmp(QSize pbBig, int pageHeight);
    // Paints pbBig's screen (vmNormal only): ResizeCanvasBmp, then ViewBmp.
    void PaintBig(QSize pbBig, int pageHeight);
    // Paints pbSmall's screen (vmSwap only): ViewBmp := pbSmall's size.
    void PaintSmall(QSize pbSmall);
    // Copies R (page pixels), scaled by ZoomFactor, from ViewBmp to pbBig's
    // screen (vmNormal only). Returns the area copied.
    QRect RefreshRect(const QRect &R);
    // RefreshRect of the part shown at scroll position (h, v) in a form of formSize.
    QRect InvalidateDrawingRect(int h, int v, QSize formSize);

    TViewMode ViewMode = vmNone;
    TViewMode PreviousViewMode = vmNone;
    QImage BigScreen, SmallScreen, FullScreen;  // what the three paint boxes show
    int ScrollPos = 0;                          // of the scroll box that shows a tall note
    int ScrollHeight = 0;
    int ScrollRange = 0;
    std::unique_ptr<TSmoothPen> SmoothPen;
    std::function<void(const QRect &)> OnScreenChanged;  // the window repaints that part
    std::function<void(int)> OnScroll;                   // the window scrolls there

private:
    void DrawNoteIntoView(QImage &target);
    void RefreshCopy();
};
