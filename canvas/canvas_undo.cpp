// Undo and redo: the stacks of objects the drawing handlers pushed, taken
// back by hiding their detail and brought back by showing it again; and the
// routines that empty the recording model between documents.
#include <QApplication>
#include <QCursor>

#include "canvas/board_cache.h"
#include "canvas/canvas.h"
#include "platform/rounding.h"
#include "platform/trace.h"
#include "toolwindows/float_figure.h"

namespace {

// The hourglass for the length of one command, whatever path leaves it.
class TBusyCursor {
public:
    TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
    // Qt keeps override cursors as a stack, so each override needs exactly one restore. A copied
    // guard would restore twice and take away a cursor set by an outer command.
    TBusyCursor(const TBusyCursor &) = delete;
    TBusyCursor &operator=(const TBusyCursor &) = delete;
};

}  // namespace

// Qt keeps duplicate connections, so a second call on the same buttons would make one click undo
// or redo two objects.
void TfrmCanvas::ConnectUndoButtons()
{
    for (TPngImageButton *b : {btnUndo, btnUndoLR})
        connect(b, &TPngImageButton::clicked, this, &TfrmCanvas::btnUndoClick);
    for (TPngImageButton *b : {btnRedo, btnRedoLR})
        connect(b, &TPngImageButton::clicked, this, &TfrmCanvas::btnRedoClick);
    // The floating window's buttons are wired only if it exists at this moment; one created later
    // is not reached by this call.
    if (frmFloatFigure) {
        connect(frmFloatFigure->btnUndo, &TPngImageButton::clicked, this, &TfrmCanvas::btnUndoClick);
        connect(frmFloatFigure->btnRedo, &TPngImageButton::clicked, this, &TfrmCanvas::btnRedoClick);
    }
}

// The state comes from the two stacks alone, so code that pushes to or pops from them has to call
// this afterwards.
void TfrmCanvas::UpdateUndoButtons()
{
    const bool undo = !UndoList.empty(), redo = !RedoList.empty();
    btnUndo->setEnabled(undo);
    btnUndoLR->setEnabled(undo);
    btnRedo->setEnabled(redo);
    btnRedoLR->setEnabled(redo);
    if (frmFloatFigure) {
        frmFloatFigure->btnUndo->setEnabled(undo);
        frmFloatFigure->btnRedo->setEnabled(redo);
    }
}

void TfrmCanvas::btnUndoClick() { MoveUndoTop(UndoList, RedoList, true); }

void TfrmCanvas::btnRedoClick() { MoveUndoTop(RedoList, UndoList, false); }

// The top master of From goes onto To, its object hidden (Hide) or shown.
void TfrmCanvas::MoveUndoTop(std::vector<TEventMaster *> &From, std::vector<TEventMaster *> &To, bool Hide)
{
    // This return comes before the buttons are switched off, so a refused click leaves stacks and
    // buttons as they were.
    if (IsAnyTouchDrawing())
        return;
    const TBusyCursor busy;
    for (TPngImageButton *b : {btnUndo, btnUndoLR, btnRedo, btnRedoLR})
        b->setEnabled(false);
    if (!From.empty()) {
        TEventMaster *M = From.back();
        From.pop_back();
        // The master changes stacks even when its detail is not found. With UndoList A, B and
        // RedoList empty, undo leaves A in the one and B in the other; redo reverses exactly that.
        To.push_back(M);
        TEventDetail *ED = Cache().Detail(M->TouchIndex, M->EventID);
        scrivo::Trace("undo",
                      QStringLiteral("%1 slot %2 event %3")
                          .arg(Hide ? QStringLiteral("hide") : QStringLiteral("show"))
                          .arg(M->TouchIndex)
                          .arg(M->EventID));
        if (ED) {
            ED->Deleted = Hide;
            if (Hide)
                DropFromSelection(M);
            RecordEditSnapshot(ekDel);
        }
        // Must follow the change of Deleted, so that the repaint sees the new state. ObjectArea
        // does not test Deleted, so a freshly hidden object still yields the area to repaint.
        RedrawObjectArea(M);
    }
    UpdateUndoButtons();
}

void TfrmCanvas::DropFromSelection(const TEventMaster *M)
{
    bool dropped = false;
    // Running from the end keeps the indexes still to be visited valid after a Delete.
    for (int i = SelEMList.Count(); i-- > 0;)
        if (SelEMList[i]->EM == M) {
            SelEMList.Delete(i);
            dropped = true;
        }
    if (dropped && pb)
        pb->update();
}

// An empty rectangle means nothing to redraw: no master, a master on another page, or no detail.
QRect TfrmCanvas::ObjectArea(const TEventMaster *M)
{
    if (!M || !IsOnPage(*M, FCurrNote - 1))
        return {};
    const TEventDetail *ED = Cache().Detail(M->TouchIndex, M->EventID);
    if (!ED)
        return {};
    return WorkArea(*ED, MemBMP.width(), MemBMP.height()) & MemBMP.rect();
}

void TfrmCanvas::RedrawArea(const QRect &Area)
{
    const QRect area = Area & MemBMP.rect();
    if (area.isEmpty())
        return;
    DrawBSRect(area);
    // Bitmap pixels become board units, rounded outwards so that no edge is left stale. At scale
    // 2, left 5 gives 2 and right 10 gives 6, from 11 / 2; the 1 is added because QRect::right()
    // is the last pixel inside.
    const double s = FBGScale;
    const auto board = [s](int v, bool up) { return up ? int(std::ceil(v / s)) : int(std::floor(v / s)); };
    RefreshRect(QRect(QPoint(board(area.left(), false), board(area.top(), false)),
                      QPoint(board(area.right() + 1, true), board(area.bottom() + 1, true))));
}

void TfrmCanvas::RedrawObjectArea(const TEventMaster *M)
{
    // An eraser stroke shows in the objects it went over.
    if (M && M->Kind == ekFreeEraser) {
        // The area is the union over the slot 0 objects whose sub-details carry this eraser's ID.
        // An eraser that met nothing leaves it empty, and RedrawArea then returns at once.
        QRect area;
        for (const TEventDetailSub *S : EDSubList[0])
            if (S->EraseID == M->EventID)
                for (const TEventMaster *EM : EMList[0])
                    if (EM->EventID == S->EventID)
                        area |= ObjectArea(EM);
        RedrawArea(area);
        return;
    }
    RedrawArea(ObjectArea(M));
}

// The stacks survive a change of page, an eraser change and a capture.
void TfrmCanvas::UndoRedoClear() {}

void TfrmCanvas::ClearDrawObj()
{
    for (int slot = 0; slot < SlotCount; ++slot) {
        EDList[size_t(slot)].Clear();
        EMList[size_t(slot)].Clear();
        FreePtsList[size_t(slot)].Clear();
        ModifyEventList[size_t(slot)].Clear();
        ErasePtsList[size_t(slot)].Clear();
        EDSubList[size_t(slot)].Clear();
    }
    // Selection entries point at masters, so they must not outlast the lists emptied above.
    SelEMList.Clear();
}

void TfrmCanvas::ClearCopyObjs() { CopyList.Clear(); }
