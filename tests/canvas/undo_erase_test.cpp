// Undo and redo, erasing whole objects, the clipboard, groups and the
// stacking order, driven through the mouse on pb and the context menu's
// actions, with the records each command leaves in the recording model.
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "tests/canvas/select_fixture.h"

namespace {

using namespace selecttest;

// What slot 0's record lists hold.
struct TRecords {
    // The braced lists below fill the counts in this order. A test takes them before and after a
    // command to see exactly what it recorded.
    int Masters = 0, ErasePts = 0, Subs = 0, Modify = 0;
    bool operator==(const TRecords &) const = default;
};
TRecords Records()
{
    return {EMList[0].Count(), ErasePtsList[0].Count(), EDSubList[0].Count(), ModifyEventList[0].Count()};
}
// The test library finds this by its name and argument type and uses it to print the counts when a
// comparison fails.
void PrintTo(const TRecords &r, std::ostream *os)
{
    *os << "{masters " << r.Masters << ", erase points " << r.ErasePts << ", subs " << r.Subs << ", modify " << r.Modify
        << "}";
}

// Erasing sets a flag on the detail and leaves the master in its list, so a pointer from an
// earlier step can still be asked. The master must have a detail.
bool Hidden(const TEventMaster *m) { return FindEventDetail(m)->Deleted; }

class UndoBoard : public SelectBoard {
protected:
    // A figure dragged out with the mouse; its master.
    TEventMaster *Figure(TEventKind kind, QPoint a, QPoint b)
    {
        c->SetEventKind(kind);
        Drag(a, b);
        // The new master is read straight after the drag, while it is still the last one; a later
        // undo or erase puts its marker above it.
        return EMList[0].Last();
    }
    // The three undo buttons come first and the three redo buttons after them, the order in which
    // Six() builds its expected values.
    std::vector<bool> Buttons() const
    {
        return {c->btnUndo->isEnabled(), c->btnUndoLR->isEnabled(), frmFloatFigure->btnUndo->isEnabled(),
                c->btnRedo->isEnabled(), c->btnRedoLR->isEnabled(), frmFloatFigure->btnRedo->isEnabled()};
    }
    static std::vector<bool> Six(bool undo, bool redo) { return {undo, undo, undo, redo, redo, redo}; }
    void Select(std::initializer_list<TEventMaster *> ems)
    {
        c->ClearSelObjs();
        for (TEventMaster *m : ems)
            AddToSelection(c->MemBMP.width(), c->MemBMP.height(), m);
    }
    static int IndexIn0(const TEventMaster *m) { return EMList[0].IndexOf(m); }
    static TMyRect Bound(const TEventMaster *m) { return FindEventDetail(m)->BoundRF; }
};

TEST_F(UndoBoard, UndoAndRedoMoveTheTopBetweenTheStacksAndRecordASnapshotEach)
{
    TEventMaster *A = Figure(ekRect, {100, 100}, {200, 180});
    TEventMaster *B = Figure(ekEllipse, {300, 100}, {400, 200});
    EXPECT_EQ(UndoList, (std::vector<TEventMaster *>{A, B}));
    EXPECT_EQ(Buttons(), Six(true, false));
    const TRecords drawn = Records();

    emit c->btnUndo->clicked(c->btnUndo);  // the buttons are hidden: their signal
    EXPECT_TRUE(Hidden(B));
    EXPECT_EQ(RedoList, (std::vector<TEventMaster *>{B}));
    EXPECT_EQ(Buttons(), Six(true, true));
    // A marker and one record per visible object (A).
    EXPECT_EQ(Records(), (TRecords{drawn.Masters + 1, 0, 0, drawn.Modify + 1}));
    EXPECT_EQ(EMList[0].Last()->Kind, ekDel);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);  // the hourglass is gone again

