/*
 * Loads and releases 4.3 contents, passes timer steps to the touches and finds an event's points.
 * Loading releases the old contents first, then reads touch files, note lists and images before it
 * rewinds; a failure in the lists or images returns false. Touch numbers are checked before they
 * index the per-touch arrays. A release raises Generation43, by which a running step notices that
 * its lists are gone.
 */
#include "player/modules/module43.h"

#include "player/modules/draw43.h"
#include "player/modules/playback_state.h"

namespace player {

uint8_t TModule43::Version() const { return cv43; }

bool TModule43::Load(const QString &contentsPath, QString &error)
{
    Q_UNUSED(contentsPath);
    return LoadContents43(error);
}

void TModule43::Step(int stream)
{
    if (stream >= 0 && stream < ReplayedTouches43)
        PlayTick43(stream);
}

bool TModule43::StepBusy(int stream) const
{
    return stream >= 0 && stream < ReplayedTouches43 && TouchBusy43[size_t(stream)];
}

bool TModule43::StreamHasEvents(int stream) const
{
    return stream >= 0 && stream < ReplayedTouches43 && !Touches43[size_t(stream)].EMList43.empty();
}

bool TModule43::LoadContents43(QString &error)
{
    FreeContents43();
    ReadTouchFiles43();
    if (!ReadNoteLists43(error))
        return false;
    Host.LoadBookmark();
    bool ok = PrepareNoteImages43(error);
    if (ok)
        RewindContents43();
    Host.ShowMainWindow();  // also when the images or the rewind failed
    if (!ok)
        return false;
    Host.LoadMediaFile();
    return true;
}

void TModule43::FreeContents43()
{
    for (TTouchLists43 &t : Touches43)
        t.Clear();
    StrDataList43.clear();
    PlayIndex43 = {};
    TouchBusy43 = {};
    EDCursor43 = {};
    FreePtsCursor43 = {};
    ErasePtsCursor43 = {};
    ResetLiveStrokes43();
    ++Generation43;
    for (auto &index : pointIndex_)
        index.clear();
    // The sizes go with the indexes; otherwise a newly loaded list of the same length would be
    // looked up in an empty index.
    pointIndexSize_ = {};
}

const std::vector<int32_t> &TModule43::PointsOfEvent43(int touch, uint16_t EventID) const
{
    // Being static, the empty list can be returned by reference. Other results stay valid only
    // until that touch's index is made again.
    static const std::vector<int32_t> none;
    if (touch < 0 || touch >= ReplayedTouches43)
        return none;
    const size_t t = size_t(touch);
    const auto &points = Touches43[t].FreePtsList43;
    auto &index = pointIndex_[t];
    if (pointIndexSize_[t] != points.size()) {
        index.clear();
        for (size_t i = 0; i < points.size(); ++i)
            index[points[i].EventID].push_back(int32_t(i));
        pointIndexSize_[t] = points.size();
    }
    const auto it = index.find(EventID);
    return it == index.end() ? none : it->second;
}

}  // namespace player
