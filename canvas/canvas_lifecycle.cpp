/*
 * Takes the board window from creation to closing. FormCreate loads the settings, and the first
 * FormShow builds the tool windows, bitmaps and devices behind a splash picture, then finishes
 * even if a step threw. Closing goes through FormCloseQuery, which may refuse, and then FormClose,
 * which undoes the setup. The order of the steps matters throughout, as later ones use the
 * windows, settings and sizes made by earlier ones.
 */
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <cstdlib>
#include <ctime>
#include <exception>

#include "canvas/canvas.h"
#include "canvas/external_libs.h"
#include "foundation/capture.h"
#include "foundation/devices.h"
#include "foundation/language.h"
#include "foundation/printer_helpers.h"
#include "foundation/sysutils.h"
#include "foundation/tablet_pen.h"
#include "foundation/texts.h"
#include "platform/paths.h"
#include "platform/resources.h"
#include "platform/trace.h"
#include "toolwindows/float_color.h"
#include "toolwindows/float_eraser.h"
#include "toolwindows/float_figure.h"
#include "toolwindows/float_main.h"
#include "toolwindows/float_note.h"
#include "toolwindows/float_pen.h"
#include "toolwindows/float_rec.h"
#include "toolwindows/float_zoom.h"
#include "toolwindows/form_factory.h"
#include "toolwindows/splash.h"

// With UseDual and more than one screen the board spans the whole virtual width but keeps the
// primary height: two screens of 1920 x 1080 side by side give 3840 x 1080. Without a screen, 1024
// x 768 is assumed.
QRect TfrmCanvas::BoardScreenRect()
{
    QScreen *s = QGuiApplication::primaryScreen();
    if (!s)
        return QRect(0, 0, 1024, 768);
    const int w = (QGuiApplication::screens().size() > 1 && Info.UseDual) ? s->virtualGeometry().width()
                                                                          : s->geometry().width();
    return QRect(0, 0, w, s->geometry().height());
}

void TfrmCanvas::FormCreate()
{
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    // Settings come first because the language and the later start-up steps depend on Info.
    ReadConfig();
    SelectLanguage();
    setWindowTitle(QStringLiteral("Scrivo"));
    FirstShow = true;
    ProgramClosing = false;
    UpdateClosing = false;
    tmrGesture->setInterval(200);
    img1->setPixmap(scrivo::res::LoadPixmap(QStringLiteral("Logo1")));
    img2->setPixmap(scrivo::res::LoadPixmap(QStringLiteral("Logo2")));
}

void TfrmCanvas::FormShow()
{
    // FirstShow falls only at the very end, and the steps run the event loop, so another show
    // event can arrive in between. inFirstShow_ keeps it from starting the set-up twice.
    if (!FirstShow || inFirstShow_)
        return;
    inFirstShow_ = true;
    QString failure;
    try {
        FirstShowSteps();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("Unknown error");
    }
    // Runs after a failure too, so the splash is closed before the message appears and the window
    // is left in its normal state.
    FinishFirstShow();
    inFirstShow_ = false;
    if (!failure.isEmpty())
        DisplayMsg(failure, 16, 0);
}

