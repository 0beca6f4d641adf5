#pragma once
// The board window and application main form. Its members are spread over
// canvas_*.cpp by concern: life cycle, configuration file, language and
// captions, window messages, tool bars, tool state.
#include <QAction>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QScrollArea>
#include <QTimer>
#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "foundation/event43.h"
#include "foundation/spline.h"
#include "foundation/stroke_raster.h"
#include "foundation/types.h"
#include "platform/form.h"
#include "platform/periodic_timer.h"
#include "platform/zip_archive.h"
#include "toolwindows/board_access.h"
#include "toolwindows/main_menu.h"
#include "toolwindows/navi.h"
#include "toolwindows/png_button.h"

class QCursor;
class QPainter;
class QRegion;
struct THitEntry;
class QPainterPath;
class QTouchEvent;
class QTabletEvent;
class QTransform;
class TBoardCache;
struct TConfigValues;
struct TGalleryHost;
struct TNoteListHost;
class TPageGrid;
class TSmoothPen;
class TMenuStrip;
// Runs Program with Args (no shell), output and errors merged into Output,
// no input; the window stays responsive meanwhile. The exit code; -1 when it
// could not start, -2 when it was ended after TimeoutMs, -3 when it crashed.
int RunCommandAndWait(const QString &Program, const QStringList &Args, QString *Output, int TimeoutMs);

class TfrmCanvas;
class TVideoCap;
class TTabletPen;

// The paint box of the board: shows the canvas's MemBMP.
class TBoardPaintBox : public QWidget {
    Q_OBJECT
public:
    explicit TBoardPaintBox(TfrmCanvas *canvas, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    bool event(QEvent *e) override;  // touch events go to WMTouch

private:
    TfrmCanvas *canvas_ = nullptr;
};

// The buttons held during a mouse event, and whether the system made the
// event from a touch contact.
struct TShiftState {
    Qt::MouseButtons Buttons;
    bool Touch = false;
    Qt::KeyboardModifiers Modifiers = Qt::NoModifier;
};

// What WriteConfig takes from the canvas besides Info and the globals.
struct TConfigCanvasState {
    int FloatingLeft = 0, FloatingTop = 0;  // the floating main ring's position
    TToolPosition ToolPosition = fpNone;
    bool GestureChecked = false;  // the canvas's own gesture menu item
};

class TfrmCanvas : public TForm, public TBoardAccess, public TMainMenuItems {
    Q_OBJECT
public:
    TfrmCanvas();
    ~TfrmCanvas() override;

    // --- components ---
    QScrollArea *ScrollBox1 = nullptr;
    TBoardPaintBox *pb = nullptr;
    QWidget *pnlTopBottom = nullptr;
    QWidget *pnlLeftRight = nullptr;
    QWidget *pnlMulti = nullptr;
    std::array<QWidget *, 4> pnlUser{};  // pnlUser1 .. pnlUser4
    QLabel *img1 = nullptr;
    QLabel *img2 = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *Image2 = nullptr;
    std::array<QLabel *, 4> ImageUser{};     // Image3 .. Image6: user panel backgrounds
    std::array<QLabel *, 4> ImageSection{};  // Image8 .. Image11: user sub-panel backgrounds
    // Horizontal bar and its "LR" twins on the vertical bar.
    TPngImageButton *btnPaper = nullptr;
    TPngImageButton *btnSwapMode = nullptr;
    TPngImageButton *btnColor = nullptr;
    TPngImageButton *btnWidth = nullptr;
    TPngImageButton *btnPenTrans = nullptr;
    TPngImageButton *btnFigure = nullptr;
    TPngImageButton *btnEraser = nullptr;
    TPngImageButton *btnPrev = nullptr;
    TPngImageButton *btnNext = nullptr;
    TPngImageButton *btnSelect = nullptr;
    TPngImageButton *btnPaperList = nullptr;
    TPngImageButton *btnZoom = nullptr;
    TPngImageButton *btnUndo = nullptr;
    TPngImageButton *btnRedo = nullptr;
    TPngImageButton *btnRec = nullptr;
    TPngImageButton *btnStop = nullptr;
    TPngImageButton *btnViewVideo = nullptr;
    TPngImageButton *btnPaperLR = nullptr;
    TPngImageButton *btnSwapModeLR = nullptr;
    TPngImageButton *btnColorLR = nullptr;
    TPngImageButton *btnWidthLR = nullptr;
    TPngImageButton *btnPenTransLR = nullptr;
    TPngImageButton *btnFigureLR = nullptr;
    TPngImageButton *btnEraserLR = nullptr;
    TPngImageButton *btnPrevLR = nullptr;
    TPngImageButton *btnNextLR = nullptr;
    TPngImageButton *btnSelectLR = nullptr;
    TPngImageButton *btnPaperListLR = nullptr;
    TPngImageButton *btnZoomLR = nullptr;
    TPngImageButton *btnUndoLR = nullptr;
    TPngImageButton *btnRedoLR = nullptr;
    TPngImageButton *btnRecLR = nullptr;
    TPngImageButton *btnStopLR = nullptr;
    TPngImageButton *btnViewVideoLR = nullptr;
    // The arrows that open the drop-down strips, and their twins.
    TPngImageButton *btnNoteUp = nullptr;
    TPngImageButton *btnSwapModeUp = nullptr;
    TPngImageButton *btnColorUp = nullptr;
    TPngImageButton *btnPenWidthUp = nullptr;
    TPngImageButton *btnFigureUp = nullptr;
    TPngImageButton *btnEraserUp = nullptr;
    TPngImageButton *btnSelUp = nullptr;
    TPngImageButton *btnZoomUp = nullptr;
    TPngImageButton *btnNoteUpLR = nullptr;
    TPngImageButton *btnSwapModeUpLR = nullptr;
    TPngImageButton *btnColorUpLR = nullptr;
    TPngImageButton *btnPenWidthUpLR = nullptr;
    TPngImageButton *btnFigureUpLR = nullptr;
    TPngImageButton *btnEraserUpLR = nullptr;
    TPngImageButton *btnSelUpLR = nullptr;
    TPngImageButton *btnZoomUpLR = nullptr;
    // Multi-user panels, users 1..4.
    std::array<TPngImageButton *, 4> btnColorUser{};
    std::array<TPngImageButton *, 4> btnPenWidthUser{};
    std::array<TPngImageButton *, 4> btnFigureUser{};
    std::array<TPngImageButton *, 4> btnFigureUserUp{};
    std::array<TPngImageButton *, 4> btnEraserUser{};
    std::array<TPngImageButton *, 4> btnRectEraserUser{};
    std::array<QWidget *, 4> pnlUserSub{};  // pnlUser1Sub .. pnlUser4Sub
    std::array<QWidget *, 3> pnlSection{};  // 1-pixel lines between the zones
    QWidget *pnlLeftReturnSingle = nullptr;
    QWidget *pnlRightReturnSingle = nullptr;
    TPngImageButton *btnLeftReturnSingle = nullptr;
    TPngImageButton *btnRightReturnSingle = nullptr;

    // --- multi-user mode (canvas_multi.cpp); users are 1..4, arrays from 0 ---
    // The stroke a pointer slot draws in the mode, with the tool its user had at the press.
    struct TMultiSlot {
        TEventKind Kind = ekFree;
        uint32_t Color = 0;
        int Width = 1;
        bool Drawing = false;
    };
    int UserCount = 2;
    std::array<QRect, 4> UserZones{};  // screen pixels; empty for users beyond UserCount
    std::array<TEventKind, 4> UserEventKinds{ekFree, ekFree, ekFree, ekFree};
    std::array<int, 4> UserPenWidths{1, 1, 1, 1};
    // Colour, width, figure, figure arrow, erase-all, area eraser, each for users 1..4.
    std::array<QRect, 24> UserButtonRects{};
    std::array<TMultiSlot, SlotCount> MultiSlots{};
    // Panel lefts and width, zones and separator columns for W x H and Users 2..4.
    struct TMultiLayout {
        int P = 0;                       // panel width
        std::array<int, 4> PanelLeft{};  // -1: no panel
        std::array<QRect, 4> Zones{};
        std::array<int, 3> Separators{-1, -1, -1};  // x of each separator; -1 hidden
    };
    static TMultiLayout ComputeMultiLayout(int W, int H, int Users);
    uint32_t UserPenColor(int N) const { return userPenColors_[size_t(std::clamp(N, 1, 4) - 1)]; }
    void SetUserPenColor(int N, uint32_t c);
    void ComputeUserButtonRects();
    // Strip buttons of a user panel: colour, width, figure and its arrow.
    void UserStripButtonClick(TPngImageButton *Btn);
    void btnEraserUser1Click(TPngImageButton *Sender);
    void btnRectEraserUserClick(int N);
    void ChangeMultiPenKind(TPngImageButton *Btn, int Kind, int SelectorKind);
    void ChangeMultiUserEraser(TPngImageButton *Btn, int Kind, int SelectorKind);
    void ChangeUserPenWidthRes(TPngImageButton *Btn, int iPenWidth);
    void UserStripClick(int Kind, int Tag) override;
    void CloseUserStrip(int N);
    void btnLeftReturnSingleClick();
    // Pen-down hit tests; Screen in screen pixels.
    void HitUserPanelButton(QPoint Screen);
    bool AnyMultiSlotDrawing() const;

