// Pages: new pages of every paper kind, page switching through the page
// cache, the current page and what depends on it, the page change events,
// the cache rebuild, plain-page recolouring and the page-number overlay.
//
// Every page has its file in WorkDir (page image only) and, once it has been
// left, its rendering (page image, objects, logo) in CacheDir; switching back
// to a page loads that rendering instead of redrawing its objects.
#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <algorithm>

#include "canvas/board_cache.h"
#include "canvas/canvas.h"
#include "canvas/paper_templates.h"
#include "foundation/sysutils.h"
#include "foundation/texts.h"
#include "platform/codepage.h"
#include "platform/cursors.h"
#include "platform/trace.h"
#include "toolwindows/float_main.h"
#include "toolwindows/float_pen.h"

namespace {

// Upper limit for the renderings held in memory by KeepPageImage. Older ones are read again from
// CacheDir when needed.
constexpr size_t KeptPageImages = 8;

QColor NoteColour()
{
    // The index is clamped so that a setting out of range still picks a table entry. Red is in the
    // lowest byte: 0x00C08040 gives red 64, green 128, blue 192.
    const uint32_t c = NoteColorTable[size_t(std::clamp(Info.NoteColor, 0, ColorTableSize - 1))];
    return {int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)};
}

// Clamps before narrowing, so that 70000 becomes 65535 instead of wrapping to 4464, and a negative
// position becomes 0.
uint16_t U16(int v) { return uint16_t(std::clamp(v, 0, 0xFFFF)); }

using scrivo::cursors::TBusyCursor;

// A stamp not yet used by a page or cache file: two pages made within one
// millisecond get consecutive stamps.
QString FreshStamp(const QString &prefix)
{
    QDateTime t = QDateTime::currentDateTime();
    for (;;) {
        QString stamp = DateTimeStamp(t);
        const QString name = prefix + stamp + QStringLiteral(".bmp");
        // Both lists and both folders are searched, since a name may be in a list without its
        // file, or a file may exist that no list names. The prefix belongs to the name tested, so
        // the stamp is only free for that prefix.
        if (!NoteList.contains(name, Qt::CaseInsensitive) && !CacheNoteList.contains(name, Qt::CaseInsensitive)
            && !QFile::exists(WorkDir + name) && !QFile::exists(CacheDir + name))
            return stamp;
        t = t.addMSecs(1);
    }
}

// A failed write is traced and returned, not thrown. Callers that also keep the image in memory do
// so only on true.
bool SaveBmp(const QImage &img, const QString &path)
{
    if (img.save(path, "BMP"))
        return true;
    scrivo::Trace("pages", QStringLiteral("cannot write %1").arg(path));
    return false;
}

}  // namespace