    // A figure drawn after an undo leaves the redo stack alone: B stays there, and the redo puts
    // it above C, giving A, C, B.
    TEventMaster *C = Figure(ekLine, {100, 300}, {300, 350});
    emit frmFloatFigure->btnRedo->clicked(frmFloatFigure->btnRedo);
    EXPECT_FALSE(Hidden(B));
    EXPECT_EQ(UndoList, (std::vector<TEventMaster *>{A, C, B}));
    EXPECT_TRUE(RedoList.empty());
    EXPECT_EQ(Buttons(), Six(true, false));
    // The undo recorded one visible object (A) and the redo records three (A, B and C), hence 1 +
    // 3; drawing C adds none.
    EXPECT_EQ(Records().Modify, drawn.Modify + 1 + 3);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The blocks share one board and run in order, so a block starts from the visibility and the
// stacks that the one before it left.
TEST_F(UndoBoard, UndoEdgeCases)
{
    {
        SCOPED_TRACE("empty stacks");
        const TRecords before = Records();
        c->btnUndoClick();
        c->btnRedoClick();
        EXPECT_EQ(Records(), before);
        EXPECT_EQ(Buttons(), Six(false, false));
    }
    TEventMaster *A = Figure(ekFillRect, {100, 100}, {200, 200});
    {
        SCOPED_TRACE("a touch stroke under way");
        // One set flag is enough to make the undo do nothing: A stays visible and keeps its place
        // on the stack.
        TouchDrawing[3] = true;
        c->btnUndoClick();
        TouchDrawing[3] = false;
        EXPECT_FALSE(Hidden(A));
        EXPECT_EQ(UndoList.size(), 1u);
    }
    {
        SCOPED_TRACE("pen strokes are not pushed");
        Figure(ekFree, {300, 300}, {400, 320});
        EXPECT_EQ(UndoList, (std::vector<TEventMaster *>{A}));
    }
    {
        SCOPED_TRACE("an object the undo hides leaves the selection");
        Select({A, EMList[0].Last()});
        // The stroke is not on the undo stack, so A is its top although the stroke was drawn
        // later.
        c->btnUndoClick();
        ASSERT_EQ(SelEMList.Count(), 1);
        EXPECT_NE(SelEMList[0]->EM, A);
        c->btnRedoClick();
    }
    {
        SCOPED_TRACE("erased by the selection eraser, still on the stack");
        c->SetEventKind(ekSelEraser);
        Press({150, 150});
        Release({150, 150});
        ASSERT_TRUE(Hidden(A));
        // The undo moves A to the redo stack though it was hidden already; the redo then clears
        // the flag, so this pair brings back an object that the eraser took.
        c->btnUndoClick();
        EXPECT_TRUE(Hidden(A));
        EXPECT_EQ(RedoList, (std::vector<TEventMaster *>{A}));
        c->btnRedoClick();
        EXPECT_FALSE(Hidden(A));
    }
    {
        SCOPED_TRACE("another page");
        c->LoadNote(1);
        // The undo reaches A, drawn before the page change, while the second page is shown: A's
        // flag may change, but the bitmap in view must not.
        const QImage page2 = c->MemBMP.copy();
        c->btnUndoClick();
        EXPECT_TRUE(Hidden(A));
        EXPECT_EQ(c->MemBMP, page2);
    }
    {
        SCOPED_TRACE("after ClearList");
        c->ClearList();
        EXPECT_EQ(Buttons(), Six(false, false));
        c->btnUndoClick();
        c->btnRedoClick();
        EXPECT_TRUE(EMList[0].IsEmpty());
    }
}

// The project's record files, by member name.
std::map<std::string, QByteArray> Members(const QString &archive)
{
    std::map<std::string, QByteArray> out;
    const QString dir = archive + ".x/";
    QDir().mkpath(dir);
    QString error;
    // A failed extraction gives an empty map, which the caller has to test for, since a loop over
    // an empty map would compare nothing and pass.
    if (!TfrmCanvas::ExtractProject(archive, dir, {}, error))
        return out;
    for (const QFileInfo &f : QDir(dir).entryInfoList(QDir::Files)) {
        QFile file(f.filePath());
        file.open(QIODevice::ReadOnly);
        out[f.fileName().toStdString()] = file.readAll();
    }
    return out;
}

TEST_F(UndoBoard, UndoGivesBackTheBoardByteForByteAndSavesDifferOnlyByTheSnapshots)
{
    Stroke({{80, 400}, {300, 120}, {500, 420}});
    Add(ekFillEllipse, {250, 150, 200, 150});
    c->UpdateCanvas(true, true);
    const QImage fresh = c->MemBMP.copy();
    TEventMaster *F = Figure(ekFillRect, {200, 200}, {380, 330});
    const QImage drawn = c->MemBMP.copy();
    // Without this check the two picture comparisons below could pass on a figure that left no
    // ink.
    ASSERT_NE(drawn, fresh);
    const QString dir = QDir::homePath() + "/Lessons/";
    QDir().mkpath(dir);
    ASSERT_TRUE(c->SaveDoc(dir + "before.vpj", 0));

    c->btnUndoClick();
    EXPECT_TRUE(Hidden(F));
    EXPECT_EQ(c->MemBMP, fresh);
    c->btnRedoClick();
    EXPECT_EQ(c->MemBMP, drawn);
    ASSERT_TRUE(c->SaveDoc(dir + "after.vpj", 0));

    const auto before = Members(dir + "before.vpj"), after = Members(dir + "after.vpj");
    ASSERT_FALSE(before.empty());
    for (const auto &[name, bytes] : after) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(before.count(name));
        // These two lists only grow here: the undo and the redo append their snapshots, so the
        // earlier file must be an exact prefix of the later, longer one.
        if (name == "EM_0.dat" || name == "ModifyEvent_0.dat") {
            EXPECT_TRUE(bytes.startsWith(before.at(name)));
            EXPECT_GT(bytes.size(), before.at(name).size());
        } else if (name.find(".dat") != std::string::npos && name != "VPJ.dat") {
            // The other .dat members must match byte for byte; VPJ.dat and members without .dat in
            // their name are only checked for being in the earlier archive too.
            EXPECT_EQ(bytes, before.at(name));
        }
    }
    EXPECT_EQ(Markers(), 2);
}

