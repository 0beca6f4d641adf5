/*
 * Shows the current note full screen and floats a control bar over the bottom edge of the view.
 * Pointer moves over the note reach TfrmFullScreen, which shows or hides the bar. The bar keeps
 * almost no state of its own: a timer copies enabled states, times and slider positions from the
 * main window, and its buttons and sliders call the main window's handlers. Leaving goes through
 * the stored PreviousViewMode, which has to be set before the full-screen note view is entered.
 */
#include "player/shell/full_screen.h"

#include <QBitmap>
#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolButton>

#include "foundation/geometry.h"
#include "platform/media/media_player.h"
#include "platform/rounding.h"
#include "player/modules/playback_state.h"
#include "player/shell/player_host.h"
#include "player/shell/player_main.h"
#include "player/shell/player_texts.h"
#include "player/shell/volumn_control.h"
#include "player/shell/vostrel_tracker.h"

using namespace scrivo::media;

namespace {

// Period of both timers: the repaint of the note and the bar's copying from the main window.
constexpr int kRefreshMs = 100;

// pbBig: paints the note scaled into the window; reports pointer moves.
class TBigNote : public QWidget {
public:
    explicit TBigNote(TfrmFullScreen *owner) : QWidget(owner), owner_(owner)
    {
        setObjectName(QStringLiteral("pbBig"));
        // Without tracking Qt reports moves only while a button is held, and the bar would not
        // appear on a plain hover.
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        // Without a note the window stays black; the width test also keeps the division below from
        // dividing by zero.
        if (player::NoteBmp.isNull() || player::NoteBmp.width() <= 0)
            return;
        const QImage &note = player::NoteBmp;
        QRect target;
        // A 600 x 800 note in a window 1200 wide is drawn 800 * 1200 / 600 = 1600 high; what lies
        // below the window's edge is cut off. The product is formed in double, so it cannot
        // overflow int.
        if (note.width() < note.height()) {
            // A portrait note as wide as the window, from its top.
            target = QRect(0, 0, width(), scrivo::RoundHalfEven(double(note.height()) * width() / note.width()));
        } else {
            int w = 0, h = 0;
            FitSizeKeepAspect(note.width(), note.height(), width(), height(), w, h);
            // Half of the space left over goes to each side: a 1000 wide result in a 1200 wide
            // window starts at x = 100.
            target = QRect(std::abs((width() - w) / 2), std::abs((height() - h) / 2), w, h);
        }
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, note);
    }
    void mouseMoveEvent(QMouseEvent *e) override { owner_->pbBigMouseMove(int(e->position().y())); }

private:
    TfrmFullScreen *owner_;
};

// The button is a child of bar, which deletes it; r is in the bar's own pixels.
QToolButton *BarButton(QWidget *bar, const char *name, const QString &text, QRect r)
{
    auto *b = new QToolButton(bar);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setGeometry(r);
    return b;
}

}  // namespace

