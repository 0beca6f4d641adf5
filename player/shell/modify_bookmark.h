#pragma once
// The bookmark manager: a list of copies of the bookmarks (name, time, note)
// that the user renames in place, checks and deletes; OK hands the
// remaining rows back in order, Cancel changes nothing.
#include <QPushButton>
#include <QTreeWidget>
#include <QWidget>
#include <memory>
#include <vector>

#include "foundation/bookmark_records.h"
#include "platform/modal_form.h"

class TfrmModifyBookmark : public TModalForm {
    Q_OBJECT
public:
    explicit TfrmModifyBookmark(QWidget *parent = nullptr);
    ~TfrmModifyBookmark() override;

    // A row for a copy of b: caption Name, then its time text and
    // "note / notes"; the dialog owns the copy.
    void AddRow(const TBookmark &b, int noteNumber, int noteCount);
    // The rows in order: the caption as Name (cut to 255 characters), the other
    // fields from the row's copy.
    std::vector<TBookmark> Rows() const;

    void btnModifyNameClick();
    void btnSelectClick();
    void btnDeleteClick();

    QTreeWidget *lvBookmark = nullptr;
    QPushButton *btnModifyName = nullptr;
    QPushButton *btnSelect = nullptr;
    QPushButton *btnDelete = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
    QWidget *Bevel1 = nullptr;
    std::vector<std::unique_ptr<TBookmark>> tmpBookmarkList;

private:
    TBookmark *RowData(const QTreeWidgetItem *item) const;
};
