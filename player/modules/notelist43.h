#pragma once
// Note thumbnails of 4.3 contents: a worker thread draws every note's
// objects in their final geometry onto the note's page image and saves it as
// a JPEG in CacheDir under the note's file name; the main thread appends the
// name to CacheNotesList and updates the note list after each note.
//
// Threads: the worker draws on a copy of the module's lists and on images of
// its own; it never waits on the main thread. Its results are queued to the
// thread object, which lives on the main thread: the list routines, the
// append to CacheNotesList, the clearing of ThumbnailsBusy and SetNoteIndex
// all run there. Stop() ends a running worker and joins it; results not yet
// handed over are dropped.
#include <QString>
#include <QStringList>
#include <QThread>

#include <functional>
#include <memory>
#include <vector>

#include "player/modules/module43.h"

namespace player {

class TDrawNoteList final : public QThread {
public:
    // Copies the lists it draws from m, NotesList, WorkDir and CacheDir (main
    // thread). isListUpdate: draw the thumbnails; else only RebuildNoteList.
    TDrawNoteList(const TModule43 &m, bool isListUpdate, QObject *parent = nullptr);
    ~TDrawNoteList() override;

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
    void run() override;

private:
    struct TSource;
    // Draws note i onto its page image and saves it; false when the page
    // image does not load (the run ends there).
    bool DrawNote(int i, const std::vector<const TEventMaster *> &events);
    // One object of the note (already matched by name) onto B.
    void DrawEventOnThumbnail(const TEventMaster &EM, QImage &B);
    void Post(std::function<void()> call);
    void Finish();

    std::unique_ptr<TSource> source_;
    bool stopped_ = false;  // main thread only
};

}  // namespace player