void AnswerNextBox(QMessageBox::StandardButton answer)
{
    // Call this before the command that opens the box, which blocks until it is answered: the
    // timer fires inside the box's event loop. The answer is captured by value because this
    // function has returned by then.
    QTimer::singleShot(100, [answer] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->button(answer)->click();
    });
}

TEST_F(UndoBoard, ErasingObjectsAndTheRecordsItLeaves)
{
    TEventDetail *stroke = Stroke({{100, 100}, {200, 120}});
    TEventDetail *rect = Add(ekRect, {300, 100, 100, 80});
    TEventDetail *image = Add(ekImage, {500, 100, 100, 80});
    TEventDetail *eraser = Add(ekFreeEraser, {0, 0, 10, 10});
    TEventDetail *smart = Add(ekSmartFigure, {600, 300, 50, 50});
    c->UpdateCanvas(true, true);
    {
        SCOPED_TRACE("erase-all answered No");
        Info.ConfirmAllEraser = true;
        const TRecords before = Records();
        AnswerNextBox(QMessageBox::No);
        c->ChangeEraser(1);
        EXPECT_FALSE(stroke->Deleted || rect->Deleted);
        EXPECT_EQ(Records(), before);
    }
    {
        SCOPED_TRACE("erase-all");
        Info.ConfirmAllEraser = false;
        const TRecords before = Records();
        c->ChangeEraser(1);
        EXPECT_TRUE(stroke->Deleted && rect->Deleted);
        // Erase-all passes over the image, the free eraser object and the smart figure. The
        // snapshot still holds just one record, for the image; the other two add none.
        EXPECT_FALSE(image->Deleted || eraser->Deleted || smart->Deleted);
        EXPECT_EQ(EMList[0].Last()->Kind, ekDelAll);
        EXPECT_EQ(Records(), (TRecords{before.Masters + 1, 0, 0, before.Modify + 1}));  // the image
    }
    {
        SCOPED_TRACE("the selection eraser on empty board, then on the image");
        c->SetEventKind(ekSelEraser);
        const TRecords before = Records();
        Press({50, 500});
        Release({50, 500});
        EXPECT_EQ(Records(), before);
        // The point (550, 140) lies inside the image, which spans 500 to 600 and 100 to 180. Its
        // erasure leaves a marker but no modify record, as no object that a snapshot records is
        // left visible.
        Press({550, 140});
        Release({550, 140});
        EXPECT_TRUE(image->Deleted);
        EXPECT_EQ(Records(), (TRecords{before.Masters + 1, 0, 0, before.Modify}));
    }
}

