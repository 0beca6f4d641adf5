// The main window's panels and view modes: the left column (small view,
// repeat-range row, list pages), the splitter, the big view with its scroll
// box, where the media player's picture goes in each mode, and the entire
// views (the video filling the borderless window, the note full screen).
#include <QEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>

#include "platform/media/media_player.h"
#include "platform/rounding.h"
#include "player/modules/contents_header.h"
#include "player/modules/playback_module.h"
#include "player/modules/playback_state.h"
#include "player/modules/view_math.h"
#include "player/shell/full_screen.h"
#include "player/shell/player_host.h"
#include "player/shell/player_main.h"
#include "player/shell/player_texts.h"

using namespace scrivo::media;

namespace {

constexpr int kLeftWidth = 322;  // a 320-pixel video and its frame
constexpr int kRowButtonWidth = 29;
constexpr int kRowButtonHeight = 29;
constexpr int kRowHeight = 33;  // the button row under the small view
constexpr int kLeftMinWidth = 101;
constexpr int kClientMinWidth = 501;
// Height kept free below Panel1 for the button bar and the seek slider.
constexpr int kBarAndTracker = 52;

// A paint box showing one of the views' screen images.
class TPaintBox : public QWidget {
public:
    // The image is held by reference, so it must outlive the widget. In return, a screen image
    // that is resized or redrawn later is picked up without telling the paint box.
    TPaintBox(QWidget *parent, const char *name, const QImage &screen) : QWidget(parent), screen_(screen)
    {
        setObjectName(QLatin1String(name));
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *e) override
    {
        QPainter p(this);
        // WA_OpaquePaintEvent stops Qt from clearing the background, so the whole exposed area has
        // to be covered here. The grey shows where the image is null or smaller than the widget.
        p.fillRect(e->rect(), QColor(64, 64, 64));
        if (!screen_.isNull())
            p.drawImage(e->rect().topLeft(), screen_, e->rect());
    }

private:
    const QImage &screen_;
};

// Runs f after every resize of the watched widget.
class TResizeWatch : public QObject {
public:
    // The watched widget becomes the parent and owns the object, which is why callers can create
    // one with new and keep no pointer.
    TResizeWatch(QWidget *watched, std::function<void()> f) : QObject(watched), f_(std::move(f))
    {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *e) override
    {
        // By the time the event arrives the widget already has its new size, so f can read it from
        // the widget. Returning false below lets the widget handle the event too.
        if (e->type() == QEvent::Resize)
            f_();
        return false;
    }

private:
    std::function<void()> f_;
};

// A new W of parent, named.
template <class W>
W *Named(QWidget *parent, const char *name)
{
    auto *w = new W(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

QToolButton *RowButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = Named<QToolButton>(parent, name);
    b->setText(text);
    b->resize(kRowButtonWidth, kRowButtonHeight);
    return b;
}

QWidget *Page(QStackedWidget *book, const char *name)
{
    auto *w = Named<QWidget>(book, name);
    book->addWidget(w);
    return w;
}

// The player is dereferenced unchecked, so callers must have one.
bool Playing(const TMediaPlayer *mp) { return mp->PlayState() == wmppsPlaying; }

}  // namespace

bool TfrmPlayerMain::IsVideoContents() const { return player::ContentsHeader.MediaKind == 2; }

// Builds the panel tree, ties the sizes together with resize watches and links the views to the
// paint boxes and the scroll bar. Host, the media panels, the list page control and the bar's
// buttons must exist before the call, since they are moved, read or connected here. The layout at
// the end needs every panel made above it.
void TfrmPlayerMain::CreateViewPanels()
{
    Panel1 = Named<QWidget>(this, "Panel1");
    Splitter = Named<QSplitter>(Panel1, "Splitter");
    Splitter->setChildrenCollapsible(false);
    // One move when the user lets go, as the window lays out once per move.
    Splitter->setOpaqueResize(false);

    // The two columns start without a parent; the splitter takes them over once they are filled.
    pnlLeft = Named<QWidget>(nullptr, "pnlLeft");
    pnlLeft->setMinimumWidth(kLeftMinWidth);
    pnlSmallWrapper = Named<QWidget>(pnlLeft, "pnlSmallWrapper");
    nbSmall = Named<QStackedWidget>(pnlSmallWrapper, "nbSmall");
    tsSmallVideo = Page(nbSmall, "tsSmallVideo");
    tsSmallNotes = Page(nbSmall, "tsSmallNotes");
    tsSmallDummy = Page(nbSmall, "tsSmallDummy");
    nbSmall->setCurrentWidget(tsSmallDummy);
    pbSmall = new TPaintBox(tsSmallNotes, "pbSmall", Host->Views.SmallScreen);
    // The size is stored before the repaint because InvalidateNoteViews draws the small view at
    // pbSmallSize and skips it while that is empty.
    new TResizeWatch(tsSmallNotes, [this] {
        pbSmall->setGeometry(tsSmallNotes->rect());
        Host->pbSmallSize = pbSmall->size();
        Host->InvalidateNoteViews();
    });
    // The repeat-range buttons move from the bar into the row.
    for (QAbstractButton *b : {btnSelStart, btnSelEnd, btnSelClear}) {
        b->setParent(pnlSmallWrapper);
        b->resize(kRowButtonWidth, kRowButtonHeight);
    }
    btnSwap = RowButton(pnlSmallWrapper, "btnSwap", QStringLiteral("\u21C4"));
    btnVideoSizeOringin = RowButton(pnlSmallWrapper, "btnVideoSizeOringin", QStringLiteral("1:1"));
    btnVideoSizeOringin->setEnabled(false);
    pnlNoteList = Named<QWidget>(pnlLeft, "pnlNoteList");
    AdvPageControl1->setParent(pnlNoteList);

    pnlClient = Named<QWidget>(nullptr, "pnlClient");
    pnlClient->setMinimumWidth(kClientMinWidth);
    nbBig = Named<QStackedWidget>(pnlClient, "nbBig");
    tsBigNotes = Page(nbBig, "tsBigNotes");
    tsBigVideo = Page(nbBig, "tsBigVideo");
    auto *pnlBigVideo = Named<QWidget>(tsBigVideo, "pnlBigVideo");
    ScrollBox1 = Named<QScrollArea>(tsBigNotes, "ScrollBox1");
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area must not stretch its content: LayoutBigNotes sizes pbBig itself, taller than
    // the viewport for a tall note, and that is what gives the bar something to scroll.
    ScrollBox1->setWidgetResizable(false);
    pbBig = new TPaintBox(nullptr, "pbBig", Host->Views.BigScreen);
    ScrollBox1->setWidget(pbBig);
    new TResizeWatch(tsBigNotes, [this] { ScrollBox1->setGeometry(tsBigNotes->rect()); });
    new TResizeWatch(tsBigVideo, [this, pnlBigVideo] { pnlBigVideo->setGeometry(tsBigVideo->rect()); });
    // The viewport is watched rather than the scroll box, since a vertical bar that appears
    // narrows the viewport while the box keeps its size.
    new TResizeWatch(ScrollBox1->viewport(), [this] { LayoutBigNotes(); });
    // The media panel is not a child of these columns, so it has to be placed again whenever the
    // area under it changes.
    new TResizeWatch(pnlClient, [this] {
        nbBig->setGeometry(pnlClient->rect());
        LayoutMediaPanel();
    });
    new TResizeWatch(pnlLeft, [this] { LayoutLeftColumn(); });
    // The link runs both ways: the bar writes ScrollPos, and OnScroll moves the bar. It cannot
    // loop, because a scroll bar emits nothing when it is set to the value it already has.
    connect(ScrollBox1->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int v) { Host->Views.ScrollPos = v; });
    Host->Views.OnScroll = [this](int to) { ScrollBox1->verticalScrollBar()->setValue(to); };
    Host->Views.OnScreenChanged = [this](const QRect &r) {
        const TPlayerViews &v = Host->Views;
        // While the video fills the window, changes go to the paint box of the mode it was entered
        // from, so that box is up to date on return.
        const TViewMode mode = v.ViewMode == vmEntireVideo ? v.PreviousViewMode : v.ViewMode;
        if (mode == vmSwap)
            pbSmall->update(r);
        else if (mode == vmNormal)
            pbBig->update(r);
    };

