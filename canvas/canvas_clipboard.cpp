// The board's context menu on the selection: cut, copy and paste within the
// board (the clipboard is CopyList, copies of the selected masters), groups
// that select together, and the stacking order of slot 0's objects.
#include <QUuid>

#include "canvas/board_cache.h"
#include "canvas/canvas.h"
#include "platform/codepage.h"
#include "platform/trace.h"

namespace {

// The clipboard holds copied masters only; their details and points are looked up by TouchIndex
// and EventID when pasting, so the source entries must outlive the copy. That is why a cut only
// marks the detail as deleted. A paste builds a new master in slot 0 and clones the entries under
// its EventID. The stacking commands reorder slot 0's master list, where the index is the stacking
// position, and finish by recording a snapshot and redrawing. Selected masters of other slots are
// not moved by them.
TMyRect Offset(TMyRect r, int off) { return {r.X + off, r.Y + off, r.Width, r.Height}; }
TMyPoint Offset(TMyPoint p, int off) { return {p.X + off, p.Y + off}; }

// Moves the master at index From of slot 0's list so that it ends at To.
void MoveMaster(int From, int To)
{
    auto &list = EMList[0];
    if (From < 0 || From >= list.Count())
        return;
    // To is the index after the removal, so no correction is needed: moving A from 0 to 2 in A, B,
    // C, D gives B, C, A, D. The master itself is not copied, so pointers to it in the selection
    // stay valid.
    std::unique_ptr<TEventMaster> m = list.Extract(From);
    list.Insert(std::clamp(To, 0, list.Count()), std::move(m));
}

// The selected masters that lie in slot 0's list, in selection order.
std::vector<TEventMaster *> SelectedInSlot0()
{
    std::vector<TEventMaster *> out;
    for (const TSelEMInfo *s : SelEMList)
        if (s->EM && EMList[0].IndexOf(s->EM) >= 0)
            out.push_back(s->EM);
    return out;
}

}  // namespace

void TfrmCanvas::ConnectClipboardMenus()
{
    // This must run once, because a second round of connections would make each click act twice.
    connect(mnuPopup, &QMenu::aboutToShow, this, &TfrmCanvas::mnuPopupPopup);
    connect(mnuCut, &QAction::triggered, this, &TfrmCanvas::mnuCutClick);
    connect(mnuCopy, &QAction::triggered, this, &TfrmCanvas::mnuCopyClick);
    connect(mnuPaste, &QAction::triggered, this, &TfrmCanvas::mnuPasteClick);
    connect(mnuDelete, &QAction::triggered, this, &TfrmCanvas::mnuDeleteClick);
    connect(mnuGroup, &QAction::triggered, this, &TfrmCanvas::mnuGroupClick);
    connect(mnuUngroup, &QAction::triggered, this, &TfrmCanvas::mnuUngroupClick);
    connect(mnuBtF, &QAction::triggered, this, &TfrmCanvas::mnuBtFClick);
    connect(mnuBF, &QAction::triggered, this, &TfrmCanvas::mnuBFClick);
    connect(mnuSB, &QAction::triggered, this, &TfrmCanvas::mnuSBClick);
    connect(mnuStB, &QAction::triggered, this, &TfrmCanvas::mnuStBClick);
}

void TfrmCanvas::mnuPopupPopup()
{
    const bool selection = !SelEMList.IsEmpty();
    for (QAction *a : {mnuCut, mnuCopy, mnuDelete, mnuBtF, mnuStB, mnuBF, mnuSB, mnuReset})
        a->setEnabled(selection);
    mnuPaste->setEnabled(!CopyList.IsEmpty());
    mnuGroup->setEnabled(SelEMList.Count() >= 2);
    mnuUngroup->setEnabled(SelEMList.Count() >= 2);
    bool any = false;
    // The scan stops at the first visible object in any slot, since one is enough to enable the
    // action.
    for (int slot = 0; slot < SlotCount && !any; ++slot)
        for (const TEventMaster *EM : EMList[size_t(slot)])
            if ((any = IsVisibleObject(EM)))
                break;
    mnuSelectAll->setEnabled(any);
    TouchDrawing[0] = false;
}

