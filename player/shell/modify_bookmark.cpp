/*
 * Lets the user rename, check and delete bookmarks in a list that works on copies. AddRow stores a
 * copy in tmpBookmarkList and ties it to its row by a pointer in the row's data; Rows joins the
 * edited caption with the other fields of that copy. Row and copy must therefore be removed
 * together, as btnDeleteClick does. The buttons OK and Cancel only end the dialog with a result,
 * so the caller decides whether to fetch Rows.
 */
#include "player/shell/modify_bookmark.h"

#include <QFrame>
#include <QHeaderView>
#include <algorithm>

#include "player/shell/player_texts.h"

namespace {

// The item data role under which column 0 carries the address of the row's copy.
constexpr int DataRole = Qt::UserRole;

QPushButton *Button(QWidget *parent, const char *name, const QString &text, int x, int y)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(x, y, 75, 25);
    return b;
}

}  // namespace

TfrmModifyBookmark::TfrmModifyBookmark(QWidget *parent)
    : TModalForm(QStringLiteral("TfrmModifyBookmark"),
                 Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint, parent)
{
    setObjectName(QStringLiteral("frmModifyBookmark"));
    setFixedSize(401, 255);
    setWindowTitle(PlayerText("BookmarkManager", 1200));
    lvBookmark = new QTreeWidget(this);
    lvBookmark->setObjectName(QStringLiteral("lvBookmark"));
    lvBookmark->setGeometry(8, 8, 385, 166);
    lvBookmark->setColumnCount(3);
    lvBookmark->setHeaderLabels({PlayerText("BookmarkManager", 1201), PlayerText("BookmarkManager", 1202),
                                 PlayerText("BookmarkManager", 1203)});
    for (int c = 0; c < 3; ++c)
        lvBookmark->setColumnWidth(c, 100);
    lvBookmark->setRootIsDecorated(false);
    lvBookmark->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvBookmark->setSelectionMode(QAbstractItemView::SingleSelection);
    // A caption can be edited with the platform's edit key or by clicking a row that is already
    // selected; btnModifyName starts the same editor.
    lvBookmark->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    btnModifyName = Button(this, "btnModifyName", PlayerText("BookmarkManager", 1204), 8, 180);
    btnSelect = Button(this, "btnSelect", PlayerText("BookmarkManager", 1205), 237, 180);
    btnDelete = Button(this, "btnDelete", PlayerText("BookmarkManager", 1206), 318, 180);
    auto *bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setGeometry(8, 211, 385, 2);
    Bevel1 = bevel;
    btnOk = Button(this, "btnOk", PlayerText("Common", 1), 237, 219);
    btnCancel = Button(this, "btnCancel", PlayerText("Common", 2), 318, 218);
    connect(btnModifyName, &QPushButton::clicked, this, &TfrmModifyBookmark::btnModifyNameClick);
    connect(btnSelect, &QPushButton::clicked, this, &TfrmModifyBookmark::btnSelectClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmModifyBookmark::btnDeleteClick);
    // The modal result tells the two ways out apart: 1 for OK, 2 for Cancel.
    connect(btnOk, &QPushButton::clicked, this, [this] { EndModal(1); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { EndModal(2); });
    player::ApplyLanguageFont(this);
}

TfrmModifyBookmark::~TfrmModifyBookmark() = default;

void TfrmModifyBookmark::AddRow(const TBookmark &b, int noteNumber, int noteCount)
{
    // The copy lives on the heap, so its address stays valid when the vector grows or other
    // entries are erased; the row may keep it as a plain number.
    tmpBookmarkList.push_back(std::make_unique<TBookmark>(b));
    auto *item = new QTreeWidgetItem(lvBookmark);
    item->setText(0, b.Name);
    item->setText(1, b.MediaPosStr);
    item->setText(2, QStringLiteral("%1 / %2").arg(noteNumber).arg(noteCount));
    item->setFlags(item->flags() | Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
    // Qt draws a check box only once a check state is set; the flag alone does not show one.
    item->setCheckState(0, Qt::Unchecked);
    item->setData(0, DataRole, QVariant::fromValue(quintptr(tmpBookmarkList.back().get())));
}

// Valid for rows made by AddRow, and only until btnDeleteClick frees the copy. The list keeps
// ownership.
TBookmark *TfrmModifyBookmark::RowData(const QTreeWidgetItem *item) const
{
    return reinterpret_cast<TBookmark *>(item->data(0, DataRole).value<quintptr>());
}

std::vector<TBookmark> TfrmModifyBookmark::Rows() const
{
    std::vector<TBookmark> out;
    for (int i = 0; i < lvBookmark->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = lvBookmark->topLevelItem(i);
        const TBookmark *b = RowData(item);
        // Only the caption is read back from the row. Time and note come from the copy, whatever
        // the other columns show.
        out.emplace_back(item->text(0), b->MediaPos, b->MediaPosStr, b->NoteName);
    }
    return out;
}

void TfrmModifyBookmark::btnModifyNameClick()
{
    QTreeWidgetItem *item = lvBookmark->currentItem();
    // The current item can be unselected, for instance after the selection was cleared; then there
    // is no row to rename.
    if (!item || !item->isSelected())
        return;
    lvBookmark->setFocus();
    lvBookmark->editItem(item, 0);
}

// Checks all rows, whatever their state; it does not toggle.
void TfrmModifyBookmark::btnSelectClick()
{
    for (int i = 0; i < lvBookmark->topLevelItemCount(); ++i)
        lvBookmark->topLevelItem(i)->setCheckState(0, Qt::Checked);
}

void TfrmModifyBookmark::btnDeleteClick()
{
    // The index moves on only past a row that stays, because deleting one shifts the later rows
    // up. With rows A, B, C and A, B checked, i stays 0 for both deletions and then passes C.
    for (int i = 0; i < lvBookmark->topLevelItemCount();) {
        QTreeWidgetItem *item = lvBookmark->topLevelItem(i);
        if (item->checkState(0) != Qt::Checked) {
            ++i;
            continue;
        }
        // The address has to be read before the item is deleted, as it is stored in the item.
        const TBookmark *b = RowData(item);
        delete item;
        // Frees the copy after its row is gone, so no row is left pointing to freed memory.
        // Addresses are compared, not names, so bookmarks with equal names are kept apart.
        std::erase_if(tmpBookmarkList, [b](const std::unique_ptr<TBookmark> &p) { return p.get() == b; });
    }
}

