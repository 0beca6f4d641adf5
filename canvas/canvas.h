#pragma once
// The board window and application main form. Its members are spread over
// canvas_*.cpp by concern: life cycle, configuration file, language and
// captions, window messages, tool bars.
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
    TfrmCanvas *canvas_;
};

// What WriteConfig takes from the canvas besides Info and the globals.
struct TConfigCanvasState {
    int FloatingLeft = 0, FloatingTop = 0;  // the floating main ring's position
    TToolPosition ToolPosition = fpNone;
    bool GestureChecked = false;            // the canvas's own gesture menu item
};

class TfrmCanvas : public TForm {
    Q_OBJECT
public:
    TfrmCanvas();
    ~TfrmCanvas() override;

    // --- components ---
    QScrollArea *ScrollBox1 = nullptr;
    TBoardPaintBox *pb = nullptr;
    QWidget *pnlTopBottom = nullptr, *pnlLeftRight = nullptr, *pnlMulti = nullptr;
    std::array<QWidget *, 4> pnlUser{};  // pnlUser1 .. pnlUser4
    QLabel *img1 = nullptr, *img2 = nullptr, *Image1 = nullptr, *Image2 = nullptr;
    std::array<QLabel *, 4> ImageUser{};     // Image3 .. Image6: user panel backgrounds
    std::array<QLabel *, 4> ImageSection{};  // Image8 .. Image11: user sub-panel backgrounds
    // Horizontal bar and its "LR" twins on the vertical bar.
    TPngImageButton *btnPaper, *btnSwapMode, *btnColor, *btnWidth, *btnPenTrans, *btnFigure, *btnEraser, *btnPrev,
        *btnNext, *btnSelect, *btnPaperList, *btnZoom, *btnUndo, *btnRedo, *btnRec, *btnStop, *btnViewVideo;
    TPngImageButton *btnPaperLR, *btnSwapModeLR, *btnColorLR, *btnWidthLR, *btnPenTransLR, *btnFigureLR,
        *btnEraserLR, *btnPrevLR, *btnNextLR, *btnSelectLR, *btnPaperListLR, *btnZoomLR, *btnUndoLR, *btnRedoLR,
        *btnRecLR, *btnStopLR, *btnViewVideoLR;
    TPngImageButton *btnNoteUp, *btnSwapModeUp, *btnColorUp, *btnPenWidthUp, *btnFigureUp, *btnEraserUp, *btnSelUp,
        *btnZoomUp;
    TPngImageButton *btnNoteUpLR, *btnSwapModeUpLR, *btnColorUpLR, *btnPenWidthUpLR, *btnFigureUpLR,
        *btnEraserUpLR, *btnSelUpLR, *btnZoomUpLR;
    // Multi-user panels, users 1..4.
    std::array<TPngImageButton *, 4> btnColorUser{}, btnPenWidthUser{}, btnFigureUser{}, btnFigureUserUp{},
        btnEraserUser{}, btnRectEraserUser{};

    QMenu *pm1 = nullptr;
    QAction *mnuNew, *mnuOpen, *mnuSave, *mnuSaveas, *mnuSaveNote, *mnuPrintNote;
    QAction *mnuTools, *mnuSpotlight, *mnuVk, *mnuWarpScreen;
    QAction *mnuPosition, *mnuLeft, *mnuRight, *mnuTop, *mnuBottom, *mnuFloating;
    QAction *mnuSwapMode, *mnuMultiUser, *mnuMultiUser2, *mnuMultiUser3, *mnuMultiUser4;
    QAction *mnuGesture, *N8, *mnuSendFile, *mnuConfig, *mnuLanguage, *mnuClose;
    std::vector<QAction *> LanguageItems;  // mnuKOR .. mnuNLD, locale id in data()
    QMenu *mnuPopup = nullptr;
    QAction *mnuCut, *mnuCopy, *mnuPaste, *mnuDelete, *mnuSelectAll, *mnuBtF, *mnuBF, *mnuSB, *mnuStB, *mnuGroup,
        *mnuUngroup, *mnuReset;
    QTimer *tmrBtn, *tmrRec, *tmrGesture, *tmrGesture2, *tmrRect;

    // --- shared fields ---
    int trNum = -1;
    std::array<int, SlotCount> VTouchIndex{};
    bool bMouseDrawing = false;
    int OldFormWidth = 0, OldFormHeight = 0;
    QImage MemBMP, BackBmp;
    std::unique_ptr<TTabletPen> TabletPen;
    bool FirstShow = true;
    HWND DriverHandle = 0;

    // --- properties ---
    TEventKind EventKind() const { return FEventKind; }
    void SetEventKind(TEventKind k);
    TToolPosition ToolPosition() const { return FToolPosition; }
    void SetToolPosition(TToolPosition p);
    int CurrNote() const { return FCurrNote; }
    void SetCurrNote(int n);
    TClassState ClassState() const { return FClassState; }
    void SetClassState(TClassState s);
    uint32_t PenColor() const { return FPenColor; }
    void SetPenColor(uint32_t c);
    TRecState RecState() const { return FRecState; }
    void SetRecState(TRecState s);
    TPenTransparency PenTrans() const { return FPenTrans; }
    void SetPenTrans(TPenTransparency t);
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
    void ChangePenWidthRes();
    void ChangeUpBtnRes();
    void HideFloatingRings();
    void SetFormFloat();
    void UnSetFormFloat();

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
    void BuildToolBars();
    void FirstShowSteps();
    void FinishFirstShow();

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
