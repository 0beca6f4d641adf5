// Damaged geometry read from record files (page size 0, sizes 0 and 65535,
// NaN and infinite angles, coordinates near the ends of 32 bits, strokes
// without points or release): every selection, drag, commit and snapshot
// runs through without fault (the sanitizer build runs this too).
#include <QDir>
#include <cmath>
#include <limits>

#include "foundation/record_streams.h"
#include "tests/canvas/select_fixture.h"
#include "tests/fixtures/record_fixtures.h"

namespace {

using namespace selecttest;

// The margin of 8 leaves room for the small offsets that LoadCases adds to a stroke's position:
// Big + 1 still fits in 32 bits. Adding a width of 65535 to Big does not, so any code that sums
// the two as 32-bit integers would overflow.
constexpr int32_t Big = std::numeric_limits<int32_t>::max() - 8;
constexpr int32_t Small = std::numeric_limits<int32_t>::min() + 8;
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

// One damaged object. R is written to both OriginRF and BoundRF, S to both start points and E to
// both end points, so the original and current geometry begin equal. A Points of 0 writes no
// stroke records at all.
struct THostile {
    TEventKind Kind;
    TMyRect R;
    float Angle;
    uint16_t NoteW, NoteH;
    TMyPoint S, E;
    int Points;  // stroke points written; -1 without the release point
};

// clang-format off
const THostile Cases[] = {
    {ekFillRect,    {100, 100, 80, 80},      0,    0,    0,    {100, 100}, {180, 180}, 0},
    {ekRect,        {200, 100, 0, 80},       0,    1280, 800,  {200, 100}, {200, 180}, 0},
    {ekFillEllipse, {300, 100, 65535, 65535},0,    1280, 800,  {300, 100}, {300, 100}, 0},
    {ekImage,       {100, 300, 80, 80},      NaN,  1280, 800,  {100, 300}, {180, 380}, 0},
    {ekEllipse,     {300, 300, 80, 80},      Inf,  1280, 800,  {300, 300}, {380, 380}, 0},
    {ekLine,        {Big, Big, 65535, 65535},-Inf, 1280, 800,  {Big, Big}, {Small, Small}, 0},
    {ekEArrow,      {Small, 400, 100, 100},  45,   1280, 800,  {Small, 400}, {Big, 500}, 0},
    {ekFree,        {400, 400, 100, 100},    0,    1280, 800,  {}, {}, 0},       // no points
    {ekFree,        {500, 400, 100, 60},     30,   1280, 800,  {}, {}, -1},      // no release
    {ekBrush,       {Big, Small, 65535, 1},  NaN,  1,    1,    {}, {}, 3},
    {ekFree,        {600, 100, 1, 1},        0,    1280, 800,  {}, {}, 2},       // a dot
};
// clang-format on

class SelectHostile : public SelectBoard {
protected:
    // The cases as record files of slot 0 in the work folder, read back as a document would be.
    void LoadCases()
    {
        const std::string page = scrivo::cp::ToAnsi(NoteList[0]).substr(0, NoteList[0].size() - 4);
        fixtures::Bytes em, ed, pts;
        // The id is the case's index and ties its master, detail and stroke points together across
        // the three record files.
        uint16_t id = 0;
        for (const THostile &h : Cases) {
            TEventMaster m;
            m.Kind = h.Kind;
            m.EventID = id;
            m.NoteName = page;
            em = fixtures::Concat({em, fixtures::EMRecord(m)});
            TEventDetail d;
            d.EventID = id;
            d.OriginRF = d.BoundRF = h.R;
            d.osP = d.msP = h.S;
            d.oeP = d.meP = h.E;
            d.Angle = h.Angle;
            d.NoteWidth = h.NoteW;
            d.NoteHeight = h.NoteH;
            d.PenColor = Red;
            d.PenWidth = 3;
            ed = fixtures::Concat({ed, fixtures::EDRecord(d)});
            const int n = std::abs(h.Points);
            for (int i = 0; i < n; ++i) {
                TFreePenPoints p;
                p.EventID = id;
                // With Points 3 the actions are down, move, up at offsets (0, 0), (1, 0), (0, 1).
                // With -1 this loop runs once and writes a lone press, since the sign rules out a
                // release.
                p.MouseAction = i == 0 ? mobDown : (i + 1 == n && h.Points > 0) ? mobUp : mobMove;
                p.oP = p.mP = {h.R.X + int32_t(i % 2), h.R.Y + int32_t(i / 2)};
                pts = fixtures::Concat({pts, fixtures::FreePtsRecord(p)});
            }
            // These 20 follow the press already written, so the stroke has 21 points and two
            // presses. For the case at (500, 400) they stay inside its 100 by 60 box: x ends at
            // 595 and y wraps below 460.
            if (h.Points == -1)  // many points, no release
                for (int i = 0; i < 20; ++i) {
                    TFreePenPoints p;
                    p.EventID = id;
                    p.MouseAction = i == 0 ? mobDown : mobMove;
                    p.oP = p.mP = {h.R.X + 5 * i, h.R.Y + (i * 7) % 60};
                    pts = fixtures::Concat({pts, fixtures::FreePtsRecord(p)});
                }
            ++id;
        }
        // A failed ASSERT leaves only this lambda, so the failure is recorded and LoadCases
        // carries on.
        const auto write = [](TRecordKind k, const fixtures::Bytes &b) {
            ASSERT_TRUE(fixtures::WriteFile((WorkDir + QString::fromStdString(RecordFileName(k, 0))).toStdString(), b));
        };
        write(TRecordKind::EM, em);
        write(TRecordKind::ED, ed);
        write(TRecordKind::FreePts, pts);
        // Selection entries point at masters, so they go before the lists are emptied. The second
        // pass would otherwise start with the first pass's objects and markers.
        c->ClearSelObjs();
        for (int s = 0; s < SlotCount; ++s)
            EMList[size_t(s)].Clear(), EDList[size_t(s)].Clear(), FreePtsList[size_t(s)].Clear();
        QString error;
        ASSERT_TRUE(c->ReadEventMasters(error)) << error.toStdString();
        ASSERT_TRUE(c->ReadEventDetails(error)) << error.toStdString();
        ASSERT_TRUE(c->ReadFreePenPoints(error)) << error.toStdString();
        // Equal counts show that no damaged record was dropped while reading, which the loop by
        // index in the test relies on.
        ASSERT_EQ(EMList[0].Count(), int(std::size(Cases)));
    }
    // Presses on every tracker the selection shows now, dragging each a little.
    void DragEveryTracker()
    {
        QApplication::processEvents();
        // The rectangles are copied because each drag can change the selection's trackers during
        // the loop. A single selected object supplies its own trackers in place of the canvas's.
        std::vector<TRectF> rects(c->Trackers.begin(), c->Trackers.end());
        if (SelEMList.Count() == 1)
            rects.assign(SelEMList[0]->Trackers.begin(), SelEMList[0]->Trackers.end());
        for (const TRectF &r : rects) {
            // Written as !(Width > 0) so that a NaN width is skipped too. The finite and 1e6
            // checks must precede the casts below, as converting an out-of-range float to int is
            // undefined.
            if (!(r.Width > 0) || !std::isfinite(r.X) || !std::isfinite(r.Y) || std::abs(r.X) > 1e6
                || std::abs(r.Y) > 1e6)
                continue;
            const QPoint at(int(r.X + 10), int(r.Y + 10));
            // HitTestTrackers sets trNum, so it has to run first. Number 11, the menu square, is
            // not pressed.
            if (c->HitTestTrackers(at.x(), at.y()) && c->trNum != 11)
                Drag(at, at + QPoint(37, 23));
        }
    }
};

// Few results are checked here: the test passes by reaching its end with the records loaded and
// markers present. Each pass reloads the cases, then goes from hit tests to area selection, single
// objects, the whole selection, move-all and finally erasing, which comes last because it takes
// objects away.
TEST_F(SelectHostile, EverySelectionAndEditRunsThroughDamagedGeometry)
{
    // The first pass runs at the initial zoom, the second at 200 %, on the same board.
    for (int zoom : {1, 2}) {
        SCOPED_TRACE(zoom);
        if (zoom == 2) {
            c->SetZoom(5);
            c->SetEventKind(ekSelect);
        }
        LoadCases();
        c->DrawBS();
        // A grid of 32 by 20 points; what is found does not matter. The points are not scaled, so
        // at 200 % they cover only the upper left part of the board.
        for (int y = 0; y < 800; y += 40)
            for (int x = 0; x < 1280; x += 40)
                c->FindObjectAt(x, y);
        c->ApplyAreaRect({0, 0}, {1280, 800}, true);
        DragEveryTracker();
        c->ClearSelObjs();
        // Each object on its own: pressed, dragged by every tracker, moved and reset.
        for (int i = 0; i < int(std::size(Cases)); ++i) {  // resets append markers behind them
            TEventMaster *m = EMList[0][i];
            c->ClearSelObjs();
            AddToSelection(c->MemBMP.width(), c->MemBMP.height(), m);
            // Some geometry cannot be selected, such as a flat object, and then there are no
            // trackers to drag.
            if (SelEMList.IsEmpty())
                continue;
            DragEveryTracker();
            c->mnuReset->trigger();
        }
        c->mnuSelectAll->trigger();
        DragEveryTracker();
        // Aimed inside the first case's rectangle as loaded, (100, 100) to (180, 180), to drag the
        // selection by its body instead of a tracker.
        Drag({140, 140}, {200, 190});
        c->mnuReset->trigger();
        c->SetEventKind(ekMoveAll);
        Drag({50, 50}, {90, 120});
        c->SetEventKind(ekSelect);
        c->ApplyAreaRect({0, 0}, {1280, 800}, false);  // the area eraser takes what it touches
        c->RecordEditSnapshot(ekDel);
        QApplication::processEvents();
        // LoadCases emptied the lists and no case is of kind ekDel, so the markers counted come
        // from this pass's edits.
        EXPECT_GT(Markers(), 0);
    }
}

}  // namespace