    QMenu *pm1 = nullptr;  // the program menu (TMainMenuItems)
    QMenu *mnuPopup = nullptr;
    QAction *mnuCut = nullptr;
    QAction *mnuCopy = nullptr;
    QAction *mnuPaste = nullptr;
    QAction *mnuDelete = nullptr;
    QAction *mnuSelectAll = nullptr;
    QAction *mnuBtF = nullptr;
    QAction *mnuBF = nullptr;
    QAction *mnuSB = nullptr;
    QAction *mnuStB = nullptr;
    QAction *mnuGroup = nullptr;
    QAction *mnuUngroup = nullptr;
    QAction *mnuReset = nullptr;
    QTimer *tmrBtn = nullptr;
    QTimer *tmrRec = nullptr;
    QTimer *tmrGesture = nullptr;
    QTimer *tmrGesture2 = nullptr;
    QTimer *tmrRect = nullptr;

    // --- shared fields ---
    int trNum = -1;
    std::array<int, SlotCount> VTouchIndex{};
    bool bMouseDrawing = false;
    int OldFormWidth = 0, OldFormHeight = 0;
    QImage MemBMP, BackBmp;
    std::unique_ptr<TTabletPen> TabletPen;
    bool FirstShow = true;
    HWND DriverHandle = 0;

    // --- what the tool windows use (TBoardAccess) ---
    HWND Handle() const override { return TForm::Handle(); }
    bool FirstShowPending() const override { return FirstShow; }
    // Closing from the floating ring (canvas_rings.cpp).
    void SaveRunningRecording() override;
    bool AskSaveOnClose() override { return ConfirmSave(true); }
    void CloseBoard() override;
    // Where the floating ring starts: the stored place, or (screen width -
    // 239, 27) when a ring there would lie wholly off the virtual desktop.
    static QPoint FloatingStartPlace(QPoint stored, QSize ring, const QRect &virtualDesktop, int screenWidth);

    // --- properties ---
    TToolPosition ToolPosition() const override { return FToolPosition; }
    void SetToolPosition(TToolPosition p);
    int CurrNote() const override { return FCurrNote; }
    void SetCurrNote(int n);
    TClassState ClassState() const override { return FClassState; }
    void SetClassState(TClassState s) override;
    // Returns at once: the capture ends on the message loop (CaptureRunning, canvas_capture.cpp).
    void DoCapture(bool bDrawPen) override;
    void SetSelCaptured(bool Value) override { SelCaptured = Value; }
    int TopBottomBarHeight() const override;
    void EnableOverlayCommands(bool Enable) override;
    bool SelCaptured = false;  // a captured region waits to be selected on the board
    TRecState RecState() const override { return FRecState; }
    void SetRecState(TRecState s);
    float BGScale() const { return FBGScale; }
    void SetBGScale(float s);

    // --- life cycle (canvas_lifecycle.cpp) ---
    void FormCreate();
    void FormShow();
    bool FormCloseQuery();
    void FormClose();
    void CanvasTeardown();
    void StartUpContinue();
    // --- update check (canvas_update.cpp) ---
    // Starts the updater once, when the user accepted an update; callers call
    // it only when the close goes ahead.
    void StartAcceptedUpdate();
    // One check on the built-in server; nothing while a check runs.
    void StartUpdateCheck();
    // The second step of a check on a chosen server: line UpdateServerIndex
    // of ServerList.dat (-1 is stored as 0); no list, no such line or an
    // address that may not be used starts nothing.
    void WMServerListReady(TMessage &Message);
    bool updaterStarted_ = false;
    // The board's size: the whole desktop with UseDual and several monitors, else the screen.
    static QRect BoardScreenRect();

    // --- configuration file (canvas_config.cpp) ---
    static QString SettingsFolder();  // <documents>/Scrivo/
    static QString ConfigFileName();  // SettingsFolder() + "Config.ini"
    static void ReadConfig();
    static void WriteConfigValues(const TConfigCanvasState &state);
    void WriteConfig();

    // --- language and captions (canvas_language.cpp) ---
    void SetMenuCaptions();
    void RefreshButtonHints();
    // Message box "Scrivo": DlgType 16/32/48/64, ButtonType 0 OK, 1 OK/Cancel,
    // 3 Yes/No/Cancel, 4 Yes/No; returns 1 OK, 2 Cancel, 6 Yes, 7 No.
    int DisplayMsg(const QString &Msg, int DlgType, int ButtonType) override;
    void mnuKORClick(QAction *item);

    // --- window messages (canvas_messages.cpp) ---
    void RegisterMessageHandlers();
    void WMCopyData(TMessage &m);
    void WMBoardWindow(TMessage &m);
    void WMPlayerClosed(TMessage &m);
    // Announces the board to the sibling pointer program (lParam 0).
    void AnnounceBoardWindow(HWND target);
    // Qt's window activation of the board gives WM_ACTIVATE (wParam 1 active,
    // 0 inactive); the application's state gives WM_ACTIVATEAPP (1 when it
    // becomes active, 0 when it stops being so).
    void WMActivate(TMessage &m);
    void WMActivateApp(TMessage &m);
    void WMDisplayChange(TMessage &m);
    // cdOpenFile: a ".vpj" opened after the save question. Refused while the
    // board is busy (BoardBusy).
    void OpenHandedOverFile(const QString &Path);
    // cdPrintStarted: back to the board and the TIFF import window waiting.
    // While the board is busy it waits for the board to be free.
    void PrintStarted();
    // Fills in what the TIFF import window needs of the board (canvas_vprinter.cpp).
    void ConnectTiffImport();
    // A recording runs or is paused, a stroke is under way or a modal dialog is open.
    bool BoardBusy() const;
    // The Tag of the desktop window (frmWinMode): 1 window mode, 2 desktop
    // pen; 0 when there is none.
    int DeskWindowTag() const;
    QTimer *tmrPrintStarted = nullptr;  // re-checks a print start the board could not take yet

    // --- display changes (canvas_resize.cpp) ---
    // The screen the board is to fill after a display change. Tests replace it
    // (the X server cannot change its size); empty restores the default,
    // BoardScreenRect().
    static std::function<QRect()> NewScreenRect;
    static QRect NewScreen();
    // Qt's screen signals start tmrDisplayChange; when it runs out, one
    // WM_DISPLAYCHANGE goes to the board per burst.
    void WatchScreens();
    QTimer *tmrDisplayChange = nullptr;
    // Relayout for the screen NewScreenRect gives. Page images of the old
    // board size (or as wide and taller) are scaled to the new size; objects
    // keep their own note size and follow. Everything is written aside first
    // and put in place only when all of it succeeded; a stroke under way
    // defers the relayout until it ends.
    void ResizeToScreen();

    // --- tool bars and pictures (canvas_toolbars.cpp) ---
    void SetButtonImages(TPngImageButton *b, const QString &normal, const QString &hover, const QString &disabled,
                         const QString &pressed);
    void ChangePenWidthRes() override;
    void ChangeUpBtnRes();
    void HideFloatingRings();
    // The floating main ring below (SetFormFloat) or above (UnSetFormFloat)
    // the dialogs and windows the board opens; only in fpFloating.
    void SetFormFloat();
    void UnSetFormFloat();
    // No task bar to hide here: offered and harmless.
    void HideTaskBar() {}
    void ShowTaskBar() {}
    // Position commands of the program menus; leaving fpFloating stores the
    // ring's place in Info.FloatingX/Y.
    void mnuBottomClick();
    void mnuTopClick();
    void mnuLeftClick();
    void mnuRightClick();
    void mnuFloatingClick();
    // Wires the program menu items of pm1 or the floating main ring.
    void ConnectProgramMenus(TMainMenuItems &items);

