/*
 * Turns the images a thumbnail runner makes into rows of lvNotes. StartNoteThumbnails empties the
 * list, checks the cache list and hooks up the runner's callbacks; ThumbnailAdded then appends the
 * newest image as a row, and RebuildNoteList fills the list again from the start. Rows are built
 * from the shared lists player::CacheNotesList and player::NotesList as they stand at that moment.
 * The style box decides between icon rows, whose pixmaps go into ilLarge, and plain text rows.
 */
#include "player/shell/note_list.h"

#include <QComboBox>
#include <QImageReader>
#include <QListWidget>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/paths.h"
#include "platform/rounding.h"
#include "player/modules/cache_notes43.h"
#include "player/modules/notelist_runner.h"
#include "player/modules/playback_module.h"
#include "player/modules/playback_state.h"
#include "player/shell/player_texts.h"

namespace {

constexpr int kSmallThumbW = 160;
constexpr int kSmallThumbH = 120;
constexpr int kStyleCount = 3;
constexpr int kFirstStyleText = 1101;  // [Note] 1101..1103
// Until the window's layout places the column: its width and the box's height.
constexpr int kColumnWidth = 325;
constexpr int kBoxHeight = 24;
constexpr int kListHeight = 600;

}  // namespace

TNoteListView::TNoteListView(QWidget *parent) : QObject(parent)
{
    cbNotesListView = new QComboBox(parent);
    cbNotesListView->setObjectName(QStringLiteral("cbNotesListView"));
    for (int i = 0; i < kStyleCount; ++i)
        cbNotesListView->addItem(PlayerText("Note", kFirstStyleText + i));
    cbNotesListView->setCurrentIndex(0);
    lvNotes = new QListWidget(parent);
    lvNotes->setObjectName(QStringLiteral("lvNotes"));
    lvNotes->setViewMode(QListView::IconMode);
    lvNotes->setFlow(QListView::TopToBottom);
    lvNotes->setWrapping(false);
    lvNotes->setMovement(QListView::Static);
    lvNotes->setResizeMode(QListView::Adjust);
    cbNotesListView->setGeometry(0, 0, kColumnWidth, kBoxHeight);
    lvNotes->setGeometry(0, kBoxHeight, kColumnWidth, kListHeight);
    // Set by hand: index 0 was chosen before the change handler below is connected.
    ShowListScrollBars(lvNotes, 0);
    // Only the scroll bars change here; the rows keep the old style until the owner's
    // OnStyleChanged refills the list.
    connect(cbNotesListView, &QComboBox::currentIndexChanged, this, [this](int style) {
        ShowListScrollBars(lvNotes, style);
        if (OnStyleChanged)
            OnStyleChanged();
    });
}