    Splitter->addWidget(pnlLeft);
    Splitter->addWidget(pnlClient);
    // Extra width goes to the right column when the window grows; the left one keeps its width.
    Splitter->setStretchFactor(0, 0);
    Splitter->setStretchFactor(1, 1);
    Splitter->setSizes({kLeftWidth, 1000});
    // The signal comes from dragging the handle and not from setSizes, so code that sets the sizes
    // has to call ApplySplitterLayout itself.
    connect(Splitter, &QSplitter::splitterMoved, this, [this] { SplitterMoved(true); });
    new TResizeWatch(Panel1, [this] { Splitter->setGeometry(Panel1->rect()); });

    // The video: its mouse moves place the floating bar in the entire view.
    for (QWidget *w : {pnlMediaPlayer, VideoPanel})
        w->setMouseTracking(true);
    // Passes on the mouse height in the main window's coordinates, whichever of the two widgets
    // was under the pointer. Without the mouse tracking set above, moves would arrive just while a
    // button is held.
    class TVideoMouse : public QObject {
    public:
        explicit TVideoMouse(TfrmPlayerMain *f) : QObject(f), f_(f) {}
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::MouseMove)
                f_->EntireVideoMouseMove(
                    static_cast<QWidget *>(o)->mapTo(f_, static_cast<QMouseEvent *>(e)->position().toPoint()).y());
            return false;
        }

    private:
        TfrmPlayerMain *f_;
    };
    auto *videoMouse = new TVideoMouse(this);
    pnlMediaPlayer->installEventFilter(videoMouse);
    VideoPanel->installEventFilter(videoMouse);

    btnEntireVideo = Named<QToolButton>(pnlBar, "btnEntireVideo");
    btnEntireVideo->setText(QStringLiteral("\u25A3"));
    btnEntireVideo->setGeometry(btnEntireNote->geometry().translated(btnEntireNote->width() + 2, 0));
    connect(btnOpen, &QAbstractButton::clicked, this, &TfrmPlayerMain::btnOpenClick);
    connect(btnPrev, &QAbstractButton::clicked, this, &TfrmPlayerMain::btnPrevClick);
    connect(btnNext, &QAbstractButton::clicked, this, &TfrmPlayerMain::btnNextClick);
    connect(btnSwap, &QAbstractButton::clicked, this, &TfrmPlayerMain::btnSwapClick);
    connect(btnEntireVideo, &QAbstractButton::clicked, this, &TfrmPlayerMain::btnEntireVideoClick);
    connect(btnVideoSizeOringin, &QAbstractButton::clicked, this, &TfrmPlayerMain::btnVideoSizeOringinClick);
    // The picture lies over the panels as a sibling, so it has to be raised above them, and the
    // buffering panel above the picture.
    pnlMediaPlayer->raise();
    pnlBuffering->raise();
    LayoutLeftColumn();
    UpdateControlStates();
}

