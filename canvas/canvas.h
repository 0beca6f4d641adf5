#pragma once
// The board window and application main form. Its members are spread over
// canvas_*.cpp by concern: life cycle, configuration file, language and
// captions, window messages, tool bars, tool state.
#include <QAction>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPoint>
#include <QRect>
#include <QScrollArea>
#include <QTimer>
#include <array>
#include <memory>

#include "foundation/event43.h"
#include "foundation/types.h"
#include "platform/form.h"
#include "toolwindows/board_access.h"
#include "toolwindows/main_menu.h"
#include "toolwindows/png_button.h"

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

private:
    TfrmCanvas *canvas_ = nullptr;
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

    // --- properties ---
    TToolPosition ToolPosition() const override { return FToolPosition; }
    void SetToolPosition(TToolPosition p);
    int CurrNote() const override { return FCurrNote; }
    void SetCurrNote(int n);
    TClassState ClassState() const { return FClassState; }
    void SetClassState(TClassState s);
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
    void StartUpdateCheck();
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
    int DisplayMsg(const QString &Msg, int DlgType, int ButtonType);
    void mnuKORClick(QAction *item);

    // --- window messages (canvas_messages.cpp) ---
    void RegisterMessageHandlers();
    void WMCopyData(TMessage &m);
    void WMBoardWindow(TMessage &m);
    void WMPlayerClosed(TMessage &m);
    // Announces the board to the sibling pointer program (lParam 0).
    void AnnounceBoardWindow(HWND target);

    // --- tool bars and pictures (canvas_toolbars.cpp) ---
    void SetButtonImages(TPngImageButton *b, const QString &normal, const QString &hover, const QString &disabled,
                         const QString &pressed);
    void ChangePenWidthRes() override;
    void ChangeUpBtnRes();
    void HideFloatingRings();
    void SetFormFloat();
    void UnSetFormFloat();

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

    // --- board, pages and document ---
    void CreateBoardBitmaps();
    void RefreshRect(const QRect &r);
    void PrepareNew(const QString &Filename);
    void LoadNote(int Kind);
    void ClearList();
    void OpenProject(const QString &FileName);
    bool ConfirmSave(bool ConfirmClose);
    void IgnoreVCNRecording();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void BuildComponents();
    void BuildMenus();
    void CaptionPopupMenu();
    void BuildToolBars();
    void BuildMultiUserBar();
    void SetFixedButtonHints();
    void FirstShowSteps();
    void FinishFirstShow();
    void ConnectToolButtons();
    void ApplyToolCursor(TEventKind k);
    void ApplyToolPictures(TEventKind k);
    void ApplyFreeEraserPictures();
    void SetCentrePicture(const QString &name);

    TToolPosition FToolPosition = fpNone;
    int FCurrNote = 0;
    TClassState FClassState = csNone;
    uint32_t FPenColor = 0;
    TRecState FRecState = rcNone;
    TPenTransparency FPenTrans = ptNormal;
    float FBGScale = 1.0f;
    TEventKind FEventKind = ekNone;
    bool inFirstShow_ = false;
    bool closing_ = false;
};

extern TfrmCanvas *frmCanvas;
// The built-in update server (SCRIVO_UPDATE_SERVER overrides it), ending in "/".
QString DefaultUpdateServer();
