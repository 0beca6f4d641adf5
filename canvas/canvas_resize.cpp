// The board after a display change: Qt's screen signals, debounced into one
// WM_DISPLAYCHANGE, and the relayout of pages, board bitmaps and tool bar.
//
// Objects are never rescaled: each draws through its own NoteWidth and
// NoteHeight, so strokes, erasures, edits and undo records stay exact. Page
// images of the old board size (or as wide and taller) are scaled to the new
// one, and every cached rendering is drawn anew. All new files are written
// aside first; only when all of them are written are they put in place.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <cstdio>
#include <vector>

#include "canvas/board_cache.h"
#include "canvas/canvas.h"
#include "foundation/messages_ids.h"
#include "foundation/sysutils.h"
#include "foundation/types.h"
#include "platform/codepage.h"
#include "platform/cursors.h"
#include "platform/rounding.h"
#include "platform/trace.h"
#include "toolwindows/float_main.h"
#include "toolwindows/window_utils.h"

namespace {

// Screen signals come in bursts (each screen, then the virtual desktop): one relayout per burst.
constexpr int DisplayChangeSettleMs = 300;

QRect PrimaryScreenRect()
{
    const QScreen *s = QGuiApplication::primaryScreen();
    return s ? s->geometry() : QRect(0, 0, 1024, 768);
}

bool SeveralMonitors() { return QGuiApplication::screens().size() > 1; }

// The whole desktop with UseDual and several monitors, else the screen.
QRect DesktopFor(const QRect &screen)
{
    const QScreen *s = QGuiApplication::primaryScreen();
    return SeveralMonitors() && Info.UseDual && s ? s->virtualGeometry() : screen;
}

using scrivo::cursors::TBusyCursor;

// The size a page image takes on the new board, or an empty size when it is
// kept as it is: an image of the old board size becomes the new one; one as
// wide and taller (a long page) keeps its height in proportion.
QSize NewPageSize(QSize image, QSize before, QSize after)
{
    if (image == before)
        return after;
    if (image.width() == before.width() && image.height() > before.height())
        return {after.width(), scrivo::RoundHalfEven(double(image.height()) * after.height() / before.height())};
    return {};
}

// Files written beside their targets, put in place together or dropped together.
class TStagedFiles {
public:
    ~TStagedFiles()
    {
        for (const auto &f : files_)
            QFile::remove(f.second);
    }
    bool Stage(const QImage &img, const QString &target)
    {
        const QString staged = target + QStringLiteral(".resize");
        if (!img.save(staged, "BMP")) {
            QFile::remove(staged);
            scrivo::Trace("resize", QStringLiteral("cannot write %1").arg(staged));
            return false;
        }
        files_.emplace_back(target, staged);
        return true;
    }
    // Renames every staged file over its target (an atomic replace each).
    void Commit()
    {
        for (const auto &[target, staged] : files_)
            if (std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(target).constData()) != 0)
                scrivo::Trace("resize", QStringLiteral("cannot replace %1").arg(target));
        files_.clear();
    }

private:
    std::vector<std::pair<QString, QString>> files_;
};

}  // namespace

std::function<QRect()> TfrmCanvas::NewScreenRect;

QRect TfrmCanvas::NewScreen() { return NewScreenRect ? NewScreenRect() : PrimaryScreenRect(); }