// The small view keeps a 4:3 shape. For a width of 320 it is 240 high, the buttons start at 242,
// and the list pages begin at 273, below the 33-pixel row. A column too short for that gives the
// list a height of 0.
void TfrmPlayerMain::LayoutLeftColumn()
{
    const int w = pnlLeft->width();
    const int smallH = scrivo::RoundHalfEven(w * 240.0 / 320.0);
    nbSmall->setGeometry(0, 0, w, smallH);
    pnlSmallWrapper->setGeometry(0, 0, w, smallH + kRowHeight);
    const int top = smallH + 2;
    btnSelStart->move(0, top);
    btnSelEnd->move(btnSelStart->x() + btnSelStart->width(), top);
    btnSelClear->move(btnSelStart->x() + btnSelStart->width() + btnSelEnd->width(), top);
    btnSwap->move(w - btnSwap->width(), top);
    // Both buttons in this corner have the same width, so twice that width from the right edge
    // puts this one directly left of btnSwap: 262 and 291 in a column 320 wide.
    btnVideoSizeOringin->move(w - 2 * btnSwap->width(), top);
    pnlNoteList->setGeometry(0, pnlSmallWrapper->height(), w,
                             std::max(0, pnlLeft->height() - pnlSmallWrapper->height()));
    AdvPageControl1->setGeometry(pnlNoteList->rect());
    LayoutMediaPanel();
}

