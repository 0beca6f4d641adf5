// The desktop capture: the screen, with what was drawn over it in the desktop
// mode burnt in, becomes a page after the current one, and the board returns
// from the desktop mode.
//
// The capture runs in steps on the message loop: the board steps aside, the
// screen repaints without it (RepaintWaitMs), the screen is taken and the
// desktop strokes burnt in, and after SettleWaitMs the page is written and
// added. The user's presses and keys are dropped meanwhile.
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "canvas/canvas.h"
#include "foundation/spline.h"
#include "foundation/types.h"
#include "platform/codepage.h"
#include "platform/rounding.h"
#include "platform/trace.h"
#include "toolwindows/float_main.h"
#include "toolwindows/menu.h"
#include "toolwindows/spot.h"
#include "toolwindows/warp.h"
#include "toolwindows/win_mode.h"

namespace {

// A capture is a chain of methods joined by single-shot timers: DoCapture clears the windows away,
// CaptureScreenStep grabs the screen and burns the strokes in, and FinishCaptureStep adds the page
// and ends the waiting state. The members captureRunning_, captureLeft_ and captureInputBlock_
// carry state across the timers, so both ways out of CaptureScreenStep lead to FinishCaptureStep;
// otherwise input would stay blocked. The page's file name travels along as the result, and an
// empty name means that the grab failed. MemBMP is both the target of the grab and the surface the
// strokes are burnt into.
constexpr int RepaintWaitMs = 500;  // the screen repaints without the board
constexpr int SettleWaitMs = 1000;  // after the burn-in, before the page is written
constexpr int FrameInside = 15;     // the 30-pixel frame along the edge, half of it inside
constexpr int AsideLeft = -10000;   // where the board waits while the screen is taken

// Drops the user's presses, wheel turns and keys to every window of the program.
class TInputBlock : public QObject {
public:
    // A filter on the application object sees an event before the widget it is meant for, so the
    // block lasts exactly as long as this object lives.
    TInputBlock() { qApp->installEventFilter(this); }
    ~TInputBlock() override { qApp->removeEventFilter(this); }
    TInputBlock(const TInputBlock &) = delete;
    TInputBlock &operator=(const TInputBlock &) = delete;

    bool eventFilter(QObject * /*watched*/, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::TouchBegin:
        // Returning true ends the event here. Paints, timers, moves and releases pass, so the
        // windows can still repaint and the capture's own timers still fire.
        case QEvent::TabletPress: return true;
        default: return false;
        }
    }
};

// The grey frame over the picture's edge, drawn once at the corners.
void DrawCaptureFrame(QImage &Bmp)
{
    const int w = Bmp.width(), h = Bmp.height(), f = std::min({FrameInside, w, h});
    const QColor colour(82, 84, 84, 150);
    QPainter p(&Bmp);
    p.fillRect(0, 0, w, f, colour);
    p.fillRect(0, h - f, w, f, colour);
    // The side strips leave out the rows already filled, because the colour is translucent and a
    // second fill would darken the corners. A picture 1080 high gets side strips from y 15 with
    // height 1050.
    p.fillRect(0, f, f, h - 2 * f, colour);
    p.fillRect(w - f, f, f, h - 2 * f, colour);
}

// The entries of a list with the same EventID, in list order.
template <class T>
std::unordered_map<uint16_t, std::vector<const T *>> ByEventID(const TObjectList<T> &List)
{
    // The index borrows pointers from the list, so the list must keep its entries while the index
    // is in use.
    std::unordered_map<uint16_t, std::vector<const T *>> index;
    for (const T *e : List)
        index[e->EventID].push_back(e);
    return index;
}

template <class T>
const std::vector<const T *> &EntriesOf(const std::unordered_map<uint16_t, std::vector<const T *>> &Index,
                                        uint16_t EventID)
{
    // One shared empty vector lets an unknown EventID return a reference that callers can loop
    // over without a test.
    static const std::vector<const T *> none;
    const auto it = Index.find(EventID);
    return it == Index.end() ? none : it->second;
}