void TfrmCanvas::ConnectPageControls()
{
    for (TPngImageButton *b : {btnNext, btnNextLR})
        connect(b, &TPngImageButton::clicked, this, &TfrmCanvas::btnNextMouseUp);
    for (TPngImageButton *b : {btnPrev, btnPrevLR})
        connect(b, &TPngImageButton::clicked, this, &TfrmCanvas::btnPrevMouseUp);
    // Scrolling moves the painted page number with the board: paint the
    // visible area again so that it is wiped and written at its new place.
    for (QScrollBar *bar : {ScrollBox1->horizontalScrollBar(), ScrollBox1->verticalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this,
                [this] { pb->update(QRect(HScrollPos(), VScrollPos(), width(), height())); });
}

// --- adding pages ---

QString TfrmCanvas::NewPageFileName(int Kind) const
{
    // The first letter is read again later: RecolourPlainPages looks for w, and SetMoveAllState
    // accepts w and d. The other kinds get the bare stamp.
    const QString prefix = Kind == 1 ? QStringLiteral("w_") : Kind == 2 ? QStringLiteral("d_") : QString();
    return prefix + FreshStamp(prefix) + QStringLiteral(".bmp");
}

// Adds a page after the current one and makes it current. The page being left is cached first,
// because MemBMP is about to be replaced. Kinds outside 1 to 6 are ignored.
void TfrmCanvas::LoadNote(int Kind)
{
    if (Kind < 1 || Kind > 6)
        return;
    const TBusyCursor busy;
    EndSlotStrokes();
    if (FBGScale != 1.0f)
        SetZoom(4);
    // Page 0 means that no page is shown yet, so there is nothing to store.
    if (FCurrNote != 0)
        MemBmpToCache(FCurrNote);
    QImage page(size(), QImage::Format_ARGB32_Premultiplied);
    if (Kind == 1) {
        page.fill(NoteColour());
        DrawBackgroundPicture(page);
    } else {
        scrivo::paper::DrawTemplate(scrivo::paper::TemplateFileName(Kind, LanguageID), page);
    }
    MemBMP = page;
    SetScrollRanges(MemBMP.width(), MemBMP.height());
    ResetSlotRenderers();
    const QString name = NewPageFileName(Kind);
    if (!WorkDir.isEmpty())
        SaveBmp(MemBMP, WorkDir + name);  // the page file has no logo
    DrawLogo(MemBMP);
    CloseOverlayWindows();
    // The logo goes on before the page is put into the lists, so that a cache
    // file written at once is already the page's rendering.
    if (FCurrNote == 0 || FCurrNote >= NoteList.size())
        NoteList.append(name);
    else
        InsertPageAfterCurrent(MemBMP, name);
    // Right for both branches above: on page 2 of 3 the new page is inserted as page 3 of 4, and
    // on page 3 of 3 it is appended as page 4.
    SetCurrNote(FCurrNote + 1);
    // Records the page by the current number, so it has to come after SetCurrNote and after the
    // name is in NoteList.
    AddNoteChangeEvent();
    SetEventKind(ekFree);
    RefreshRect(MemBMP.rect());
    scrivo::Trace("pages", QStringLiteral("page %1 of %2: %3").arg(FCurrNote).arg(NoteList.size()).arg(name));
}

void TfrmCanvas::btnPaperClick(QObject *) { LoadNote(1); }

// Puts the page change into the recording with the page's name, the zoom and the scroll position.
// Without a valid current page nothing is recorded.
void TfrmCanvas::AddNoteChangeEvent()
{
    if (FCurrNote < 1 || FCurrNote > NoteList.size())
        return;
    NewEventMaster(0, ekNoteChange, MediaPos, scrivo::cp::ToAnsi(NoteList[FCurrNote - 1]), FBGScale, U16(VScrollPos()),
                   U16(HScrollPos()));
}

void TfrmCanvas::InsertPageAfterCurrent(const QImage &Bmp, const QString &Name)
{
    // FCurrNote counts from 1, so used as an index from 0 it is the place just behind the current
    // page. Both lists get the name at that place, because pages and renderings are matched by
    // position.
    const int at = std::clamp(FCurrNote, 0, int(NoteList.size()));
    NoteList.insert(at, Name);
    // CacheNoteList can be shorter than NoteList, as a page may get its entry only when it is
    // left. The second clamp keeps the insertion within that list.
    CacheNoteList.insert(std::clamp(at, 0, int(CacheNoteList.size())), Name);
    if (SaveBmp(Bmp, CacheDir + Name))
        KeepPageImage(CacheDir + Name, Bmp);
}

// --- switching pages ---

void TfrmCanvas::btnNextMouseUp(QObject *) { GoToPage(+1); }

void TfrmCanvas::btnPrevMouseUp(QObject *) { GoToPage(-1); }

// Does nothing during a stroke, in another class state, or past the first or last page.
void TfrmCanvas::GoToPage(int Delta)
{
    if (IsAnyTouchDrawing() || FClassState != csNoteDraw)
        return;
    const int target = FCurrNote + Delta;
    if (target < 1 || target > NoteList.size())
        return;
    EndSlotStrokes();
    if (FBGScale != 1.0f)
        SetZoom(4);
    // Must run while FCurrNote and MemBMP still belong to the page being left; after SetCurrNote
    // its image would be stored under the target page.
    MemBmpToCache(FCurrNote);
    SetCurrNote(target);
    AddNoteChangeEvent();
    LoadCurrNote();
}

// Shows the rendering of page FCurrNote, taken from memory, else from CacheDir, else drawn anew.
// It also leaves the tool at ekFree, so a caller that wants to keep the tool must save it first.
void TfrmCanvas::LoadCurrNote()
{
    if (CacheNoteList.isEmpty())
        return;
    EndSlotStrokes();
    QImage img;
    if (FCurrNote >= 1 && FCurrNote <= CacheNoteList.size()) {
        const QString path = CacheDir + CacheNoteList[FCurrNote - 1];
        img = CachedPageImage(path);
        // An unreadable file gives a null image, which stays null through the conversion and so
        // reaches the redraw below.
        if (img.isNull())
            img = QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    if (img.isNull()) {
        // No rendering kept for this page: draw it from the recording.
        img = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        // DrawBS is given no image, so the white page has to be in MemBMP before the call.
        MemBMP = img;
        DrawBS();
    } else {
        MemBMP = img;
    }
    BoardRect = MemBMP.rect();
    ResetSlotRenderers();
    const QScreen *screen = QGuiApplication::primaryScreen();
    // The bar is shown for any page whose height differs from the primary screen's: a page 1600
    // high on a screen of 1080 gets it, one of 1080 does not.
    const bool vbar = screen && screen->geometry().height() != MemBMP.height();
    ScrollBox1->setVerticalScrollBarPolicy(vbar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    SetScrollRanges(MemBMP.width(), MemBMP.height());
    UpdateCanvas(false, false);
    SetEventKind(ekFree);
}

// --- the page cache ---

void TfrmCanvas::KeepPageImage(const QString &path, const QImage &img)
{
    // An older image of the same path is dropped first, so a path occurs once and the new image
    // moves to the end. Looking an image up does not move it, so the ninth path pushes out the one
    // stored longest ago.
    std::erase_if(pageImages_, [&path](const auto &e) { return e.first == path; });
    pageImages_.emplace_back(path, img);
    if (pageImages_.size() > KeptPageImages)
        pageImages_.erase(pageImages_.begin());
}

QImage TfrmCanvas::CachedPageImage(const QString &path) const
{
    for (const auto &[p, img] : pageImages_)
        if (p == path)
            return img;
    return {};
}

// Stores the board as the rendering of page iNote, counted from 1. Page 0 and an empty board are
// ignored.
void TfrmCanvas::MemBmpToCache(int iNote)
{
    if (iNote <= 0 || MemBMP.isNull())
        return;
    if (FBGScale != 1.0f)
        SetZoom(4);
    QString name;
    // A page left for the first time gets a name of its own here, which differs from the name of
    // its page file. Only the position ties the two together, so the list must not lack more than
    // this one entry: with 2 entries, page 3 lands at index 2.
    if (CacheNoteList.size() < iNote) {
        name = FreshStamp(QString()) + QStringLiteral(".bmp");
        CacheNoteList.append(name);
    } else {
        name = CacheNoteList[iNote - 1];
    }
    // MemBMP is copied on its next change, not now: keeping it costs nothing.
    if (SaveBmp(MemBMP, CacheDir + name))
        KeepPageImage(CacheDir + name, MemBMP);
}

// Builds every rendering anew from the page files and the recorded objects. NoteList and EMList
// must be complete before the call. Objects are first sorted by page, so the event lists are
// walked once and not once per page.
void TfrmCanvas::RebuildPageCache(const std::function<void(int)> &Progress)
{
    // The objects of every page, in slot order and list order.
    QHash<QString, int> pageOf;
    for (int i = 0; i < NoteList.size(); ++i)
        pageOf.insert(NoteList[i], i);
    std::vector<std::vector<const TEventMaster *>> objects(size_t(NoteList.size()));
    for (int slot = 0; slot < SlotCount; ++slot)
        for (const TEventMaster *EM : EMList[size_t(slot)]) {
            // Events hold the page name without its extension, while NoteList has it with .bmp.
            // Events of no kind or of a page not in the list are left out.
            const auto it = pageOf.constFind(scrivo::cp::FromAnsi(EM->NoteName) + QStringLiteral(".bmp"));
            if (EM->Kind != ekNone && it != pageOf.constEnd())
                objects[size_t(*it)].push_back(EM);
        }
    CacheNoteList.clear();
    // Images in memory are found by path, and the rebuilt files can have the same paths as before.
    // Without this an old rendering would be shown instead of the new one.
    pageImages_.clear();
    CacheDir = RecreateWorkFolder(QString::fromLatin1(CacheFolderName), CacheAreaErrorText);
    for (int i = 0; i < NoteList.size(); ++i) {
        QImage bmp = QImage(WorkDir + NoteList[i]).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // An unreadable page becomes a white one instead of being skipped, because CacheNoteList
        // must keep the same positions as NoteList.
        if (bmp.isNull()) {
            scrivo::Trace("pages", QStringLiteral("page file %1 cannot be read").arg(NoteList[i]));
            bmp = QImage(BoardRect.isEmpty() ? size() : BoardRect.size(), QImage::Format_ARGB32_Premultiplied);
            bmp.fill(Qt::white);
        }
        for (const TEventMaster *EM : objects[size_t(i)])
            DrawObject(*EM, bmp, i);
        // The logo is drawn last, so it lies over the objects.
        DrawLogo(bmp);
        SaveBmp(bmp, CacheDir + NoteList[i]);
        CacheNoteList.append(NoteList[i]);
        if (Progress)
            Progress(i + 1);
    }
}

void TfrmCanvas::RecolourPlainPages()
{
    // Finds the plain pages through the page change events of slot 0. A page visited several times
    // is filled several times, with the same result. Only the page files change, and the
    // renderings in CacheDir stay as they are until they are rebuilt.
    for (const TEventMaster *EM : EMList[0]) {
        if (EM->Kind != ekNoteChange || EM->NoteName.empty() || EM->NoteName[0] != 'w')
            continue;
        const QString path = WorkDir + scrivo::cp::FromAnsi(EM->NoteName) + QStringLiteral(".bmp");
        // The old image only supplies the size, since the fill replaces all its pixels.
        QImage page(path);
        if (page.isNull())
            continue;
        page = page.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        page.fill(NoteColour());
        DrawBackgroundPicture(page);
        SaveBmp(page, path);
    }
}

// --- the current page ---

void TfrmCanvas::SetCurrNote(int n)
{
    // Changes the number and what depends on it but loads no image. Callers switching pages call
    // LoadCurrNote afterwards.
    FCurrNote = n;
    SelEMList.Clear();
    SetPageButtons(n);
    if (n > 0)
        SetMoveAllState(n);
    // During a page switch MemBMP is still the old page at this point. LoadCurrNote sets BoardRect
    // again once the new image is in.
    if (!MemBMP.isNull())
        BoardRect = MemBMP.rect();
    ScrollBox1->verticalScrollBar()->setValue(0);
}

void TfrmCanvas::SetPageButtons(int Value)
{
    const int count = int(NoteList.size());
    // On page 1 of 3 only next is enabled, on page 3 only previous. The test for more than one
    // page also keeps next off when the value is 0 and there is a single page.
    const bool prev = Value > 1 && count > 1, next = Value < count && count > 1;
    std::vector<TPngImageButton *> prevs{btnPrev, btnPrevLR}, nexts{btnNext, btnNextLR};
    if (frmFloatMain) {
        prevs.push_back(frmFloatMain->btnPrev);
        nexts.push_back(frmFloatMain->btnNext);
    }
    for (TPngImageButton *b : prevs)
        if (b)
            b->setEnabled(prev);
    for (TPngImageButton *b : nexts)
        if (b)
            b->setEnabled(next);
}

// Moving the whole page is for pages that can grow: plain and blackboard
// pages (or every page in Korean).
void TfrmCanvas::SetMoveAllState(int Value)
{
    // Value must be at least 1, which SetCurrNote checks. A number past the end gives an empty
    // name, which counts as expandable only for language 1042.
    const QString name = Value <= NoteList.size() ? NoteList[Value - 1] : QString();
    const bool expandable = LanguageID == 1042 || name.startsWith(QLatin1Char('d'), Qt::CaseInsensitive)
        || name.startsWith(QLatin1Char('w'), Qt::CaseInsensitive);
    TPngImageButton *moveAll = frmFloatPen ? frmFloatPen->btnMoveAll : nullptr;
    if (moveAll) {
        moveAll->setEnabled(expandable);
        moveAll->SetHint(LangText("Hint", expandable ? 960 : 964));
    }
    if (expandable)
        return;
    for (TPngImageButton *b : {btnSelect, btnSelectLR}) {
        SetButtonImages(b, QStringLiteral("Select"), QStringLiteral("Select_Over"), QString(),
                        QStringLiteral("Select_Down"));
        b->Tag = 1;
    }
    btnSelect->SetHint(LangText("Hint", 936));
}

// --- the page-number overlay ---

QPoint TfrmCanvas::CurrPaperAnchor() const
{
    const bool hbar = ScrollBox1->horizontalScrollBar()->isVisible();
    const bool vbar = ScrollBox1->verticalScrollBar()->isVisible();
    const int m = FBGScale != 1.0f || MemBMP.height() > height() ? 30 : 10;
    // The anchor is in board coordinates, so the scroll offset is added when a bar is visible. An
    // unscrolled page 1200 wide with margin 10 gives x = 1190; a view scrolled down by 100 gives y
    // = 110.
    int x = hbar ? width() + HScrollPos() - m : MemBMP.width() - m;
    if (FToolPosition == fpRight)
        x -= pnlLeftRight->width();
    int y = vbar ? 10 + VScrollPos() : 10;
    if (FToolPosition == fpTop)
        y += pnlTopBottom->height();
    return {x, y};
}

void TfrmCanvas::WriteCurrPaper(QPainter &p)
{
    if (FCurrNote < 1)
        return;
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(28);
    p.setFont(font);
    p.setPen(QColor(0, 0, 0, 255));
    const QPoint a = CurrPaperAnchor();
    const QString text = QStringLiteral("%1/%2").arg(FCurrNote).arg(NoteList.size());
    // The anchor is the right end of the text. The box reaches 400 to its left, so longer numbers
    // grow to the left and the right edge stays put.
    p.drawText(QRect(a.x() - 400, a.y(), 400, 40), int(Qt::AlignRight | Qt::AlignTop), text);
}

// Only asks for a repaint. For a window 1000 wide and not scrolled the area runs from 800 to 1200
// across and from -200 to 200 down, of which the top right 200 x 200 lies in view.
void TfrmCanvas::RemoveCurrPaper() { pb->update(QRect(HScrollPos() + width() - 200, VScrollPos() - 200, 400, 400)); }
