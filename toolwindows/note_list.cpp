/*
 * Shows the document's pages as icons and applies deletions and moves to the page lists at once,
 * not on closing. Row i of lv1 stands for NoteList[i] and CacheNoteList[i], so each change has to
 * keep the three in step. TNoteListView catches drags and hands them to lv1DragOver and
 * lv1DragDrop. The handlers leave the document alone while the host reports a recording. When the
 * dialog ends, ModalEnded calls FormClose, which picks a new current page only if some page was
 * deleted.
 */
#include "toolwindows/note_list.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>
#include <vector>

#include "foundation/event43.h"
#include "foundation/texts.h"
#include "platform/codepage.h"
#include "platform/cursors.h"
#include "platform/trace.h"
#include "toolwindows/parallel_for.h"

namespace {

using scrivo::cursors::TBusyCursor;

}  // namespace

// --- the list view ---

void TNoteListView::dragEnterEvent(QDragEnterEvent *e)
{
    if (e->source() == this)
        e->acceptProposedAction();
    else
        e->ignore();
}

// DragOver is asked on each move, which also gives lv1DragOver its chance to scroll the list.
// Without a handler the drag is refused.
void TNoteListView::dragMoveEvent(QDragMoveEvent *e)
{
    if (e->source() == this && DragOver && DragOver(e->position().toPoint()))
        e->acceptProposedAction();
    else
        e->ignore();
}

void TNoteListView::dropEvent(QDropEvent *e)
{
    // The list's own move would reorder the items; the pages move instead.
    e->setDropAction(Qt::IgnoreAction);
    e->accept();
    if (e->source() == this && DragDrop)
        DragDrop(e->position().toPoint());
}

// --- the dialog ---