// One desktop pen stroke: smoothed through Spline and drawn when its up point comes.
void BurnPenStroke(QImage &Bmp, TSpline &Spline, const TEventDetail &ED,
                   const std::vector<const TFreePenPoints *> &Points)
{
    // Red sits in the low byte: 0x0000FF gives red 255, green 0 and blue 0.
    const uint32_t c = ED.PenColor;
    const QPen pen(QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF), 255),
                   std::max<int>(1, ED.PenWidth), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    QPainterPath path;
    bool open = false;
    float rX = 0, rY = 0;
    for (const TFreePenPoints *p : Points) {
        const int X = p->oP.X, Y = p->oP.Y;
        switch (p->MouseAction) {
        case mobDown:
            Spline.Down_Pen(X, Y);
            // A new down point replaces the path, so a stroke that never got its up point is
            // dropped undrawn.
            path = QPainterPath(QPointF(X, Y));
            open = true;
            break;
        case mobMove:
            // Without a down point the path has no start and the spline has not been started, so
            // stray moves are ignored.
            if (!open)
                break;
            Spline.Move_Pen(X, Y, rX, rY);
            path.lineTo(scrivo::RoundHalfEven(rX), scrivo::RoundHalfEven(rY));
            break;
        case mobUp: {
            if (!open)
                break;
            Spline.Up_Pen(X, Y, rX, rY);
            path.lineTo(scrivo::RoundHalfEven(rX), scrivo::RoundHalfEven(rY));
            open = false;
            // The painter lives only in this case block, so the image has no open painter when the
            // next stroke or eraser pass works on it.
            QPainter g(&Bmp);
            g.setRenderHint(QPainter::Antialiasing);
            g.strokePath(path, pen);
            break;
        }
        default: break;
        }
    }
}

}  // namespace

QString TfrmCanvas::DesktopCapture()
{
    try {
        if (FBGScale != 1.0f)
            SetZoom(4);
        // This has to run while MemBMP still holds the current page, because the shot overwrites
        // those pixels below.
        MemBmpToCache(FCurrNote);
        QScreen *screen = QGuiApplication::primaryScreen();
        if (!screen || MemBMP.isNull() || WorkDir.isEmpty())
            return {};
        const QImage shot = screen->grabWindow(0, 0, 0, MemBMP.width(), MemBMP.height()).toImage();
        if (shot.isNull())
            return {};
        // Strokes in progress are ended only once a shot exists, so a failed grab leaves them
        // alone.
        EndSlotStrokes();
        {
            QPainter p(&MemBMP);
            // Source mode replaces the old pixels, alpha included, instead of blending the shot
            // over them.
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(0, 0, shot);
        }
        DrawCaptureFrame(MemBMP);
        BackBmp = MemBMP.copy();
        QString name = NewPageFileName(0);
        // The file is written before DrawLogo, so the stored page has no logo. WorkDir must end
        // with a separator, since none is added.
        if (!MemBMP.save(WorkDir + name, "BMP")) {
            scrivo::Trace("capture", QStringLiteral("cannot write %1").arg(WorkDir + name));
            return {};
        }
        DrawLogo(MemBMP);
        return name;
    } catch (const std::exception &e) {
        // An exception must not escape into the Qt event loop that runs this step, so it becomes
        // the same empty name as the other failures.
        scrivo::Trace("capture", QString::fromLocal8Bit(e.what()));
        return {};
    }
}

void TfrmCanvas::BurnDeskStrokes()
{
    if (MemBMP.isNull() || DeskEventMasters.Count() == 0)
        return;
    // Each list is indexed once, so a master finds its entries without scanning the whole list
    // again.
    const auto details = ByEventID(DeskEventDetails);
    const auto penPoints = ByEventID(DeskPenPoints);
    const auto eraserPoints = ByEventID(DeskEraserPoints);
    TSpline spline;
    std::vector<TPoint> corners;
    // Masters are replayed in list order, so an eraser pass works on strokes burnt in before it
    // and not on later ones.
    for (const TEventMaster *EM : DeskEventMasters) {
        for (const TEventDetail *ED : EntriesOf(details, EM->EventID)) {
            if (ED->Deleted)
                continue;
            if (EM->Kind == ekFree) {
                BurnPenStroke(MemBMP, spline, *ED, EntriesOf(penPoints, EM->EventID));
            } else if (EM->Kind == ekFreeEraser) {
                const int size = std::max<int>(1, ED->PenWidth);
                for (const TErasePoints *p : EntriesOf(eraserPoints, EM->EventID)) {
                    // The down point only sets where the first erased line starts; erasing begins
                    // with the first move.
                    if (p->MouseAction == mobDown)
                        LastErasePoint = {p->oP.X, p->oP.Y};
                    else if (p->MouseAction == mobMove)
                        EraseAlongLine(p->oP.X, p->oP.Y, size, size, nullptr, false, corners);
                }
            }
        }
    }
}

