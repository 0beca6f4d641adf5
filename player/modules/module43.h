#pragma once
// Replay of format 4.3 contents (4.3 and later): the events of touches 0..3,
// each touch stepped by its own timer, drawn into NoteBmp and ViewBmp.
#include <QStringList>

#include <array>
#include <cstdint>

#include "player/modules/playback_module.h"
#include "player/modules/types43.h"

namespace player {

class TModule43 final : public TPlaybackModule {
public:
    using TPlaybackModule::TPlaybackModule;

    uint8_t Version() const override;
    bool Load(const QString &contentsPath, QString &error) override;
    void LoadPlayRanges() override { LoadPlayRange43(); }
    void Rewind() override { RewindContents43(); }
    int StepStreams() const override { return ReplayedTouches43; }
    void Step(int stream) override;
    bool StepBusy(int stream) const override;
    bool StreamHasEvents(int stream) const override;
    void Seek(bool isFromNoteList, double pos) override { JumpContents43(isFromNoteList, pos); }
    void SimulateSeek(bool isFromNoteList, double pos) override { JumpContentsSimulate43(isFromNoteList, pos); }
    void GetNoteTime(int NoteIndex, QString &Text) override { GetNoteTime43(NoteIndex, Text); }
    double GetNotePos(int NoteIndex) override { return GetNotePos43(NoteIndex); }
    void Release() override { FreeContents43(); }

    // The routines of the format, by their names.
    bool LoadContents43(QString &error);
    void ReadTouchFiles43();
    // StrData.dat into StrDataList43, Notes.inx into NotesList (both
    // mandatory), CacheNotes.inx into CacheNotesList when present.
    bool ReadNoteLists43(QString &error);
    bool PrepareNoteImages43(QString &error);
    void LoadPlayRange43();
    void RewindContents43();
    void PlayTick43(int touch);
    void JumpContents43(bool isFromNoteList, double pos);
    void JumpContentsSimulate43(bool isFromNoteList, double pos);
    void GetNoteTime43(int NoteIndex, QString &Text);
    double GetNotePos43(int NoteIndex);
    void FreeContents43();

    // Per-touch state, index = the recording's touch index.
    TTouches43 Touches43;
    QStringList StrDataList43;  // image file names, indexed by StrData
    std::array<int32_t, ReplayedTouches43> PlayIndex43{};
    std::array<bool, ReplayedTouches43> TouchBusy43{};
    std::array<int32_t, ReplayedTouches43> EDCursor43{};
    std::array<int32_t, ReplayedTouches43> FreePtsCursor43{};
    std::array<int32_t, ReplayedTouches43> ErasePtsCursor43{};
};

}  // namespace player
