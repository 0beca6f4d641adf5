/*
 * Lets the user pick a picture from a folder tree and hands its path to the board through the Host
 * callbacks. UpdateList builds the tree, a change of node sets CurrDir and fills the grid, and a
 * click or double click in the grid joins CurrDir with the item's text to get the file. Thumbnails
 * are decoded by several threads and kept in a cache under one lock, while widgets are touched
 * only on the main thread. Adding or deleting a gallery changes both the tree and the shared
 * GalleryList, whose entries must stay in step.
 */
#include "toolwindows/gallery.h"

#include <QApplication>
#include <QCache>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMutex>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <algorithm>
#include <vector>

#include "foundation/texts.h"
#include "platform/cursors.h"
#include "platform/paths.h"
#include "platform/trace.h"
#include "toolwindows/add_gallery.h"
#include "toolwindows/parallel_for.h"

TfrmGallery *frmGallery = nullptr;

namespace {

using scrivo::cursors::TBusyCursor;

// The cache limit, counted in KiB to match the cost given at each insert.
constexpr int ThumbCacheKiB = 64 * 1024;

// Guards ThumbCache, whose QCache does no locking of its own. Hold it for each access, including
// lookups, because object() also updates the order of use.
QMutex &CacheLock()
{
    static QMutex m;
    return m;
}

QCache<QString, QImage> &ThumbCache()
{
    static QCache<QString, QImage> cache(ThumbCacheKiB);
    return cache;
}

// The extension in capitals without its dot: "a.b.jpg" gives "JPG", and a name without a dot gives
// an empty string.
QString Upper(const QString &FileName) { return QFileInfo(FileName).suffix().toUpper(); }

}  // namespace

TfrmGallery::TfrmGallery()
    : TForm(QStringLiteral("TfrmGallery"), nullptr,
            Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmGallery"));
    resize(862, 413);
    PageControl1 = new QTabWidget(this);
    PageControl1->setGeometry(0, 0, 297, 413);
    ts1 = new QWidget;
    ts1->setObjectName(QStringLiteral("ts1"));
    PageControl1->addTab(ts1, QString());
    tv1 = new QTreeWidget(ts1);
    tv1->setObjectName(QStringLiteral("tv1"));
    tv1->setGeometry(0, 0, 289, 161);
    tv1->setHeaderHidden(true);
    pnl1 = new QLabel(ts1);
    pnl1->setObjectName(QStringLiteral("pnl1"));
    pnl1->setGeometry(0, 163, 289, 20);
    pnl1->setAlignment(Qt::AlignCenter);
    pnl1->setStyleSheet(QStringLiteral("background: #a0a0a4; color: white; font-weight: bold"));
    Image1 = new QLabel(ts1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 185, 288, 172);
    Image1->setScaledContents(true);
    const auto button = [this](const char *name, int x) {
        auto *b = new QPushButton(ts1);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(x, 358, 70, 25);
        return b;
    };
    btnAdd = button("btnAdd", 0);
    btnDel = button("btnDel", 72);
    btnBG = button("btnBG", 144);
    btnClose = button("btnClose", 216);
    lv1 = new QListWidget(this);
    lv1->setObjectName(QStringLiteral("lv1"));
    lv1->setGeometry(301, 0, 561, 413);
    lv1->setViewMode(QListView::IconMode);
    lv1->setIconSize(QSize(ThumbSize, ThumbSize));
    lv1->setResizeMode(QListView::Adjust);
    lv1->setMovement(QListView::Static);
    lv1->setUniformItemSizes(true);
    connect(tv1, &QTreeWidget::currentItemChanged, this, [this] { tv1Change(); });
    // A click on the node that is already current sends no currentItemChanged, so this connection
    // is what reads its folder again.
    connect(tv1, &QTreeWidget::itemClicked, this, [this] { tv1Change(); });
    connect(lv1, &QListWidget::itemClicked, this, [this] { lv1Click(); });
    connect(lv1, &QListWidget::itemDoubleClicked, this, [this] { lv1DblClick(); });
    connect(btnAdd, &QPushButton::clicked, this, &TfrmGallery::btnAddClick);
    connect(btnDel, &QPushButton::clicked, this, &TfrmGallery::btnDelClick);
    connect(btnBG, &QPushButton::clicked, this, &TfrmGallery::btnBGClick);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    // Must come last, as it sets texts on the widgets created above.
    FormCreate();
}

