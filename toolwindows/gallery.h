#pragma once
// The clip-art browser: a tree of picture folders (the program's own Clipart
// folder and the user galleries of GalleryList, with all their subfolders), a
// grid of 100 x 100 thumbnails of the selected folder's pictures and a
// preview. A double click puts the picture on the board, a button makes it the
// page background. Symbolic links to folders are never followed. What it needs
// of the board comes through TGalleryHost. Main thread.
#include <QImage>
#include <QTreeWidgetItem>
#include <functional>

#include "foundation/types.h"
#include "platform/form.h"

class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTreeWidget;

// The board's side of the browser.
struct TGalleryHost {
    std::function<TRecState()> RecState;
    std::function<QSize()> BoardSize;  // the board window's size
    // Puts the picture with its top-left at (X, Y) and selects it; false when
    // nothing was placed.
    std::function<bool(const QString &, int, int)> PlaceClipArt;
    std::function<bool(const QString &)> ChangeBackground;
    std::function<int(const QString &, int, int)> DisplayMsg;  // see TBoardAccess
    std::function<void()> Closed;                              // after the browser closed
};

// The data of a tree node: its caption and its folder's full path.
struct TNodeData {
    QString Name;
    QString Folder;
};

class TNodeItem : public QTreeWidgetItem {
public:
    explicit TNodeItem(TNodeData d) : Data(std::move(d)) { setText(0, Data.Name); }
    TNodeData Data;
};

class TfrmGallery : public TForm {
    Q_OBJECT
public:
    TfrmGallery();

    TGalleryHost Host;
    QTabWidget *PageControl1 = nullptr;
    QWidget *ts1 = nullptr;
    QTreeWidget *tv1 = nullptr;
    QLabel *pnl1 = nullptr;
    QLabel *Image1 = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnDel = nullptr;
    QPushButton *btnBG = nullptr;
    QPushButton *btnClose = nullptr;
    QListWidget *lv1 = nullptr;

    QString CurrDir;
    bool bBuild = false;

    static constexpr int ThumbSize = 100;
    // Subfolders below this depth are not listed (a guard against mounts
    // that nest a folder in itself).
    static constexpr int MaxDepth = 32;

    // Builds the folder tree once; later calls do nothing.
    void UpdateList();
    // Adds the subfolders of Path below Node, depth first.
    void AddSubFolders(QTreeWidgetItem *Node, const QString &Path, int Depth = 0);
    // Shows the pictures of Folder in the grid.
    void FillGrid(const QString &Folder);

    // Extensions the grid lists (".BMP", ".PNG", ".GIF", ".JPG", ".EMF",
    // ".WMF", any case); metafiles are listed but cannot be decoded here.
    static bool IsListedPicture(const QString &FileName);
    static bool IsMetafile(const QString &FileName);
    // The 100 x 100 grid image of a picture (stretched); the generic picture
    // for metafiles and files that cannot be read. Cached by path, size and
    // time. Any thread.
    static QImage Thumbnail(const QString &Path);
    static QImage GenericPicture();
    static void ClearThumbnailCache();
    // A GalleryList line: the name before the first "|", the folder after it.
    static TNodeData ParseGalleryLine(const QString &Line);

    void tv1Change();
    void lv1Click();
    void lv1DblClick();
    void btnBGClick();
    void btnAddClick();
    void btnDelClick();
    // Adds a user gallery at the end of the tree and rewrites GalleryList.
    void AddGallery(const QString &Name, const QString &Folder);
    // Deletes the root of Node after the question (the built-in root: a message).
    void DeleteGalleryOf(QTreeWidgetItem *Node);
    // The picture of the current grid item, empty without one.
    QString SelectedPicture() const;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void FormCreate();
    void RebuildGalleryList();
    void SelectNode(QTreeWidgetItem *Node);
};

extern TfrmGallery *frmGallery;