    // --- docked tool-bar buttons and their drop-down strips (canvas_toolbuttons.cpp) ---
    TPngImageButton *ClickedBtn = nullptr;  // last grouped button pressed with the left button
    bool bBtnClick = false;                 // the long press opened the strip for this press
    // Press and release of the grouped buttons (left button only; nothing while a slot draws).
    void btnPaperMouseDown(QObject *Sender, Qt::MouseButton Button);
    void btnPaperLRMouseDown(QObject *Sender, Qt::MouseButton Button);
    void btnPaperMouseUp(QObject *Sender, Qt::MouseButton Button);
    void btnPaperLRMouseUp(QObject *Sender, Qt::MouseButton Button);
    // 300 ms after a press: the group's strip.
    void tmrBtnTimer();
    // Drop arrows: the strip at once. btnNoteUpClick opens the kind of the arrow's Tag.
    void btnNoteUpClick(QObject *Sender);
    void btnNoteUpLRClick(QObject *Sender);
    void btnColorUpLRClick(QObject *Sender);
    void btnFigureUpLRClick(QObject *Sender);
    void btnEraserUpLRClick(QObject *Sender);
    void btnZoomUpLRClick(QObject *Sender);
    void btnSelUpLRClick(QObject *Sender);
    void btnSwapModeUpLRClick(QObject *Sender);
    void btnPenWidthUpClick(QObject *Sender);
    void btnColorClick(QObject * /*Sender*/) {}
    void btnPaperListMouseUp(QObject * /*Sender*/) {}
    // Tag 1 zoom in, 2 zoom out, 3 the zoom rectangle tool; asks no drawing check.
    void btnZoomClick(QObject *Sender);
    // ChangeEraser (Tag); asks no drawing check.
    void btnEraserClick(QObject *Sender);
    // The program menu pm1 at the mouse cursor.
    void img1Click(QObject *Sender);

    // --- tool state (canvas_toolstate.cpp) ---
    TEventKind EventKind() const override { return FEventKind; }
    // Stores the tool and shows it: pb's cursor, the docked pair of its group,
    // the rings' Down flags and the floating main ring's centre picture.
    void SetEventKind(TEventKind k) override;
    uint32_t PenColor() const override { return FPenColor; }
    // Ends by re-selecting the drawing tool (btnFigureClick).
    void SetPenColor(uint32_t c) override;
    TPenTransparency PenTrans() const override { return FPenTrans; }
    void SetPenTrans(TPenTransparency t) override;
    void ChangePenKind(int Kind) override;
    void ChangeEraser(int Kind) override;
    void SetSelect(int Kind) override;
    void btnFigureClick(QObject *Sender) override;
    // Docked bar clicks; nothing while a pointer slot draws.
    void btnPenTransClick(QObject *Sender);
    void btnPenTransLRClick(QObject *Sender);
    void btnSelectClick(QObject *Sender);
    // Erases the page's objects and returns to a drawing tool.
    void EraseWholePage();
    // Inactive pictures of the grouped docked buttons, from each button's Tag.
    void ResetFigureButton();
    void ResetEraserButton();
    void ResetZoomButton();
    void ResetSelectButton();
    // Clear the Down flags of the floating rings.
    void ReleaseFigureRing();
    void ReleaseEraserRing();
    void ReleaseZoomRectButton();
    void ReleaseColorRing();

    // --- board bitmaps and zoom (canvas_board.cpp) ---
    QRect BoardRect;  // the board at 100 %: (0, 0, width, height)
    TEventKind SavedEventKind = ekNone;
    // Zoom command: 1 in, 2 out, 3 rectangle tool, 4 100 %, 5/6/7 200/300/400 %;
    // other values only reload the hints.
    void SetZoom(int Kind) override;
    // True when a board bitmap for factor s can be had (see IsCorrectZoom's body for the caps).
    bool IsCorrectZoom(float s) const;
    void CreateBoardBitmaps();
    // Sizes MemBMP to the area the tool bar leaves free, times BGScale. NoteBColor is not used.
    void SetMemBmp(uint32_t NoteBColor);
    // Binds the per-slot stroke renderers to MemBMP; every stroke in progress is ended.
    void ResetSlotRenderers();
    // Ends every slot's stroke in progress (its up at its last point) while the
    // board bitmap it draws on is still the current one. Called before MemBMP is
    // resized, replaced or freed.
    void EndSlotStrokes();
    int HScrollPos() const;
    int VScrollPos() const;
    // The scroll ranges: the size the scroll box scrolls over.
    int HorzScrollRange() const;
    int VertScrollRange() const;

    // --- board rendering (canvas_render.cpp) ---
    // R in board units (100 %); copies that area of MemBMP to the window.
    void RefreshRect(const QRect &r);
    // Redraw: the current page drawn anew first; then the visible area is
    // copied to the window (Immediate: at once).
    void UpdateCanvas(bool Redraw, bool Immediate);
    // The current page drawn into MemBMP from the recording model: page image,
    // the objects of every slot, logo. DrawBSRect redraws only Area (bitmap
    // pixels) and gives the same pixels there as DrawBS.
    void DrawBS();
    void DrawBSRect(const QRect &Area);
    // The page image EM names, fitted into Bmp on white.
    // Only inside Area when it is given.
    void DrawBackground(QImage &Bmp, const TEventMaster &EM, const QRect &Area = {});
    // One object, if it lies on page NoteIndex (0-based), only inside Area when given.
    void DrawObject(const TEventMaster &EM, QImage &Bmp, int NoteIndex, const QRect &Area = {});
    void DrawLogo(QImage &Bmp, const QRect &Area = {});
    void DrawBackgroundPicture(QImage &Bmp);
    // Appends ED's rotation about the centre of its rectangle on MemBMP to G's transform.
    void DrawRotateObj(const TEventDetail &ED, QPainter &G);
    // The erase walk from LastErasePoint to (X, Y): one Width x Height
    // rectangle per step, added to Path, or else restored from BackBmp into
    // MemBMP (and shown at once when ShowOnScreen). Points gets the corners.
    void EraseAlongLine(int X, int Y, int Width, int Height, std::vector<QRect> *Path, bool ShowOnScreen,
                        std::vector<TPoint> &Points);
    // Click dots: of a recorded stroke, and with the current pen.
    void DrawDetailDot(QImage &Bmp, int X, int Y, const TEventDetail &ED, const TStrokeClip &clip = {});
    // The dot of a click with the tool the slot's stroke began with.
    void DrawPenDot(QImage &Bmp, int X, int Y, int Slot);
    // The outer corners of an arrow head at mp (EArrow) or at dp.
    static void CalcArrow(TPoint dp, TPoint mp, TPoint &Pt1, TPoint &Pt2, bool EArrow);
    // EM's page file (NoteName + ".bmp") is entry NoteIndex of NoteList.
    static bool IsOnPage(const TEventMaster &EM, int NoteIndex);

    // --- free pen strokes (canvas_pen.cpp) ---
    std::array<std::unique_ptr<TSmoothPen>, SlotCount> SmoothPens;
    std::array<TPoint, SlotCount> StrokeMax{}, StrokeMin{};
    std::array<TPoint, SlotCount> TransDownPoints{}, SegmentFrom{};
    std::array<TPoint, 1000> FigurePoints{};
    int FigurePointCount = 0;
    // A finished transparent stroke drawn into MemBMP from its recorded points.
    void CommitTransparentStroke(const TEventDetail &ED, int Slot);

    // --- figures (canvas_shape.cpp) ---
    // ShapeDown/ShapeMove/ShapeUp (declared with the input) show a band per
    // slot and make the figure at the release.
    std::array<TPoint, SlotCount> SegmentTo{};
    // Records the figure from DownPoints[Slot] to LastPoints[Slot] in the
    // slot's lists and draws it into MemBMP. Nothing when the slot is full.
    void CreateShape(TEventKind Kind, int X, int Y, int Slot, int PenWidth, uint32_t PenColor);
    // The bands of the slots' figures in progress, in paint-box pixels.
    void PaintShapeBands(QPainter &p) const;
    // After a mouse release: when slot 0 gained a master since MastersBefore,
    // that master goes onto UndoList and the undo buttons are enabled.
    void PushUndoIfRecorded(int MastersBefore);