void TfrmGallery::FormCreate()
{
    ApplyLanguageFont(this);
    setWindowTitle(LangText("Clipart", 400));
    PageControl1->setTabText(0, LangText("Clipart", 401));
    pnl1->setText(LangText("Clipart", 402));
    btnAdd->setText(LangText("Clipart", 403));
    btnDel->setText(LangText("Clipart", 404));
    btnBG->setText(LangText("Clipart", 405));
    btnClose->setText(LangText("Common", 4));
}

void TfrmGallery::showEvent(QShowEvent *e)
{
    // Checked on each show, not while the browser stays open. Without a RecState callback the
    // button is enabled.
    btnBG->setEnabled(!Host.RecState || Host.RecState() != rcRecording);
    TForm::showEvent(e);
}

void TfrmGallery::closeEvent(QCloseEvent *e)
{
    e->accept();
    if (Host.Closed)
        Host.Closed();
}

// --- the folder tree ---

TNodeData TfrmGallery::ParseGalleryLine(const QString &Line)
{
    // "Birds|/pics/birds" gives the name "Birds" and the folder "/pics/birds". Without a bar,
    // indexOf returns -1, so mid(0) takes the whole line as the folder and the name stays empty.
    const qsizetype bar = Line.indexOf(QLatin1Char('|'));
    return {.Name = bar < 0 ? QString() : Line.left(bar), .Folder = Line.mid(bar + 1)};
}

void TfrmGallery::UpdateList()
{
    if (bBuild)
        return;
    tv1->clear();
    auto *root = new TNodeItem(
        {.Name = QStringLiteral("Clipart"), .Folder = scrivo::paths::DataDir() + QStringLiteral("Clipart")});
    // The built-in folder must be the first top-level item: DeleteGalleryOf refuses index 0, and
    // RebuildGalleryList starts at index 1.
    tv1->addTopLevelItem(root);
    AddSubFolders(root, root->Data.Folder);
    for (const QString &line : GalleryList) {
        auto *node = new TNodeItem(ParseGalleryLine(line));
        tv1->addTopLevelItem(node);
        AddSubFolders(node, node->Data.Folder);
    }
    bBuild = true;
}

void TfrmGallery::AddSubFolders(QTreeWidgetItem *Node, const QString &Path, int Depth)
{
    // The first call has Depth 0 and adds the root's direct children, so at most 32 levels appear
    // below a root. The empty path is refused because QDir would take it as the current directory.
    if (Depth >= MaxDepth || Path.isEmpty())
        return;
    const QFileInfoList dirs = QDir(Path).entryInfoList(
        QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo &d : dirs) {
        if (d.isSymLink())
            continue;
        auto *child = new TNodeItem({.Name = d.fileName(), .Folder = Path + QLatin1Char('/') + d.fileName()});
        Node->addChild(child);
        AddSubFolders(child, child->Data.Folder, Depth + 1);
    }
}

void TfrmGallery::tv1Change()
{
    // The cast also gives null when there is no current item; CurrDir and the grid then stay as
    // they were.
    const auto *node = dynamic_cast<const TNodeItem *>(tv1->currentItem());
    if (!node)
        return;
    // Must name the folder shown in the grid, since SelectedPicture builds its path from it.
    CurrDir = node->Data.Folder;
    FillGrid(CurrDir);
}

void TfrmGallery::SelectNode(QTreeWidgetItem *Node)
{
    tv1->setCurrentItem(Node);
    if (Node)
        tv1->scrollToItem(Node);
    // Called directly as well, because setCurrentItem sends no signal when Node is already
    // current.
    tv1Change();
}

// --- the grid ---

bool TfrmGallery::IsListedPicture(const QString &FileName)
{
    static const QStringList listed{"BMP", "PNG", "GIF", "JPG", "EMF", "WMF"};
    return listed.contains(Upper(FileName));
}

bool TfrmGallery::IsMetafile(const QString &FileName)
{
    const QString ext = Upper(FileName);
    return ext == QLatin1String("EMF") || ext == QLatin1String("WMF");
}

