// Erasing whole objects: every object of the page, those of one user's zone,
// the object under a click of the selection eraser and the selected objects.
// Erasing only hides: the detail's Deleted flag is set and the object stays
// in the recording model, so that undo and the replay can show it again.
#include "canvas/board_cache.h"
#include "canvas/canvas.h"
#include "platform/trace.h"

namespace {

bool ErasableByEraseAll(TEventKind k) { return k >= ekFree && k <= ekEArrow; }

void RemoveFirst(std::vector<TEventMaster *> &stack, const TEventMaster *M)
{
    const auto it = std::find(stack.begin(), stack.end(), M);
    if (it != stack.end())
        stack.erase(it);
}

}  // namespace

void TfrmCanvas::RemoveFromUndoStacks(const TEventMaster *M)
{
    RemoveFirst(UndoList, M);
    RemoveFirst(RedoList, M);
}

int TfrmCanvas::EraseWhere(const std::function<bool(const TEventDetail &)> &Take)
{
    const int note = FCurrNote - 1;
    int erased = 0;
    for (int slot = 0; slot < SlotCount; ++slot)
        for (const TEventMaster *EM : EMList[size_t(slot)]) {
            if (!ErasableByEraseAll(EM->Kind) || !IsOnPage(*EM, note))
                continue;
            TEventDetail *ED = Cache().Detail(EM->TouchIndex, EM->EventID);
            if (ED && Take(*ED)) {
                erased += !ED->Deleted;
                ED->Deleted = true;
            }
        }
    return erased;
}

void TfrmCanvas::EraseAll()
{
    const int erased = EraseWhere([](const TEventDetail &) { return true; });
    scrivo::Trace("erase", QStringLiteral("page %1: %2 objects erased").arg(FCurrNote).arg(erased));
    if (!SelEMList.IsEmpty())
        ClearSelObjs();
    UpdateCanvas(true, true);
}

void TfrmCanvas::EraseAll(const QRect &destR)
{
    const int erased = EraseWhere([&destR](const TEventDetail &ED) {
        return ED.msP.X >= destR.left() && ED.msP.X < destR.left() + destR.width() && ED.msP.Y >= destR.top()
            && ED.msP.Y < destR.top() + destR.height();
    });
    scrivo::Trace("erase", QStringLiteral("zone: %1 objects erased").arg(erased));
    RecordEditSnapshot(ekDel);  // so that a replay hides them too
    UpdateCanvas(true, true);
}

void TfrmCanvas::EraseObjectAtPoint()
{
    TEventMaster *M = FindObjectAt(DownPoints[0].X, DownPoints[0].Y);
    TEventDetail *ED = M ? Cache().Detail(M->TouchIndex, M->EventID) : nullptr;
    if (!ED)
        return;
    const QRect area = ObjectArea(M);
    ED->Deleted = true;
    DropFromSelection(M);
    RedrawArea(area);
    RecordEditSnapshot(ekDel);
}

void TfrmCanvas::mnuDeleteClick()
{
    if (SelEMList.IsEmpty())
        return;
    QRect area;
    while (!SelEMList.IsEmpty()) {
        TEventMaster *M = SelEMList[0]->EM;
        if (TEventDetail *ED = Cache().Detail(M->TouchIndex, M->EventID)) {
            area |= ObjectArea(M);
            ED->Deleted = true;
        }
        RemoveFromUndoStacks(M);
        SelEMList.Delete(0);
    }
    ClearSelObjs();
    RotateAngle = 0;
    RecordEditSnapshot(ekDel);  // so that a replay hides them too
    UpdateUndoButtons();
    RedrawArea(area);
}
