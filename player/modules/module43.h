#pragma once
// Replay of format 4.3 contents (4.3 and later): the events of touches 0..3,
// each touch stepped by its own timer, drawn into NoteBmp and ViewBmp.
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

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
    std::unique_ptr<TNoteListRunner> CreateNoteThumbnails(bool isListUpdate) const override;

    // The routines of the format, by their names.
    bool LoadContents43(QString &error);
    void ReadTouchFiles43();
    // StrData.dat into StrDataList43, Notes.inx into NotesList (both
    // mandatory), CacheNotes.inx into CacheNotesList when present.
    bool ReadNoteLists43(QString &error);
    bool PrepareNoteImages43(QString &error);
    void LoadPlayRange43();
    void RewindContents43();
    // One playback step of a touch (module43_play.cpp).
    void PlayTick43(int touch);
    void PlayTick43_Touch0() { PlayTick43(0); }
    void PlayTick43_Touch1() { PlayTick43(1); }
    void PlayTick43_Touch2() { PlayTick43(2); }
    void PlayTick43_Touch3() { PlayTick43(3); }
    // A due note change of touch 0 (EM is PlayIndex43[0]'s event).
    void NoteChange43(const TEventMaster &EM);
    // Shows note name (no ".jpg"): its kept bitmap or page image; a name
    // that is not in NotesList keeps the image but still becomes current.
    void OpenNote43(const QString &NoteName);
    // A due modification (move, resize, rotate, delete) of touch's list.
    void ApplyModify43(const TEventMaster &EM, int touch);
    void UpdateTimeDisplay43();

    // Rewind, seeks and note times (module43_seek.cpp). The seeks read the
    // position from the media player, not pos.
    void JumpContents43(bool isFromNoteList, double pos);
    void JumpContentsSimulate43(bool isFromNoteList, double pos);
    void ResetDrawnFlags43();
    // The page as it looks at the media position; false when its page image
    // did not load (the page is then blank in the note colour).
    bool RebuildPage43();
    bool RebuildPageSimulate43();
    void RecreateViewBitmap43(bool simulate);
    // Play time of media position x (inside the play ranges) to the slider
    // and the time label.
    void ShowPlayRangeTime43(double x);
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
    // Counts releases: a step that let messages run goes on only when no
    // release happened meanwhile.
    uint32_t Generation43 = 0;

    // Indices into FreePtsList43 of touch's points with EventID, in list
    // order (empty for another touch). The index is made again whenever the
    // list's size changed since, and dropped by a release.
    const std::vector<int32_t> &PointsOfEvent43(int touch, uint16_t EventID) const;

private:
    mutable std::array<std::unordered_map<uint16_t, std::vector<int32_t>>, ReplayedTouches43> pointIndex_;
    mutable std::array<size_t, ReplayedTouches43> pointIndexSize_{};
};

// Hours, minutes and seconds of x seconds, each truncated (0 for NaN or
// negative x).
void SecondsToHMS(double x, int &hours, int &minutes, int &seconds);
// "%d:%.2d:%.2d" of x seconds.
QString HMSText(double x);
// Play time of media position x inside ranges: the time played up to x
// when only the ranges play. One range: x - its start. Several: between two
// ranges the end of the earlier, before the first 0, after the last the total.
double PlayRangeTime(const std::vector<TPlayRange> &ranges, double x);

}  // namespace player