void TfrmCanvas::FirstShowSteps()
{
    SwitchToVirtualPrinter();
    SetBGScale(1.0f);
    // -1 marks a free slot. With zeros here MouseBlocked would see fingers on the board and refuse
    // the mouse.
    VTouchIndex.fill(-1);
    bMouseDrawing = false;
    ApplyLanguageFont(this);
    ClearSlotLists();
    LoadCustomCursors();
    SetMenuCaptions();
    RefreshButtonHints();
    AudioDeviceNames.clear();
    VideoDeviceNames.clear();
    EnumDeviceNames(dcAudioInput, AudioDeviceNames);
    EnumDeviceNames(dcVideoInput, VideoDeviceNames);
    VideoCap = std::make_unique<TVideoCap>(Handle());

    // The start-up picture is on the screen before the long work goes on
    // (waiting at most half a second for the window system to show it).
    CreateForm(frmSplash)->show();
    QElapsedTimer splashShown;
    splashShown.start();
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    while (frmSplash->windowHandle() && !frmSplash->windowHandle()->isExposed() && splashShown.elapsed() < 500);

    CreateForm(frmFloatColor);
    CreateForm(frmFloatPen);
    CreateForm(frmFloatFigure);
    CreateForm(frmFloatEraser);
    CreateForm(frmFloatNote);
    CreateForm(frmFloatRec);
    CreateForm(frmFloatZoom);
    CreateForm(frmFloatMain);
    // The tool windows must exist by now, since frmFloatMain is dereferenced here and in the lines
    // that follow.
    ConnectProgramMenus(*frmFloatMain);
    ConnectRecordRing();
    ConnectUndoButtons();
    ConnectZoomScroll();

    frmFloatMain->mnuGesture->setChecked(Info.GestureMode);
    mnuGesture->setChecked(false);
    mnuLanguage->setVisible(false);
    frmFloatMain->mnuLanguage->setVisible(false);

    const auto bg = [](QLabel *l) { l->setPixmap(scrivo::res::LoadPixmap(QStringLiteral("topbottom_bg"))); };
    bg(Image2);
    Image1->setPixmap(scrivo::res::LoadPixmap(QStringLiteral("leftright_bg")));
    // A null d means the button has no picture for the disabled state and passes an empty name for
    // it.
    const auto set = [this](std::initializer_list<TPngImageButton *> bs, const char *n, const char *h, const char *d,
                            const char *p) {
        for (TPngImageButton *b : bs)
            SetButtonImages(b, QString::fromLatin1(n), QString::fromLatin1(h), d ? QString::fromLatin1(d) : QString(),
                            QString::fromLatin1(p));
    };
    set({btnPaper, btnPaperLR}, "addnote", "AddNote_over", nullptr, "AddNote_Down");
    set({btnSwapMode, btnSwapModeLR}, "winmode", "winmode_over", nullptr, "winmode_Down");
    set({btnEraser, btnEraserLR}, "eraserall", "eraserall_over", nullptr, "eraserall_Down");
    set({btnPrev, btnPrevLR}, "prevnote", "prevnote_over", "prevnote_disable", "prevnote_Down");
    set({btnNext, btnNextLR}, "nextnote", "nextnote_over", "nextnote_disable", "nextnote_Down");
    set({btnPaperList, btnPaperListLR}, "notelist", "notelist_over", nullptr, "notelist_Down");
    set({btnUndo, btnUndoLR}, "undo", "undo_over", "undo_disable", "undo_Down");
    set({btnRedo, btnRedoLR}, "redo", "redo_over", "redo_disable", "redo_Down");
    set({btnRec, btnRecLR}, "rec", "rec_over", "rec_disable", "rec_Down");
    set({btnStop, btnStopLR}, "stop", "stop_over", "stop_disable", "stop_Down");
    set({btnViewVideo, btnViewVideoLR}, "viewvideo", "viewvideo_over", "viewvideo_disable", "viewvideo_Down");
    for (int u = 0; u < 4; ++u) {
        set({btnFigureUserUp[size_t(u)]}, "b", "b_over", "b", "b_down");
        set({btnEraserUser[size_t(u)]}, "ERASERALL", "ERASERALL_over", nullptr, "ERASERALL_down");
        set({btnRectEraserUser[size_t(u)]}, "ERASERAREA", "ERASERAREA_over", nullptr, "ERASERAREA_down");
        bg(ImageUser[size_t(u)]);
        bg(ImageSection[size_t(u)]);
    }

    N8->setVisible(true);
    mnuSendFile->setVisible(true);
    frmFloatMain->N8->setVisible(true);
    frmFloatMain->mnuSendFile->setVisible(true);
    if (SystemDefaultLanguageID() == 1065)
        frmFloatMain->mnuMenu->setLayoutDirection(Qt::RightToLeft);

    ChangePenWidthRes();

    QScreen *primary = QGuiApplication::primaryScreen();
    const QRect screen = primary ? primary->geometry() : QRect(0, 0, 1024, 768);
    const QPoint ringAt = FloatingStartPlace(QPoint(Info.FloatingX, Info.FloatingY), frmFloatMain->size(),
                                             primary ? primary->virtualGeometry() : screen, screen.width());
    // The corrected place replaces the saved one, so WriteConfig later stores where the ring was
    // really put.
    Info.FloatingX = ringAt.x();
    Info.FloatingY = ringAt.y();
    frmFloatMain->move(ringAt);

    // The window gets its size before the scroll box, the bitmaps and OldFormWidth, which are set
    // up from it or record it.
    setGeometry(BoardScreenRect());
    ScrollBox1->setGeometry(rect());
    CreateBoardBitmaps();
    OldFormWidth = width();
    OldFormHeight = height();

    // A remembered position is forced into range, so a value beyond fpMulti becomes fpMulti.
    // Without RememberToolPos only 0 to 5 are accepted, and other values leave the position as it
    // is.
    if (Info.RememberToolPos)
        SetToolPosition(Info.ToolPos == 0 ? fpFloating : TToolPosition(std::clamp(Info.ToolPos, 0, int(fpMulti))));
    else if (Info.ToolPos == 0)
        SetToolPosition(fpFloating);
    else if (Info.ToolPos >= 1 && Info.ToolPos <= 5)
        SetToolPosition(TToolPosition(Info.ToolPos));

    scrivo::ext::LoadEncoderLibrary();
    PrepareNew(QString());
    trNum = -1;

    TabletPen = std::make_unique<TTabletPen>(Handle());
    TabletPen->TabletInit(true);

    QCoreApplication::processEvents();
    RefreshRect(MemBMP.rect());
    EraserSizeInUse = Info.EraserSize;

    InstallFetchedUpdater();
}