    // --- pointer input (canvas_input.cpp) ---
    // X, Y in paint-box (board) pixels.
    void pbMouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y);
    void pbMouseMove(TShiftState Shift, int X, int Y);
    void pbMouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y);
    // Touch contacts on the paint box; false when the event is passed on (mouse synthesis).
    bool WMTouch(QTouchEvent &e);
    // WM_DEVICE_PENn: wParam the screen point (X high word, Y low word), lParam the action.
    void WMDevicePen(int Pen, TMessage &m);
    // Action 50 down, 10 move, 60 up; only the drawing kinds act.
    void PointerDispatch(TPoint P, int Action, int Slot);
    void PointerDispatchMulti(TPoint P, int Action, int Slot);
    void AddRect_Move(int X, int Y);
    // Stroke operations of the tools (X, Y board pixels).
    void PenDown(int X, int Y, TEventKind Kind, int Slot, int PenWidth, uint32_t PenColor);
    void PenMove(int X, int Y, TEventKind Kind, int Slot);
    void PenUp(int X, int Y, TEventKind Kind, int Slot, int PenWidth);
    void BrushDown(int X, int Y, TEventKind Kind, int Slot, int PenWidth, uint32_t PenColor);
    void BrushMove(int X, int Y, TEventKind Kind, int Slot);
    void BrushUp(int X, int Y, TEventKind Kind, int Slot, int PenWidth);
    void ShapeDown(int X, int Y, TEventKind Kind, int Slot);
    void ShapeMove(int X, int Y, TEventKind Kind, int Slot);
    void ShapeUp(int X, int Y, TEventKind Kind, int Slot, int PenWidth, uint32_t PenColor);

    // --- selection, frame and drags (canvas_select.cpp, canvas_frame.cpp, canvas_drag.cpp) ---
    // Board coordinates are MemBMP pixels; note coordinates are an object's
    // NoteWidth x NoteHeight. The selection is SelEMList.
    TEventMaster *TempSelObj = nullptr;
    TPoint OldPt;  // where the current drag began (board)
    TAppDragMode FDragMode = dmNone;
    // Group outlines (board): as last drawn unrotated, as shown, at the start of a move.
    std::array<TPoint, 4> oSelsObjPts{}, mSelsObjPts{}, tmpSelsObjPts{};
    std::array<TRectF, 11> Trackers{};  // the group's hit rectangles, trackers 1..11
    float RotateAngle = 0;              // the group's angle in the current rotate drag
    float RotateAngle2 = 0;             // the group angle already applied to the objects
    float PendingAngle = 0;             // the last single-object rotate step or pinch
    TPoint NotePointToScreen(TPoint P, int NoteWidth, int NoteHeight) const;
    TPointF NotePointFToScreen(TPointF P, int NoteWidth, int NoteHeight) const;
    TPoint ScreenPointToNote(TPoint P, int NoteWidth, int NoteHeight) const;
    TPointF ScreenPointFToNote(TPointF P, int NoteWidth, int NoteHeight) const;
    // True when EM is a drawable object of the current page whose detail is not deleted.
    bool IsVisibleObject(const TEventMaster *EM);
    // The topmost visible object under the board point, or nullptr.
    TEventMaster *FindObjectAt(int X, int Y);
    // Every visible object the rectangle P1-P2 (board) touches: selected, or erased.
    void ApplyAreaRect(TPoint P1, TPoint P2, bool Select);
    // Adds the visible members of EM's group (slot 0) to the selection.
    void AddSelGroupedEM(TEventMaster *EM);
    void mnuSelectAllClick();
    void SelectAllForMoveAll();
    void ClearSelObjs();
    void PrepareRubberPen();
    // The select tool's press, hover and release (slot 0, board pixels).
    void SelectDown(TShiftState Shift, int X, int Y);
    void SelectDragStep(int X, int Y);
    void SelectUp(int X, int Y);
    // Frame and trackers, painted over the board on pb (never into MemBMP).
    void DrawSelectionFrame(QPainter &p);
    bool HitTestTrackers(int X, int Y);
    static bool PtInTracker(const TRectF &R, TPointF P);
    static QCursor TrackerCursors(int Number);  // the hover cursor of tracker 1..11
    // Shows the drag outline of the selection (single: ModifyRPts; group:
    // mSelsObjPts) until HideSelectionOutline.
    void DrawSelectionOutline();
    void HideSelectionOutline();
    // Everything painted over the board: rubber band, outline, frame.
    void PaintOverlays(QPainter &p);
    // Drag steps and commits.
    void MoveSelectionOutline(int X, int Y);
    void ResizeSelectionOutline(int X, int Y);
    void RotateSelectionOutline(int X, int Y);
    void FinishMove(int X, int Y);
    void FinishResize();
    void FinishRotate(int X, int Y);
    void FinishGestureTransform();
    void CommitSelectionOutline();
    void MoveAllStep(int X, int Y, bool Final);
    // Draws the page's objects once into layers, so that the steps of a
    // move-all drag shift the moving layer over the page instead of redrawing.
    void PrepareMoveAllPreview();
    void mnuResetClick();
    bool IsDotStroke();
    static float PointerAngle(TPointF C, int X, int Y);
    // PointerAngle with the snaps to 0, 90, 180 and 270 degrees.
    static float SnappedPointerAngle(TPointF C, int X, int Y);
    // --- edit snapshots (canvas_snapshot.cpp) ---
    // After an edit of existing objects (Kind ekDel or ekDelAll): appends a
    // marker master to slot 0 and one TModifyEvent per undeleted drawable object
    // of the current page (slots 0..9, each list in order) to ModifyEventList[0].
    // Nothing when slot 0 is full. Main thread.
    void RecordEditSnapshot(TEventKind Kind);

    // --- commands whose windows come later: least bodies (canvas_commands.cpp) ---
    void DocumentPrint() override;  // document import (canvas_import.cpp)
    // Makes a page from a picture file, appended to the page lists; its name
    // ('' when the picture cannot be read or the page not written).
    QString ImportPage(const QString &Filename);
    // Renames every entry of Dir after its last-write time, in that order; the count.
    int SortFile(const QString &Dir);
    // Prints a picture to the virtual printer; false on any failure.
    bool PrintImageToVirtualPrinter(const QString &Filename);
    // Save Note: the current page or all pages as pictures or one PDF.
    void mnuSaveNoteClick();
    // Writes cached page NoteCount (from 1) to Filename as BMP, JPEG or PNG by
    // its extension, through a temporary name renamed on success; false when
    // nothing was written (another extension, an unreadable page, a write error).
    bool SaveNote(int NoteCount, const QString &Filename);
    // The console interpreter that joins single-page PDFs.
    QString GsProgram = QStringLiteral("gs");
    void mnuPrintNoteClick();
    void mnuMultiUser2Click(QAction *Item);

    // --- the page list and the clip-art browser (canvas_pages_ui.cpp) ---
    // Opens the clip-art browser (made once, kept for the board's life).
    void OpenClipart() override;
    // Closes the clip-art browser when it shows, setting GalleryWasOpen.
    void PutGalleryAway();
    // The page list, modal; nothing while a stroke is under way.
    void btnPaperListClick(QObject *Sender) override;
    // What the two windows use of the board.
    TNoteListHost NoteListHost();
    TGalleryHost GalleryHost();
    // Places the picture file as an image object with its top-left at (X, Y)
    // (MemBMP pixels) and selects it, leaving the select tool on; false when
    // nothing was placed.
    bool PlaceClipArt(const QString &Filename, int X, int Y);

    // --- overlay windows (canvas_overlays.cpp) ---
    // Spotlight and curtain: shown over the board's free area; the four
    // spotlight and curtain commands are disabled until the window closes.
    void mnuSpotlightClick();
    void mnuWarpScreenClick();
    void PlaceSpotWindow();
    void PlaceWarpWindow();
    // Closes the spotlight and the curtain where shown (clearing SpotWasOpen, WarpWasOpen).
    void CloseOverlayWindows();
    void mnuVkClick();  // the on-screen keyboard; a message when it cannot start
    void mnuSendFileClick();

    // --- application modes (canvas_modes.cpp) ---
    // SetClassState (declared with the properties) switches between the board
    // (csNoteDraw) and the desktop mode (csWinMode); other states are only stored.
    // Kind 1 window mode, 2 desktop pen: the desktop-mode buttons show that
    // kind (other kinds keep their pictures), both Tags take it, then the toggle.
    void SetWindowMode(int Mode) override;
    // The toggle: the board enters the desktop mode, the desktop mode returns
    // to the board; nothing in the other states.
    void btnSwapModeClick(QObject *Sender);
    bool ViewPreviewVideo = false;  // the camera preview was hidden for the desktop mode

    // --- desktop capture (canvas_capture.cpp) ---
    // The screen at (0, 0) of MemBMP's size with a grey frame becomes MemBMP
    // and BackBmp and a new page file in WorkDir (no logo; MemBMP gets it).
    // Returns the file's name, '' when the screen cannot be had or the file
    // not written.
    QString DesktopCapture();
    // Burns the desktop strokes (DeskEventMasters and their lists, screen
    // pixels) into MemBMP: pen strokes smoothed and drawn in their colour,
    // eraser tracks restoring BackBmp. Deleted strokes and strokes without an
    // up point are not drawn. The lists are left as they are.
    void BurnDeskStrokes();
    // True from DoCapture until the board is back with the new page.
    bool CaptureRunning() const { return captureRunning_; }

    // --- the settings dialog (canvas_settings.cpp) ---
    // Fills the dialog from Info, shows it modally and, on OK, copies it back
    // and applies the page look, the tool-bar position and the update check.
    // A server index of -1 is stored as 0 even when the dialog is cancelled.
    void mnuConfigClick();
    // mnuConfigClick without its error box: the error text of a failed
    // copy-back, empty otherwise.
    QString RunConfigDialog();
    // The copy-back and what must change at once: page colour, logo and
    // background (pages recoloured, cache rebuilt), the tool-bar position.
    void ApplyConfigValues(const TConfigValues &Shown, const TConfigValues &Edited);
    // RebuildPageCache for 1..5 pages; for more, under the progress window.
    void RebuildPageCacheShown();

    // --- board, pages and document ---
    void ClearList();
    void IgnoreVCNRecording();

    // --- saving projects and contents archives (canvas_save.cpp) ---
    // Starts a new untitled document (empty Filename, one blank page), or an
    // empty titled one that an open fills with the project Filename.
    void PrepareNew(const QString &Filename);
    // Writes the open document as a project (iType 0) or contents (iType 1)
    // archive at Filename (a whole path): members are staged in SaveDir, pages
    // as JPEG, and zipped off the main thread into a temp file beside the
    // target that is renamed over it. On failure the old target is unchanged
    // and the error is shown; SaveDir is emptied again in every case (a failed
    // contents save first keeps the recorded media, see KeepRecordedMedia). Refused
    // (false) while archive work runs. Main thread.
    bool SaveDoc(const QString &Filename, int iType);
    // Save dialog for a project file, then SaveDoc; a saved file becomes the
    // document's file. True when saved.
    bool SaveProjectAs(const QString &Title);
    void mnuSaveClick();
    void mnuSaveasClick();
    void mnuNewClick();
    // Whether the caller may go on (the save question answered).
    bool ConfirmSave(bool ConfirmClose);
    // Progress of the archive work, delivered on the main thread.
    void ZipProgress(scrivo::zip::TZipProgressKind kind, int64_t bytes);
    // True while an archive is written or read: saves, opens, new documents
    // and the close are refused meanwhile.
    bool ArchiveBusy() const { return archiveBusy_; }
    int64_t TotalSize1 = 0;
    int64_t TotalProgress1 = 0;

    // --- opening projects (canvas_open.cpp) ---
    void mnuOpenClick();
    // Opens the project archive FileName. The version gate, the extraction and
    // every check of the archive run before the open document is touched: a
    // refused archive leaves it as it was (with a message, except for the
    // gate's silent refusals). False when not opened.
    bool OpenProject(const QString &FileName);
    // The version gate: reads only "VPJ.dat". True when the archive may be
    // opened; NewName "1" for the older 36-byte event masters. Older formats
    // (classes 1, 2) ask Messages 156 and, on Yes, are upgraded: NewName is
    // then the upgraded archive's path. A version that is no number fails
    // with Error set.
    bool CheckProjectVersion(const QString &Filename, QString &NewName, QString &Error);

    // --- old-project upgrade (canvas_upgrade.cpp) ---
    // Converts a 4.1.18 / 4.2 project into the current format in the upgrade
    // folders below TempDir and packs it as "upgrade_" + its name. NewName is
    // the copy put beside Filename, or, when that copy cannot be written (a
    // read-only folder, or an existing copy the user keeps), the archive in
    // the destination folder, to be opened without a file. Filename is never
    // changed. False with Error set on any failure.
    bool UpgradeOldProject(const QString &Filename, QString &NewName, QString &Error);
    // The five steps, from the extracted old archive (Source) into Dest.
    bool UpgradeEvents(const QString &Source, const QString &Dest, const QString &Filename, QString &Error);
    bool UpgradePoints(const QString &Source, const QString &Dest, QString &Error);
    bool UpgradePages(const QString &Source, const QString &Dest, QString &Error);
    bool UpgradeProjectHeader(const QString &Source, const QString &Dest, QString &Error);
    // The last step also writes the record files of the first two.
    bool UpgradeModifyEvents(const QString &Source, const QString &Dest, const QString &Filename, QString &Error);
    // Extracts every member of Filename into Folder (plain names only, sizes
    // capped); progress as for ZipProgress. Any thread.
    static bool ExtractProject(const QString &Filename, const QString &Folder,
                               const scrivo::zip::TZipProgress &Progress, QString &Error);

    // --- lesson recording (canvas_record.cpp) ---
    // Record, stop and preview buttons of both layouts and of the floating
    // recording bar; nothing while a pointer slot draws. Main thread.
    void btnRecClick(QObject *Sender) override;
    void btnStopClick(QObject *Sender) override;
    void btnViewVideoClick(QObject *Sender) override;
    // Device and profile checks, the confirmation, then AskContentsFile.
    void RequestAudioRecording();
    void RequestVideoRecording();
    // Chooses ContentsFileName (dialog or time stamp in Info.RecFolder), checks
    // that its folder can be written, then starts MediaKind (1 audio, 2 camera).
    void AskContentsFile(int MediaKind);
    void PrepareRecording(int MediaKind);
    void StartAudioRecording();
    void StartVideoRecording();
    // Ends a microphone or camera recording and saves the contents archive.
    void StopRecording();
    // Screen recordings into a video file through the recorder library
    // (canvas_screen_rec.cpp): the checks, the name, the start; the end with
    // the offer to play the video.
    void StartScreenRecording();
    void StopScreenRecording();
    // Finishes a running screen recording before the library is unloaded.
    void EndScreenRecordingOnClose();
    // Ends a camera or microphone recording and saves its contents archive;
    // false when the save failed.
    bool EndRecordingSaved();
    void SetRecButtonsRecording();
    void SetRecButtonsPaused();
    void SetRecButtonsStopped();
    void EnableFileMenus(bool Value);
    // After a failed contents save: moves the recorded media out of SaveDir
    // (beside Filename, else into SettingsFolder()); the path kept, or empty.
    QString KeepRecordedMedia(const QString &Filename);
    // The profile files of the settings, in the program's profile folders.
    static QString AudioProfilePath();
    static QString VideoProfilePath();

    // --- media clock (canvas_clock.cpp) ---
    // Starts the periodic tick (10 ms; 100 ms for a screen recording); throws
    // std::runtime_error(" Error !!") when it cannot.
    void StartMediaClock();
    // Stops the tick, disables tmrRec and erases the time box.
    void StopRecTimer();
    // WM_MEDIA_TICK: MediaPos from the capture's running time while recording.
    void WMMediaTick(TMessage &m);
    // Hours, minutes and seconds of a count of 100-ms ticks.
    static void CounterToClock(int Counter, int &Hours, int &Minutes, int &Seconds);
    void tmrRecTimer();
    void EraseRecClock();
    // The time box over the board, drawn by the paint box while shown.
    void DrawRecClock(QPainter &p);
    uint32_t FTimerID = 0;  // 0: no tick runs
    uint32_t Fms = 0;       // tick period, ms
    int FCounter = -1;      // ticks since the clock started
    QPoint RecClockPos;     // top-left of the 74 x 40 time box, board pixels

    // --- pages and paper templates (canvas_pages.cpp) ---
    // Adds a page of Kind (1 plain, 2 blackboard, 3 music, 4 lined, 5
    // manuscript, 6 graph paper) after the current page and shows it; the page
    // file goes to WorkDir, a page change event to EMList[0]. Other kinds: nothing.
    void LoadNote(int Kind) override;
    void btnPaperClick(QObject *Sender);  // LoadNote(1)
    // Next and previous page; nothing while a stroke is under way, outside
    // csNoteDraw, or past the first or last page.
    void btnNextMouseUp(QObject *Sender) override;
    void btnPrevMouseUp(QObject *Sender) override;
    // Shows page CurrNote from its cached rendering (drawn anew when it has none).
    void LoadCurrNote();
    // Saves MemBMP (at 100 %) as the cached rendering of page iNote (1-based).
    void MemBmpToCache(int iNote);
    // Puts Name after the current page in NoteList and CacheNoteList and saves
    // Bmp as its cached rendering.
    void InsertPageAfterCurrent(const QImage &Bmp, const QString &Name);
    // Every page rendered anew into a fresh cache folder (page file, objects,
    // logo). Throws EWorkAreaError ("Cannot Create Cache Area!") when the folder
    // cannot be made. A page file that cannot be read gives a white page.
    // Progress, when given, is told the number of pages done after each page.
    void RebuildPageCache(const std::function<void(int)> &Progress = {});
    // Refills every plain ("w_") page file with the note colour and background picture.
    void RecolourPlainPages();
    // The page number "CurrNote/count" over the board, painted on the paint box
    // (never into MemBMP); RemoveCurrPaper repaints its corner from MemBMP.
    void WriteCurrPaper(QPainter &p);
    void RemoveCurrPaper();
    // The top-right corner of the page number, in paint-box pixels.
    QPoint CurrPaperAnchor() const;
    void ModifyNoteColor() {}
    void BackBGToMemBmp(int) {}

    // --- images, clip art and backgrounds (canvas_images.cpp) ---
    QString strClipArt;  // the picture the next placement with the tool ekImage uses
    // Places the picture with its top-left at (X, Y) in MemBMP pixels, centred
    // on the screen for (-1, -1), as an ekImage object of the current page;
    // the file is kept in WorkDir and listed in StrDataList. False (nothing
    // recorded) when the file cannot be read or kept.
    bool AddImageFile(int X, int Y, const QString &Filename) override;
    // The picture becomes the current page's file and its cached rendering.
    // False (the page unchanged) when it cannot be read.
    bool ChangeBackground(const QString &Filename);
    // The picture dialog and the question: background of new pages, or image objects.
    void LoadImage() override;
    // LoadImage after the dialog: AsBackground adds a plain page per file with
    // that background; otherwise every file becomes an image object, centred,
    // and the new objects are left selected.
    void PlaceImages(const QStringList &Files, bool AsBackground);

    // --- archive headers (canvas_headers.cpp) ---
    // Copies the logo and background pictures into SaveDir (a failed copy is
    // ignored) and writes SaveDir + "VPJ.dat", a fresh header of the current
    // settings, pages and board. False, with Error set, when it cannot be written.
    bool WriteProjectHeader(QString &Error);
    // Reads WorkDir + "VPJ.dat" into ProjectHeader. False, with Error set and
    // ProjectHeader unchanged, when the file is missing or short.
    bool ReadProjectHeader(QString &Error);
    // Only for iType 1: completes ContentsHeader (its media kind and video size
    // were set when the recording started), copies the logo into SaveDir and
    // writes SaveDir + "VCN.dat". False, with Error set, when it cannot be written.
    bool WriteContentsHeader(int iType, QString &Error);

    // --- project records (canvas_docstore.cpp) ---
    // The per-slot record files (and XML twins) of the open document into
    // SaveDir; archivePath names the archive being made. False with error when
    // a file cannot be written. See canvas/doc_records.h.
    bool WriteEventMasters(int Slot, const QString &archivePath, QString &error);
    bool WriteEventDetails(int Slot, QString &error);
    bool WriteFreePenPoints(int Slot, QString &error);
    bool WriteModifyEvents(int Slot, QString &error);
    bool WriteErasePoints(int Slot, QString &error);
    bool WriteDetailSubs(int Slot, QString &error);
    // The per-slot readers of slots 0..9 from WorkDir, appending to the slot lists.
    bool ReadEventMasters(QString &error);
    bool ReadEventMasters432(QString &error);
    bool ReadEventDetails(QString &error);
    bool ReadFreePenPoints(QString &error);
    bool ReadModifyEvents(QString &error);
    bool ReadErasePoints(QString &error);
    bool ReadDetailSubs(QString &error);
    // "Notes.inx" from the given page list (the saved pages' names) and
    // "StrData.dat" from StrDataList, into SaveDir.
    bool WritePageLists(const QStringList &savedNotes, QString &error);
    // StrDataList and NoteList from WorkDir's "StrData.dat" and "Notes.inx";
    // both are left unchanged unless both files read and every name is plain.
    bool ReadPageLists(QString &error);
    // Loaded geometry to the board at 100 % (BoardRect).
    void RescaleLoadedObjects();

    // --- undo and redo (canvas_undo.cpp) ---
    // Take back / bring back the top of UndoList / RedoList by hiding / showing
    // its object; nothing while a slot draws. The six buttons end matching the stacks.
    void btnUndoClick();
    void btnRedoClick();
    void UpdateUndoButtons();
    void UndoRedoClear();
    // Free every object of the slot lists and the selection; the clipboard.
    void ClearDrawObj();
    void ClearCopyObjs();
    // MemBMP pixels of EM's object on the current page (empty elsewhere), and
    // the redraw of an area from the model, shown at once.
    QRect ObjectArea(const TEventMaster *M);
    void RedrawArea(const QRect &Area);
    void RedrawObjectArea(const TEventMaster *M);
    void DropFromSelection(const TEventMaster *M);

    // --- free eraser (canvas_eraser.cpp) ---
    // Slot 0's mouse; X, Y board pixels. The square is EraserSizeInUse, cut to 1..1000.
    void FreeEraserDown(int X, int Y, TEventKind Kind, int Slot);
    void FreeEraserMove(int X, int Y, TEventKind Kind, int Slot);
    void FreeEraserUp(int X, int Y, TEventKind Kind, int Slot);
    // Appends (once each) the visible objects of the page, images aside, whose
    // drawn ink one of the squares (board pixels) covers.
    // Objects whose detail EventID is in Tied are left out (tied to the stroke already).
    void CollectObjectsUnderEraser(const std::vector<QRect> &Squares, std::vector<TEventMaster *> &List,
                                   const std::unordered_set<uint16_t> *Tied = nullptr);
    static int EraserSquareSize();

    // --- erasing objects (canvas_erase.cpp) ---
    // Hide every erasable object (ekFree .. ekEArrow) of the page; only those
    // whose start point msP lies in destR (a user's zone).
    void EraseAll();
    void EraseAll(const QRect &destR);
    // The selection eraser's press at DownPoints[0].
    void EraseObjectAtPoint();
    void mnuDeleteClick();
    void RemoveFromUndoStacks(const TEventMaster *M);

    // --- clipboard, groups and stacking order (canvas_clipboard.cpp) ---
    void mnuPopupPopup();
    void CopySelection(bool Cut);
    void mnuCutClick();
    void mnuCopyClick();
    void mnuPasteClick();
    void mnuGroupClick();
    void mnuUngroupClick();
    void mnuBtFClick();
    void mnuBFClick();
    void mnuSBClick();
    void mnuStBClick();

    // --- brush, pen tablet, smart figures and gestures (canvas_brush.cpp, canvas_gesture.cpp) ---
    // The brush's per-slot state. BrushPens: the width-ramp pen (colour and
    // width), painted per segment on the current MemBMP.
    struct TBrushPen {
        uint32_t Colour = 0;
        float Width = 0;
    };
    std::array<float, SlotCount> BrushWidths{};
    std::array<float, SlotCount> BrushMaxWidths{};
    std::array<double, SlotCount> BrushSegLens{};
    std::array<int, SlotCount> MoveCounts{};
    std::array<TBrushPen, SlotCount> BrushPens{};
    std::array<TSpline, SlotCount> Splines;
    std::array<bool, SlotCount> BrushTablet{};  // the slot's brush stroke runs in tablet mode
    int LastPressure = 0;                       // the last non-zero tablet pressure
    // Gesture points of the pointer-device software (at most 1000), their
    // direction codes (1 up, 2 down, 3 left, 4 right) from index 1 on.
    std::array<TPoint, 1000> GesturePoints{};
    int GesturePointCount = 0;
    std::array<uint8_t, 1000> GestureDirections{};
    TSpline GestureSpline;
    bool GestureScrolled = false;  // a gesture point scrolled the zoomed board since the last release
    // The tablet events of the paint box.
    void TabletEvent(const QTabletEvent &e);
    // The figure (ekLine, ekRect, ekEllipse; ekNone for none) that N stroke
    // points P resemble, Min/Max the stroke's box.
    static TEventKind SmartFigureKind(const TPoint *P, int N, TPoint Min, TPoint Max);
    // Recognises the last smart-figure stroke of slot 0 and records and draws
    // its figure; true when one was made. The argument is not used.
    bool RecogniseSmartFigure(int GestureID);
    // The dominant direction code of the gesture, 0 when none; ties go to 4, 3, 1, 2.
    int ClassifySwipe() const;
    // The swipe check of the mouse release; true when it took the release.
    bool SwipeCheck();
    // Drops the stroke the slot's current press began (once), with its detail,
    // points and every reference to it. Nothing for any other object.
    void DeletePrevEvent(int TouchIndex);
    void mnuGestureClick();
    // WM_DEVICE_GESTURE_POINT: wParam a screen point as for the device pens.
    void WMDeviceGesturePoint(TMessage &m);
    void tmrGesture2Timer();
    void tmrGestureTimer();
    static bool isGesture(int X, int Y, int TouchIndex);
    // --- rectangle zoom and the navigator (canvas_zoom.cpp) ---
    // The zoom to the rectangle between DownPoints[0] and LastPoints[0]
    // (board pixels): its width fills the form's width and the view scrolls to
    // it. Refused with message 126 from ten times the form's size on; when the
    // bitmap or the navigator's thumbnail cannot be had, message 126 and the
    // board back at 100 %. Ends with the free pen. Main thread.
    void ZoomToRect();
    // The navigator for the current zoom (made on first use), shown and placed
    // by the tool-bar position; nothing at 100 %. False when it has no thumbnail.
    bool ShowNavigator();
    void FreeNavigator();
    void PlaceNavigator();
    // The whole page scaled to Size; null when it cannot be had.
    QImage PageThumbnail(QSize Size);
    // A rectangle-zoomed bitmap is drawn only where the view shows it: true
    // while MemBMP is such a bitmap. DrawVisibleArea draws what the view shows
    // and it lacks (all the view shows when Again); nothing for other bitmaps.
    bool DrawnOnlyWhereSeen() const;
    void DrawVisibleArea(bool Again);
    // The page layer of Area on such a bitmap; false when the page has no page image.
    bool DrawSeenPageLayer(const QRect &Area, const TEventMaster *Page);
    // The master that names page Note (0-based) in slot 0, or nullptr.
    const TEventMaster *PageMaster(int Note) const;
    void ConnectZoomScroll();
    void ZoomScrolled();
    void btnZoomRectClick();
    TfrmNavi &MakeNavigator();
    bool ResizeForRect(int W, int H, float Old);
    void ZoomRectFailed();
    void EnablePositionMenus();
    QImage RenderPageAt100();
    std::unique_ptr<TNaviBoard> naviLink_;  // the navigator's view of the board; frees frmNavi
    const uchar *sparseBits_ = nullptr;     // the rectangle-zoomed bitmap, while MemBMP is it
    QSize sparseSize_;
    QRegion sparseDrawn_;           // what of it is drawn
    QImage zoomBase_;               // the page at 100 % before the rectangle zoom
    bool zoomBaseCurrent_ = false;  // zoomBase_ shows the page as it is zoomed now
    // --- HTML5 replay of a contents archive (canvas_html5*.cpp) ---
    // The event lists of slot 0 as "main.php", "main_ios.html" and one "<n>.js"
    // per page visit in SaveDir (UTF-8, CR LF). False with Error when a file
    // cannot be written. Names from outside are escaped where they land.
    bool MakeHtml5(QString &Error);
    // The same into Dir (ending in '/') for a board of Width x Height.
    static bool MakeHtml5(const QString &Dir, int Width, int Height, const QString &Title, QString &Error);
    // The whole of "main.php" / "main_ios.html" but the closing empty line and
    // "</script>"; the page lists come from slot 0 of EMList.
    static void MakeHtml5_Header(QStringList &Html, int Width, int Height, const QString &Title);
    static void MakeHtml5_Header_IOS(QStringList &Html);
    // Six upper-case hex digits: red (lowest byte), green, blue.
    static QString ColorToHex(uint32_t Color);
    // "1" for an opaque detail, else "0.5".
    static QString GetTransparent(const TEventDetail &ED);
    // The event writers: functions into JSEvent, timers into JSRoot, names into
    // FuncNames. A master without a detail writes nothing.
    static void MakeHtml5_Image(const TEventMaster &EM, QStringList &FuncNames, QStringList &JSEvent,
                                QStringList &JSRoot, int NoteIndex);
    static void MakeHtml5_Free(const TEventMaster &EM, QStringList &FuncNames, QStringList &JSEvent,
                               QStringList &JSRoot, int NoteIndex);
    static void MakeHtml5_FreeEraser(const TEventMaster &EM, QStringList &FuncNames, QStringList &JSEvent,
                                     QStringList &JSRoot, int NoteIndex);
    static void MakeHtml5_Rect(const TEventMaster &EM, QStringList &FuncNames, QStringList &JSEvent,
                               QStringList &JSRoot, int NoteIndex);
    static void MakeHtml5_Ellipse(const TEventMaster &EM, QStringList &FuncNames, QStringList &JSEvent,
                                  QStringList &JSRoot, int NoteIndex);
    static void MakeHtml5_Line(const TEventMaster &EM, QStringList &FuncNames, QStringList &JSEvent,
                               QStringList &JSRoot, int NoteIndex);
    static void MakeHtml5_Arrow(const TEventMaster &EM, QStringList &FuncNames, QStringList &JSEvent,
                                QStringList &JSRoot, int NoteIndex);
    // A move, resize, rotation or deletion: the stroke layer redrawn from the
    // snapshot records of EM's time.
    static void MakeHtml5_Modify(const TEventMaster &EM, QStringList &FuncNames, QStringList &JSEvent,
                                 QStringList &JSRoot, int NoteIndex);
    // The function that opens a page visit: the page picture and the page's
    // objects as they were at EM's time.
    static void MakeHtml5_PrevNoteEvent(const TEventMaster &EM, QStringList &FuncNames, QStringList &JSEvent,
                                        QStringList &JSRoot, QStringList &ChangeNoteFuncNames, int NoteIndex);
    // The first modify record of slot 0 for EM's object, whatever its time; nullptr when none.
    static TModifyEvent *FindFirstModifyEvent(const TEventMaster &EM);
    // Events of the current page visit; decides where synchronisation lines go.
    static int32_t Html5EventCount;
    // Seeds the numbers of page functions at time 0 (tests make runs repeatable).
    static void SeedHtml5Random(uint32_t Seed);
    // --- end HTML5 replay ---

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    // The PDF road of DocumentPrint: the import dialog, then its pages
    // appended (canvas_import.cpp).
    void ImportPdf(const QString &FileName);
    void BuildComponents();
    void BuildMenus();
    void CaptionPopupMenu();
    void BuildToolBars();
    void BuildMultiUserBar();
    void LayoutMultiUser();
    void HideMultiUser();
    // Ends the slot's multi-user stroke at its last point.
    void EndMultiStroke(int Slot);
    TMenuStrip *UserStrip(int N) const;
    std::array<uint32_t, 4> userPenColors_{};
    void SetFixedButtonHints();
    void FirstShowSteps();
    void FinishFirstShow();
    // zoom steps (canvas_board.cpp)
    void ApplyZoom();
    void RecordZoomEvent();
    void DisableLayoutMenus();
    void EnableLayoutMenus();
    void ReloadHints();
    void ZoomIn();
    void ZoomOut();
    void SetScrollRanges(int h, int v);
    // pages (canvas_pages.cpp)
    void ConnectPageControls();
    void GoToPage(int Delta);
    void AddNoteChangeEvent();
    void SetPageButtons(int Value);
    void SetMoveAllState(int Value);
    QString NewPageFileName(int Kind) const;
    void KeepPageImage(const QString &path, const QImage &img);
    QImage CachedPageImage(const QString &path) const;
    // rendering (canvas_render.cpp)
    TBoardCache &Cache();
    // False when the page has no page image (the bitmap then keeps what it had).
    bool DrawPageLayer(const QRect &area, int note);
    static QRect WorkArea(const TEventDetail &ED, int W, int H);
    void DrawFigure(QPainter &p, const TEventMaster &EM, const TEventDetail &ED, const QRectF &r, QSize bmp);
    void DrawFreeStroke(const TEventMaster &EM, const TEventDetail &ED, QImage &Bmp, const QTransform &rotation,
                        const TStrokeClip &clip);
    void DrawBrushStroke(const TEventMaster &EM, const TEventDetail &ED, QImage &Bmp, const QTransform &rotation,
                         const TStrokeClip &clip);
    static void ErasedAreas(TEventDetail &ED, const QImage &Bmp, const QRect &work, std::vector<QRect> &out);
    static void EraseWalk(TPoint from, TPoint to, int Width, int Height, const std::function<void(QRect)> &step);
    static void DrawDot(QImage &Bmp, int X, int Y, int w, uint32_t colour, uint8_t alpha, const TStrokeClip &clip);
    // free pen (canvas_pen.cpp)
    TSmoothPen &SlotPen(int Slot);
    QRect StrokeRefreshRect(int Slot) const;
    void GrowStroke(int Slot, int X, int Y);
    void RecordStrokeStart(int X, int Y, int Slot, int PenWidth, uint32_t Colour, bool Light);
    void RecordStrokePoint(int X, int Y, int Slot, TMouseBtn Action);
    void RecordStrokeEnd(int X, int Y, int Slot, int PenWidth);
    // figures (canvas_shape.cpp)
    struct TShapeBand {
        TEventKind Kind = ekNone;  // ekNone: no band
        TPoint From, To;
    };
    static QPainterPath BandOutline(const TShapeBand &Band);
    void SetShapeBand(int Slot, const TShapeBand &Band);
    TEventDetail *RecordShape(TEventKind Kind, int Slot, int PenWidth, uint32_t PenColor);
    std::array<TShapeBand, SlotCount> shapeBands_{};
    // pointer input helpers (canvas_input.cpp)
    void RegisterInputHandlers();
    bool MouseBlocked() const;
    void MouseToolDown(int X, int Y);
    void MouseToolUp(int X, int Y);
    void StrokeDown(TPoint P, TEventKind Kind, int Slot);
    void StrokeMove(TPoint P, TEventKind Kind, int Slot);
    void StrokeUp(TPoint P, TEventKind Kind, int Slot);
    void EndSlotStroke(int Slot);
    int TouchDown(TPoint P, int Id);
    void TouchMove(TPoint P, int Slot);
    void TouchUp(TPoint P, int Slot);
    void TouchCancel();
    void ConnectToolButtons();
    void ConnectBarButtons();
    // Sets the strip's kind, places it by the bar in force and shows it. Left
    // for the horizontal bar: Pressed's left; VerticalTop for the vertical bar.
    void OpenBarStrip(int Kind, const TPngImageButton *Pressed, int VerticalTop, bool HorizontalBar);
    void ShortPress(QObject *Sender, Qt::MouseButton Button, bool VerticalBar);
    void DockToolBar(TToolPosition p);
    void ApplyToolCursor(TEventKind k);
    void ApplyToolPictures(TEventKind k);
    void ApplyFreeEraserPictures();
    void SetCentrePicture(const QString &name);
    // recording (canvas_record.cpp, canvas_clock.cpp)
    void ConnectRecording();
    void ConnectRecordRing();
    void AskRecordingType();
    void AddRecordMaster(TEventKind Kind);
    bool RecordFolderWritable(const QString &Filename);
    // The save dialog of a recording in Info.RecFolder; false when cancelled.
    // Chosen is the absolute path, or empty when an existing file was not to
    // be replaced.
    bool ChooseRecordingFile(const QString &Filter, const QString &Suffix, const QString &Proposed, QString &Chosen);
    void ClosePreviewWindow();
    void PlacePreviewWindow();
    void RecordingFailed(TMessage &m);
    // documents (canvas_save.cpp, canvas_open.cpp)
    void EnableSaveItem(bool on);
    QString DocFileName() const;
    bool StageDocument(const QString &Filename, int iType, QStringList &pages, QString &Error);
    void ShowProgress(const QString &Status);
    void CloseProgress();
    // Runs Work on a worker thread while the main loop keeps running.
    bool RunArchiveWork(const std::function<bool(const scrivo::zip::TZipProgress &, QString &)> &Work, QString &Error);
    bool LoadProject(const QString &Source, bool Masters432, QString &Error);

    TToolPosition FToolPosition = fpNone;
    int FCurrNote = 0;
    TClassState FClassState = csNone;
    uint32_t FPenColor = 0;
    TRecState FRecState = rcNone;
    // A move-all drag's layers, drawn at its start: the objects it moves (slot
    // 0) and those of the other slots, which stay and lie above them.
    QImage MoveAllInk, MoveAllTop;
    TPenTransparency FPenTrans = ptNormal;
    float FBGScale = 1.0f;
    TEventKind FEventKind = ekNone;
    std::unique_ptr<TBoardCache> boardCache_;
    // The last page renderings written to CacheDir, by file path: a page
    // switch back to one of them needs no file load.
    std::vector<std::pair<QString, QImage>> pageImages_;
    // The stroke of each slot: its master and detail (none when not recorded),
    // whether it is transparent, and its live drawing when it is.
    std::array<TEventMaster *, SlotCount> StrokeMaster{};
    std::array<TEventDetail *, SlotCount> StrokeDetail{};
    std::array<bool, SlotCount> StrokeLight{};
    // The tool each slot's stroke began with: its moves and up keep it, a
    // choice made meanwhile applies from the next down.
    struct TStrokeTool {
        TEventKind Kind = ekNone;
        int PenWidth = 0;
        uint32_t PenColor = 0;
        bool Light = false;
        bool AutoColour = false;  // Info.PenColor was the automatic marker
        int EraserSize = 0;
    };
    std::array<TStrokeTool, SlotCount> strokeTools_{};
    // Keeps the tool in force for the stroke Slot begins now.
    void TakeStrokeTool(int Slot, TEventKind Kind);
    std::array<TStrokeRaster, SlotCount> TransStrokes;
    // selection (canvas_select.cpp, canvas_frame.cpp, canvas_drag.cpp)
    struct TFrameTrackers;
    // The frame's places, from the selection now; stores the hit rectangles
    // (and, for an unrotated group between drags, the group outlines).
    TFrameTrackers ComputeTrackers();
    void BeginResize();
    void ConnectSelectionMenus();
    // The board area the selected objects cover (their drawing areas), and
    // the redraw of such an area followed by the window's repaint: an edit of
    // the selection redraws what it changed, the pixels a full redraw gives.
    QRegion SelectionArea();
    void RedrawArea(const QRegion &Area);
    bool Shown(const THitEntry &e) const;
    void ResizeFromTopLeft(QPointF P);
    void ResizeFromTopRight(QPointF P);
    void ResizeFromBottomRight(QPointF P);
    void ResizeFromBottomLeft(QPointF P);
    void ResizeCorner(int Tracker, QPointF P);
    void MoveEntry(TSelEMInfo &S, TEventDetail &ED, double dx, double dy);
    void RescaleEntry(TSelEMInfo &S, TEventDetail &ED, const TMyRect &Old, const TMyRect &New);
    void ApplyResizeOutline(TSelEMInfo &S, TEventDetail &ED, const std::array<QPointF, 4> &Outline);
    void RotateGroupMember(TSelEMInfo &S, TEventDetail &ED, TPointF BoardCentre);
    // application modes and the desktop capture (canvas_modes.cpp, canvas_capture.cpp)
    void EnterDesktopMode();
    void ReturnToBoard();
    void ReturnAfterDisplayChange();
    void SendBoardWindow(LPARAM Mode);
    void CaptureScreenStep();
    void FinishCaptureStep(const QString &Page);
    bool captureRunning_ = false;
    int captureLeft_ = 0;                         // the left edge of the board or ring moved aside for the capture
    std::unique_ptr<QObject> captureInputBlock_;  // drops user input while the capture runs
    bool outlineShown_ = false;
    std::array<QPointF, 4> sizeOutline_{};  // the resize outline in floats (board)
    QPointF sizeGrip_;                      // the dragged corner at the resize press
    TShiftState pressShift_;                // of the mouse press under way
    bool inFirstShow_ = false;
    bool closing_ = false;
    bool archiveBusy_ = false;
    std::unique_ptr<scrivo::TPeriodicTimer> mediaTimer_;
    bool recClockShown_ = false;
    // undo, eraser and clipboard (canvas_undo.cpp, canvas_eraser.cpp, canvas_clipboard.cpp)
    void ConnectUndoButtons();
    void ConnectClipboardMenus();
    void MoveUndoTop(std::vector<TEventMaster *> &From, std::vector<TEventMaster *> &To, bool Hide);
    void AddErasePoint(TMouseBtn Action, int X, int Y);
    int EraseWhere(const std::function<bool(const TEventDetail &)> &Take);
    TEventMaster *PasteCopy(const TEventMaster &C, int Off);
    int TopOfPage() const;
    int BottomOfPage() const;
    void FinishRestack();
    TEventMaster *eraserMaster_ = nullptr;     // the free-eraser stroke under way, if recorded
    TPoint eraserLast_;                        // where its last step ended
    std::unordered_set<uint16_t> eraserTied_;  // detail EventIDs it is tied to
    // brush and gestures (canvas_brush.cpp, canvas_gesture.cpp)
    void ConnectGestures();
    void BrushMoveRamp(int X, int Y, int Slot);
    void BrushMoveTablet(int X, int Y, int Slot);
    void SetLastPointPress(int Slot, size_t CountBefore, float Press);
    int BrushReach(int Slot);
    // The board as it was at a smart-figure press: the live stroke is taken
    // away by copying its area back, and the figure drawn on top, when that
    // gives what a redraw of the area gives (else the area is redrawn).
    void KeepFigureBackdrop();
    void RemoveLiveFigureStroke();
    bool FigureOnTopIsRedraw() const;
    void ShowBitmapArea(const QRect &Area);
    QImage figureBackdrop_;
    void GestureScroll(int Code, int Horz, int Vert);
    // The master each slot's current press began, kept for DeletePrevEvent.
    std::array<const TEventMaster *, SlotCount> pressStroke_{};
    // the page's objects by area, for area redraws, the eraser and snapshots (page_grid.h)
    TPageGrid &PageGrid();
    std::vector<int> gridHits_;
    bool gridHeld_ = false;  // PageGrid() leaves the grid as last synced
    bool InkMissesArea(const TEventMaster &EM, const TEventDetail &ED, QSize bmp, const QRect &area);
    // ErasedAreas, only those that meet area (bitmap pixels), joined where
    // they make one rectangle; and those of one eraser stroke (sub S) (canvas_erased.cpp).
    static void ErasedAreasIn(TEventDetail &ED, QSize bmp, const QRect &work, const QRect &area,
                              std::vector<QRect> &out);
    static bool ErasedBySub(const TEventDetail &ED, const TEventDetailSub &S, const TEventDetail &eraser, QSize bmp,
                            const QRect &work, const QRect &area, std::vector<QRect> &out);
};

extern TfrmCanvas *frmCanvas;
// The built-in update server (SCRIVO_UPDATE_SERVER overrides it), ending in "/".
QString DefaultUpdateServer();
