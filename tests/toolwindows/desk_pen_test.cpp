// Pen and mouse told apart on the desktop: one table of contacts fed to the
// desk pen with a fake clock, checking what the applications beneath get
// (presses, releases), the cursors, the ink and the desktop lists.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "foundation/event43.h"
#include "toolwindows/desk_pen.h"

namespace {

// Records what the desk pen asks of the outside world as words:
// press/release, pen/sys (cursor sets), wait+/wait-, dbl+/dbl- (timers, on
// change only), inkdown/ink x,y, er+/er~/er-.
class TFakePorts : public TDeskPenPorts {
public:
    // The fake clock, set by the table test from each contact step's Tick, so the pen sees only
    // the times a scenario names.
    uint32_t now = 0;
    // The words are joined by single spaces with none in front, so a scenario's expected string
    // can be compared with it as a whole.
    std::string log;
    // Counted and kept out of the log, so the expected strings need not repeat a word for it at
    // every down.
    int collapses = 0;
    bool wait = false;
    bool dbl = false;

    void Say(const std::string &w) { log += (log.empty() ? "" : " ") + w; }
    uint32_t GetTickCount() override { return now; }
    void SetCursorPos(int, int) override {}
    void SendMouseButton(bool Down) override { Say(Down ? "press" : "release"); }
    void ShowPenCursors() override { Say("pen"); }
    void ShowSystemCursors() override { Say("sys"); }
    // The old state is compared before the new one is stored, so switching off a timer that is
    // already off leaves no word. A scenario therefore shows "wait-" only where the wait really
    // ended.
    void EnableMouseWait(bool On) override
    {
        if (On != wait)
            Say(On ? "wait+" : "wait-");
        wait = On;
    }
    void EnableCheckDblclick(bool On) override
    {
        if (On != dbl)
            Say(On ? "dbl+" : "dbl-");
        dbl = On;
    }
    void CollapsePanels() override { ++collapses; }
    // Only the position reaches the log; the time and the last argument are dropped, so no
    // scenario checks them.
    void InkDown(int X, int Y, uint32_t, int) override { Say("inkdown" + Pt(X, Y)); }
    void InkMove(int X, int Y) override { Say("ink" + Pt(X, Y)); }
    void EraserDown(int, int) override { Say("er+"); }
    void EraserMove(int, int) override { Say("er~"); }
    void EraserUp(int, int) override { Say("er-"); }
    static std::string Pt(int x, int y) { return "@" + std::to_string(x) + "," + std::to_string(y); }
};

constexpr uint32_t P = DeskMarkerPen;    // pen or stylus
constexpr uint32_t M = DeskMarkerMouse;  // mouse
constexpr uint32_t O = 1;                // any other device
// Adding 50 gives 0xFFFFFF32, the lift of the first tap in the wrap-around scenario. The next down
// is at 0x40, and the unsigned difference 0x40 - 0xFFFFFF32 is 0x10E, or 270 ms, well inside the
// 500 ms double-click time.
constexpr uint32_t Wrap = 0xFFFFFF00u;   // 256 ms before the tick count wraps

// The defaults let a timer step be written as its letter alone, as in {'W'}; its position, marker
// and tick are not used.
struct Step {
    char Kind;  // D down, M move, U up, W tmrMouseWait fires, C tmrCheckDblclick fires
    int X = 0;
    int Y = 0;
    uint32_t Marker = 0;
    uint32_t Tick = 0;
};

// PenPoints and EraserPoints are totals over all the contacts of the scenario. In the first one,
// four steps leave three points: the down, the second move and the lift, because the first move
// only decides that the contact is ink.
struct Scenario {
    const char *Name;
    bool Eraser;
    std::vector<Step> Steps;
    const char *Log;  // step letters and port words
    int PenPoints;
    int EraserPoints;
};

// The tick may be left out where a scenario does not depend on time; the clock then stays at 0.
Step D(int x, int y, uint32_t m, uint32_t t = 0) { return {'D', x, y, m, t}; }
Step Mv(int x, int y, uint32_t m, uint32_t t = 0) { return {'M', x, y, m, t}; }
Step U(int x, int y, uint32_t m, uint32_t t = 0) { return {'U', x, y, m, t}; }
// Makes one half of a tap, not both: kind is 'D' or 'U'. The fixed position keeps the down and the
// lift on one spot, so no movement can turn the contact into ink.
Step Tap(uint32_t m, uint32_t t, char kind) { return {kind, 50, 50, m, t}; }

// The table is built at the first call and then shared, so callers get a reference that stays
// valid until the program ends.
const std::vector<Scenario> &Scenarios()
{
    static const std::vector<Scenario> table = {
        {"pen moved 3 px right draws from the down point; the lift only releases",
         false,
         {D(100, 100, P), Mv(103, 100, P), Mv(106, 100, P), U(106, 100, P)},
         "D inkdown@100,100 M M ink@106,100 U release",
         3,
         0},
        {"pen held still: system cursors at the fifth move, one press at the sixth, one release at the lift",
         false,
         {D(10, 10, P), Mv(11, 12, P), Mv(12, 11, P), Mv(10, 12, P), Mv(12, 12, P), Mv(11, 10, P), Mv(11, 11, P),
          Mv(40, 40, P), U(40, 40, P)},
         "D inkdown@10,10 M M M M M sys M press M U release pen",
         2,
         0},
        {"other marker: a vertical move of 1 px already makes ink",
         false,
         {D(10, 10, O), Mv(10, 11, O), Mv(10, 12, O), U(10, 12, O)},
         "D inkdown@10,10 M M ink@10,12 U release",
         3,
         0},
        {"other marker: a horizontal move of 1 px does not",
         false,
         {D(10, 10, O), Mv(11, 10, O), Mv(11, 10, O), U(11, 10, O)},
         "D inkdown@10,10 M M U release",
         2,
         0},
        {"mouse: a move within 100 ms draws",
         false,
         {D(10, 10, M), Mv(20, 10, M), Mv(30, 10, M), U(30, 10, M)},
         "D wait+ inkdown@10,10 M wait- ink@20,10 M ink@30,10 U release",
         4,
         0},
        {"mouse: no move within 100 ms is a press at the timer and a drag afterwards",
         false,
         {D(10, 10, M), {'W'}, Mv(50, 10, M), Mv(60, 10, M), U(60, 10, M)},
         "D wait+ inkdown@10,10 W wait- sys press M M U release pen",
         2,
         0},
        {"two quick mouse taps: press, release, press, release at the second lift",
         false,
         {Tap(M, 1000, 'D'), Tap(M, 1050, 'U'), Tap(M, 1200, 'D'), Tap(M, 1250, 'U')},
         "D wait+ inkdown@50,50 U wait- release D wait+ inkdown@50,50 U wait- dbl+ press release press release",
         4,
         0},
        {"two quick pen taps across the tick count's wrap-around still make a double click",
         false,
         {Tap(P, Wrap, 'D'), Tap(P, Wrap + 50, 'U'), Tap(P, 0x40, 'D'), Tap(P, 0x60, 'U')},
         "D inkdown@50,50 U release D inkdown@50,50 U dbl+ press release press release",
         4,
         0},
        {"taps within 100 ms of a synthesis synthesise nothing; after the guard they do again",
         false,
         {Tap(P, 1000, 'D'),
          Tap(P, 1010, 'U'),
          Tap(P, 1020, 'D'),
          Tap(P, 1030, 'U'),
          Tap(P, 1040, 'D'),
          Tap(P, 1050, 'U'),
          Tap(P, 1060, 'D'),
          Tap(P, 1070, 'U'),
          {'C'},
          Tap(P, 1200, 'D'),
          Tap(P, 1210, 'U'),
          Tap(P, 1220, 'D'),
          Tap(P, 1230, 'U')},
         "D inkdown@50,50 U release D inkdown@50,50 U dbl+ press release press release D inkdown@50,50 U release "
         "D inkdown@50,50 U release C dbl- D inkdown@50,50 U release D inkdown@50,50 U dbl+ press release press "
         "release",
         12,
         0},
        {"two quick strokes of ink are no double click, nor is a tap right after one",
         false,
         {D(10, 10, P, 1000), Mv(20, 10, P, 1010), Mv(30, 10, P, 1020), U(30, 10, P, 1030), D(10, 30, P, 1100),
          Mv(20, 30, P, 1110), Mv(30, 30, P, 1120), U(30, 30, P, 1130), Tap(P, 1200, 'D'), Tap(P, 1210, 'U')},
         "D inkdown@10,10 M M ink@30,10 U release D inkdown@10,30 M M ink@30,30 U release D inkdown@50,50 U "
         "release",
         8,
         0},
        {"taps of any other marker never make a double click",
         false,
         {Tap(O, 1000, 'D'), Tap(O, 1050, 'U'), Tap(O, 1100, 'D'), Tap(O, 1150, 'U')},
         "D inkdown@50,50 U release D inkdown@50,50 U release",
         4,
         0},
        {"a down later than the double-click time after a lift starts a new first click",
         false,
         {Tap(P, 1000, 'D'), Tap(P, 1050, 'U'), Tap(P, 1600, 'D'), Tap(P, 1650, 'U'), Tap(P, 1700, 'D'),
          Tap(P, 1750, 'U')},
         "D inkdown@50,50 U release D inkdown@50,50 U release D inkdown@50,50 U dbl+ press release press release",
         6,
         0},
        {"a lift before any down releases but records no point of a contact that does not exist",
         false,
         {U(5, 5, P), Mv(6, 6, M)},
         "U release M",
         0,
         0},
        {"eraser: no mouse events, no cursor changes; the panel follows and hides; hovering records nothing",
         true,
         {D(10, 10, M), Mv(20, 10, M), Mv(30, 10, P), U(30, 10, M), Mv(40, 10, M)},
         "D er+ M er~ M er~ U er- M",
         0,
         4},
    };
    return table;
}

TEST(DeskPen, JudgesEachContactAsTheTableSays)
{
    // Each scenario gets its own ports and pen, so no timer state, cursor state or earlier click
    // carries over to the next.
    for (const Scenario &s : Scenarios()) {
        SCOPED_TRACE(s.Name);
        // These lists are global and outlive the pen. Without clearing them the exact counts at
        // the end of the loop would include the contacts of earlier scenarios.
        DeskEventMasters.Clear();
        DeskEventDetails.Clear();
        DeskPenPoints.Clear();
        DeskEraserPoints.Clear();
        // Declared before the pen that calls into it, so it is destroyed after the pen.
        TFakePorts ports;
        TDeskPen pen(ports);
        pen.CursorState = csPen;  // as after set-up
        // The tap scenarios are timed against this value. A lift at 1050 and a down at 1600 are
        // 550 ms apart, so that down starts a new first click; the next pair, 1650 and 1700, is
        // only 50 ms apart and makes the double click.
        pen.DoubleClickTime = 500;
        pen.EraserOn = s.Eraser;
        int downs = 0;
        for (const Step &st : s.Steps) {
            // The letter is logged before the pen is called, so the words after it, up to the next
            // letter, are what that step caused.
            ports.Say(std::string(1, st.Kind));
            // Timer steps keep the clock where it was. Their Tick is 0, and taking it over would
            // throw the time back between two taps.
            if (st.Kind == 'D' || st.Kind == 'M' || st.Kind == 'U')
                ports.now = st.Tick;
            switch (st.Kind) {
            case 'D':
                ++downs;
                pen.MouseDown(st.X, st.Y, st.Marker);
                break;
            case 'M': pen.MouseMove(st.X, st.Y, st.Marker); break;
            case 'U': pen.MouseUp(st.X, st.Y, st.Marker); break;
            // No real timer runs here; the scenario decides when the handler fires, whatever the
            // log says about the timer being on.
            case 'W': pen.tmrMouseWaitTimer(); break;
            case 'C': pen.tmrCheckDblclickTimer(); break;
            default: break;
            }
        }
        // Comparing the whole string also proves the absence of unexpected words and the order of
        // the expected ones.
        EXPECT_EQ(ports.log, s.Log);
        // One collapse for each down, in the eraser scenario as well.
        EXPECT_EQ(ports.collapses, downs);
        // Every down, ink or mouse, adds one master and one detail.
        EXPECT_EQ(DeskEventMasters.Count(), downs);
        EXPECT_EQ(DeskEventDetails.Count(), downs);
        EXPECT_EQ(DeskPenPoints.Count(), s.PenPoints);
        EXPECT_EQ(DeskEraserPoints.Count(), s.EraserPoints);
    }
}

TEST(DeskPen, RecordsEachContactWithItsMasterDetailAndPoints)
{
    DeskEventMasters.Clear();
    DeskEventDetails.Clear();
    DeskPenPoints.Clear();
    DeskEraserPoints.Clear();
    TFakePorts ports;
    TDeskPen pen(ports);
    pen.FPenColor = 255;
    pen.FPenWidth = 4;
    pen.NoteWidth = 1280;
    pen.NoteHeight = 1024;
    // Two equal strokes, so that the IDs and the grouping of points can be seen to advance. The
    // first move goes 10 px to the right, enough to make each contact ink.
    for (int contact = 0; contact < 2; ++contact) {
        pen.MouseDown(10, 10, P);
        pen.MouseMove(20, 10, P);
        pen.MouseMove(30, 12, P);
        pen.MouseUp(30, 12, P);
    }
    // Switched on between contacts: the same pen object must send the third contact to the eraser
    // list and leave the six pen points as they are.
    pen.EraserOn = true;
    pen.MouseDown(5, 6, P);
    pen.MouseUp(7, 8, P);

    // An ASSERT, because the loop below indexes the list and must not run past its end.
    ASSERT_EQ(DeskEventMasters.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const TEventMaster &em = *DeskEventMasters[i];
        EXPECT_EQ(em.EventID, i);
        EXPECT_EQ(em.Kind, i < 2 ? ekFree : ekFreeEraser);
        EXPECT_EQ(em.StrData, 65535);
        EXPECT_EQ(em.Scale, 1.0f);
        EXPECT_EQ(em.MediaPos, 0.0f);
        EXPECT_TRUE(em.NoteName.empty());
        const TEventDetail &ed = *DeskEventDetails[i];
        EXPECT_EQ(ed.EventID, i);
        EXPECT_EQ(ed.PenColor, 255u);
        // The eraser contact must record a width of 40 although FPenWidth is still 4, while its
        // colour stays the pen's 255.
        EXPECT_EQ(ed.PenWidth, i < 2 ? 4 : 40);
        EXPECT_EQ(ed.Transparent, 255);
        EXPECT_FALSE(ed.Deleted);
        EXPECT_EQ(ed.NoteWidth, 1280);
        EXPECT_EQ(ed.NoteHeight, 1024);
    }
    // The first move only decides; the second is recorded.
    ASSERT_EQ(DeskPenPoints.Count(), 6);
    // Three points per contact in this order, so i / 3 gives the contact and i % 3 the action:
    // point 4 is the move of contact 1.
    const TMouseBtn actions[] = {mobDown, mobMove, mobUp};
    for (int i = 0; i < 6; ++i) {
        const TFreePenPoints &p = *DeskPenPoints[i];
        EXPECT_EQ(p.EventID, i / 3);
        EXPECT_EQ(p.MouseAction, actions[i % 3]);
        EXPECT_EQ(p.Press, 0.0f);
        EXPECT_EQ(p.oP, p.mP);
    }
    // The point after the down is the second move's (30,12), not the first move's (20,10).
    EXPECT_EQ(DeskPenPoints[1]->oP, (TMyPoint{30, 12}));
    ASSERT_EQ(DeskEraserPoints.Count(), 2);
    // The eraser contact carries on the numbering of the two strokes: one sequence of IDs serves
    // both point lists.
    EXPECT_EQ(DeskEraserPoints[0]->EventID, 2);
    EXPECT_EQ(DeskEraserPoints[1]->oP, (TMyPoint{7, 8}));
    EXPECT_EQ(DeskEraserPoints[1]->MouseAction, mobUp);
}

}  // namespace
