// The clip-art browser on a real board: the folder tree of nested galleries
// (links to folders not followed), the pictures the grid lists, a double click
// placing a picture centred and selected, metafiles placing nothing, and the
// user galleries kept in GalleryList by Add and Delete.
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <unistd.h>

#include "foundation/texts.h"
#include "tests/canvas/canvas_fixture.h"
#include "tests/toolwindows/config_fixture.h"
#include "toolwindows/add_gallery.h"
#include "toolwindows/gallery.h"

namespace {

using namespace canvastest;
using configtest::TBoxAnswerer;

// Gives each test a shown board, c, and an empty temporary folder, root. A test puts its files
// below root and fills GalleryList first, then calls Gallery(), because the tree is built from
// that list once only.
class GalleryTest : public ShownBoard {
protected:
    void SetUp() override
    {
        ShownBoard::SetUp();
        NoLogoNorBackground();
        // A failed ASSERT here leaves SetUp at once, before root is set to an unusable path.
        ASSERT_TRUE(dir.isValid());
        root = dir.path();
        // The cache is reached without a dialog object and so outlasts a single test; clearing it
        // keeps one test's thumbnails out of the next.
        TfrmGallery::ClearThumbnailCache();
    }
    void TearDown() override
    {
        // The browser goes before the board, whose functions it holds in Host. Tests that never
        // call Gallery() leave g null, and deleting null does nothing.
        delete g;
        ShownBoard::TearDown();
    }
    // Host is set before UpdateList, so the browser is connected to the board before it does any
    // work. Call it once per test: a second call would overwrite g, and TearDown deletes only the
    // last one.
    TfrmGallery *Gallery()
    {
        g = new TfrmGallery;
        g->Host = c->GalleryHost();
        g->UpdateList();
        return g;
    }
    // Writes a picture of one colour at a path relative to root, creating the folders on the way,
    // and returns the full path. The format is passed on its own, so the file's extension may be
    // spelt in any way a test needs.
    QString Picture(const QString &rel, QSize size, QRgb colour, const char *format = "PNG")
    {
        QImage img(size, QImage::Format_RGB32);
        img.fill(colour);
        const QString path = root + "/" + rel;
        QDir().mkpath(QFileInfo(path).path());
        EXPECT_TRUE(img.save(path, format));
        return path;
    }
    // Every node below (and with) item as "caption=folder", depth first.
    static void Walk(QTreeWidgetItem *item, QStringList &out, const QString &base)
    {
        // The cast is not checked, so every item walked must be a TNodeItem.
        const auto *n = dynamic_cast<TNodeItem *>(item);
        // The folder is copied before replace changes it, so the tree keeps its real paths.
        // Writing "~" for the base makes the result the same whatever the temporary folder is
        // called.
        out << n->Data.Name + "=" + QString(n->Data.Folder).replace(base, "~");
        for (int i = 0; i < item->childCount(); ++i)
            Walk(item->child(i), out, base);
    }
    QStringList Grid() const
    {
        QStringList out;
        for (int i = 0; i < g->lv1->count(); ++i)
            out << g->lv1->item(i)->text();
        return out;
    }
    // The name must match exactly one entry. A failed ASSERT only leaves this helper, and the
    // calling test goes on.
    void ChooseItem(const QString &name)
    {
        const auto found = g->lv1->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        g->lv1->setCurrentItem(found[0]);
        found[0]->setSelected(true);
    }
    // Opens a folder without a click in the tree, so a test can list one that belongs to no
    // gallery.
    void OpenFolder(const QString &folder)
    {
        g->CurrDir = folder;
        g->FillGrid(folder);
    }