void TfrmCanvas::WatchScreens()
{
    tmrDisplayChange = new QTimer(this);
    tmrDisplayChange->setSingleShot(true);
    tmrDisplayChange->setInterval(DisplayChangeSettleMs);
    connect(tmrDisplayChange, &QTimer::timeout, this, [this] { SendMessage(Handle(), WM_DISPLAYCHANGE, 0, 0); });
    const auto changed = [this] { tmrDisplayChange->start(); };
    const auto watch = [this, changed](QScreen *s) {
        connect(s, &QScreen::geometryChanged, this, changed);
        connect(s, &QScreen::virtualGeometryChanged, this, changed);
    };
    for (QScreen *s : QGuiApplication::screens())
        watch(s);
    connect(qApp, &QGuiApplication::screenAdded, this, [watch, changed](QScreen *s) {
        watch(s);
        changed();
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, changed);
}

void TfrmCanvas::ResizeToScreen()
{
    if (bMouseDrawing || IsAnyTouchDrawing()) {
        tmrDisplayChange->start();  // once the stroke has ended
        return;
    }
    const QRect screen = NewScreen();
    const QRect desktop = DesktopFor(screen);
    const QSize after(SeveralMonitors() && Info.UseDual ? desktop.width() : screen.width(), screen.height());
    const QSize before(OldFormWidth, OldFormHeight);
    if (after.isEmpty() || before.isEmpty() || after == before)
        return;
    const TBusyCursor busy;
    if (FCurrNote > 0)
        MemBmpToCache(FCurrNote);

    // The objects of every page, in slot order and list order.
    std::vector<std::vector<const TEventMaster *>> objects(size_t(NoteList.size()));
    for (int slot = 0; slot < SlotCount; ++slot)
        for (const TEventMaster *EM : EMList[size_t(slot)])
            for (int i = 0; i < NoteList.size(); ++i)
                if (IsDrawableKind(EM->Kind) && IsOnPage(*EM, i)) {
                    objects[size_t(i)].push_back(EM);
                    break;
                }

    TStagedFiles staged;
    QImage current;
    for (int i = 0; i < NoteList.size(); ++i) {
        const QString pagePath = WorkDir + NoteList[i];
        const QImage image = QImage(pagePath).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QSize size = image.isNull() ? QSize() : NewPageSize(image.size(), before, after);
        QImage page;
        if (!size.isEmpty()) {
            page = QImage(size, QImage::Format_ARGB32_Premultiplied);
            page.fill(Qt::white);
            QPainter p(&page);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(page.rect(), image);
            p.end();
            if (!staged.Stage(page, pagePath))
                return;
        }
        // The page's rendering at its new size: page image, objects, logo.
        QImage bmp;
        if (!page.isNull()) {
            bmp = page.copy();
        } else {
            bmp = QImage(after, QImage::Format_ARGB32_Premultiplied);
            if (const TEventMaster *pageEM = PageMaster(i))
                DrawBackground(bmp, *pageEM);
            else
                bmp.fill(Qt::white);
        }
        for (const TEventMaster *EM : objects[size_t(i)])
            DrawObject(*EM, bmp, i);
        DrawLogo(bmp);
        if (i < CacheNoteList.size() && !staged.Stage(bmp, CacheDir + CacheNoteList[i]))
            return;
        if (i == FCurrNote - 1)
            current = bmp;
    }
    staged.Commit();
    pageImages_.clear();
    Cache().PageKey.clear();

    setGeometry(0, 0, after.width(), after.height());
    ScrollBox1->setGeometry(rect());
    EndSlotStrokes();
    if (current.isNull()) {
        current = QImage(after, QImage::Format_ARGB32_Premultiplied);
        current.fill(Qt::white);
    }
    MemBMP = current;
    BackBmp = MemBMP.copy();
    BoardRect = MemBMP.rect();
    ScrollBox1->setVerticalScrollBarPolicy(MemBMP.height() != after.height() ? Qt::ScrollBarAlwaysOn
                                                                             : Qt::ScrollBarAlwaysOff);
    SetScrollRanges(MemBMP.width(), MemBMP.height());
    ResetSlotRenderers();

    const bool dual = SeveralMonitors() && Info.UseDual;
    const int barH = pnlTopBottom->height(), barW = pnlLeftRight->width();
    switch (FToolPosition) {
    case fpBottom: pnlTopBottom->setGeometry(0, screen.height() - barH, desktop.width(), barH); break;
    case fpTop: pnlTopBottom->setGeometry(0, 0, desktop.width(), barH); break;
    case fpLeft: pnlLeftRight->setGeometry(0, 0, barW, screen.height()); break;
    case fpRight:
        if (dual)
            pnlLeftRight->setGeometry(desktop.width() - barW, 0, barW, desktop.height());
        else
            pnlLeftRight->setGeometry(screen.width() - barW, 0, barW, screen.height());
        break;
    case fpFloating:
        if (frmFloatMain) {
            SetTopmost(frmFloatMain, true);
            frmFloatMain->show();
        }
        break;
    case fpMulti:
        pnlMulti->setGeometry(0, screen.height() - pnlMulti->height(), dual ? desktop.width() : width(),
                              pnlMulti->height());
        break;
    default: break;
    }
    UpdateCanvas(true, true);
    BackBmp = MemBMP.copy();
    OldFormWidth = after.width();
    OldFormHeight = after.height();
    scrivo::Trace("resize",
                  QStringLiteral("board %1x%2 -> %3x%4")
                      .arg(before.width())
                      .arg(before.height())
                      .arg(after.width())
                      .arg(after.height()));
}
