#pragma once
// The main window's note list: lvNotes with its image list ilLarge and the
// style box cbNotesListView (0 thumbnails fitted to the list, 1 thumbnails of
// 160 x 120, 2 report rows), filled by a note-thumbnail thread. The list
// routines (ThumbnailAdded, RebuildNoteList and their helpers) serve every
// format's thread. Main thread only.
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class QAbstractScrollArea;
class QComboBox;
class QListWidget;
class QWidget;
namespace player {
class TNoteListRunner;
class TPlaybackModule;
}  // namespace player

class TNoteListView final : public QObject {
public:
    // Makes lvNotes and cbNotesListView as children of parent.
    explicit TNoteListView(QWidget *parent);
    ~TNoteListView() override;

    // Thumbnail size of a list style for a list width (style 0: fitted to
    // the width; 1: 160 x 120); each side at least 1. Empty for style 2.
    static QSize ThumbnailSize(int style, int listWidth);

    // Starts the thumbnails of the 4.3 module m unless a thread runs: the
    // list emptied; CacheNotesList kept only when every image it names is in
    // CacheDir; then drawn, or only listed when the cache holds them.
    void StartNoteThumbnails(const player::TPlaybackModule &m);
    // Ends a running thread and joins it; the list keeps what it has.
    void StopNoteThumbnails();
    // Stops the thread and empties the list and its images.
    void Clear();

    void ThumbnailAdded();
    void RebuildNoteList();
    void AddNewestThumbnail(int w, int h);
    void AddAllThumbnails(int w, int h);

    QListWidget *lvNotes = nullptr;
    QComboBox *cbNotesListView = nullptr;
    QList<QPixmap> ilLarge;
    // The note's time text, NoteIndex 1-based; the text stays when unknown.
    std::function<void(int NoteIndex, QString &Text)> GetNoteTime;
    // Selects the current note in the list.
    std::function<void()> SetNoteIndex;
    // A change of list style: the owner restarts the thumbnails.
    std::function<void()> OnStyleChanged;

    static constexpr int SubItemRole = 0x0101;  // report rows: "n / count"

private:
    int Style() const;
    void ReportRows();
    void AddThumbnail(int w, int h, int cacheIndex, int number, int count);
    QString NoteTime(int number) const;

    std::unique_ptr<player::TNoteListRunner> thread_;
};

// The list pages' scroll bars: the vertical one always, the horizontal one
// only in the small view (style 1) of the page's view box.
void ShowListScrollBars(QAbstractScrollArea *list, int style);
