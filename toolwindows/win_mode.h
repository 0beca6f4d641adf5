#pragma once
// The desktop mode's window: full screen, topmost and see-through over the
// live desktop. Only its two side panels, their pop-ups and the ink drawn on
// it show and (the panels only) take input. Tag 1 is the plain window mode,
// Tag 2 the desktop pen, which writes over the applications.
//
// See-through by shape: the window's bounding shape is the visible panels and
// pop-ups plus the visible ink pixels (kept up to date per ink segment), its
// input shape the panels and pop-ups only. In Tag 2 the hook reports every
// pointer contact elsewhere as WM_HOOK_MOUSE* messages, which TDeskPen judges
// (desk_pen.h). Main thread only.
#include <QImage>
#include <QRegion>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>

#include "platform/form.h"
#include "toolwindows/desk_pen.h"

class QSlider;
class TPngImageButton;
class TSmoothPen;

// Sent (wParam the window's handle, lParam 1) to the pointer program's window
// when the desktop pen starts and ends.
constexpr UINT WM_DESKPEN_WINDOW = 0x07E9;
// Posted by the window to itself when a region was captured.
constexpr UINT WM_REGION_CAPTURED = 0x046D;

// Ink pixels with at least this alpha belong to the window's visible shape.
constexpr int InkShapeAlpha = 128;

class TfrmWinMode : public TForm, private TDeskPenPorts {
    Q_OBJECT
    Q_PROPERTY(int Tag READ Tag)
public:
    // Tag: 1 window mode, 2 desktop pen. Starts the four desktop lists empty.
    explicit TfrmWinMode(int Tag);
    ~TfrmWinMode() override;

    int Tag() const { return tag_; }

    // Called by the board after it placed the window (hook, cursors, layout).
    void FormSetting();
    // The desktop-pen layout (all seven tools) and the window-mode layout.
    Q_INVOKABLE void AlignBtnsForInteligent();
    Q_INVOKABLE void AlignBtnsForWinMode();

    // The ink drawn over the desktop, in window (= screen) pixels; transparent
    // where the desktop shows.
    const QImage &InkLayer() const { return ink_; }
    // The window's visible shape (panels, pop-ups, eraser, ink) and the part
    // that takes input (panels and shown pop-ups), in window pixels.
    QRegion ShapeRegion() const { return PanelsRegion(true) + inkShape_; }
    QRegion InputRegion() const { return PanelsRegion(true); }
    TDeskPen &DeskPen() { return desk_; }

    // The region picker of a region capture: returns the picker's ModalResult
    // (1 OK with the rectangle in picture, 2 right button). By default a
    // TCaptureRectForm; tests put their own.
    std::function<int(QImage &picture)> PickRegion;

    QTimer *tmrTopMost = nullptr;  // started by the board after set-up
    QTimer *tmrMouseWait = nullptr;
    QTimer *tmrCheckDblclick = nullptr;
    QTimer *tmrSelCapture = nullptr;

    QWidget *pnlToolL = nullptr;
    QWidget *pnlToolR = nullptr;
    QWidget *pnlColor = nullptr;
    QWidget *pnlPenWidth = nullptr;
    QWidget *pnlEraser = nullptr;
    QSlider *trPenWidth = nullptr;
    TPngImageButton *btnColorL = nullptr, *btnPenWidthL = nullptr, *btnEraserL = nullptr, *btnEraseAllL = nullptr,
                    *btnCaptureL = nullptr, *btnSelCaptureL = nullptr, *btnRestoreL = nullptr;
    TPngImageButton *btnColorR = nullptr, *btnPenWidthR = nullptr, *btnEraserR = nullptr, *btnEraseAllR = nullptr,
                    *btnCaptureR = nullptr, *btnSelCaptureR = nullptr, *btnRestoreR = nullptr;
    // PngImageButton1 .. PngImageButton16 of pnlColor.
    std::array<TPngImageButton *, 16> ColorButtons{};

    uint32_t FPenColor() const { return desk_.FPenColor; }
    int FPenWidth() const { return desk_.FPenWidth; }
    bool EraserMode = false;
    bool bShowMessageBox = false;
    QImage SelCaptureBmp;

    // Tool handlers (win_mode_tools.cpp).
    void btnColorLClick();
    void btnColorRClick();
    void PngImageButton1Click(TPngImageButton *Sender);
    void btnPenWidthLClick();
    void btnPenWidthRClick();
    void trPenWidthChangedValue(int Value);
    void btnEraserLClick();
    void btnEraseAllRClick();
    void btnCaptureRClick();
    void btnSelCaptureRClick();
    void btnRestoreRClick();
    void SelectPenColor(uint32_t Color);
    void SelectPenWidth(int Width);
    void ShowEraserState(bool On);
    // A press on a panel's skin opens it.
    void Image1MouseDown();
    void Image2MouseDown();

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    void FormCreate();
    void MakePanels();
    void MakePopups();
    void FormClose();
    void CloseFromUser();
    void BackToBoard();
    void tmrTopMostTimer();
    void WMHookMouse(TMessage &m);
    void WMRegionCaptured(TMessage &m);
    void SaveAndInsertRegion();
    void RunRegionCapture();
    void PickAfterHide();
    void RegionCaptureCancelled();
    void PlaceFullScreen();
    void PlaceTools(bool penTools, int captureTop, int selCaptureTop, int restoreTop);
    QSize WorkingSize() const;
    void CollapseBoth();
    void PlaceColorPopup(bool right);
    void PlacePenWidthPopup(bool right);
    QString PenCursorFile();
    static int DefaultPickRegion(QImage &picture);

    QRegion PanelsRegion(bool withEraser) const;
    bool OverPanels(QPoint global) const;
    // Sends both shapes to the window system (after panels moved or showed).
    void UpdateShapes();
    // Ink and eraser changes reach the window system at most once a frame:
    // each shape change costs the server a pass over the whole shape.
    void ScheduleShapes(const QRegion &changed, bool whole);
    void FlushShapes();
    // Ink changed inside dirty: the ink shape is recomputed there only.
    void InkChanged(const QRect &dirty);
    void ClearInk(const QRegion &area);

    // TDeskPenPorts
    uint32_t GetTickCount() override;
    void SetCursorPos(int X, int Y) override;
    void SendMouseButton(bool Down) override;
    void ShowPenCursors() override;
    void ShowSystemCursors() override;
    void EnableMouseWait(bool On) override;
    void EnableCheckDblclick(bool On) override;
    void CollapsePanels() override;
    void InkDown(int X, int Y, uint32_t Color, int Width) override;
    void InkMove(int X, int Y) override;
    void EraserDown(int X, int Y) override;
    void EraserMove(int X, int Y) override;
    void EraserUp(int X, int Y) override;
    void CentreEraser(int X, int Y);

    int tag_ = 1;
    QImage ink_;
    QRegion inkShape_;
    QRegion shapeChanged_;     // bounding shape to send again there
    bool shapeWhole_ = false;  // both shapes to send whole
    QTimer *shapeTimer_ = nullptr;
    TDeskPen desk_{*this};
    std::unique_ptr<TSmoothPen> SmoothPen;
    QPoint eraserLast_;
    QString penCursorFile_;
    bool closing_ = false;  // FormClose ran
};

// The desktop window while the desktop mode is on; null otherwise. Never owned here.
extern TfrmWinMode *frmWinMode;
