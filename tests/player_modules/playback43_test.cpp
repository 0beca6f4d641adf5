// Timed playback, seeks, rewind and note times of the 4.3 module, offscreen:
// events placed straight into the touch lists, a clock the test sets, page
// images in a temporary work folder, pixels read from NoteBmp.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "tests/player_modules/module43_fixture.h"

namespace player {
namespace {

// Tests fill the touch lists through Event and Stroke, set Host.Now, then tick, seek or rewind M.
// The outcome is read back from PlayIndex43, from the page name in CurrentNoteFile, from ink in
// NoteBmp and from what the host recorded. Much of the state lies in namespace variables shared
// with the module rather than in M, so SetUp puts them back to a known start before each test.
// Events are appended in time order, which lets an index such as 3 be read as the number of events
// already passed.
constexpr int W = 400, H = 300;

// Stands in for the player window: the getters answer from fields a test sets, and the setters
// store what the module sent so that a test can compare it.
class TClockHost : public m43test::THost {
public:
    int MediaPlayState() const override { return State; }
    double RepeatRangeEnd() const override { return SelEnd; }
    void btnStopClick() override { ++Stops; }
    void MediaPause() override { ++Pauses; }
    void SetTimeText(const QString &t) override { Time = t; }
    void SetTrackerValue(double v) override { Tracker = v; }
    void SetCurrNote(int v) override { Note = v; }
    QString MediaPosToTimeStr(double s) const override { return QString::number(s, 'f', 1); }
    int State = 3;  // playing
    double SelEnd = -1;
    // Note starts at -1, which is no list index, so a later 0 proves that the module reported the
    // first note.
    int Stops = 0, Pauses = 0, Note = -1;
    QString Time;
    double Tracker = -1;
};

struct TClock : ::testing::Test {
    QTemporaryDir Dir, Cache;
    TClockHost Host;
    // M keeps working with Host, so Host has to be declared before it: members are built in this
    // order and destroyed in reverse.
    TModule43 M{Host};
    void SetUp() override
    {
        // The trailing slash matters, because file names are appended to the folder directly, here
        // and in the tests.
        WorkDir = Dir.path() + "/";
        CacheDir2 = Cache.path() + "/";
        NotesList = {"NoteA.jpg", "NoteB.jpg"};
        for (const QString &n : NotesList)
            m43test::Blank({W, H}).convertToFormat(QImage::Format_RGB32).save(WorkDir + n, "JPG", 95);
        ContentsHeader.CanvasWidth = W;
        ContentsHeader.CanvasHeight = H;
        ContentsHeader.NoteColor = 0x00FFFFFF;
        PlayRanges.clear();
        TotalPlayTime = 0;
        Paused = true;
        Simulating = false;
        // Starts with no page shown; a test can then tell from an empty name that no note change
        // was carried out.
        CurrentNoteFile.clear();
        m43test::ResetBitmaps(Host, {W, H}, {W, H});
    }
    void TearDown() override { M.FreeContents43(); }
    TEventMaster &Event(int touch, TEventKind kind, float pos, const char *note)
    {
        auto &list = M.Touches43[size_t(touch)].EMList43;
        TEventMaster EM;
        EM.MediaPos = pos;
        EM.Kind = kind;
        // The size before the append is the event's own place in its touch's list, so IDs run 0,
        // 1, 2 per touch and repeat between touches.
        EM.EventID = uint16_t(list.size());
        EM.TouchIndex = uint8_t(touch);
        EM.NoteName = note;
        list.push_back(EM);
        return list.back();
    }
    // A black stroke across row y of the page, nine points 10 ms apart from pos.
    void Stroke(int touch, float pos, const char *note, int y)
    {
        const TEventMaster &EM = Event(touch, ekFree, pos, note);
        TEventDetail ED;
        // The detail and the points carry the event's ID, which ties them to it within the same
        // touch.
        ED.EventID = EM.EventID;
        ED.PenWidth = 6;
        ED.Transparent = 255;
        // The recorded note size equals the page size, so row y of the points is row y of the
        // page.
        ED.NoteWidth = W;
        ED.NoteHeight = H;
        auto &t = M.Touches43[size_t(touch)];
        t.EDList43.push_back(ED);
        for (int i = 0; i < 9; ++i) {
            TFreePenPoints P;
            P.EventID = EM.EventID;
            // The last point lies 0.08 s after pos: a stroke at 0.5 is complete at 0.58, and
            // playback has to run past that before its ink is checked.
            P.MediaPos = pos + 0.01f * float(i);
            P.MouseAction = i == 0 ? mobDown : i == 8 ? mobUp : mobMove;
            // x runs from 40 to 360 in steps of 40, inside the 400-pixel page.
            P.oP = P.mP = {40 + 40 * i, y};
            t.FreePtsList43.push_back(P);
        }
    }
    // Column 200 is the x of the fifth point (40 + 40 * 4), so a drawn stroke crosses it. The
    // half-grey limit tolerates soft edges and JPEG noise on the white page.
    bool Inked(int y) const { return qGray(NoteBmp.pixel(200, y)) < 128; }
    // Steps touch t every 10 ms of media time up to end.
    void Play(int t, double from, double end)
    {
        // The 1e-9 keeps the last step when repeated additions of 0.01 land slightly above end.
        for (Host.Now = from; Host.Now <= end + 1e-9; Host.Now += 0.01)
            M.PlayTick43(t);
    }
};

TEST_F(TClock, StepsReplayWhatIsDueAndNothingWhileStoppedOrPaused)
{
    Stroke(0, 0.5f, "NoteA", 60);
    struct Case {
        int State;
        bool Drawn;
    };
    for (const Case c : {Case{1, false}, Case{2, false}, Case{3, true}, Case{10, true}}) {
        // The cases share one stroke, so ink, drawn flags, live strokes and both cursors are reset
        // each time. Otherwise state 10 would find the ink and the advanced index that state 3
        // left behind.
        m43test::ResetBitmaps(Host, {W, H}, {W, H});
        M.ResetDrawnFlags43();
        ResetLiveStrokes43();
        M.PlayIndex43 = {};
        M.FreePtsCursor43 = {};
        Host.State = c.State;
        Play(0, 0, 0.45);
        EXPECT_EQ(M.PlayIndex43[0], 0) << "not due yet, state " << c.State;
        Play(0, 0.5, 0.7);
        EXPECT_EQ(Inked(60), c.Drawn) << "state " << c.State;
        EXPECT_EQ(M.PlayIndex43[0], c.Drawn ? 1 : 0);
        EXPECT_FALSE(M.TouchBusy43[0]);
    }
}

TEST_F(TClock, NoteChangesInABurstShowOnlyTheirLastNote)
{
    Event(0, ekNoteChange, 1.0f, "NoteB");
    Event(0, ekNone, 1.2f, "NoteB");
    Event(0, ekNoteChange, 1.5f, "NoteA");
    CurrentNoteFile = "NoteA.jpg";
    Host.Now = 1.0;
    M.PlayTick43(0);  // two places on is a note change 0.5 s later: nothing saved or loaded
    EXPECT_EQ(CurrentNoteFile, "NoteA.jpg");
    // The page being left is saved as a .bmp in the cache, so a missing file shows that the change
    // was skipped, not just undone.
    EXPECT_FALSE(QFile::exists(CacheDir2 + "NoteA.bmp"));
    Host.Now = 1.5;
    M.PlayTick43(0);
    M.PlayTick43(0);  // the last note change is always carried out
    EXPECT_EQ(M.PlayIndex43[0], 3);
    // CurrentNoteFile was NoteA before the change as well, so this file and Host.Note are the
    // proof that the last change really ran.
    EXPECT_TRUE(QFile::exists(CacheDir2 + "NoteA.bmp"));
    EXPECT_EQ(CurrentNoteFile, "NoteA.jpg");
    EXPECT_EQ(Host.Note, 0);
}

TEST_F(TClock, OnlyTouchZeroChangesNotesAndTestsTheRepeatRange)
{
    Event(2, ekNoteChange, 0.1f, "NoteB");
    Stroke(2, 0.2f, "NoteA", 150);
    Play(2, 0, 0.4);
    // Both events are passed, the note change included, though the page name stays empty: touch 2
    // counts a change without acting on it.
    EXPECT_EQ(M.PlayIndex43[2], 2);
    EXPECT_TRUE(CurrentNoteFile.isEmpty());
    EXPECT_TRUE(Inked(150));

    Stroke(0, 11.0f, "NoteA", 60);
    Stroke(1, 20.0f, "NoteA", 240);
    Host.SelEnd = 12.0;
    // The clock stands exactly on the range end, so this also fixes that reaching the end is
    // enough to stop.
    Host.Now = 12.0;
    // Touch 1 is ticked first, while the stop count is still 0, so the later count of 1 can only
    // come from touch 0.
    M.PlayTick43(1);
    EXPECT_EQ(Host.Stops, 0);
    M.PlayTick43(0);
    EXPECT_EQ(Host.Stops, 1);
    EXPECT_FALSE(M.TouchBusy43[0]);
}

TEST_F(TClock, AnEventFiledUnderAnotherTouchIsReplayedAsThisTouchs)
{
    Stroke(1, 0.1f, "NoteA", 60);
    // The index that moves is that of the list holding the event, not the one named by its
    // TouchIndex field.
    M.Touches43[1].EMList43[0].TouchIndex = 3;
    Play(1, 0, 0.3);
    EXPECT_EQ(M.PlayIndex43[1], 1);
    EXPECT_EQ(M.PlayIndex43[3], 0);
}

TEST_F(TClock, SeeksRebuildTheNoteAtThePositionWithItsEventsUpToIt)
{
    Event(0, ekStartRec, 0, "NoteA");
    Stroke(0, 0, "NoteA", 30);  // at exactly 0: counted, never drawn by a seek
    Stroke(0, 0.5f, "NoteA", 60);
    Stroke(0, 1.5f, "NoteA", 150);
    Event(0, ekNoteChange, 2.0f, "NoteB");
    Stroke(0, 2.5f, "NoteB", 240);
    Stroke(1, 1.0f, "NoteA", 100);
    Stroke(1, 2.6f, "NoteB", 270);
    struct Case {
        double At;
        const char *Note;
        // Events at or before At, per touch. At 1.7 touch 0 has passed the start and the strokes
        // at 0, 0.5 and 1.5, giving 4, and touch 1 its stroke at 1.0, giving 1. At 2.0 the note
        // change at exactly 2.0 counts too, giving 5.
        std::array<int32_t, 4> Index;
        // Rows must be inked and Blank must not. After the change to NoteB the rows drawn on NoteA
        // are listed as blank, since they belong to the other page.
        std::vector<int> Rows, Blank;
    };
    // clang-format off
    const Case cases[] = {
        {0.2, "NoteA.jpg", {2, 0, 0, 0}, {}, {30, 60, 100, 150}},
        {0.9, "NoteA.jpg", {3, 0, 0, 0}, {60}, {30, 100, 150}},
        {1.7, "NoteA.jpg", {4, 1, 0, 0}, {60, 100, 150}, {30}},
        {2.0, "NoteB.jpg", {5, 1, 0, 0}, {}, {60, 150, 240, 270}},
        {3.0, "NoteB.jpg", {6, 2, 0, 0}, {240, 270}, {60, 100, 150}},
    };
    // clang-format on
    for (const Case &c : cases) {
        Host.Now = c.At;
        M.JumpContents43(false, 99);  // the position is the media player's
        EXPECT_EQ(CurrentNoteFile, c.Note) << c.At;
        EXPECT_EQ(M.PlayIndex43, c.Index) << c.At;
        for (int y : c.Rows)
            EXPECT_TRUE(Inked(y)) << "row " << y << " at " << c.At;
        for (int y : c.Blank)
            EXPECT_FALSE(Inked(y)) << "row " << y << " at " << c.At;
        // Still 2 after each of the five seeks, so a seek sets the hold and does not add to it.
        EXPECT_EQ(CopyRefreshHold, 2);
    }
}

TEST_F(TClock, ASeekForgetsTheStrokeBeingDrawnAndItsReplayedPoints)
{
    Event(0, ekStartRec, 0, "NoteA");
    Stroke(0, 1.0f, "NoteA", 60);
    // Between the down point at 1.0 and the next at 1.01.
    Host.Now = 1.005;
    M.PlayTick43(0);
    M.PlayTick43(0);  // the down point only: the stroke is live
    // Without a point already replayed, the checks after the seek would prove nothing.
    ASSERT_TRUE(M.Touches43[0].FreePtsList43[0].Drawed);
    Host.Now = 0.5;
    M.JumpContents43(false, 0.5);
    EXPECT_FALSE(M.Touches43[0].FreePtsList43[0].Drawed);
    // Only the start event at 0 lies before 0.5, so the stroke at index 1 is next again.
    EXPECT_EQ(M.PlayIndex43[0], 1);
    EXPECT_FALSE(Inked(60));
    Play(0, 0.9, 1.3);  // the stroke is replayed whole from its down point
    EXPECT_EQ(M.PlayIndex43[0], 2);
    EXPECT_TRUE(Inked(60));
}

TEST_F(TClock, RewindCountsThePreRecordingEventsAndShowsTheStartNote)
{
    Event(0, ekNone, -1, "NoteA");
    Event(0, ekNone, -1, "NoteA");
    Event(0, ekStartRec, 0, "NoteB");
    Event(0, ekNone, -1, "NoteB");  // after the start: not counted
    Stroke(1, 0.5f, "NoteB", 60);
    // Stale values on purpose, so that the zeros for touches 1 to 3 have to come from the rewind.
    M.PlayIndex43 = {9, 9, 9, 9};
    ZoomFactor = 2;
    M.RewindContents43();
    // Index 2 is the place of the ekStartRec event itself: the two events before it are counted,
    // it is not.
    EXPECT_EQ(M.PlayIndex43, (std::array<int32_t, 4>{2, 0, 0, 0}));
    EXPECT_EQ(ZoomFactor, 1);
    EXPECT_EQ(CurrentNoteFile, "NoteB.jpg");
    EXPECT_EQ(Host.Note, 1);
}

TEST_F(TClock, PlayTimeCountsOnlyInsideThePlayRanges)
{
    PlayRanges = {{10, 20}, {30, 40}, {50, 60}};
    // The sum of the three ranges, 10 s each. At 35 the time is 10 + 5 = 15; at 25, in the gap, it
    // stays at the 10 s of the first range.
    TotalPlayTime = 30;
    struct Case {
        double At;
        const char *Text;
    };
    for (const Case c : {Case{35, "0:00:15"}, Case{55, "0:00:25"}, Case{10, "0:00:00"}, Case{25, "0:00:10"},
                         Case{5, "0:00:00"}, Case{70, "0:00:30"}}) {
        M.ShowPlayRangeTime43(c.At);
        EXPECT_EQ(Host.Time, c.Text) << c.At;
    }
    PlayRanges = {{1.5, 4.2}};
    EXPECT_NEAR(PlayRangeTime(PlayRanges, 5.0), 3.5, 1e-9);
    int h = 0, m = 0, s = 0;
    SecondsToHMS(3725.9, h, m, s);
    // 3725.9 is 3600 + 2 * 60 + 5.9, and the fraction is dropped, not rounded.
    EXPECT_EQ((std::array<int, 3>{h, m, s}), (std::array<int, 3>{1, 2, 5}));
    EXPECT_EQ(HMSText(3907), "1:05:07");
}

TEST_F(TClock, NoteTimesAndStarts)
{
    NotesList = {"NoteA.jpg", "NoteB.jpg", "NoteC.jpg"};
    Event(0, ekNoteChange, -1, "NoteA");
    Event(0, ekStartRec, 0, "NoteB");
    Event(0, ekNoteChange, 65.5f, "NoteA");
    QString text = "unchanged";
    M.GetNoteTime43(1, text);
    // GetNoteTime43 counts notes from 1 while GetNotePos43 counts from 0, so both calls with 65.5
    // concern NoteA. Its event at -1 is passed over for the timed one.
    EXPECT_EQ(text, "65.5");
    M.GetNoteTime43(2, text);
    EXPECT_EQ(text, "0.0");
    text = "unchanged";
    M.GetNoteTime43(3, text);
    // A note without events, like number 0 below, leaves the caller's text untouched.
    EXPECT_EQ(text, "unchanged");
    M.GetNoteTime43(0, text);
    EXPECT_EQ(text, "unchanged");
    EXPECT_DOUBLE_EQ(M.GetNotePos43(0), 65.5);
    EXPECT_EQ(M.GetNotePos43(1), -1);  // shown at 0 only
    EXPECT_EQ(M.GetNotePos43(7), -1);

    M.FreeContents43();
    Event(0, ekNoteChange, -1, "NoteC");
    M.GetNoteTime43(3, text);
    // A note whose only event is at -1 does get a text, unlike a note with no event.
    EXPECT_EQ(text, "--:--");
    EXPECT_EQ(M.GetNotePos43(2), -1);
}

}  // namespace
}  // namespace player
