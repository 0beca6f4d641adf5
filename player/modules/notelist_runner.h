#pragma once
// The run of a note-thumbnail thread, shared by the format generations: a
// worker draws note after note onto images of its own and saves them in
// CacheDir; the main thread appends each name to CacheNotesList and updates
// the note list.
//
// Threads: the worker never waits on the main thread. Its results are queued
// to the thread object, which lives on the main thread: the list routines,
// the append to CacheNotesList, the clearing of ThumbnailsBusy and
// SetNoteIndex all run there. Stop() ends a running worker and joins it;
// results not yet handed over are dropped.
#include <QString>
#include <QStringList>
#include <QThread>

#include <functional>

namespace player {

class TNoteListRunner : public QThread {
public:
    // Copies NotesList, WorkDir and CacheDir (main thread). isListUpdate:
    // draw the thumbnails; else only RebuildNoteList.
    explicit TNoteListRunner(bool isListUpdate, QObject *parent = nullptr);
    ~TNoteListRunner() override;

    // Main-thread routines, run in this order: ThumbnailAdded after each
    // note (CacheNotesList already holds its name) or RebuildNoteList once,
    // then SetNoteIndex when the run is over (also when it failed).
    std::function<void()> ThumbnailAdded;
    std::function<void()> RebuildNoteList;
    std::function<void()> SetNoteIndex;

    // Sets ThumbnailsBusy and starts the run (main thread).
    void Begin();
    // Ends the run at the next object, joins the worker and clears
    // ThumbnailsBusy; nothing of the run reaches the main thread afterwards.
    void Stop();
    bool Stopped() const { return stopped_; }

    const bool isListUpdate;

protected:
    void run() final;
    // Draws note i onto its page image and saves it in CacheDir (worker);
    // false ends the run (the page image did not load).
    virtual bool DrawNote(int i) = 0;

    QStringList Notes;
    QString WorkDir;
    QString CacheDir;

private:
    void Post(std::function<void()> call);
    void Finish();

    bool stopped_ = false;  // main thread only
};

}  // namespace player