void ShowListScrollBars(QAbstractScrollArea *list, int style)
{
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list->setHorizontalScrollBarPolicy(style == 1 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

// The runner's callbacks capture this, so it is stopped before the members they use are destroyed.
TNoteListView::~TNoteListView() { StopNoteThumbnails(); }

QSize TNoteListView::ThumbnailSize(int style, int listWidth)
{
    if (style == 1)
        return {kSmallThumbW, kSmallThumbH};
    // A default QSize is -1 x -1, which AddThumbnail would raise to 1 x 1.
    if (style != 0)
        return {};
    // For a list 325 wide: 281 - 30 gives w = 251, and 251 * 210 / 281 rounds to h = 188. The abs
    // folds the negative result of a very narrow list (width 0 gives 30 x 22), and a width of 35
    // gives 0, which the last line raises to 1.
    const int w = std::abs(scrivo::RoundHalfEven(double(listWidth) * 281 / 325) - 30);
    const int h = std::abs(scrivo::RoundHalfEven(double(w) * 210 / 281));
    return {std::max(1, w), std::max(1, h)};
}

// A combo box without a selection reports -1, which counts as style 0 here.
int TNoteListView::Style() const { return std::clamp(cbNotesListView->currentIndex(), 0, kStyleCount - 1); }

void TNoteListView::StartNoteThumbnails(const player::TPlaybackModule &m)
{
    if (player::ThumbnailsBusy)
        return;
    thread_.reset();
    lvNotes->clear();
    ilLarge.clear();
    player::CacheNotesList = player::UsableCacheNotes(player::CacheNotesList, player::CacheDir);
    // The argument is true only when no usable cache list is left. A null result leaves the list
    // empty.
    thread_ = m.CreateNoteThumbnails(player::CacheNotesList.isEmpty());
    if (!thread_)
        return;
    // The callbacks are in place before Begin, so no report is lost.
    thread_->ThumbnailAdded = [this] { ThumbnailAdded(); };
    thread_->RebuildNoteList = [this] { RebuildNoteList(); };
    // The member is looked up at each call, so the owner may assign it later or leave it empty.
    thread_->SetNoteIndex = [this] {
        if (SetNoteIndex)
            SetNoteIndex();
    };
    thread_->Begin();
}

// The stopped runner stays in thread_ until the next start or Clear releases it.
void TNoteListView::StopNoteThumbnails()
{
    if (thread_)
        thread_->Stop();
}

void TNoteListView::Clear()
{
    StopNoteThumbnails();
    thread_.reset();
    lvNotes->clear();
    ilLarge.clear();
}

QString TNoteListView::NoteTime(int number) const
{
    QString text;
    if (GetNoteTime)
        GetNoteTime(number, text);
    return text;
}

void TNoteListView::ThumbnailAdded()
{
    if (Style() == 2) {
        // ReportRows empties the list first, so repeating it for each new image makes no duplicate
        // rows.
        ReportRows();
        return;
    }
    const QSize s = ThumbnailSize(Style(), lvNotes->width());
    AddNewestThumbnail(s.width(), s.height());
}

// Goes by NotesList, not by the cache, so notes without an image get a row too. Qt::UserRole holds
// the time text here, but an index into ilLarge in the thumbnail styles.
void TNoteListView::ReportRows()
{
    lvNotes->clear();
    lvNotes->setViewMode(QListView::ListMode);
    lvNotes->setIconSize({});
    const int count = player::NotesList.size();
    for (int n = 1; n <= count; ++n) {
        const QString sub = QStringLiteral("%1 / %2").arg(n).arg(count);
        const QString time = NoteTime(n);
        auto *item = new QListWidgetItem(time + QStringLiteral("    ") + sub, lvNotes);
        item->setData(Qt::UserRole, time);
        item->setData(SubItemRole, sub);
    }
}

// cacheIndex counts from 0, number from 1. An image that can't be read still gets a framed white
// thumbnail and a row, which keeps row numbers in step with cache indexes.
void TNoteListView::AddThumbnail(int w, int h, int cacheIndex, int number, int count)
{
    w = std::max(1, w);
    h = std::max(1, h);
    lvNotes->setViewMode(QListView::IconMode);
    lvNotes->setIconSize({w, h});
    if (cacheIndex < 0 || cacheIndex >= player::CacheNotesList.size())
        return;  // not made yet
    QImage thumb(w, h, QImage::Format_RGB32);
    thumb.fill(Qt::white);
    const QString &name = player::CacheNotesList.at(cacheIndex);
    QPainter p(&thumb);
    if (scrivo::paths::IsPlainName(name)) {
        QImageReader reader(player::CacheDir + name);
        // The reader delivers the picture at the target size, stretched if its proportions differ.
        reader.setScaledSize({w, h});
        const QImage small = reader.read();
        if (!small.isNull())
            p.drawImage(0, 0, small);
    }
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one pixel past the given size, hence the - 1 to keep it inside
    // the image.
    p.drawRect(0, 0, w - 1, h - 1);
    p.end();
    ilLarge.append(QPixmap::fromImage(thumb));
    const QString caption = QStringLiteral("%1 %2 / %3").arg(NoteTime(number)).arg(number).arg(count);
    auto *item = new QListWidgetItem(QIcon(ilLarge.last()), caption, lvNotes);
    item->setData(Qt::UserRole, int(ilLarge.size() - 1));
}

// The total is that of all notes, so the third image of twelve reads "3 / 12" while the rest are
// still being made. With an empty cache the index is -1 and AddThumbnail adds nothing.
void TNoteListView::AddNewestThumbnail(int w, int h)
{
    const int n = player::CacheNotesList.size();
    AddThumbnail(w, h, n - 1, n, player::NotesList.size());
}

void TNoteListView::AddAllThumbnails(int w, int h)
{
    const int count = player::CacheNotesList.size();
    for (int i = 1; i <= count; ++i)
        AddThumbnail(w, h, i - 1, i, count);
}

void TNoteListView::RebuildNoteList()
{
    lvNotes->setUpdatesEnabled(false);
    lvNotes->clear();
    // Emptied along with the rows, since the rows store indexes into it.
    ilLarge.clear();
    if (Style() == 2) {
        ReportRows();
    } else {
        const QSize s = ThumbnailSize(Style(), lvNotes->width());
        AddAllThumbnails(s.width(), s.height());
    }
    lvNotes->setUpdatesEnabled(true);
}
