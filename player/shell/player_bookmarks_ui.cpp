// The list pages of the main window: the note list with its jumps, and the
// bookmark page (adding, three views, the manager, jumping).
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

#include "platform/media/media_player.h"
#include "platform/rounding.h"
#include "player/modules/playback_module.h"
#include "player/modules/playback_state.h"
#include "player/shell/modify_bookmark.h"
#include "player/shell/note_list.h"
#include "player/shell/player_bookmarks.h"
#include "player/shell/player_host.h"
#include "player/shell/player_main.h"
#include "player/shell/player_texts.h"
#include "player/shell/player_utils.h"

using namespace player;
using scrivo::media::wmppsPaused;
using scrivo::media::wmppsPlaying;
using scrivo::media::wmppsStopped;

namespace {

// The values are the item indexes of cbBookmarkView. They also go to ShowListScrollBars as the
// style, so lvSmall must stay 1, the one value that allows a horizontal bar.
enum TListView { lvFit, lvSmall, lvSimple };

// Column 0 of a bookmark row stores its index in BookmarkList under this role.
constexpr int BookmarkRole = Qt::UserRole;
const QColor LinkColor(Qt::white);
const QColor LinkHoverColor(255, 255, 0);

// Swallows key presses of the lists; colours link labels under the mouse.
class TListPageFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // Key events stop here only for a QTreeWidget, which is lvBookmark; for lvNotes and the
        // labels the filter returns false and the event goes on.
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride)
            return qobject_cast<QTreeWidget *>(o) != nullptr;
        if (auto *l = qobject_cast<QLabel *>(o); l && (e->type() == QEvent::Enter || e->type() == QEvent::Leave))
            SetLinkColor(l, e->type() == QEvent::Enter ? LinkHoverColor : LinkColor);
        // The label still gets its enter and leave events after the colour change.
        return false;
    }
    static void SetLinkColor(QLabel *l, const QColor &c)
    {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, c);
        l->setPalette(p);
    }
};

QLabel *LinkLabel(QWidget *parent, const char *name, QObject *filter)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setCursor(Qt::PointingHandCursor);
    l->installEventFilter(filter);
    TListPageFilter::SetLinkColor(l, LinkColor);
    return l;
}

// In any other state, such as ready, the double-click handlers do not seek.
bool PlayStateLoaded(int s) { return s == wmppsStopped || s == wmppsPaused || s == wmppsPlaying; }

// The note name at index (empty for an index outside the list, an empty list included).
QString NoteAt(int index) { return index >= 0 && index < NotesList.size() ? NotesList[index] : QString(); }

// Thumbnail of a note: the picture scaled to W x H, a one-pixel frame.
QPixmap NoteThumbnail(const QString &file, int W, int H)
{
    QImage out(W, H, QImage::Format_RGB32);
    out.fill(Qt::white);
    QImage note(file);
    QPainter p(&out);
    // The whole picture is decoded and then stretched to W x H without keeping its proportions. A
    // missing or unreadable file leaves the white background with its frame.
    if (!note.isNull())
        p.drawImage(QRect(0, 0, W, H), note.scaled(W, H, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, W - 1, H - 1);
    return QPixmap::fromImage(out);
}

}  // namespace

// Needs NoteList to exist already, as its two widgets are placed on the first page. The signals
// are connected after the view box has its items, so adding them does not fill the list early; the
// one call at the end does that.
void TfrmPlayerMain::CreateListPages()
{
    auto *filter = new TListPageFilter(this);
    AdvPageControl1 = new QTabWidget(this);
    AdvPageControl1->setObjectName(QStringLiteral("AdvPageControl1"));
    AdvPageControl1->setGeometry(0, 0, 240, 480);
    const QStringList bookmarkViews = {PlayerText("Bookmark", 404), PlayerText("Bookmark", 405),
                                       PlayerText("Bookmark", 406)};

    // The note list and its style box, made by the note-list view.
    auto *notes = new QWidget;
    auto *nl = new QVBoxLayout(notes);
    NoteList->lvNotes->installEventFilter(filter);
    // The layout makes the page the parent of both widgets and takes over the geometry they were
    // created with.
    nl->addWidget(NoteList->cbNotesListView);
    nl->addWidget(NoteList->lvNotes);
    AdvPageControl1->addTab(notes, PlayerText("TabControl", 800) + QStringLiteral("  "));

    auto *marks = new QWidget;
    auto *bl = new QVBoxLayout(marks);
    cbBookmarkView = new QComboBox(marks);
    cbBookmarkView->setObjectName(QStringLiteral("cbBookmarkView"));
    cbBookmarkView->addItems(bookmarkViews);
    lvBookmark = new QTreeWidget(marks);
    lvBookmark->setObjectName(QStringLiteral("lvBookmark"));
    lvBookmark->setRootIsDecorated(false);
    lvBookmark->installEventFilter(filter);
    lblBookmarkAdd = LinkLabel(marks, "lblBookmarkAdd", filter);
    lblBookmarkAdd->setText(PlayerText("Bookmark", 402));
    lblBookmarkEdit = LinkLabel(marks, "lblBookmarkEdit", filter);
    lblBookmarkEdit->setText(PlayerText("Bookmark", 407));
    bl->addWidget(cbBookmarkView);
    bl->addWidget(lvBookmark);
    bl->addWidget(lblBookmarkAdd);
    bl->addWidget(lblBookmarkEdit);
    AdvPageControl1->addTab(marks, PlayerText("TabControl", 801) + QStringLiteral("  "));

    connect(NoteList->lvNotes, &QListWidget::itemDoubleClicked, this, [this] { lvNotesDblClick(); });
    connect(lvBookmark, &QTreeWidget::itemDoubleClicked, this, [this] { lvBookmarkDblClick(); });
    connect(cbBookmarkView, &QComboBox::currentIndexChanged, this, [this] { FillBookmarkList(); });
    // Labels act on a click.
    class TClick : public QObject {
    public:
        TClick(QObject *p, std::function<void()> f) : QObject(p), f_(std::move(f)) {}
        // Returns false so that the hover filter, installed earlier on the same label, still sees
        // the event.
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton)
                f_();
            return false;
        }

    private:
        std::function<void()> f_;
    };
    lblBookmarkAdd->installEventFilter(new TClick(this, [this] { lblBookmarkAddClick(); }));
    lblBookmarkEdit->installEventFilter(new TClick(this, [this] { lblBookmarkEditClick(); }));
    FillBookmarkList();
}

