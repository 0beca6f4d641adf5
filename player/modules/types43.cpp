/*
 * Finds event details by number through one linear search shared by both lookups. The result
 * points into the touch's own vector, so it must not be kept once that list is resized or cleared.
 */
#include "player/modules/types43.h"

#include <algorithm>

namespace player {

void TTouchLists43::Clear() { *this = TTouchLists43(); }

namespace {
const TEventDetail *FirstDetail(const std::vector<TEventDetail> &list, uint16_t eventId)
{
    const auto it = std::find_if(list.begin(), list.end(),
                                 [eventId](const TEventDetail &d) { return d.EventID == eventId; });
    return it == list.end() ? nullptr : &*it;
}
}  // namespace

const TEventDetail *FindEventDetail43(const TTouches43 &touches, const TEventMaster &master)
{
    // TouchIndex is a byte and can exceed the array: index 3 is the last one searched, 4 gives
    // nullptr.
    if (master.TouchIndex >= touches.size())
        return nullptr;
    return FirstDetail(touches[master.TouchIndex].EDList43, master.EventID);
}

const TEventDetail *FindModifiedDetail43(const TTouches43 &touches, const TModifyEvent &modify)
{
    return FirstDetail(touches[0].EDList43, modify.DetailID);
}

}  // namespace player
