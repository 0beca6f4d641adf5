#pragma once
// Note thumbnails of 4.3 contents: a worker thread draws every note's
// objects in their final geometry onto the note's page image and saves it as
// a JPEG in CacheDir under the note's file name; the main thread appends the
// name to CacheNotesList and updates the note list after each note.
//
// The worker draws on a copy of the module's lists (threads: see
// notelist_runner.h).
#include <memory>

#include "player/modules/module43.h"
#include "player/modules/notelist_runner.h"

namespace player {

class TDrawNoteList final : public TNoteListRunner {
public:
    // Copies the lists it draws from m (main thread).
    TDrawNoteList(const TModule43 &m, bool isListUpdate, QObject *parent = nullptr);
    ~TDrawNoteList() override;

protected:
    bool DrawNote(int i) override;

private:
    struct TSource;
    // One object of the note (already matched by name) onto B.
    void DrawEventOnThumbnail(const TEventMaster &EM, QImage &B);

    std::unique_ptr<TSource> source_;
};

}  // namespace player