// Handles the selected note in one of three ways. A note with a recorded time is sought in the
// media. One whose time starts with "--:--" brings up a message while the media plays or is
// paused. In other states, if Paused is set, its cached picture is shown without a seek.
void TfrmPlayerMain::lvNotesDblClick()
{
    const QListWidgetItem *item = NoteList->lvNotes->currentItem();
    if (!item || !item->isSelected())
        return;
    const int index = NoteList->lvNotes->row(item);
    const int state = MediaPlayer->PlayState();
    QString time;
    // Without a module the time stays empty, so the note takes the seek branch with position 0.
    if (Module)
        Module->GetNoteTime(index + 1, time);
    if (!time.startsWith(QLatin1String("--:--"))) {
        ClearNoteCache();
        JumpedFromNoteList = true;
        // GetNotePos takes the index from 0, while GetNoteTime above takes it from 1. A result of
        // -1 means no position and leads to the start of the media.
        double pos = Module ? Module->GetNotePos(index) : -1;
        if (pos == -1)
            pos = 0;
        pos = UsablePosition(pos, MediaPlayer->Duration());
        if (PlayStateLoaded(state)) {
            // Taken from the state read before Pause is called. JumpContents resumes playback only
            // when Paused is false, so a playing lecture goes on playing and a paused one stays
            // paused.
            Paused = state == wmppsStopped || state == wmppsPaused;
            MediaPlayer->Pause();
            JumpContents(pos, true);
        }
    } else if (state == wmppsPaused || state == wmppsPlaying) {
        ShowPlayerMessage(
            QString::fromUtf8("해당 노트는 녹화되지 않은 노트입니다. 강의가 완전히 종료된 후 이동이 가능합니다."));
    } else if (Paused && index < CacheNotesList.size()) {
        const QImage note(CacheDir + CacheNotesList[index]);
        if (!note.isNull()) {
            // Keeps the pixel format NoteBmp already has; RGB32 is used only when there was no
            // picture yet.
            NoteBmp = note.convertToFormat(NoteBmp.isNull() ? QImage::Format_RGB32 : NoteBmp.format());
            Host->InvalidateNoteViews();
            Host->ScrollNotesToTop();
        }
    }
}

void TfrmPlayerMain::btnPrevClick()
{
    QListWidget *list = NoteList->lvNotes;
    const int cur = list->currentRow();
    // Also covers -1, when no row is current.
    if (cur > 0) {
        list->setCurrentRow(cur - 1);
        // Making the row current also selects it, which the handler requires before it acts.
        lvNotesDblClick();
    }
}

void TfrmPlayerMain::btnNextClick()
{
    QListWidget *list = NoteList->lvNotes;
    const int cur = list->currentRow();
    // With no current row cur is -1, so the first row is taken if the list has one.
    if (cur + 1 < list->count()) {
        list->setCurrentRow(cur + 1);
        lvNotesDblClick();
    }
}

namespace {

// The third of twelve notes gives "3 / 12"; a name not in NotesList gives 0 as its number.
QString NoteOfNotes(const TBookmark &b)
{
    return QStringLiteral("%1 / %2").arg(NoteNumber(NotesList, b.NoteName)).arg(NotesList.size());
}

// A row of lvBookmark for bookmark i: the simple view's three columns, or
// the caption and the thumbnail at the list's icon size.
void AddBookmarkRow(QTreeWidget *list, size_t i, int view)
{
    const TBookmark &b = BookmarkList[i];
    auto *item = new QTreeWidgetItem(list);
    // The row keeps an index, not a pointer, so BookmarkList may grow and move its elements. After
    // entries are removed or reordered the rows have to be filled again.
    item->setData(0, BookmarkRole, qulonglong(i));
    if (view == lvSimple) {
        item->setText(0, b.Name);
        item->setText(1, b.MediaPosStr);
        item->setText(2, NoteOfNotes(b));
    } else {
        // The three texts go in with a single arg call, so a "%2" typed into a bookmark name is
        // not replaced. Chained calls would replace it.
        item->setText(0, QStringLiteral("[%1] - %2 %3").arg(b.Name, b.MediaPosStr, NoteOfNotes(b)));
        // The caller sets the list's icon size before adding rows, as the thumbnail is drawn at
        // that size.
        item->setIcon(0, NoteThumbnail(WorkDir + b.NoteName, list->iconSize().width(), list->iconSize().height()));
    }
}

}  // namespace

