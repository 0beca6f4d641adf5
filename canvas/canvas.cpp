/*
 * Builds the board window and handles its painting, showing and closing. The constructor makes the
 * scroll area with its paint box, the timers, menus and tool bars, then registers the message
 * handlers and runs FormCreate. Painting copies MemBMP to the paint box and lays the overlays over
 * it, so a repaint alone removes them. A close passes through FormCloseQuery, which may refuse it,
 * before FormClose runs.
 */
#include "canvas/canvas.h"

#include <QCloseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "canvas/board_cache.h"
#include "foundation/smooth_pen.h"
#include "foundation/tablet_pen.h"
#include "foundation/texts.h"
#include "toolwindows/menu_table.h"
#include "toolwindows/window_utils.h"

TfrmCanvas *frmCanvas = nullptr;

namespace {

using C = TfrmCanvas;

// The board's pop-up menu of the selection.
const TMenuRow<C> kPopupMenu[] = {
    // clang-format off
    {.Name = "mnuCut", .Item = &C::mnuCut, .Key = 1300},
    {.Name = "mnuCopy", .Item = &C::mnuCopy, .Key = 1301},
    {.Name = "mnuPaste", .Item = &C::mnuPaste, .Key = 1302},
    {.Separator = true},
    {.Name = "mnuDelete", .Item = &C::mnuDelete, .Key = 1303},
    {.Separator = true},
    {.Name = "mnuSelectAll", .Item = &C::mnuSelectAll, .Key = 1304},
    {.Separator = true, .Hidden = true},
    {.Name = "mnuBtF", .Item = &C::mnuBtF, .Key = 1310},
    {.Name = "mnuBF", .Item = &C::mnuBF, .Key = 1312},
    {.Name = "mnuSB", .Item = &C::mnuSB, .Key = 1313},
    {.Name = "mnuStB", .Item = &C::mnuStB, .Key = 1311},
    {.Separator = true},
    {.Name = "mnuGroup", .Item = &C::mnuGroup, .Key = 1314},
    {.Name = "mnuUngroup", .Item = &C::mnuUngroup, .Key = 1315},
    {.Separator = true},
    {.Name = "mnuReset", .Item = &C::mnuReset, .Key = 1309},
    // clang-format on
};

}  // namespace

TBoardPaintBox::TBoardPaintBox(TfrmCanvas *canvas, QWidget *parent) : QWidget(parent), canvas_(canvas)
{
    setObjectName(QStringLiteral("pb"));
    // Qt does not clear the background first, so paintEvent has to cover the exposed area itself,
    // which the copy from MemBMP does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_AcceptTouchEvents);  // WMTouch decides which contacts it takes
}

void TBoardPaintBox::paintEvent(QPaintEvent *e)
{
    if (canvas_->MemBMP.isNull())
        return;
    QPainter p(this);
    // Source and target are the same rectangle, so paint-box pixels are MemBMP pixels at any zoom
    // and only the exposed part is copied.
    p.drawImage(e->rect(), canvas_->MemBMP, e->rect());
    // Later calls paint over earlier ones: the page number lies above the shape bands, and the
    // recording clock above both.
    canvas_->PaintOverlays(p);
    canvas_->PaintShapeBands(p);
    canvas_->WriteCurrPaper(p);
    canvas_->DrawRecClock(p);
}

TfrmCanvas::TfrmCanvas() : TForm(QStringLiteral("TfrmCanvas"), nullptr, Qt::Window | Qt::FramelessWindowHint)
{
    // Set before anything is built, so that code called by the steps below already finds the board
    // through these globals.
    frmCanvas = this;
    Board = this;
    BuildComponents();
    RegisterMessageHandlers();
    FormCreate();
}

TfrmCanvas::~TfrmCanvas()
{
    // A board made later has taken over the pointers; destroying this one must not clear them.
    if (frmCanvas == this)
        frmCanvas = nullptr;
    if (Board == this)
        Board = nullptr;
}

void TfrmCanvas::BuildComponents()
{
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    // The paint box keeps its own size; otherwise the scroll area would fit it to the view and a
    // zoomed board could not scroll.
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No parent is given because setWidget takes ownership.
    pb = new TBoardPaintBox(this, nullptr);
    ScrollBox1->setWidget(pb);
    pb->setMouseTracking(true);  // the select tool's hover cursor
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ScrollBox1);

    // Gives a repeating timer owned by the window and not yet started. Of those made below, only
    // tmrBtn is changed to fire once per start.
    auto timer = [this](const char *name, int ms) {
        auto *t = new QTimer(this);
        t->setObjectName(QString::fromLatin1(name));
        t->setInterval(ms);
        return t;
    };
    tmrBtn = timer("tmrBtn", 300);
    tmrBtn->setSingleShot(true);
    tmrRec = timer("tmrRec", 1000);
    tmrGesture = timer("tmrGesture", 1000);
    tmrGesture2 = timer("tmrGesture2", 1000);
    tmrRect = timer("tmrRect", 1000);

    // The connecting steps come last because they need the menu items and buttons made before
    // them.
    BuildMenus();
    BuildToolBars();
    ConnectToolButtons();
    ConnectRecording();
    ConnectGestures();
}

void TfrmCanvas::BuildMenus()
{
    pm1 = new QMenu(this);
    pm1->setObjectName(QStringLiteral("pm1"));
    BuildMainMenu(pm1, true);
    // One connection on the submenu serves all its languages, as the signal carries the chosen
    // item. It has to follow BuildMainMenu, which provides mnuLanguage.
    connect(QMenu::menuInAction(mnuLanguage), &QMenu::triggered, this, &TfrmCanvas::mnuKORClick);
    connect(mnuClose, &QAction::triggered, this, &TfrmCanvas::close);
    ConnectProgramMenus(*this);

    mnuPopup = new QMenu(this);
    mnuPopup->setObjectName(QStringLiteral("mnuPopup"));
    BuildMenu<TfrmCanvas>(mnuPopup, *this, kPopupMenu, true);
    ConnectSelectionMenus();
    ConnectClipboardMenus();
}

// Uses the table the menu was built from, so items and captions stay in step when a row is added.
void TfrmCanvas::CaptionPopupMenu() { CaptionMenu<TfrmCanvas>(*this, kPopupMenu, "Popup"); }

// --- properties ---

void TfrmCanvas::SetBGScale(float s)
{
    FBGScale = s;
    bool showH = false, showV = false;
    if (!MemBMP.isNull()) {
        // Away from exactly 1.0 both bars show. At 100 % only the vertical one can: on a screen
        // 1080 high, a MemBMP 1000 high turns it on and one of 1080 leaves it off. Without a
        // bitmap both are off.
        if (s != 1.0f)
            showH = showV = true;
        else
            showV = BoardScreenRect().height() != MemBMP.height();
    }
    ScrollBox1->setHorizontalScrollBarPolicy(showH ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    ScrollBox1->setVerticalScrollBarPolicy(showV ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

// --- events ---

void TfrmCanvas::showEvent(QShowEvent *e)
{
    // Runs at each show of the window, not just the first, so FormShow must bear being called
    // again.
    TForm::showEvent(e);
    FormShow();
}

void TfrmCanvas::closeEvent(QCloseEvent *e)
{
    // A close that arrives after one was accepted goes through without a second question or a
    // second FormClose.
    if (closing_) {
        e->accept();
        return;
    }
    // closing_ is still false here, so the next attempt asks again.
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    // Set before FormClose so that a close event raised while it runs takes the short way above.
    closing_ = true;
    e->accept();
    FormClose();
}