void TfrmPlayerMain::LayoutMediaPanel()
{
    // Returns while the view panels have not been built.
    if (!nbSmall)
        return;
    const TViewMode mode = Host->Views.ViewMode;
    const bool entire = mode == vmEntireVideo;
    if (entire) {
        pnlMediaPlayer->setGeometry(rect());
    } else {
        // The picture lies over the big view in swap mode and over the small one otherwise. The
        // area sits deeper in the widget tree, so its corner is mapped to the window's coordinates
        // first.
        QWidget *area = mode == vmSwap ? static_cast<QWidget *>(nbBig) : nbSmall;
        pnlMediaPlayer->setGeometry(QRect(area->mapTo(this, QPoint(0, 0)), area->size()));
        Panel1->setGeometry(0, 0, width(), std::max(0, height() - kBarAndTracker));
    }
    pnlBar->setVisible(!entire);
    pnlMediaTracker->setVisible(!entire);
    pnlMediaPlayer->raise();
    pnlBuffering->raise();
}

// A tall note is fitted to the viewport's width and scrolls: 1000 by 1500 in a viewport 800 wide
// gives a height of 1200. Wide, square or missing notes take the viewport's height, so there is
// nothing to scroll. The clamp keeps an extreme shape between 1 and kViewCoordLimit.
void TfrmPlayerMain::LayoutBigNotes()
{
    if (!ScrollBox1)
        return;
    const QSize port = ScrollBox1->viewport()->size();
    const QImage &note = player::NoteBmp;
    int h = port.height();
    if (!note.isNull() && note.width() > 0 && note.width() < note.height())
        h = std::clamp(scrivo::RoundHalfEven(double(note.height()) * port.width() / note.width()), 1,
                       player::kViewCoordLimit);
    pbBig->resize(port.width(), h);
    // InvalidateNoteViews paints from these stored sizes, so they have to be set before it is
    // called.
    Host->pbBigSize = pbBig->size();
    Host->tsBigNotesHeight = port.height();
    Host->Views.ScrollHeight = port.height();
    Host->InvalidateNoteViews();
    pbBig->update();
}

// Leaves the old mode, enters the new one, then lays out and redraws. Setting the mode already in
// use does nothing.
void TfrmPlayerMain::SetViewMode(TViewMode Value)
{
    TPlayerViews &views = Host->Views;
    if (!MediaPlayer || !nbSmall || Value == views.ViewMode)
        return;
    const TViewMode old = views.ViewMode;
    // The mode is stored before anything else because the layout, bitmap and repaint calls below
    // read it from the views.
    views.ViewMode = Value;
    // Playback rests while the picture is moved and the bitmaps are remade. The flag records that
    // the pause was made here, so a player that was already paused is not started at the end.
    if (Playing(MediaPlayer)) {
        PausedBySizing = true;
        MediaPlayer->Pause();
    }
    const bool video = IsVideoContents();
    if (old == vmEntireVideo) {
        // Back from the borderless window to the window's own bounds.
        setWindowFlag(Qt::FramelessWindowHint, false);
        setGeometry(NormalBounds);
        // Changing a window flag hides the window in Qt, so it must be shown again.
        show();
        activateWindow();
    }
    switch (Value) {
    case vmNormal:
        nbSmall->setCurrentWidget(video ? tsSmallVideo : tsSmallDummy);
        nbBig->setCurrentWidget(tsBigNotes);
        break;
    case vmSwap:
        if (video) {
            nbSmall->setCurrentWidget(tsSmallNotes);
            nbBig->setCurrentWidget(tsBigVideo);
        }
        break;
    case vmEntireNote: frmFullScreen->ShowOver(); break;
    case vmEntireVideo:
        if (video) {
            // The bounds are saved while the window still has its frame; leaving this mode
            // restores them.
            NormalBounds = geometry();
            setWindowFlag(Qt::FramelessWindowHint, true);
            const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
            setGeometry(s ? s->geometry() : NormalBounds);
            show();
            activateWindow();
        }
        break;
    default: break;
    }
    LayoutMediaPanel();
    // The views draw through the paint box of the new mode.
    Host->RecreateViewBitmap(false);
    // These are the modes that need the big paint box measured again, and it has to follow the new
    // bitmap.
    if (Value == vmNormal || Value == vmEntireNote)
        LayoutBigNotes();
    Host->InvalidateNoteViews();
    // The bitmap may have been remade blank, so the module is sent to the position the player
    // already has. This is skipped for the first mode set after vmNone.
    if (Module && old != vmNone && player::ContentsVersion != cv411710)
        Module->Seek(false, MediaPlayer->CurrentPosition());
    pbBig->update();
    pbSmall->update();
    if (PausedBySizing) {
        PausedBySizing = false;
        MediaPlayer->Play();
    }
}