void TfrmPlayerMain::lblBookmarkAddClick()
{
    if (ContentsPath.isEmpty())
        return;
    const int view = cbBookmarkView->currentIndex();
    if (view == lvFit) {
        // Same size rule as the note list's style 0, applied to this list's width.
        const QSize s = TNoteListView::ThumbnailSize(0, lvBookmark->width());
        AddBookmarkWithThumbnail(s.width(), s.height());
    } else if (view == lvSmall) {
        AddBookmarkWithThumbnail(160, 120);
    } else {
        // The number is the count before adding plus one, so after four bookmarks the new one gets
        // 5. No icon size is needed in this view.
        BookmarkList.emplace_back(QString::fromUtf8("책 갈피") + QString::number(BookmarkList.size() + 1),
                                  MediaPlayer->CurrentPosition(), MediaPlayer->CurrentPositionString(),
                                  NoteAt(Host->CurrNote()));
        AddBookmarkRow(lvBookmark, BookmarkList.size() - 1, view);
    }
}

void TfrmPlayerMain::AddBookmarkWithThumbnail(int W, int H)
{
    BookmarkList.emplace_back(QStringLiteral("Bookmark") + QString::number(BookmarkList.size() + 1),
                              MediaPlayer->CurrentPosition(), MediaPlayer->CurrentPositionString(),
                              NoteAt(Host->CurrNote()));
    // Set before the row is added, because AddBookmarkRow reads the thumbnail size from the list.
    lvBookmark->setIconSize({W, H});
    AddBookmarkRow(lvBookmark, BookmarkList.size() - 1, cbBookmarkView->currentIndex());
}

// Rebuilds the rows from BookmarkList for the chosen view. Columns, header and icon size are set
// before the loop, since AddBookmarkRow relies on them.
void TfrmPlayerMain::FillBookmarkList()
{
    // Does nothing as long as the bookmark page has not been created.
    if (!lvBookmark)
        return;
    lvBookmark->clear();
    const int view = cbBookmarkView->currentIndex();
    ShowListScrollBars(lvBookmark, view);
    if (view == lvSimple) {
        lvBookmark->setColumnCount(3);
        lvBookmark->setHeaderLabels(
            {PlayerText("Bookmark", 409), PlayerText("Bookmark", 410), PlayerText("Bookmark", 411)});
        lvBookmark->setHeaderHidden(false);
        lvBookmark->setIconSize({});
    } else {
        lvBookmark->setColumnCount(1);
        lvBookmark->setHeaderHidden(true);
        lvBookmark->setIconSize(view == lvFit ? TNoteListView::ThumbnailSize(0, lvBookmark->width()) : QSize(160, 120));
    }
    for (size_t i = 0; i < BookmarkList.size(); ++i)
        AddBookmarkRow(lvBookmark, i, view);
}

void TfrmPlayerMain::lblBookmarkEditClick()
{
    TfrmModifyBookmark dlg(this);
    for (const TBookmark &b : BookmarkList)
        dlg.AddRow(b, NoteNumber(NotesList, b.NoteName), int(NotesList.size()));
    if (dlg.lvBookmark->topLevelItemCount() > 0)
        dlg.lvBookmark->setCurrentItem(dlg.lvBookmark->topLevelItem(0));
    // Any result other than 1 leaves BookmarkList as it was.
    if (dlg.ShowModal() != 1)
        return;
    BookmarkList = dlg.Rows();
    // The old rows hold indexes into the replaced list, so they are rebuilt at once.
    FillBookmarkList();
}

void TfrmPlayerMain::lvBookmarkDblClick()
{
    QTreeWidgetItem *item = lvBookmark->currentItem();
    if (!item || !item->isSelected())
        return;
    const size_t i = size_t(item->data(0, BookmarkRole).toULongLong());
    // Turns away a row whose stored index no longer fits the list.
    if (i >= BookmarkList.size())
        return;
    const int state = MediaPlayer->PlayState();
    if (!PlayStateLoaded(state))
        return;
    // As in lvNotesDblClick, the state from before the pause decides whether JumpContents plays
    // on.
    Paused = state == wmppsStopped || state == wmppsPaused;
    MediaPlayer->Pause();
    // The stored position may lie past the end of the media, so it is limited to the duration
    // first.
    JumpContents(UsablePosition(BookmarkList[i].MediaPos, MediaPlayer->Duration()), false);
}