void TfrmCanvas::CopySelection(bool Cut)
{
    if (SelEMList.IsEmpty())
        return;
    // The old clipboard is cleared only after the check for an empty selection, so copying nothing
    // keeps it.
    ClearCopyObjs();
    for (const TSelEMInfo *s : SelEMList) {
        const TEventMaster *M = s->EM;
        auto copy = std::make_unique<TEventMaster>(*M);
        // Copies leave their group, so a pasted object does not select together with the
        // originals.
        copy->Group = {};
        CopyList.Add(std::move(copy));
        if (Cut)
            if (TEventDetail *ED = Cache().Detail(M->TouchIndex, M->EventID))
                ED->Deleted = true;
    }
    scrivo::Trace("clipboard", QStringLiteral("%1 %2 objects").arg(Cut ? "cut" : "copied").arg(CopyList.Count()));
    // The selection is cleared after the loop, which still reads its entries.
    ClearSelObjs();
    PasteCount = 0;
}

void TfrmCanvas::mnuCutClick()
{
    // The area and the flag are taken first, because CopySelection empties the selection they
    // depend on.
    const QRegion area = SelectionArea();
    const bool any = !SelEMList.IsEmpty();
    CopySelection(true);
    if (!any)
        return;
    RecordEditSnapshot(ekDel);  // so that a replay hides them too
    RedrawArea(area);
}

void TfrmCanvas::mnuCopyClick() { CopySelection(false); }

// The object C was copied from, as it is now, pasted Off note pixels away into slot 0.
TEventMaster *TfrmCanvas::PasteCopy(const TEventMaster &C, int Off)
{
    const int note = FCurrNote - 1;
    // FCurrNote counts from 1, and a page outside NoteList gives an empty page name.
    const std::string page = note >= 0 && note < NoteList.size() ? scrivo::cp::ToAnsi(NoteList[note]) : std::string();
    TEventMaster *N = NewEventMaster(0, C.Kind, MediaPos, page, C.Scale, C.VScroll, C.HScroll);
    if (!N)
        return nullptr;  // slot 0 holds all the events it can number
    N->StrData = C.StrData;
    // The detail is read at paste time, so changes made to the source after copying show in the
    // pasted object.
    const TEventDetail *D = Cache().Detail(C.TouchIndex, C.EventID);
    if (D) {
        auto ed = std::make_unique<TEventDetail>(*D);
        ed->EventID = N->EventID;
        ed->osP = Offset(D->osP, Off);
        ed->oeP = Offset(D->oeP, Off);
        ed->msP = Offset(D->msP, Off);
        ed->meP = Offset(D->meP, Off);
        ed->OriginRF = Offset(D->OriginRF, Off);
        ed->BoundRF = Offset(D->BoundRF, Off);
        // After a cut the source detail is marked deleted, and the clone would inherit that and
        // stay hidden.
        ed->Deleted = false;
        const TMyRect &b = ed->BoundRF;
        const float x = float(b.X), y = float(b.Y), x1 = float(b.X + b.Width), y1 = float(b.Y + b.Height);
        // The corners are rebuilt from the shifted bounds, clockwise from the top left: bounds at
        // 10,20 sized 30 by 40 give 10,20, then 40,20, then 40,60, then 10,60.
        ed->mRPts = {TPointF{x, y}, TPointF{x1, y}, TPointF{x1, y1}, TPointF{x, y1}};
        EDList[0].Add(std::move(ed));
    }
    if (C.Kind == ekFree || C.Kind == ekBrush) {
        const int slot = C.TouchIndex < SlotCount ? C.TouchIndex : 0;
        const TObjectList<TFreePenPoints> &from = FreePtsList[size_t(slot)];
        for (int i : Cache().Points(slot, C.EventID)) {
            const TFreePenPoints *p = from.At(i);
            if (!p)
                continue;
            auto q = std::make_unique<TFreePenPoints>(*p);
            // The new EventID ties the point to the pasted master; with the old one it would count
            // as part of the source stroke.
            q->EventID = N->EventID;
            q->MediaPos = C.MediaPos;
            q->oP = Offset(p->oP, Off);
            q->mP = Offset(p->mP, Off);
            FreePtsList[0].Add(std::move(q));
        }
    }
    return N;
}

void TfrmCanvas::mnuPasteClick()
{
    if (CopyList.IsEmpty())
        return;
    ++PasteCount;
    // Repeated pastes step away from the source: the first lands 10 note pixels off, the second
    // 20. A new copy or cut starts again at 10.
    const int off = 10 * PasteCount;
    SetEventKind(ekSelect);
    QRect area;
    std::vector<const TEventMaster *> copies;
    for (const TEventMaster *C : CopyList)
        copies.push_back(C);
    for (const TEventMaster *C : copies) {
        TEventMaster *N = PasteCopy(*C, off);
        // A copy that gets no master is skipped, and the rest are still tried.
        if (!N)
            continue;
        AddToSelection(MemBMP.width(), MemBMP.height(), N);
        area |= ObjectArea(N);
    }
    scrivo::Trace("clipboard", QStringLiteral("paste %1 at %2").arg(copies.size()).arg(off));
    RedrawArea(area);
    pb->update();
}