QImage ToolFrontPicture()
{
    QImage img(TfrmToolFrontForm::BarWidth, TfrmToolFrontForm::BarHeight, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    // The picture's alpha becomes a window mask with one bit per pixel, so the outline is drawn
    // hard, without half-transparent edge pixels.
    p.setRenderHint(QPainter::Antialiasing, false);
    QPainterPath band;
    band.addRoundedRect(QRectF(img.rect()), 14, 14);
    p.fillPath(band, QColor(40, 40, 48));
    return img;
}

TfrmFullScreen::TfrmFullScreen(TfrmPlayerMain &main)
    : TForm(QStringLiteral("TfrmFullScreen"), &main, Qt::Window | Qt::FramelessWindowHint), main_(main)
{
    player::ApplyLanguageFont(this);
    pbBig = new TBigNote(this);
    tmrRefresh_ = new QTimer(this);
    tmrRefresh_->setInterval(kRefreshMs);
    // The note is a shared image that is read afresh on each paint, so a steady repaint is enough
    // to show its changes without any signal from the module drawing it.
    connect(tmrRefresh_, &QTimer::timeout, pbBig, qOverload<>(&QWidget::update));
}

void TfrmFullScreen::ShowOver()
{
    setGeometry(main_.geometry());
    // pbBig covers the whole window, so the y it reports can be compared with the window's height
    // in pbBigMouseMove.
    pbBig->setGeometry(rect());
    show();
    raise();
    activateWindow();
    tmrRefresh_->start();
}

// Undoes ShowOver. It runs from closeEvent, so closing by the window system and by the bar's
// restore button take the same path back to the earlier view.
void TfrmFullScreen::FormClose()
{
    tmrRefresh_->stop();
    main_.frmToolFrontForm->hide();
    main_.SetViewMode(main_.Host->Views.PreviousViewMode);
    main_.activateWindow();
}

void TfrmFullScreen::closeEvent(QCloseEvent *e)
{
    FormClose();
    e->accept();
}

void TfrmFullScreen::pbBigMouseMove(int y)
{
    TfrmToolFrontForm *bar = main_.frmToolFrontForm;
    // In a window 1080 high the bar shows from y = 1080 - 62 = 1018 downwards.
    if (y < height() - TfrmToolFrontForm::BarHeight) {
        bar->hide();
        return;
    }
    // The bar is a window of its own and needs screen coordinates. In a window 1920 wide its left
    // edge is at (1920 - 921) / 2 = 499 from the window's left.
    const QPoint at = mapToGlobal(
        QPoint((width() - TfrmToolFrontForm::CentringWidth) / 2, height() - TfrmToolFrontForm::BarHeight));
    bar->move(at);
    bar->show();
    bar->raise();
}

TfrmToolFrontForm::TfrmToolFrontForm(TfrmPlayerMain &main)
    : TForm(QStringLiteral("TfrmToolFrontForm"), &main,
            Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      main_(main)
{
    player::ApplyLanguageFont(this);
    // Together with WindowDoesNotAcceptFocus this leaves the keyboard focus with the window below
    // when the bar pops up.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(BarWidth, BarHeight);
    Picture = ToolFrontPicture();
    // Cuts the window to the band, so the corners outside it are neither drawn nor clickable.
    setMask(QBitmap::fromImage(Picture.createAlphaMask()));
    btnSelStart = BarButton(this, "btnSelStart", QStringLiteral("["), {55, 25, 30, 29});
    btnSelEnd = BarButton(this, "btnSelEnd", QStringLiteral("]"), {84, 25, 30, 29});
    btnSelClear = BarButton(this, "btnSelClear", QStringLiteral("\\"), {113, 25, 30, 29});
    btnPlay = BarButton(this, "btnPlay", QStringLiteral("\u25B6"), {320, 4, 46, 46});
    btnStop = BarButton(this, "btnStop", QStringLiteral("\u25A0"), {366, 4, 41, 43});
    btnPrev = BarButton(this, "btnPrev", QStringLiteral("\u25C0\u25C0"), {407, 4, 41, 43});
    btnNext = BarButton(this, "btnNext", QStringLiteral("\u25B6\u25B6"), {448, 4, 41, 43});
    btnRestore = BarButton(this, "btnRestore", QStringLiteral("\u2750"), {506, 4, 41, 43});
    btnMute = BarButton(this, "btnMute", QStringLiteral("\U0001F50A"), {684, 16, 20, 14});
    lblTime = new QLabel(QStringLiteral("00:00"), this);
    lblTime->setObjectName(QStringLiteral("lblTime"));
    lblTime->move(703, 39);
    auto *slash = new QLabel(QStringLiteral("/"), this);
    slash->setObjectName(QStringLiteral("Label2"));
    slash->move(740, 38);
    lblTotalTime = new QLabel(QStringLiteral("00:00"), this);
    lblTotalTime->setObjectName(QStringLiteral("lblTotalTime"));
    lblTotalTime->move(752, 39);
    for (QLabel *l : {lblTime, slash, lblTotalTime})
        l->setStyleSheet(QStringLiteral("color: white"));
    jtVolume = new TVostrelTracker(this);
    jtVolume->setObjectName(QStringLiteral("jtVolume"));
    jtMediaTracker = new TVostrelTracker(this);
    jtMediaTracker->setObjectName(QStringLiteral("jtMediaTracker"));
    for (TVostrelTracker *t : {jtVolume, jtMediaTracker}) {
        t->SetTrackHeight(6);
        t->SetTumbWidth(10);
        t->DrawStream = true;
    }
    jtMediaTracker->SetSelEnable(true);

    connect(btnPlay, &QAbstractButton::clicked, &main, &TfrmPlayerMain::btnPlayClick);
    connect(btnStop, &QAbstractButton::clicked, &main, &TfrmPlayerMain::btnStopClick);
    connect(btnSelStart, &QAbstractButton::clicked, &main, &TfrmPlayerMain::btnSelStartClick);
    connect(btnSelEnd, &QAbstractButton::clicked, &main, &TfrmPlayerMain::btnSelEndClick);
    connect(btnSelClear, &QAbstractButton::clicked, &main, &TfrmPlayerMain::btnSelClearClick);
    connect(btnRestore, &QAbstractButton::clicked, this, &TfrmToolFrontForm::btnRestoreClick);
    connect(btnMute, &QAbstractButton::clicked, this, &TfrmToolFrontForm::btnMuteClick);
    // Holds playback while the seek slider is dragged. player::Paused records whether it was
    // already stopped or paused before the press; only running playback is paused here. The
    // release then jumps to the slider's value.
    jtMediaTracker->OnMouseDown = [this](QMouseEvent *) {
        if (main_.ContentsPath.isEmpty())
            return;
        const int s = main_.MediaPlayer->PlayState();
        player::Paused = s == wmppsStopped || s == wmppsPaused;
        if (!player::Paused)
            main_.MediaPlayer->Pause();
    };
    jtMediaTracker->OnMouseUp = [this](QMouseEvent *) {
        if (!main_.ContentsPath.isEmpty())
            main_.JumpContents(jtMediaTracker->Value(), false);
    };
    // The value goes to the main slider before that slider's handler is run. A value kept only
    // here would be overwritten by the next SyncFromMain.
    jtVolume->OnMouseUp = [this](QMouseEvent *) {
        if (!main_.jtVolume)
            return;
        main_.jtVolume->SetValue(jtVolume->Value());
        main_.jtVolumeMouseUp();
    };
    for (const auto &[b, key] : {std::pair{btnSelStart, 300},
                                 {btnSelEnd, 301},
                                 {btnSelClear, 302},
                                 {btnPlay, 303},
                                 {btnStop, 305},
                                 {btnPrev, 306},
                                 {btnNext, 307}})
        b->setToolTip(PlayerText("Hint", key));
    tmrSync_ = new QTimer(this);
    tmrSync_->setInterval(kRefreshMs);
    connect(tmrSync_, &QTimer::timeout, this, &TfrmToolFrontForm::SyncFromMain);
}

void TfrmToolFrontForm::FormShow()
{
    // The sliders get their places once, on the first show. The seek slider spans the bar's full
    // width and ends at its lower edge: 52 + 10 = 62, the BarHeight.
    if (bFirstShow) {
        jtVolume->setGeometry(708, 18, 109, 11);
        jtVolume->SetTumbHeight(10);
        jtMediaTracker->setGeometry(0, 52, BarWidth, 10);
        bFirstShow = false;
    }
    // Copies at once, so the bar does not show old values until the first timer tick.
    SyncFromMain();
    tmrSync_->start();
}

void TfrmToolFrontForm::showEvent(QShowEvent *e)
{
    TForm::showEvent(e);
    FormShow();
}

void TfrmToolFrontForm::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, Picture);
}

