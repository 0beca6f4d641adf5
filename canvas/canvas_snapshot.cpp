// Edit snapshots: an edit of existing objects is recorded as one marker
// master in slot 0 and, behind it, the geometry of every object still
// visible on the page, in paint order.
#include "canvas/board_cache.h"
#include "canvas/canvas.h"
#include "canvas/page_grid.h"
#include "platform/codepage.h"
#include "platform/trace.h"

namespace {

uint16_t ScrollU16(int v) { return uint16_t(std::clamp(v, 0, 0xFFFF)); }

}  // namespace

void TfrmCanvas::RecordEditSnapshot(TEventKind Kind)
{
    const int note = FCurrNote - 1;
    const std::string page = note >= 0 && note < NoteList.size() ? scrivo::cp::ToAnsi(NoteList[note]) : std::string();
    const TEventMaster *marker = NewEventMaster(0, Kind, MediaPos, page, FBGScale, ScrollU16(VScrollPos()),
                                                ScrollU16(HScrollPos()));
    if (!marker) {
        scrivo::Trace("snapshot", QStringLiteral("slot 0 is full: edit not recorded"));
        return;
    }
    int records = 0;
    // The grid holds the page's drawable objects in paint order.
    for (const TPageGrid::TEntry &e : PageGrid().Entries()) {
        const TEventMaster *em = e.EM;
        const TEventDetail *ed = e.ED;
        if (!ed || ed->Deleted)
            continue;
        auto me = std::make_unique<TModifyEvent>();
        me->MediaPos = marker->MediaPos;
        me->DetailID = ed->EventID;
        me->Kind = em->Kind;
        me->BoundRF = ed->BoundRF;
        me->msP = ed->msP;
        me->meP = ed->meP;
        me->Angle = ed->Angle;
        me->StrData = em->StrData;
        me->TouchIndex = em->TouchIndex;
        ModifyEventList[0].Add(std::move(me));
        ++records;
    }
    scrivo::Trace("snapshot",
                  QStringLiteral("kind %1 at %2: %3 objects").arg(int(Kind)).arg(marker->MediaPos).arg(records));
}