TfrmNoteList::TfrmNoteList(TNoteListHost Host)
    : TModalForm(QStringLiteral("TfrmNoteList"),
                 Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                     | Qt::WindowCloseButtonHint),
      host_(std::move(Host))
{
    setObjectName(QStringLiteral("frmNoteList"));
    setFixedSize(771, 645);
    lv1 = new TNoteListView(this);
    lv1->setObjectName(QStringLiteral("lv1"));
    lv1->setGeometry(0, 0, 771, 606);
    lv1->setViewMode(QListView::IconMode);
    lv1->setIconSize(QSize(ThumbWidth, ThumbHeight));
    lv1->setResizeMode(QListView::Adjust);
    lv1->setMovement(QListView::Snap);
    lv1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lv1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lv1->setDragEnabled(true);
    lv1->setAcceptDrops(true);
    lv1->setDragDropMode(QAbstractItemView::DragDrop);
    lv1->DragOver = [this](QPoint p) { return lv1DragOver(p); };
    lv1->DragDrop = [this](QPoint p) { lv1DragDrop(p); };
    btnDel = new QPushButton(this);
    btnDel->setObjectName(QStringLiteral("btnDel"));
    btnDel->setGeometry(604, 612, 75, 25);
    btnClose = new QPushButton(this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setGeometry(685, 612, 75, 25);
    connect(lv1, &QListWidget::itemClicked, this, [this] { lv1Click(); });
    connect(lv1, &QListWidget::itemDoubleClicked, this, [this] { lv1DblClick(); });
    connect(btnDel, &QPushButton::clicked, this, &TfrmNoteList::btnDelClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmNoteList::btnCloseClick);
    // Comes last because it fills the list and captions the buttons created above.
    FormCreate();
}

void TfrmNoteList::FormCreate()
{
    ApplyLanguageFont(this);
    setWindowTitle(LangText("Note List", 500));
    btnDel->setText(LangText("Note List", 501));
    btnClose->setText(LangText("Common", 4));
    ClickedNote = -1;
    LoadNoteThumbnails();
}

QImage TfrmNoteList::NoteThumbnail(const QString &Path)
{
    QImageReader reader(Path);
    // The reader delivers the image already scaled, so the full-size page need not be scaled in a
    // second step; the size check below catches a result of another size.
    reader.setScaledSize(QSize(ThumbWidth, ThumbHeight));
    QImage img = reader.read();
    if (img.isNull())
        return {};
    if (img.size() != QSize(ThumbWidth, ThumbHeight))
        img = img.scaled(ThumbWidth, ThumbHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // QPainter cannot draw on palette images, so the format is changed before the frame is drawn.
    img = img.convertToFormat(QImage::Format_RGB32);
    QPainter p(&img);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, ThumbWidth - 1, ThumbHeight - 1);
    return img;
}

bool TfrmNoteList::LoadNoteThumbnails()
{
    lv1->clear();
    const int n = int(NoteList.size());
    std::vector<QImage> thumbs(static_cast<size_t>(n));
    std::vector<QString> paths(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        paths[size_t(i)] = i < CacheNoteList.size() ? CacheDir + CacheNoteList[i] : QString();
    // Each call writes only its own slot of thumbs. The workers make QImages; the QPixmaps follow
    // below on the main thread, where Qt expects them.
    scrivo::tools::ParallelFor(n, [&](int i) {
        if (!paths[size_t(i)].isEmpty())
            thumbs[size_t(i)] = NoteThumbnail(paths[size_t(i)]);
    });
    // All images are checked before the first item is added, so the list shows the whole document
    // or nothing. A page without an entry in CacheNoteList has an empty path and fails here too.
    for (int i = 0; i < n; ++i)
        if (thumbs[size_t(i)].isNull()) {
            scrivo::Trace("pages", QStringLiteral("cannot read the page image %1").arg(paths[size_t(i)]));
            return false;
        }
    for (int i = 0; i < n; ++i)
        lv1->addItem(
            new QListWidgetItem(QIcon(QPixmap::fromImage(thumbs[size_t(i)])), QStringLiteral("Note%1").arg(i + 1)));
    return true;
}

int TfrmNoteList::SelectedIndex() const
{
    int first = -1;
    // Qt does not promise sorted indexes, so the lowest row is searched for: a selection of rows 5
    // and 2 gives 2.
    for (const QModelIndex &ix : lv1->selectionModel()->selectedIndexes())
        if (first < 0 || ix.row() < first)
            first = ix.row();
    return first;
}

void TfrmNoteList::lv1Click()
{
    const int i = SelectedIndex();
    // A click that leaves nothing selected keeps the earlier ClickedNote.
    if (i >= 0)
        ClickedNote = i;
}

void TfrmNoteList::lv1DblClick()
{
    const int i = SelectedIndex();
    if (i < 0)
        return;
    // Set before closing because FormClose reads it to choose the page after deletions; without
    // deletions the SetCurrNote here is the one that counts.
    bDoubleClicked = true;
    host_.SetCurrNote(i + 1);
    close();
}

void TfrmNoteList::btnCloseClick() { close(); }

void TfrmNoteList::btnDelClick()
{
    // A recording names its pages on the time line: none may go while it runs.
    if (host_.RecState() == rcRecording)
        return;
    // Counted once up front, since the selection shrinks as rows are removed below.
    const int selected = int(lv1->selectionModel()->selectedIndexes().size());
    if (selected == 0) {
        host_.DisplayMsg(LangText("Messages", 123), 64, 0);
        return;
    }
    // Deleting every page starts a new document instead of leaving one without pages.
    if (selected == lv1->count()) {
        if (host_.DisplayMsg(LangText("Messages", 131), 32, 4) == 6) {
            host_.PrepareNew(QString());
            close();
        }
        return;
    }
    if (host_.DisplayMsg(LangText("Messages", 122), 32, 4) != 6)
        return;
    for (int k = 0; k < selected; ++k) {
        // The row is looked up again on each pass because the rows behind a removed one move up:
        // with rows 1 and 3 selected, removing 1 turns 3 into 2.
        const int idx = SelectedIndex();
        if (idx < 0)
            break;
        // takeItem gives up ownership of the item, so it is deleted here.
        delete lv1->takeItem(idx);
        bDeleted = true;
        DeletePage(idx);
        host_.Modified();
    }
    for (int i = 0; i < lv1->count(); ++i)
        lv1->item(i)->setText(QStringLiteral("Note %1").arg(i + 1));
}

void TfrmNoteList::DeletePage(int Index)
{
    if (Index < 0 || Index >= NoteList.size())
        return;
    // The name is copied because it is still needed to match events and find the file before the
    // entry goes.
    const QString page = NoteList[Index];
    // Events that name the page stay in their lists but get the kind ekNone. NoteName has no
    // extension, so ".bmp" is added to compare it with the list's name.
    for (auto &list : EMList)
        for (TEventMaster *EM : list)
            if (scrivo::cp::FromAnsi(EM->NoteName) + QStringLiteral(".bmp") == page)
                EM->Kind = ekNone;
    QFile::remove(WorkDir + page);
    NoteList.removeAt(Index);
    if (Index < CacheNoteList.size()) {
        QFile::remove(CacheDir + CacheNoteList[Index]);
        CacheNoteList.removeAt(Index);
    }
}

bool TfrmNoteList::lv1DragOver(QPoint P)
{
    // Scrolling comes before the checks, so it also works over gaps and over the dragged page. In
    // a viewport 600 high, y below 5 steps up and y above 590 steps down.
    QScrollBar *bar = lv1->verticalScrollBar();
    if (P.y() < 5)
        bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (P.y() > lv1->viewport()->height() - 10)
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    if (host_.RecState() == rcRecording)
        return false;
    const QListWidgetItem *under = lv1->itemAt(P);
    return under && lv1->row(under) != SelectedIndex();
}

void TfrmNoteList::lv1DragDrop(QPoint P)
{
    const TBusyCursor busy;
    if (host_.RecState() == rcRecording)
        return;
    const QListWidgetItem *under = lv1->itemAt(P);
    // With several pages selected only the first one moves.
    const int src = SelectedIndex();
    if (!under || src < 0 || lv1->row(under) == src)
        return;
    if (host_.DisplayMsg(LangText("Messages", 146), 32, 4) != 6)
        return;
    const int dst = lv1->row(under);
    if (src >= NoteList.size() || dst >= NoteList.size())
        return;
    // The page ends up at index dst: moving 0 to 2 in A B C D gives B C A D.
    NoteList.move(src, dst);
    if (src < CacheNoteList.size() && dst < CacheNoteList.size())
        CacheNoteList.move(src, dst);
    // This deletes all items, including the one under points to, so only dst may be used from here
    // on. If loading fails, item(dst) is null and nothing is selected.
    LoadNoteThumbnails();
    if (QListWidgetItem *item = lv1->item(dst)) {
        lv1->clearSelection();
        item->setSelected(true);
        lv1->setCurrentItem(item);
        lv1->scrollToItem(item);
    }
    host_.Modified();
}

void TfrmNoteList::FormClose()
{
    // The page choice must run only once, even if FormClose is called again.
    if (closed_)
        return;
    closed_ = true;
    const int count = int(NoteList.size());
    if (!bDeleted || count == 0)
        return;
    int page = 1;
    if (bDoubleClicked)
        page = SelectedIndex() + 1;
    else if (ClickedNote >= 0)
        page = ClickedNote + 1;
    // The remembered row can lie beyond the shortened list: clicking the last of five pages and
    // deleting it gives 5, which becomes 4. A double-click without a selection gives 0, which
    // becomes 1.
    page = std::clamp(page, 1, count);
    host_.SetCurrNote(page);
    host_.LoadCurrNote();
}

void TfrmNoteList::ModalEnded() { FormClose(); }