TEST_F(UndoBoard, DeleteFromTheMenuHidesTakesOffTheStacksAndRecords)
{
    TEventMaster *A = Figure(ekRect, {100, 100}, {200, 180});
    TEventMaster *B = Figure(ekFillRect, {300, 100}, {400, 180});
    TEventMaster *C = Figure(ekLine, {100, 300}, {400, 330});
    TEventMaster *D = Figure(ekEllipse, {500, 300}, {600, 400});
    c->btnUndoClick();  // D on the redo stack
    c->SetEventKind(ekSelect);
    Select({A, B, C});
    const TRecords before = Records();
    c->mnuDelete->trigger();
    EXPECT_TRUE(Hidden(A) && Hidden(B) && Hidden(C));
    EXPECT_TRUE(SelEMList.IsEmpty());
    EXPECT_TRUE(UndoList.empty());
    EXPECT_EQ(RedoList, (std::vector<TEventMaster *>{D}));
    EXPECT_EQ(Records(), (TRecords{before.Masters + 1, 0, 0, before.Modify}));  // nothing left visible
    // The delete emptied the undo stack, so this click finds nothing and the three stay hidden.
    c->btnUndoClick();
    EXPECT_TRUE(Hidden(A) && Hidden(B) && Hidden(C));

    // The area eraser also takes what it erases off the stacks.
    c->btnRedoClick();
    ASSERT_EQ(UndoList, (std::vector<TEventMaster *>{D}));
    c->SetEventKind(ekAreaEraser);
    // The dragged area encloses D, which spans (500, 300) to (600, 400), with 20 pixels to spare
    // on each side.
    Drag({480, 280}, {620, 420});
    EXPECT_TRUE(Hidden(D));
    EXPECT_TRUE(UndoList.empty() && RedoList.empty());
}

TEST_F(UndoBoard, EraserSquareTouchesAStrokeByItsInkNotItsLine)
{
    TEventDetail *d = Stroke({{100, 100}, {200, 100}});
    // A pen 10 wide puts ink 5 pixels to each side of the line at y = 100. The square from y = 103
    // meets it; the one from y = 112 does not.
    d->PenWidth = 10;
    std::vector<TEventMaster *> list;
    c->CollectObjectsUnderEraser({QRect(140, 103, 20, 20)}, list);  // 3 pixels off the line, in the ink
    EXPECT_EQ(list, (std::vector<TEventMaster *>{objs[0]}));
    list.clear();
    c->CollectObjectsUnderEraser({QRect(140, 112, 20, 20)}, list);
    EXPECT_TRUE(list.empty());
}

TEST_F(UndoBoard, CopyCutAndPaste)
{
    TEventDetail *a = Add(ekFillRect, {100, 100, 80, 60});
    const TEventMaster *A = objs[0];
    {
        SCOPED_TRACE("copy, paste three times");
        Select({objs[0]});
        c->mnuCopy->trigger();
        EXPECT_TRUE(SelEMList.IsEmpty());
        for (int i = 1; i <= 3; ++i) {
            c->mnuPaste->trigger();
            const TEventMaster *N = EMList[0].Last();
            // Each further paste of one copy lands 10 pixels further right and down: 110, 120,
            // then 130.
            EXPECT_EQ(Bound(N), (TMyRect{100 + 10 * i, 100 + 10 * i, 80, 60}));
            EXPECT_EQ(N->EventID, EMList[0].Count() - 1);
        }
        EXPECT_EQ(c->EventKind(), ekSelect);
    }
    {
        SCOPED_TRACE("copy, move the original, paste; another object stays selected");
        Select({objs[0]});
        c->mnuCopy->trigger();
        // The original moves to X = 300 after the copy, and the paste lands at 310: the offset is
        // counted from where the original is now, and a new copy starts again at 10.
        a->BoundRF.X += 200;
        Select({EMList[0][1]});
        c->mnuPaste->trigger();
        EXPECT_EQ(Bound(EMList[0].Last()), (TMyRect{310, 110, 80, 60}));
        EXPECT_EQ(SelEMList.Count(), 2);
    }
    {
        SCOPED_TRACE("cut, paste");
        Select({objs[0]});
        const TRecords before = Records();
        c->mnuCut->trigger();
        EXPECT_TRUE(Hidden(A));
        EXPECT_EQ(Records().Masters, before.Masters + 1);  // its snapshot
        c->mnuPaste->trigger();
        EXPECT_TRUE(Hidden(A));
        EXPECT_FALSE(Hidden(EMList[0].Last()));
        EXPECT_EQ(SelEMList.Count(), 1);
    }
}

TEST_F(UndoBoard, PasteIntoAFullSlotAddsNothing)
{
    Stroke({{100, 100}, {150, 130}});
    Select({objs[0]});
    c->mnuCopy->trigger();
    // Blank masters fill the slot to 65536, where pasting is refused. The stroke's points are
    // counted as well, so a paste that copied them before giving up would be noticed.
    while (EMList[0].Count() < 65536)
        EMList[0].Add(std::make_unique<TEventMaster>());
    const TRecords before = Records();
    const int points = FreePtsList[0].Count();
    c->mnuPaste->trigger();
    EXPECT_EQ(Records(), before);
    EXPECT_EQ(FreePtsList[0].Count(), points);
}

