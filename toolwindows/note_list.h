#pragma once
// The page list: every page of the open document as a 320 x 240 thumbnail of
// its cached rendering; jump to a page, delete pages, move a page by drag and
// drop. Works on NoteList, CacheNoteList and the slot lists directly; what it
// needs of the board comes through TNoteListHost. Modal; main thread.
#include <QListWidget>
#include <functional>

#include "foundation/types.h"
#include "platform/modal_form.h"

class QPushButton;

// The board's side of the page list.
struct TNoteListHost {
    std::function<TRecState()> RecState;
    std::function<void(int)> SetCurrNote;  // 1-based
    std::function<void()> LoadCurrNote;
    std::function<void(const QString &)> PrepareNew;
    // The document was changed: modified, save commands enabled.
    std::function<void()> Modified;
    // The board's message box (see TBoardAccess::DisplayMsg).
    std::function<int(const QString &, int, int)> DisplayMsg;
};

// The thumbnail list: its drags stay inside and end in the form's handlers.
class TNoteListView : public QListWidget {
    Q_OBJECT
public:
    explicit TNoteListView(QWidget *parent) : QListWidget(parent) {}
    std::function<bool(QPoint)> DragOver;  // true: the drop is accepted
    std::function<void(QPoint)> DragDrop;

protected:
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;
};

class TfrmNoteList : public TModalForm {
    Q_OBJECT
public:
    explicit TfrmNoteList(TNoteListHost Host);

    TNoteListView *lv1 = nullptr;
    QPushButton *btnDel = nullptr;
    QPushButton *btnClose = nullptr;

    bool bDeleted = false;
    bool bDoubleClicked = false;
    int ClickedNote = -1;

    static constexpr int ThumbWidth = 320;
    static constexpr int ThumbHeight = 240;

    // Fills the list from the cached renderings; false (list left empty, a
    // trace line) when one of them cannot be read.
    bool LoadNoteThumbnails();
    // The thumbnail of one cached rendering: stretched to 320 x 240 with a
    // black frame; null when the file cannot be read. Any thread.
    static QImage NoteThumbnail(const QString &Path);

    void lv1Click();
    void lv1DblClick();
    void btnDelClick();
    void btnCloseClick();
    // P in lv1's viewport coordinates.
    bool lv1DragOver(QPoint P);
    void lv1DragDrop(QPoint P);
    // Chooses and loads the current page after deletions.
    void FormClose();

protected:
    void ModalEnded() override;

private:
    void FormCreate();
    void DeletePage(int Index);
    int SelectedIndex() const;  // the first selected row, -1 without one

    TNoteListHost host_;
    bool closed_ = false;
};
