#pragma once
// Runs a note-thumbnail thread to its end on this thread's event loop.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "player/modules/notelist_runner.h"
#include "player/modules/playback_state.h"

// Starts t and waits for its end (SetNoteIndex): the notes ThumbnailAdded
// saw. RebuildNoteList sets rebuilt when given.
inline int RunThumbnails(player::TNoteListRunner &t, bool *rebuilt = nullptr)
{
    int added = 0;
    bool done = false;
    t.ThumbnailAdded = [&] { ++added; };
    t.RebuildNoteList = [rebuilt] {
        if (rebuilt)
            *rebuilt = true;
    };
    t.SetNoteIndex = [&] { done = true; };
    t.Begin();
    QElapsedTimer clock;
    clock.start();
    while (!done && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(done);
    EXPECT_FALSE(player::ThumbnailsBusy);
    return added;
}
