/*
 * Runs a thumbnail job on a worker thread and hands its results to the main thread as queued
 * calls. Begin sets the busy flag and starts run, which posts one call after each note drawn and
 * Finish at the end. Stop sets stopped_, which queued calls check before they act, so those still
 * waiting do nothing.
 */
#include "player/modules/notelist_runner.h"

#include "player/modules/playback_state.h"

namespace player {

TNoteListRunner::TNoteListRunner(bool isListUpdate, QObject *parent)
    : QThread(parent),
      isListUpdate(isListUpdate),
      Notes(NotesList),
      WorkDir(player::WorkDir),
      CacheDir(player::CacheDir)
{}

TNoteListRunner::~TNoteListRunner() { Stop(); }

void TNoteListRunner::Begin()
{
    ThumbnailsBusy = true;
    start();
}

void TNoteListRunner::Stop()
{
    stopped_ = true;
    requestInterruption();
    wait();
    ThumbnailsBusy = false;
}

void TNoteListRunner::Post(std::function<void()> call)
{
    QMetaObject::invokeMethod(
        this,
        [this, call = std::move(call)] {
            if (!stopped_)
                call();
        },
        Qt::QueuedConnection);
}

void TNoteListRunner::Finish()
{
    ThumbnailsBusy = false;
    if (SetNoteIndex)
        SetNoteIndex();
}

void TNoteListRunner::run()
{
    if (!isListUpdate) {
        Post([this] {
            if (RebuildNoteList)
                RebuildNoteList();
            Finish();
        });
        return;
    }
    for (int i = 0; i < Notes.size(); ++i) {
        if (isInterruptionRequested() || !DrawNote(i))
            break;
        Post([this, name = Notes.at(i)] {
            CacheNotesList.append(name);
            if (ThumbnailAdded)
                ThumbnailAdded();
        });
    }
    // A failed DrawNote still ends in Finish. An interrupted run posts none, as Stop clears the
    // flag itself.
    if (!isInterruptionRequested())
        Post([this] { Finish(); });
}

}  // namespace player
