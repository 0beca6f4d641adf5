/*
 * Answers which records of slot 0 belong to an EventID from maps brought up to date at each
 * lookup. SubsOf and TrackOf first run Sync, which compares remembered counts and first and last
 * pointers with the lists, then adds new tail records or starts a list over. The references
 * returned point into those maps, so a later lookup may change what they refer to.
 */
#include "canvas/erase_index.h"

#include <algorithm>

#include "foundation/event43.h"

namespace {

const std::vector<int> NoSubs;
const TEraseIndex::TTrack NoTrack;

}  // namespace

TEraseIndex &ErasureIndex()
{
    static TEraseIndex index;
    return index;
}

void TEraseIndex::Rebuild()
{
    subs_ = points_ = 0;
    firstSub_ = lastSub_ = firstPoint_ = lastPoint_ = nullptr;
    subsOf_.clear();
    tracks_.clear();
    lastAt_.clear();
    Sync();
}

void TEraseIndex::Sync()
{
    const auto &subs = EDSubList[0];
    const auto &points = ErasePtsList[0];
    const bool subsKept = subs.Count() >= subs_ && subs.At(0) == firstSub_ && subs.At(subs_ - 1) == lastSub_;
    const bool pointsKept = points.Count() >= points_ && points.At(0) == firstPoint_
        && points.At(points_ - 1) == lastPoint_;
    // One counter serves both lists, so a holder of derived data notices a restart of either,
    // while only the list that changed is dropped below.
    if (!subsKept || !pointsKept)
        ++generation_;
    if (!subsKept) {
        subs_ = 0;
        subsOf_.clear();
    }
    if (!pointsKept) {
        points_ = 0;
        tracks_.clear();
        lastAt_.clear();
    }
    if (subs.Count() > subs_)
        AddSubs(subs_);
    if (points.Count() > points_)
        AddPoints(points_);
}

void TEraseIndex::AddSubs(int from)
{
    const auto &subs = EDSubList[0];
    for (int i = from; i < subs.Count(); ++i)
        subsOf_[subs[i]->EventID].push_back(i);
    subs_ = subs.Count();
    firstSub_ = subs.At(0);
    lastSub_ = subs.At(subs_ - 1);
}

void TEraseIndex::AddPoints(int from)
{
    const auto &points = ErasePtsList[0];
    for (int i = from; i < points.Count(); ++i) {
        const TErasePoints *p = points[i];
        TTrack &t = tracks_[p->EventID];
        const auto last = lastAt_.find(p->EventID);
        // True when the track's previous point sits directly before this one. Points of one
        // EventID at 5, 6 and 9 give runs 0-1 and 2-2 in Points, the second not joined.
        const bool joined = last != lastAt_.end() && last->second == i - 1;
        lastAt_[p->EventID] = i;
        const int at = int(t.Points.size());
        t.Points.push_back(i);
        const int x = p->oP.X, y = p->oP.Y;
        if (joined && !t.Runs.empty() && t.Runs.back().Last - t.Runs.back().First + 1 < RunLength) {
            TRun &r = t.Runs.back();
            r.Last = at;
            r.MinX = std::min(r.MinX, x), r.MaxX = std::max(r.MaxX, x);
            r.MinY = std::min(r.MinY, y), r.MaxY = std::max(r.MaxY, y);
            continue;
        }
        // A full run also ends here but the new one stays joined: 20 points in a row make runs of
        // 16 and 4.
        t.Runs.push_back({.First = at, .Last = at, .Joined = joined, .MinX = x, .MinY = y, .MaxX = x, .MaxY = y});
    }
    points_ = points.Count();
    firstPoint_ = points.At(0);
    lastPoint_ = points.At(points_ - 1);
}

const std::vector<int> &TEraseIndex::SubsOf(uint16_t id)
{
    Sync();
    const auto it = subsOf_.find(id);
    return it == subsOf_.end() ? NoSubs : it->second;
}

const TEraseIndex::TTrack &TEraseIndex::TrackOf(uint16_t id)
{
    Sync();
    const auto it = tracks_.find(id);
    return it == tracks_.end() ? NoTrack : it->second;
}
