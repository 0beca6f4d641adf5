#pragma once
// The erasures of slot 0 looked up by object instead of by scanning the lists:
// the detail subs of each erased object, and the track of each eraser stroke
// cut into short runs of points with their bounds, so that the redraw of an
// object walks only the parts of a long track that come near it.
//
// Built from EDSubList[0] and ErasePtsList[0] and kept up to date as records
// are added at their ends; any other change of a list (its first or last
// record replaced, fewer records) builds the index anew. Callers check the
// EventIDs of what they read and call Rebuild when one does not match.
#include <cstdint>
#include <unordered_map>
#include <vector>

class TEraseIndex {
public:
    // Points of one track in a row of ErasePtsList[0] with nothing between them.
    struct TRun {
        int First = 0, Last = 0;                     // positions in TTrack::Points
        bool Joined = false;                         // follows the previous run's last point directly in the list
        int MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;  // bounds of the points' oP
    };
    struct TTrack {
        std::vector<int> Points;  // indices into ErasePtsList[0], in list order
        std::vector<TRun> Runs;
    };
    // Indices into EDSubList[0] of the subs with this EventID, in list order.
    const std::vector<int> &SubsOf(uint16_t id);
    // The points of ErasePtsList[0] with this EventID.
    const TTrack &TrackOf(uint16_t id);
    void Rebuild();
    // Changes whenever the index is built anew (not when records are added).
    uint64_t Generation() const { return generation_; }

private:
    void Sync();
    void AddSubs(int from);
    void AddPoints(int from);

    static constexpr int RunLength = 16;
    uint64_t generation_ = 0;
    int subs_ = 0, points_ = 0;
    const void *firstSub_ = nullptr, *lastSub_ = nullptr, *firstPoint_ = nullptr, *lastPoint_ = nullptr;
    std::unordered_map<uint16_t, std::vector<int>> subsOf_;
    std::unordered_map<uint16_t, TTrack> tracks_;
    std::unordered_map<uint16_t, int> lastAt_;  // per track: list index of its last point
};

// The one index over the process's lists.
TEraseIndex &ErasureIndex();