// May follow a failed set-up, so the splash and the figure window are tested before use.
void TfrmCanvas::FinishFirstShow()
{
    if (frmSplash) {
        frmSplash->close();
        DestroyForm(frmSplash);
    }
    DriverHandle = FindSiblingPointerWindow();
    AnnounceBoardWindow(DriverHandle);
    scrivo::ext::KavoMouse_RunHook(Handle());
    StartUpContinue();
    const QString version = GetWindowsVersionName();
    if (Info.MultiInputMode && (version == QLatin1String("Win7") || version == QLatin1String("Win8")))
        ScrollBox1->viewport()->setAttribute(Qt::WA_AcceptTouchEvents);

    for (TPngImageButton *b : {btnUndo, btnRedo, btnUndoLR, btnRedoLR})
        b->hide();
    if (frmFloatFigure) {
        frmFloatFigure->btnUndo->hide();
        frmFloatFigure->btnRedo->hide();
    }
    // The recording buttons move into the room of the hidden undo and redo. btnStop must move
    // before btnViewVideo, which is placed from it: with undo at 400, redo at 440 and a stop
    // button 40 wide, they land at 400, 440 and 480.
    btnRec->move(btnUndo->x(), btnRec->y());
    btnStop->move(btnRedo->x(), btnStop->y());
    btnViewVideo->move(btnStop->x() + btnStop->width(), btnViewVideo->y());
    btnRecLR->move(btnRecLR->x(), btnUndoLR->y());
    btnStopLR->move(btnStopLR->x(), btnRedoLR->y());
    btnViewVideoLR->move(btnViewVideoLR->x(), btnStopLR->y() + btnStopLR->height());
    FirstShow = false;
}

void TfrmCanvas::StartUpContinue()
{
    const QStringList args = QCoreApplication::arguments();
    // Argument 0 is the program itself, so the project is argument 1. The suffix is compared in
    // capitals, so .vpj opens as well as .VPJ.
    if (args.size() > 1 && QFileInfo(args.at(1)).suffix().toUpper() == QLatin1String("VPJ"))
        OpenProject(args.at(1));
    StartUpdateCheck();
}

bool TfrmCanvas::FormCloseQuery()
{
    if (archiveBusy_)
        return false;  // an archive is being written or read
    IgnoreVCNRecording();
    bool canClose = true;
    if (DocState.Modified)
        canClose = ConfirmSave(true);
    // The update starts only once the close is certain; a cancelled save leaves the program
    // running without it.
    if (canClose)
        StartAcceptedUpdate();
    return canClose;
}

void TfrmCanvas::FormClose()
{
    CanvasTeardown();
    scrivo::ext::KavoMouse_KillHook();
}

void TfrmCanvas::CanvasTeardown()
{
    AnnounceBoardWindow(FindSiblingPointerWindow());
    // Open strokes are ended while the board bitmap and the object lists still exist; both are
    // dropped just below.
    EndSlotStrokes();
    MemBMP = QImage();
    BackBmp = QImage();
    ClearList();
    if (TabletPen) {
        TabletPen->TabletUnInit();
        TabletPen.reset();
    }
    WriteConfig();
    // The recording is ended before the encoder library is unloaded beneath it.
    EndScreenRecordingOnClose();
    scrivo::ext::UnloadEncoderLibrary();
    VideoCap.reset();
    AudioDeviceNames.clear();
    VideoDeviceNames.clear();
    // Counterpart of SwitchToVirtualPrinter at the start of FirstShowSteps.
    RestoreDefaultPrinter();
}