QImage TfrmGallery::GenericPicture()
{
    // Drawn once, on first use, which may be on a worker thread; QPainter may draw on a QImage
    // there. Later calls return copies that share the pixels.
    static const QImage generic = [] {
        QImage img(ThumbSize, ThumbSize, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(128, 128, 128), 2));
        p.drawRect(20, 25, 60, 50);
        p.setBrush(QColor(128, 128, 128));
        p.drawPolygon(QPolygon({{24, 71}, {44, 45}, {58, 62}, {66, 54}, {76, 71}}));
        p.drawEllipse(QPoint(66, 37), 5, 5);
        return img;
    }();
    return generic;
}

QImage TfrmGallery::Thumbnail(const QString &Path)
{
    const QFileInfo info(Path);
    if (IsMetafile(Path))
        return GenericPicture();
    // Size and time are part of the key, so a changed file misses its old entry and is decoded
    // again. The old entry stays until the cache pushes it out.
    const QString key = Path + QLatin1Char('\n') + QString::number(info.size()) + QLatin1Char('\n')
        + QString::number(info.lastModified().toMSecsSinceEpoch());
    {
        const QMutexLocker lock(&CacheLock());
        // Copied while the lock is held: the cache owns the object, and an insert by another
        // thread could delete it.
        if (const QImage *hit = ThumbCache().object(key))
            return *hit;
    }
    // Decoded at a reduced size where the format allows it (JPEG), never at
    // full size and then scaled.
    QImageReader reader(Path);
    reader.setAutoTransform(true);
    // Must be set before read(). The proportions are not kept: a 400 x 200 picture also becomes
    // 100 x 100.
    reader.setScaledSize(QSize(ThumbSize, ThumbSize));
    QImage img = reader.read();
    // The generic picture is returned without being cached, so an unreadable file is tried again
    // next time.
    if (img.isNull()) {
        scrivo::Trace("gallery", QStringLiteral("cannot read %1").arg(Path));
        return GenericPicture();
    }
    if (img.size() != QSize(ThumbSize, ThumbSize))
        img = img.scaled(ThumbSize, ThumbSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // RGB32 has no transparency, so the picture is painted over white and its clear parts show
    // white.
    QImage thumb(ThumbSize, ThumbSize, QImage::Format_RGB32);
    thumb.fill(Qt::white);
    QPainter(&thumb).drawImage(0, 0, img);
    const QMutexLocker lock(&CacheLock());
    // The cache takes ownership of the new QImage. A thumbnail has 100 x 100 x 4 = 40000 bytes, so
    // its cost is 39 + 1 = 40 KiB and about 1638 of them fit. Decoding ran outside the lock; if
    // two threads made the same key, the later insert replaces the earlier one.
    ThumbCache().insert(key, new QImage(thumb), int(thumb.sizeInBytes() / 1024) + 1);
    return thumb;
}

void TfrmGallery::ClearThumbnailCache()
{
    const QMutexLocker lock(&CacheLock());
    ThumbCache().clear();
}

void TfrmGallery::FillGrid(const QString &Folder)
{
    const TBusyCursor busy;
    lv1->clear();
    // The preview belonged to the folder shown before.
    Image1->clear();
    if (Folder.isEmpty())
        return;
    QStringList names;
    for (const QFileInfo &f : QDir(Folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        if (f.isFile() && IsListedPicture(f.fileName()))
            names << f.fileName();
    // Sized before the threads start, so each index writes its own slot and the vector never
    // moves. This keeps the name order whichever thread ends first.
    std::vector<QImage> thumbs(size_t(names.size()));
    scrivo::tools::ParallelFor(int(names.size()),
                               [&](int i) { thumbs[size_t(i)] = Thumbnail(Folder + QLatin1Char('/') + names[i]); });
    // Pixmaps and list items are made here rather than in the workers, because Qt allows them only
    // on the main thread.
    for (qsizetype i = 0; i < names.size(); ++i)
        lv1->addItem(new QListWidgetItem(QIcon(QPixmap::fromImage(thumbs[size_t(i)])), names[i]));
}

QString TfrmGallery::SelectedPicture() const
{
    // An item can be current without being selected; that counts as no picture.
    const QListWidgetItem *item = lv1->currentItem();
    if (!item || !item->isSelected())
        return {};
    // The item's text is used as the file name, so a changed or shortened caption would break the
    // path.
    return CurrDir + QLatin1Char('/') + item->text();
}

void TfrmGallery::lv1Click()
{
    const QString file = SelectedPicture();
    if (file.isEmpty())
        return;
    QImageReader reader(file);
    reader.setAutoTransform(true);
    // Decoded from the file at the preview label's size, stretched to fill it; the small thumbnail
    // is not reused.
    reader.setScaledSize(Image1->size());
    const QImage img = IsMetafile(file) ? QImage() : reader.read();
    Image1->setPixmap(QPixmap::fromImage(img.isNull() ? GenericPicture() : img));
}

void TfrmGallery::lv1DblClick()
{
    const QString file = SelectedPicture();
    // Where PlaceClipArt is set, BoardSize and DisplayMsg must be set too, as they are called
    // below without a test.
    if (file.isEmpty() || !Host.PlaceClipArt)
        return;
    // Metafiles and unreadable files go nowhere: the user is told.
    const QSize pic = IsMetafile(file) ? QSize() : QImageReader(file).size();
    if (!pic.isValid() || pic.isEmpty()) {
        Host.DisplayMsg(LangText("Messages", 154), 64, 0);
        return;
    }
    const QSize board = Host.BoardSize();
    // Centres the picture on the board: 400 x 300 on 1000 x 600 gives X = 300 and Y = 150. A side
    // as long as the board's or longer starts at 0, so the offset is not negative.
    const int X = pic.width() < board.width() ? (board.width() - pic.width()) / 2 : 0;
    const int Y = pic.height() < board.height() ? (board.height() - pic.height()) / 2 : 0;
    if (!Host.PlaceClipArt(file, X, Y))
        Host.DisplayMsg(LangText("Messages", 154), 64, 0);
}

void TfrmGallery::btnBGClick()
{
    const QString file = SelectedPicture();
    if (file.isEmpty() || !Host.ChangeBackground)
        return;
    // The test order keeps a metafile from reaching ChangeBackground; it goes straight to the
    // message.
    if (IsMetafile(file) || !Host.ChangeBackground(file))
        Host.DisplayMsg(LangText("Messages", 154), 64, 0);
}

// --- user galleries ---

void TfrmGallery::RebuildGalleryList()
{
    // Writes the list anew from the tree, in tree order. It starts at 1 because the built-in
    // folder is not a user gallery.
    GalleryList.clear();
    for (int i = 1; i < tv1->topLevelItemCount(); ++i)
        if (const auto *node = dynamic_cast<const TNodeItem *>(tv1->topLevelItem(i)))
            GalleryList.append(node->Data.Name + QLatin1Char('|') + node->Data.Folder);
}

void TfrmGallery::AddGallery(const QString &Name, const QString &Folder)
{
    auto *node = new TNodeItem({.Name = Name, .Folder = Folder});
    tv1->addTopLevelItem(node);
    // The node is already in the tree, so the list rebuilt next includes it.
    AddSubFolders(node, Folder);
    RebuildGalleryList();
}

void TfrmGallery::btnAddClick()
{
    TfrmAddGallery dlg(Host.DisplayMsg);
    // Any result but 1 leaves the tree and the list unchanged.
    if (dlg.ShowModal() == 1)
        AddGallery(dlg.edt1->text(), dlg.edt2->text());
}

void TfrmGallery::btnDelClick() { DeleteGalleryOf(tv1->currentItem()); }

void TfrmGallery::DeleteGalleryOf(QTreeWidgetItem *Node)
{
    if (!Node)
        return;
    // Climbs to the top-level node, so with a subfolder selected the whole gallery is removed.
    // Only the tree and GalleryList change; the folders on disk stay.
    while (Node->parent())
        Node = Node->parent();
    if (tv1->indexOfTopLevelItem(Node) == 0) {
        Host.DisplayMsg(LangText("Messages", 107), 64, 0);
        return;
    }
    if (Host.DisplayMsg(LangText("Messages", 106), 32, 4) != 6)
        return;
    // Copied now, because the node is deleted before the list is searched.
    const QString caption = Node->text(0);
    // takeTopLevelItem hands the node to the caller, and deleting it also frees its subfolder
    // nodes.
    delete tv1->takeTopLevelItem(tv1->indexOfTopLevelItem(Node));
    for (qsizetype i = 0; i < GalleryList.size(); ++i)
        if (ParseGalleryLine(GalleryList[i]).Name == caption) {
            GalleryList.removeAt(i);
            break;
        }
    // The built-in root is still there, since index 0 was refused above; selecting it also refills
    // the grid.
    SelectNode(tv1->topLevelItem(0));
}
