#pragma once
// The stroke renderer: smooths the raw points of one pointer (spline.h) and
// draws the line with antialiasing onto a 32-bit bitmap
// (QImage::Format_ARGB32_Premultiplied). It walks from where it stands to each
// smoothed position in steps of at most one pixel, drawing at every step.
//
// The board and the player drive the same renderer with a different policy,
// chosen at construction (TSmoothPenPolicy below).
//
// A stroke: set PenColor, PenWidth, PenKind, fLive, isTablet (and fLight), then
// Down_Pen (surface, X, Y), Move_Pen per point (a tablet brush sets
// NewPressLineSize before each), Up_Pen. Coordinates are bitmap pixels; they
// are clamped to +-32767, widths and pressure sizes to 0..kMaxPenSize (NaN = 0).
//
// The renderer keeps a non-owning pointer to its surface and opens a QPainter on
// it only inside Move_Pen and Up_Pen, so the owner may paint the image between
// calls. When the surface is replaced, SetTarget ends the stroke: nothing more
// is drawn into the old image. Main thread only (or one thread per renderer).
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QTransform>
#include <cstdint>
#include <optional>
#include <span>

#include "foundation/spline.h"
#include "foundation/stroke_raster.h"

enum TPenKind : uint8_t { pkBrushPen = 0, pkNormalPen = 1, pkSignPen = 2, pkLightPen = 3 };

// Where the board's and the player's renderers differ.
struct TSmoothPenPolicy {
    bool SkipRepeatedPoint = false;         // Move_Pen at the last accepted point does nothing
    bool ClipOffBitmapPoints = false;       // line points at -1 or less add no segment
    bool HalvePressureAtStart = false;      // first Move_Pen: Old := New / 2
    bool ZeroPressureUsesPenWidth = false;  // brush with both sizes 0 takes PenWidth
    bool UpMovesAndClosesLine = false;      // Up_Pen = Move_Pen, one more walk, closing segment
    bool ResetAfterUp = false;              // Up_Pen clears the pressure sizes and fLive
    bool ScreenFlagSkipsBrush = false;      // IsScreen makes the brush walk draw nothing
};

constexpr TSmoothPenPolicy BoardPenPolicy{.SkipRepeatedPoint = false,
                                          .ClipOffBitmapPoints = true,
                                          .HalvePressureAtStart = true,
                                          .ZeroPressureUsesPenWidth = false,
                                          .UpMovesAndClosesLine = true,
                                          .ResetAfterUp = true,
                                          .ScreenFlagSkipsBrush = true};
constexpr TSmoothPenPolicy PlayerPenPolicy{.SkipRepeatedPoint = true,
                                           .ClipOffBitmapPoints = false,
                                           .HalvePressureAtStart = false,
                                           .ZeroPressureUsesPenWidth = true,
                                           .UpMovesAndClosesLine = false,
                                           .ResetAfterUp = false,
                                           .ScreenFlagSkipsBrush = false};

constexpr double kMaxPenSize = 2048;
// Pen alpha of a light (translucent) player stroke: while drawing, and for the
// collected path drawn at Up_Pen.
constexpr uint8_t kLightLiveAlpha = 5;
constexpr uint8_t kLightUpAlpha = 80;
// Alpha of a tablet brush stamp.
constexpr uint8_t kBrushStampAlpha = 90;

class TSmoothPen {
public:
    explicit TSmoothPen(const TSmoothPenPolicy &policy = BoardPenPolicy);
    virtual ~TSmoothPen() = default;
    TSmoothPen(const TSmoothPen &) = delete;
    TSmoothPen &operator=(const TSmoothPen &) = delete;

    // The owner's bitmap (not owned). Replacing it ends a stroke drawn on the old one.
    QImage *Canvas() const { return canvas_; }
    void SetCanvas(QImage *canvas);
    // The surface strokes draw on; a different one (or nullptr) ends the stroke
    // in progress and drops its collected path.
    void SetTarget(QImage *surface);
    QImage *Target() const { return surface_; }

    // Starts a stroke at (X, Y) on GP, drawn through transform (e.g. the rotation
    // of a recorded object) and only where clip allows. GP nullptr keeps the
    // previous surface, path and pen.
    void Down_Pen(QImage *GP, int X, int Y, const QTransform &transform = QTransform(), const TStrokeClip &clip = {});
    // Adds a raw point and draws toward the new smoothed point. Refresh has no effect.
    void Move_Pen(int X, int Y, bool Refresh = false, bool IsScreen = false);
    // Adds the last point and ends the stroke; a collected path (fLive false)
    // is drawn unless the board policy gets IsScreen.
    void Up_Pen(int X, int Y, bool IsScreen = false);

    // The line collected so far (fLive false; empty for tablet stamps).
    const QPainterPath &GDIPath() const { return path_; }

    // Set by the owner.
    uint32_t PenColor = 0;  // Windows colour value: 0x00BBGGRR
    int PenWidth = 0;
    double OldPressLineSize = 0;
    double NewPressLineSize = 0;
    TPenKind PenKind = pkBrushPen;
    bool fLive = false;
    bool fLight = false;
    bool isTablet = false;

    // State of the stroke, readable for the owner.
    scrivo::smoothing::TKnots ataT{};
    bool StartPen = false;
    int iMPointNum = 0;
    scrivo::smoothing::TWindow ptMPoint{};
    float Oldnx = 0;
    float Oldny = 0;
    TPointF GPPrevMovePos;
    TPointF GPMovePos;

private:
    enum class TWalkForm { Brush, Normal };
    void Render(bool stampFlag);
    void Walk(TWalkForm form, bool stampFlag);
    void Stamp(float x, float y, float r, bool flag);
    void AddSegment(TPointF to);
    void DrawPath();
    void BeginRaster(uint8_t alpha);
    void FlushPending();
    bool RasterLive() const { return fLive && !fLight && !isTablet; }
    QPainter *Painter();
    void EndPaint();

    TSmoothPenPolicy policy_;
    scrivo::smoothing::TWeights weights_{};
    QImage *canvas_ = nullptr;
    QImage *surface_ = nullptr;
    QTransform transform_;
    std::optional<QPainter> painter_;  // open only inside Move_Pen and Up_Pen
    bool drawing_ = false;             // a stroke on surface_ is in progress
    QPainterPath path_;
    QRectF stampBox_;  // the last tablet stamp
    QPen pen_;
    TStrokeClip clip_;
    TStrokeRaster raster_;                                // the line of the normal pen, live or at Up_Pen
    std::optional<std::pair<QPointF, QPointF>> pending_;  // live: the segment not yet drawn
    TPoint lastAccepted_;
};

// Adds a line collected by the renderer (through transform), or the polyline
// through points, to a stroke being drawn or measured.
void TracePath(TStrokeRaster &raster, const QPainterPath &path, const QTransform &transform);
void TracePolyline(TStrokeRaster &raster, std::span<const TPoint> points);

// Draws a line collected by the renderer (straight segments) through transform,
// as one stroke with round caps and joins. Returns the bitmap area drawn.
QRect RasterPath(QImage &image, const QPainterPath &path, const QTransform &transform, uint32_t penColor, uint8_t alpha,
                 double width, const TStrokeClip &clip = {});

// Draws the polyline through points once as one path (round caps and joins) in
// the pen colour at the given alpha: a translucent stroke stays even where it
// crosses itself. Points all at one place draw a disc as wide as the pen.
// Returns the bitmap area drawn.
QRect DrawStrokePath(QImage &image, std::span<const TPoint> points, uint32_t penColor, int penWidth, uint8_t alpha,
                     const TStrokeClip &clip = {});