TEST_F(UndoBoard, MenuOffersWhatTheSelectionAllows)
{
    Add(ekRect, {100, 100, 80, 60});
    Add(ekRect, {300, 100, 80, 60});
    struct Case {
        const char *what;
        int selected;
        bool copied;
    };
    for (const Case k : {Case{"nothing", 0, false}, Case{"one object", 1, false}, Case{"two, copied", 2, true}}) {
        SCOPED_TRACE(k.what);
        c->ClearSelObjs();
        CopyList.Clear();
        // Paste depends on the copy list alone, so the list is filled directly here; going through
        // mnuCopy would also empty the selection.
        if (k.copied)
            CopyList.Add(std::make_unique<TEventMaster>(*objs[0]));
        for (int i = 0; i < k.selected; ++i)
            AddToSelection(c->MemBMP.width(), c->MemBMP.height(), objs[size_t(i)]);
        TouchDrawing[0] = true;
        c->mnuPopupPopup();
        EXPECT_FALSE(TouchDrawing[0]);
        for (QAction *a : {c->mnuCut, c->mnuCopy, c->mnuDelete, c->mnuBtF, c->mnuBF, c->mnuSB, c->mnuStB, c->mnuReset})
            EXPECT_EQ(a->isEnabled(), k.selected > 0) << a->objectName().toStdString();
        EXPECT_EQ(c->mnuGroup->isEnabled(), k.selected >= 2);
        EXPECT_EQ(c->mnuUngroup->isEnabled(), k.selected >= 2);
        EXPECT_EQ(c->mnuPaste->isEnabled(), k.copied);
        EXPECT_TRUE(c->mnuSelectAll->isEnabled());
    }
    c->SetMenuCaptions();
    EXPECT_EQ(c->mnuBtF->text(), "Bring to Front");
    EXPECT_EQ(c->mnuUngroup->text(), "Ungroup");
}

TEST_F(UndoBoard, StackingAndGroupingReorderSlotZero)
{
    for (int i = 0; i < 5; ++i)
        Add(ekFillRect, {100 + 40 * i, 100, 80, 80});
    Add(ekFillRect, {100, 300, 80, 80}, 3);  // drawn by touch: stays where it is
    std::vector<TEventMaster *> o = objs;
    // Snapshot markers share the list with the objects, so the order is read by picking out the
    // known objects only.
    const auto order = [&o] {  // the objects of slot 0, bottom first
        std::vector<TEventMaster *> v;
        for (TEventMaster *m : EMList[0])
            if (std::find(o.begin(), o.end(), m) != o.end())
                v.push_back(m);
        return v;
    };
    const auto run = [&](QAction *a) {
        const int markers = Markers();
        a->trigger();
        EXPECT_EQ(Markers(), markers + 1);  // a snapshot also when nothing moved
    };
    // o[1] and o[3] go to the top and keep their order between themselves, giving 0, 2, 4, 1, 3.
    // o[5] lies in another slot and does not appear.
    Select({o[1], o[3], o[5]});
    run(c->mnuBtF);
    EXPECT_EQ(order(), (std::vector<TEventMaster *>{o[0], o[2], o[4], o[1], o[3]}));
    EXPECT_EQ(EMList[0].Last()->Kind, ekDel);  // above them all, the snapshot's marker

    // o[0] is already the lowest, so the order must hold while run() still expects a marker.
    Select({o[0]});
    const auto lowest = order();
    run(c->mnuSB);
    EXPECT_EQ(order(), lowest);

    Select({o[4], o[5]});
    run(c->mnuStB);
    EXPECT_EQ(order()[0], o[4]);

    // Grouping gives o[0] and o[3] one non-empty identifier and makes them neighbours, with o[0]
    // just below o[3]. Ungrouping then resets the identifier and empties the selection.
    Select({o[0], o[3], o[5]});
    c->mnuGroup->trigger();
    EXPECT_NE(o[0]->Group, TGuid{});
    EXPECT_EQ(o[0]->Group, o[3]->Group);
    EXPECT_EQ(IndexIn0(o[0]) + 1, IndexIn0(o[3]));
    EXPECT_EQ(IndexIn0(o[5]), -1);
    c->mnuUngroup->trigger();
    EXPECT_EQ(o[3]->Group, TGuid{});
    EXPECT_TRUE(SelEMList.IsEmpty());
}

}  // namespace