void TfrmToolFrontForm::SyncFromMain()
{
    // A hidden bar ends its own polling here; FormShow starts the timer again with the next show.
    if (!isVisible())
        return tmrSync_->stop();
    const std::pair<QAbstractButton *, QAbstractButton *> pairs[] = {
        {btnPlay, main_.btnPlay},     {btnStop, main_.btnStop},         {btnSelStart, main_.btnSelStart},
        {btnSelEnd, main_.btnSelEnd}, {btnSelClear, main_.btnSelClear}, {btnMute, main_.btnMute},
        {btnPrev, main_.btnPrev},     {btnNext, main_.btnNext}};
    // The main window may lack some of these buttons; the bar's counterpart then keeps its enabled
    // state.
    for (const auto &[mine, theirs] : pairs)
        if (theirs)
            mine->setEnabled(theirs->isEnabled());
    lblTime->setText(main_.lblTime->text());
    lblTotalTime->setText(main_.lblTotalTime->text());
    TVostrelTracker *seek = main_.jtMediaTracker;
    jtMediaTracker->SetMaximum(seek->Maximum());
    jtMediaTracker->SetValue(seek->Value());
    jtMediaTracker->SetSelStart(seek->SelStart());
    jtMediaTracker->SetSelEnd(seek->SelEnd());
    if (main_.jtVolume) {
        // isVisibleTo asks whether the slider would show if the main window did, so the answer
        // does not depend on the main window itself being visible.
        jtVolume->setVisible(main_.jtVolume->isVisibleTo(&main_));
        jtVolume->SetValue(main_.jtVolume->Value());
    }
}

// Both full-screen views end in PreviousViewMode. For the video it is set here; for the note,
// closing the window does it through FormClose. The final hide covers the video case, where
// nothing in this method has hidden the bar yet.
void TfrmToolFrontForm::btnRestoreClick()
{
    TPlayerViews &views = main_.Host->Views;
    if (views.ViewMode == vmEntireVideo)
        main_.SetViewMode(views.PreviousViewMode);
    else if (views.ViewMode == vmEntireNote)
        main_.frmFullScreen->close();
    hide();
}

void TfrmToolFrontForm::btnMuteClick()
{
    // Asks the main button itself, as the state mirrored on the bar can be one timer period old.
    if (main_.btnMute && main_.btnMute->isEnabled())
        main_.btnMuteClick();
}

// Needs pnlBar to exist already. Both forms get the main window as parent, and the bar's
// constructor connects its buttons to it.
void TfrmPlayerMain::CreateFullScreenForms()
{
    frmFullScreen = new TfrmFullScreen(*this);
    frmToolFrontForm = new TfrmToolFrontForm(*this);
    btnEntireNote = new QToolButton(pnlBar);
    btnEntireNote->setObjectName(QStringLiteral("btnEntireNote"));
    btnEntireNote->setText(QStringLiteral("\u25A1"));
    btnEntireNote->setToolTip(PlayerText("Hint", 310));
    btnEntireNote->setGeometry(490, 4, 32, 32);  // right of the volume slider
    connect(btnEntireNote, &QAbstractButton::clicked, this, &TfrmPlayerMain::btnEntireNoteClick);
}

void TfrmPlayerMain::btnEntireNoteClick()
{
    TPlayerViews &views = Host->Views;
    // Entering the view twice would store vmEntireNote as the previous mode, and restoring would
    // then lead back to the full-screen note.
    if (!Module || views.ViewMode == vmEntireNote)
        return;
    views.PreviousViewMode = views.ViewMode;
    SetViewMode(vmEntireNote);
}