void TfrmCanvas::DoCapture(bool /*bDrawPen*/)
{
    // A second request is dropped while the timers of the first are pending, as it would overwrite
    // captureLeft_ with the position off the screen.
    if (captureRunning_)
        return;
    captureRunning_ = true;
    // Override cursors stack, so this call needs exactly one restoreOverrideCursor, made in
    // FinishCaptureStep.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    captureInputBlock_ = std::make_unique<TInputBlock>();
    if (frmMenu)
        frmMenu->close();
    hide();
    if (frmWinMode) {
        frmWinMode->tmrTopMost->stop();
        frmWinMode->close();
    }
    PutGalleryAway();
    if (frmSpot && frmSpot->isVisible()) {
        SpotWasOpen = true;
        frmSpot->close();
    }
    if (frmWarp && frmWarp->isVisible()) {
        WarpWasOpen = true;
        frmWarp->close();
    }
    QWidget *aside = FToolPosition == fpFloating ? static_cast<QWidget *>(frmFloatMain) : this;
    if (aside) {
        // Only x is kept, because the move leaves y as it is.
        captureLeft_ = aside->x();
        aside->move(AsideLeft, aside->y());
    }
    QApplication::processEvents();
    QTimer::singleShot(RepaintWaitMs, this, &TfrmCanvas::CaptureScreenStep);
}

void TfrmCanvas::CaptureScreenStep()
{
    const QString page = DesktopCapture();
    show();
    // The choice must match the one in DoCapture, since captureLeft_ belongs to the widget that
    // was moved there.
    QWidget *aside = FToolPosition == fpFloating ? static_cast<QWidget *>(frmFloatMain) : this;
    if (aside)
        aside->move(captureLeft_, aside->y());
    const QString path = WorkDir + page;
    // With no desktop strokes the file is already complete, so the reload and the second wait are
    // skipped.
    if (page.isEmpty() || !QFile::exists(path) || DeskEventMasters.Count() == 0) {
        FinishCaptureStep(page);
        return;
    }
    // Reading the file back gives a picture without the logo that DesktopCapture drew into MemBMP
    // afterwards.
    const QImage loaded = QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (!loaded.isNull()) {
        EndSlotStrokes();
        MemBMP = loaded;
        BackBmp = MemBMP.copy();
        ResetSlotRenderers();
        BurnDeskStrokes();
    }
    // The lambda holds copies, because the locals are gone when the timer fires. If the reload
    // failed, burnt is false and the file stays as first written.
    QTimer::singleShot(SettleWaitMs, this, [this, page, path, burnt = !loaded.isNull()] {
        if (burnt) {
            if (!MemBMP.save(path, "BMP"))
                scrivo::Trace("capture", QStringLiteral("cannot write %1").arg(path));
            DrawLogo(MemBMP);
        }
        FinishCaptureStep(page);
    });
}

void TfrmCanvas::FinishCaptureStep(const QString &Page)
{
    // On failure the desktop strokes are kept and no page is added, but the steps after this block
    // still run, so the board comes back and input is released.
    if (!Page.isEmpty() && QFile::exists(WorkDir + Page)) {
        DeskEventMasters.Clear();
        DeskEventDetails.Clear();
        DeskPenPoints.Clear();
        DeskEraserPoints.Clear();
        // FCurrNote counts from 1. With three pages and page 3 current the new page is appended;
        // with page 2 current it is inserted as the third.
        if (FCurrNote == 0 || FCurrNote >= NoteList.size())
            NoteList.append(Page);
        else
            InsertPageAfterCurrent(MemBMP, Page);
        SetCurrNote(FCurrNote + 1);
        NewEventMaster(0, ekNoteChange, MediaPos, scrivo::cp::ToAnsi(Page), FBGScale, 0, 0);
        UndoRedoClear();
    }
    SetClassState(csNoteDraw);
    btnFigureClick(nullptr);
    captureInputBlock_.reset();
    captureRunning_ = false;
    QGuiApplication::restoreOverrideCursor();
}