void TfrmCanvas::mnuGroupClick()
{
    if (SelEMList.Count() < 2)
        return;
    const QByteArray id = QUuid::createUuid().toRfc4122();
    TGuid g{};
    std::copy_n(id.begin(), std::min<qsizetype>(id.size(), qsizetype(g.size())), g.begin());
    // Members of all slots get the new id, replacing any group they had; only those in slot 0 are
    // also moved together below.
    for (const TSelEMInfo *s : SelEMList)
        s->EM->Group = g;
    const std::vector<TEventMaster *> members = SelectedInSlot0();
    const QRegion area = SelectionArea();
    if (!members.empty()) {
        const TEventMaster *R = members.back();
        // Going from the second last member down, each one is put just under the member handled
        // before it. With A, x, R and both A and R selected, A goes to index 1, giving x, A, R. A
        // single member needs no move, and the check above keeps size() - 1 from wrapping.
        for (size_t i = members.size() - 1; i-- > 0;) {
            MoveMaster(EMList[0].IndexOf(members[i]), EMList[0].IndexOf(R) - 1);
            R = members[i];
        }
    }
    RedrawArea(area);
}

void TfrmCanvas::mnuUngroupClick()
{
    for (const TSelEMInfo *s : SelEMList)
        s->EM->Group = {};
    ClearSelObjs();
}

// --- stacking order (slot 0's list) ---

// Index in slot 0's list of the last master of the page (any kind), or 0.
int TfrmCanvas::TopOfPage() const
{
    const auto &list = EMList[0];
    for (int i = list.Count(); i-- > 0;)
        if (IsOnPage(*list[i], FCurrNote - 1))
            return i;
    return 0;
}

// Index in slot 0's list of the first drawable master of the page, or 0.
int TfrmCanvas::BottomOfPage() const
{
    const auto &list = EMList[0];
    // Only drawable kinds count here, unlike in TopOfPage, so other records at the start of a page
    // stay in front of objects sent to the bottom.
    for (int i = 0; i < list.Count(); ++i)
        if (IsDrawableKind(list[i]->Kind) && IsOnPage(*list[i], FCurrNote - 1))
            return i;
    return 0;
}

void TfrmCanvas::FinishRestack()
{
    // The snapshot comes after the moves, so it is taken with the new order in place.
    RecordEditSnapshot(ekDel);
    RedrawArea(SelectionArea());
    pb->update();
}

void TfrmCanvas::mnuBtFClick()
{
    const std::vector<TEventMaster *> sel = SelectedInSlot0();
    const int top = TopOfPage();
    int k = 0;
    // Going backwards while the target index falls keeps the selection's order. With A and B
    // selected in A, B, C, D, B goes to 3 and A to 2, giving C, D, A, B. The list's length does
    // not change, so top stays valid.
    for (auto it = sel.rbegin(); it != sel.rend(); ++it)
        MoveMaster(EMList[0].IndexOf(*it), top - k++);
    FinishRestack();
}

void TfrmCanvas::mnuBFClick()
{
    const std::vector<TEventMaster *> sel = SelectedInSlot0();
    const int top = TopOfPage();
    // The last one moves first, so neighbours do not swap with each other: A and B selected in A,
    // B, C become C, A, B. Going forwards, A would pass B and B would then pass A, changing
    // nothing.
    for (auto it = sel.rbegin(); it != sel.rend(); ++it) {
        const int a = EMList[0].IndexOf(*it);
        if (a < top)
            MoveMaster(a, a + 1);
    }
    FinishRestack();
}

void TfrmCanvas::mnuSBClick()
{
    const std::vector<TEventMaster *> sel = SelectedInSlot0();
    const int bottom = BottomOfPage();
    // Going forwards mirrors mnuBFClick: B and C selected in A, B, C become B, C, A. An object
    // already at the bottom stays there.
    for (TEventMaster *M : sel) {
        const int a = EMList[0].IndexOf(M);
        if (a > bottom)
            MoveMaster(a, a - 1);
    }
    FinishRestack();
}

void TfrmCanvas::mnuStBClick()
{
    const std::vector<TEventMaster *> sel = SelectedInSlot0();
    const int bottom = BottomOfPage();
    int k = 0;
    // The target rises with each object, so C and D selected in A, B, C, D go to 0 and 1, giving
    // C, D, A, B.
    for (TEventMaster *M : sel)
        MoveMaster(EMList[0].IndexOf(M), bottom + k++);
    FinishRestack();
}