    // Removes the folder with everything in it when the fixture is destroyed, which happens after
    // each test.
    QTemporaryDir dir;
    QString root;
    TfrmGallery *g = nullptr;
};

TEST_F(GalleryTest, NestedFoldersAllAppearAndFolderLinksAreNotFollowed)
{
    QDir().mkpath(root + "/g/a/b/c");
    QDir().mkpath(root + "/g/d");
    // A loop back to the gallery itself, and a link to another folder.
    ASSERT_EQ(symlink("../..", QFile::encodeName(root + "/g/a/b/loop").constData()), 0);
    // The paths go through encodeName because symlink takes bytes in the file system's encoding,
    // not a QString.
    ASSERT_EQ(symlink(QFile::encodeName(root + "/g/d").constData(), QFile::encodeName(root + "/g/e").constData()), 0);
    GalleryList = {"Mine|" + root + "/g"};
    Gallery();
    // The built-in Clipart root comes first, and the galleries of GalleryList follow in their
    // order.
    ASSERT_EQ(g->tv1->topLevelItemCount(), 2);
    EXPECT_EQ(g->tv1->topLevelItem(0)->text(0), "Clipart");
    QStringList nodes;
    Walk(g->tv1->topLevelItem(1), nodes, root);
    // Neither loop nor e may appear. Following loop would lead from g/a/b back to g and never end;
    // following e would list d's folder twice.
    EXPECT_EQ(nodes, (QStringList{"Mine=~/g", "a=~/g/a", "b=~/g/a/b", "c=~/g/a/b/c", "d=~/g/d"}));
    // The tree is built once.
    GalleryList << "Other|/x";
    g->UpdateList();
    EXPECT_EQ(g->tv1->topLevelItemCount(), 2);
}

TEST_F(GalleryTest, GalleryLinesSplitAtTheFirstBar)
{
    // A line without a bar is all folder and has an empty name. Only the first bar separates, so
    // "A|B|C" gives the name A and the folder "B|C".
    const struct {
        QString line, name, folder;
    } rows[] = {{"A|/p", "A", "/p"}, {"/only/folder", "", "/only/folder"}, {"A|B|C", "A", "B|C"}, {"|/p", "", "/p"}};
    for (const auto &r : rows) {
        const TNodeData d = TfrmGallery::ParseGalleryLine(r.line);
        EXPECT_EQ(d.Name, r.name) << r.line.toStdString();
        EXPECT_EQ(d.Folder, r.folder) << r.line.toStdString();
    }
}

TEST_F(GalleryTest, GridListsTheTableExtensionsOfTheSelectedFolderOnly)
{
    Picture("p/a.bmp", {30, 20}, 0xFFFF0000, "BMP");
    Picture("p/b.PNG", {30, 20}, 0xFF00FF00, "PNG");
    {
        // A 1 x 1 red GIF (there is no GIF writer at hand).
        QFile gif(root + "/p/c.gif");
        ASSERT_TRUE(gif.open(QIODevice::WriteOnly));
        gif.write(QByteArray::fromHex("47494638396101000100800000ff0000000000"
                                      "2c00000000010001000002024401003b"));
    }
    Picture("p/d.jpg", {30, 20}, 0xFFFFFF00, "JPG");
    Picture("p/g.jpeg", {30, 20}, 0xFFFFFF00, "JPG");
    Picture("p/sub/x.png", {30, 20}, 0xFFFFFF00, "PNG");
    for (const char *meta : {"p/e.emf", "p/f.WMF", "p/h.tif"}) {
        QFile f(root + "/" + meta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not decodable here");
    }
    Gallery();
    OpenFolder(root + "/p");
    // What counts is the extension, in either case, and not the content: g.jpeg is a sound JPEG
    // and is left out, while the undecodable e.emf is listed. The picture in p/sub stays out
    // because subfolders are not searched.
    ASSERT_EQ(Grid(), (QStringList{"a.bmp", "b.PNG", "c.gif", "d.jpg", "e.emf", "f.WMF"}));
    // Renders the icon at 100 x 100, so single pixels of the thumbnail can be compared.
    const auto thumb = [&](int i) { return g->lv1->item(i)->icon().pixmap(100, 100).toImage(); };
    EXPECT_EQ(thumb(0).size(), QSize(100, 100));
    EXPECT_EQ(thumb(0).pixel(99, 99), 0xFFFF0000);  // stretched over the whole square
    EXPECT_EQ(thumb(1).pixel(50, 50), 0xFF00FF00);
    EXPECT_EQ(thumb(2).pixel(50, 50), 0xFFFF0000);
    EXPECT_EQ(thumb(4), TfrmGallery::GenericPicture());
    EXPECT_EQ(thumb(5), TfrmGallery::GenericPicture());
    // Opening a folder that does not exist must also drop the six entries of the previous one.
    OpenFolder(root + "/missing");
    EXPECT_TRUE(Grid().isEmpty());
}

TEST_F(GalleryTest, DoubleClickPutsThePictureCentredAndSelectedOnTheBoard)
{
    const QString pic = Picture("p/red.png", {40, 30}, 0xFFFF0000);
    Gallery();
    OpenFolder(root + "/p");
    ChooseItem("red.png");
    // Taken before the double click, so the same number is afterwards the index of the new event.
    const int before = EMList[0].Count();
    g->lv1DblClick();
    ASSERT_EQ(EMList[0].Count(), before + 1);
    const TEventMaster *em = EMList[0][before];
    EXPECT_EQ(em->Kind, ekImage);
    EXPECT_EQ(c->EventKind(), ekSelect);
    ASSERT_EQ(SelEMList.Count(), 1);
    EXPECT_EQ(SelEMList[0]->EM, em);
    // The picture covers X to X + 39 and Y to Y + 29. The first two samples lie one pixel inside
    // opposite corners, the last two just outside the left and right edges, so a shifted or
    // stretched picture fails.
    const int X = (c->width() - 40) / 2, Y = (c->height() - 30) / 2;
    EXPECT_EQ(c->MemBMP.pixel(X + 1, Y + 1), 0xFFFF0000);
    EXPECT_EQ(c->MemBMP.pixel(X + 38, Y + 28), 0xFFFF0000);
    EXPECT_NE(c->MemBMP.pixel(X - 2, Y + 10), 0xFFFF0000);
    EXPECT_NE(c->MemBMP.pixel(X + 42, Y + 10), 0xFFFF0000);
}

TEST_F(GalleryTest, MetafilesAndBrokenPicturesPlaceNothingAndSaySo)
{
    QDir().mkpath(root + "/p");
    for (const char *name : {"p/e.emf", "p/broken.jpg"}) {
        QFile f(root + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    Gallery();
    OpenFolder(root + "/p");
    const int before = EMList[0].Count();
    // A copy of the pixels as they are now; later painting on the board does not reach it.
    const QImage board = c->MemBMP.copy();
    for (const char *name : {"e.emf", "broken.jpg"}) {
        ChooseItem(name);
        // Placing the picture and making it the page must both refuse, so each file goes through
        // both handlers.
        for (const auto action : {&TfrmGallery::lv1DblClick, &TfrmGallery::btnBGClick}) {
            // A new answerer for each action, so Texts holds that action's messages alone. Its
            // timer fires inside the box's own event loop; without it the call below would wait
            // for a click for ever.
            TBoxAnswerer box;
            (g->*action)();
            EXPECT_EQ(box.Texts, QStringList{LangText("Messages", 154)}) << name;
        }
    }
    EXPECT_EQ(EMList[0].Count(), before);
    EXPECT_EQ(c->MemBMP, board);
}

TEST_F(GalleryTest, AddAndDeleteRewriteGalleryList)
{
    QDir().mkpath(root + "/one/sub");
    QDir().mkpath(root + "/two");
    GalleryList = {"Same|" + root + "/one"};
    Gallery();
    g->AddGallery("Two", root + "/two");
    // A name may be used twice; the new gallery is added at the end and does not replace the
    // first.
    g->AddGallery("Same", root + "/two");
    EXPECT_EQ(GalleryList, (QStringList{"Same|" + root + "/one", "Two|" + root + "/two", "Same|" + root + "/two"}));
    // The built-in root and three galleries. An ASSERT, as the calls below use the items by index
    // up to 3.
    ASSERT_EQ(g->tv1->topLevelItemCount(), 4);
    {
        // The built-in root stays.
        TBoxAnswerer box;
        g->DeleteGalleryOf(g->tv1->topLevelItem(0));
        EXPECT_EQ(box.Texts, QStringList{LangText("Messages", 107)});
        EXPECT_EQ(g->tv1->topLevelItemCount(), 4);
    }
    {
        TBoxAnswerer box({QMessageBox::No});
        // Here the item is a folder inside a gallery, not the gallery's own node; the question is
        // asked all the same, and No leaves the tree as it was.
        g->DeleteGalleryOf(g->tv1->topLevelItem(1)->child(0));
        EXPECT_EQ(box.Texts, QStringList{LangText("Messages", 106)});
        EXPECT_EQ(g->tv1->topLevelItemCount(), 4);
    }
    // Deleting the second "Same" removes the first line of that name.
    TBoxAnswerer box({QMessageBox::Yes});
    g->DeleteGalleryOf(g->tv1->topLevelItem(3));
    EXPECT_EQ(GalleryList, (QStringList{"Two|" + root + "/two", "Same|" + root + "/two"}));
    EXPECT_EQ(g->tv1->topLevelItemCount(), 3);
    // After a deletion the selection moves to the built-in root.
    EXPECT_EQ(g->tv1->currentItem(), g->tv1->topLevelItem(0));
}

TEST_F(GalleryTest, AddDialogRefusesEmptyFieldsAndSeparatorsInTheName)
{
    // Result 0 means that the dialog has not closed, 1 that it was accepted. A bar in the name
    // would spoil the stored line: "a|b" with "/p" would be read back as the name a and the folder
    // "b|/p".
    const struct {
        QString name, folder, message;
        int result;
    } rows[] = {
        {"", "/p", LangText("Messages", 110), 0},    {"n", "", LangText("Messages", 110), 0},
        {"a|b", "/p", LangText("Messages", 112), 0}, {"a;b", "/p", LangText("Messages", 112), 0},
        {"n", "/p;q", LangText("Messages", 112), 0}, {"n", "/p", QString(), 1},
    };
    for (const auto &r : rows) {
        // A new dialog for each row, so an earlier row's ModalResult cannot be taken for this
        // one's. It needs only the board's message function, not a gallery window.
        TfrmAddGallery d(c->GalleryHost().DisplayMsg);
        d.edt1->setText(r.name);
        d.edt2->setText(r.folder);
        TBoxAnswerer box;
        d.btn2Click();
        EXPECT_EQ(box.Texts, r.message.isEmpty() ? QStringList{} : QStringList{r.message}) << r.name.toStdString();
        EXPECT_EQ(d.ModalResult, r.result) << r.name.toStdString();
    }
}

TEST_F(GalleryTest, SetBackgroundIsOffWhileRecordingAndMakesThePictureThePage)
{
    Picture("p/blue.png", {c->width(), c->height()}, 0xFF0000FF);
    Gallery();
    // Replaced before show(), since the button's state is settled when the window is shown. That
    // is also why the window is hidden and shown again after the real host is back.
    g->Host.RecState = [] { return rcRecording; };
    g->show();
    EXPECT_FALSE(g->btnBG->isEnabled());
    g->hide();
    g->Host = c->GalleryHost();
    g->show();
    EXPECT_TRUE(g->btnBG->isEnabled());
    OpenFolder(root + "/p");
    ChooseItem("blue.png");
    g->btnBGClick();
    EXPECT_EQ(c->MemBMP.pixel(10, 10), 0xFF0000FF);
    // The page's file on disk must have changed as well, not just the board's picture in memory.
    EXPECT_EQ(QImage(WorkDir + NoteList[0]).pixel(10, 10), 0xFF0000FF);
}

}  // namespace

namespace {

TEST_F(GalleryTest, BoardOpensOneBrowserWithItsGalleriesBuiltOnce)
{
    QDir().mkpath(root + "/one/sub");
    GalleryList = {"One|" + root + "/one"};
    // The board creates this browser itself and keeps it in frmGallery; g stays null, so TearDown
    // leaves it alone.
    c->OpenClipart();
    ASSERT_NE(frmGallery, nullptr);
    EXPECT_TRUE(frmGallery->isVisible());
    EXPECT_EQ(frmGallery->windowTitle(), LangText("Clipart", 400));
    ASSERT_EQ(frmGallery->tv1->topLevelItemCount(), 2);
    EXPECT_EQ(frmGallery->tv1->topLevelItem(1)->text(0), "One");
    EXPECT_EQ(frmGallery->tv1->topLevelItem(1)->child(0)->text(0), "sub");
    TfrmGallery *first = frmGallery;
    // Closing only hides the window, so the pointer kept above stays valid and the next
    // OpenClipart must show the same object.
    frmGallery->close();
    GalleryList << "Two|" + root;
    c->OpenClipart();
    EXPECT_EQ(frmGallery, first);
    EXPECT_TRUE(frmGallery->isVisible());
    // The line added while the browser was closed does not appear, because reopening does not
    // rebuild the tree.
    EXPECT_EQ(frmGallery->tv1->topLevelItemCount(), 2);
}

}  // namespace