// A move by the user also makes the module seek; a move by code just lays out again.
void TfrmPlayerMain::SplitterMoved(bool byUser) { ApplySplitterLayout(byUser ? 2 : 1); }

// Pauses a playing file, lays out the left column, refreshes the thumbnails and the bookmark list
// for the new width, and resumes. The flag makes sure that just a pause made here is undone.
void TfrmPlayerMain::ApplySplitterLayout(int Mode)
{
    if (!ContentsPath.isEmpty() && Playing(MediaPlayer)) {
        PausedBySizing = true;
        MediaPlayer->Pause();
    }
    LayoutLeftColumn();
    // The video at its own size needs no button.
    const int sourceWidth = MediaPlayer->ImageSourceWidth();
    btnVideoSizeOringin->setEnabled(IsVideoContents() && sourceWidth + 3 != pnlMediaPlayer->width());
    if (!ContentsPath.isEmpty()) {
        StartNoteThumbnails();
        FillBookmarkList();
    }
    if (Mode == 2 && Module && MediaPlayer->PlayState() != wmppsUndefined)
        Module->Seek(false, MediaPlayer->CurrentPosition());
    if (PausedBySizing) {
        PausedBySizing = false;
        MediaPlayer->Play();
    }
}

void TfrmPlayerMain::btnOpenClick()
{
    const QString path = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                      QStringLiteral("Scrivo Contents File (*.vcn)"));
    // A cancelled dialog returns an empty path.
    if (path.isEmpty())
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    OpenPlayerFile(path);
    QGuiApplication::restoreOverrideCursor();
}

// Toggles between normal and swap; in other modes the view stays as it is. SetViewMode resumes
// what it paused, so the state is tested after it. PausedForModeChange marks this second pause,
// which is not undone here.
void TfrmPlayerMain::btnSwapClick()
{
    TPlayerViews &views = Host->Views;
    if (views.ViewMode == vmNormal)
        SetViewMode(vmSwap);
    else if (views.ViewMode == vmSwap)
        SetViewMode(vmNormal);
    if (Playing(MediaPlayer)) {
        PausedForModeChange = true;
        MediaPlayer->Pause();
    }
}

void TfrmPlayerMain::btnEntireVideoClick()
{
    TPlayerViews &views = Host->Views;
    // Without this return a second click would store vmEntireVideo as the previous mode and lose
    // the one to go back to.
    if (views.ViewMode == vmEntireVideo)
        return;
    // Must come before SetViewMode, which overwrites ViewMode.
    views.PreviousViewMode = views.ViewMode;
    SetViewMode(vmEntireVideo);
    if (Playing(MediaPlayer)) {
        PausedForModeChange = true;
        MediaPlayer->Pause();
    }
}

void TfrmPlayerMain::btnVideoSizeOringinClick()
{
    if (!IsVideoContents())
        return;
    QList<int> sizes = Splitter->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    // The right column gives up what the left one takes: for a source 640 wide and a total of 1600
    // the sizes asked for are 653 and 947. The splitter still respects the columns' minimum
    // widths.
    const int left = MediaPlayer->ImageSourceWidth() + 13;
    Splitter->setSizes({left, std::max(0, total - left)});
    ApplySplitterLayout(2);
}

// The floating bar shows while the pointer is within BarHeight of the window's bottom edge and
// hides above that. The height y counts from the top of the main window.
void TfrmPlayerMain::EntireVideoMouseMove(int y)
{
    if (Host->Views.ViewMode != vmEntireVideo)
        return;
    if (y < height() - TfrmToolFrontForm::BarHeight) {
        frmToolFrontForm->hide();
        return;
    }
    // The bar is a window of its own and is placed in screen coordinates, so the point is mapped
    // from the main window.
    frmToolFrontForm->move(
        mapToGlobal(QPoint((width() - TfrmToolFrontForm::CentringWidth) / 2, height() - TfrmToolFrontForm::BarHeight)));
    frmToolFrontForm->show();
    frmToolFrontForm->raise();
}
