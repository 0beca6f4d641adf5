// Replay of 4.1.17.10 lessons, off screen: the record files written at
// their literal offsets into a temporary work folder, a host whose clock the
// test sets, and the pixels of NoteBmp after playing, seeking and rewinding.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>

#include "player/modules/module411710.h"
#include "player/modules/playback_state.h"
#include "tests/fixtures/legacy_fixtures.h"
#include "tests/fixtures/quiet_host.h"
#include "tests/fixtures/record_fixtures.h"

using namespace player;
using fixtures::Bytes;
using fixtures::OldDraw;

namespace {

// Pages, events and the canvas in the contents header all use this one size, so at zoom 1 a
// coordinate in a record is the same pixel in NoteBmp. Giving one of them another size would bring
// scaling into the pixel checks.
constexpr int W = 400, H = 300;
const QColor kPage1 = Qt::white;
// Differs from the first page only in blue, by 55, so the page checks pass a tolerance of 4 to
// tell the two apart clearly.
const QColor kPage2(255, 255, 200);
// Colours in the records keep red in the lowest byte and blue in the third, the reverse of the
// usual RGB notation.
constexpr uint32_t kRed = 0x000000FF, kGreen = 0x0000C000, kBlue = 0x00FF0000;

// --- the record files, from the writers of the earlier formats ---

Bytes Main467(const OldDraw &d) { return fixtures::DrawRecord467(d); }

// The detail ID given here is what the points of a stroke refer to through their DetailParentNum.
Bytes Detail473(const OldDraw &d, int32_t detailID)
{
    return fixtures::RecDetailRecord473({.Draw = d, .DetailID = detailID});
}

// A header says when something happens and to which main event it belongs; playback advances
// through these headers, not through the main events.
Bytes Header17(int32_t eventID, int32_t mainID, double pos)
{
    return fixtures::RecHeaderRecord({.EventID = eventID, .MainID = mainID, .MediaPos = pos});
}

// The width is stored per point and matters to the brush test; plain strokes leave it 0 and take
// the pen width of their event.
Bytes RecPts56(int32_t detail, double pos, uint8_t action, int x, int y, float width = 0)
{
    return fixtures::RecPtsRecord(
        {.DetailParentNum = detail, .MediaPos = pos, .MouseAction = action, .PenWidth = width, .mPX = x, .mPY = y});
}

// One event of a lesson: its main event, its details (one per header) and
// the points of its strokes.
struct TEvent {
    OldDraw Main;
    std::vector<std::pair<OldDraw, double>> States;  // detail, header time
    // Already encoded point records, in the order in which they go into RecPts.evt.
    std::vector<Bytes> Points;
    // Read only for events without states: false then leaves the event without a header. An event
    // with states gets one header per state either way.
    bool Header = true;
    int32_t HeaderMain = 0;  // the headers' MainID when not the main event's
};

OldDraw Draw(uint8_t kind, int32_t id, double pos, int32_t note, uint32_t color = kRed, int width = 6)
{
    OldDraw d;
    d.Kind = kind;
    d.EventID = id;
    d.MediaPos = pos;
    d.NoteIndex = note;
    d.NoteWidth = W;
    d.NoteHeight = H;
    d.PenColor = color;
    d.PenWidth = width;
    return d;
}

// Position and size go into the second rectangle of the record, as x, y, width and height.
OldDraw Box(uint8_t kind, int32_t id, double pos, int32_t note, uint32_t color, float x, float y, float w, float h)
{
    OldDraw d = Draw(kind, id, pos, note, color, 3);
    d.rects[1][0] = x;
    d.rects[1][1] = y;
    d.rects[1][2] = w;
    d.rects[1][3] = h;
    return d;
}

// A pen stroke along y from x0 to x1: down, moves every 0.05 s, up.
TEvent Stroke(int32_t id, double pos, int32_t note, uint32_t color, int x0, int x1, int y)
{
    TEvent e;
    e.Main = Draw(ntFree, id, pos, note, color);
    e.States.push_back({e.Main, pos});
    // Must agree with WriteLesson, which numbers an event's details from EventID * 10; otherwise
    // the points would belong to no detail.
    const int32_t detail = id * 10;
    int step = 0;
    // Points lie 25 pixels and 0.05 s apart. From 50 to 150 that makes five points, at 0.00 to
    // 0.20 s after the start, and the up point follows at 0.25 s. A stroke begun at 0.5 is thus
    // finished at 0.75.
    for (int x = x0; x <= x1; x += 25, ++step)
        e.Points.push_back(RecPts56(detail, pos + 0.05 * step, x == x0 ? makDown : makMove, x, y));
    e.Points.push_back(RecPts56(detail, pos + 0.05 * step, makUp, x1, y));
    return e;
}

// Has no states, so only the header flag decides whether playback meets it or it is merely listed
// among the main events.
TEvent NoteChange(int32_t id, double pos, int32_t note, bool header = true)
{
    TEvent e;
    e.Main = Draw(ntNoteChange, id, pos, note);
    e.Header = header;
    return e;
}

// The single state repeats the main event at the same time, so the figure appears in its original
// place.
TEvent Figure(const OldDraw &d)
{
    TEvent e;
    e.Main = d;
    e.States.push_back({d, d.MediaPos});
    return e;
}

// The record files and pages of events in workDir; headers in time order.
void WriteLesson(const QString &dir, const std::vector<TEvent> &events, const std::vector<std::string> &skip = {})
{
    Bytes mains, details, points;
    std::vector<std::pair<double, Bytes>> headers;
    // IDs are handed out in event order, before the sort by time. In Sample the move at 3.4 gets
    // ID 5 and the stroke at 3.0 gets ID 6, so the IDs in the file do not always rise.
    int32_t headerID = 1;
    for (const TEvent &e : events) {
        const int32_t mainID = e.HeaderMain ? e.HeaderMain : e.Main.EventID;
        const Bytes m = Main467(e.Main);
        mains.insert(mains.end(), m.begin(), m.end());
        // Note changes, deletes and zooms have no detail, but they still need a header at their
        // own time to be played.
        if (e.Header && e.States.empty())
            headers.push_back({e.Main.MediaPos, Header17(headerID++, mainID, e.Main.MediaPos)});
        int n = 0;
        for (const auto &[d, t] : e.States) {
            // Event 5 with two states gets the details 50 and 51. Ten states is the limit, since
            // an eleventh would take the first number of the next event ID.
            const Bytes b = Detail473(d, e.Main.EventID * 10 + n++);
            details.insert(details.end(), b.begin(), b.end());
            headers.push_back({t, Header17(headerID++, mainID, t)});
        }
        for (const Bytes &p : e.Points)
            points.insert(points.end(), p.begin(), p.end());
    }
    // A NaN key would break the strict ordering that the sort requires. It sorts as time 0
    // instead, while the record itself keeps the NaN.
    const auto key = [](double t) { return std::isnan(t) ? 0.0 : t; };
    // Stable, so headers with equal times stay in the order of their events.
    std::stable_sort(headers.begin(), headers.end(),
                     [&](const auto &a, const auto &b) { return key(a.first) < key(b.first); });
    Bytes hs;
    for (const auto &h : headers)
        hs.insert(hs.end(), h.second.begin(), h.second.end());
    const std::map<std::string, Bytes> files{{"MainEvt.evt", mains}, {"RecDetail.evt", details}, {"RecHeader.evt", hs},
                                             {"Pts.evt", {}},        {"RecPts.evt", points},     {"Notes.inx", {}}};
    for (const auto &[name, bytes] : files) {
        // A skipped file is not created at all, which is a different case from the empty files
        // written for an empty lesson.
        if (std::find(skip.begin(), skip.end(), name) != skip.end())
            continue;
        if (name == "Notes.inx") {
            const std::string text = "Note1.jpg\r\nNote2.jpg\r\n";
            fixtures::WriteFile((dir + "/").toStdString() + name, Bytes(text.begin(), text.end()));
        } else {
            fixtures::WriteFile((dir + "/").toStdString() + name, bytes);
        }
    }
    // Pages stored without loss under their JPEG names.
    for (auto [name, c] : {std::pair{"Note1.jpg", kPage1}, std::pair{"Note2.jpg", kPage2}}) {
        QImage page(W, H, QImage::Format_RGB32);
        page.fill(c);
        // The explicit format overrides the one QImage would take from the .jpg suffix, so no JPEG
        // rounding shifts the page colours.
        page.save(dir + "/" + name, "PNG");
    }
}

class THost : public TQuietHost {
public:
    void ResizeMemBmp(int w, int h, uint32_t color) override
    {
        NoteBmp = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
        // Unpacks the record colour byte by byte, red from the lowest one, to build a QColor.
        NoteBmp.fill(QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF)));
        // A deep copy, so later drawing on one of the two bitmaps does not show up in the other.
        ViewBmp = NoteBmp.copy();
        ViewRect = {0, 0, w, h};
        ViewW = w;
        ViewH = h;
    }
    int CurrNote() const override { return Note; }
    void SetCurrNote(int v) override { Note = v; }
    double RepeatRangeEnd() const override { return RangeEnd; }
    void btnStopClick() override { ++Stops; }
    // Two decimals make the expected note times readable: 2.0 s becomes "2.00".
    QString MediaPosToTimeStr(double s) const override { return QString::number(s, 'f', 2); }
    QImage *NoteScreen() override { return &Screen; }

    // Matches no note, so a current note of 0 after loading can only have been set by the module.
    int Note = -9;
    double RangeEnd = -1;
    int Stops = 0;
    QImage Screen{W, H, QImage::Format_ARGB32_Premultiplied};
};

QColor At(int x, int y) { return NoteBmp.pixelColor(x, y); }
// The limit holds for each channel separately and is inclusive, so a difference of exactly tol
// still counts as near.
bool Near(QColor a, QColor b, int tol = 40)
{
    return std::abs(a.red() - b.red()) <= tol && std::abs(a.green() - b.green()) <= tol
        && std::abs(a.blue() - b.blue()) <= tol;
}

const QColor kRedC(255, 0, 0), kGreenC(0, 192, 0), kBlueC(0, 0, 255);

struct TLesson : ::testing::Test {
    // The work folder lies one level below this directory. That leaves room for a file outside it
    // and lets HostileLessons see whether anything was written beside it.
    QTemporaryDir Parent;
    QString Dir;
    THost Host;
    // Declared after Host because it is built from it: members are constructed in this order and
    // destroyed in reverse, so the host outlives the module.
    TModule411710 M{Host};

    void SetUp() override
    {
        Dir = Parent.path() + "/work";
        QDir().mkpath(Dir);
        WorkDir = Dir + "/";
        // From here on the player's global state is set back, as the module reads it and a
        // previous test may have changed it.
        CacheNotesList.clear();
        ContentsHeader = {};
        ContentsHeader.Version = "4.1.17.10";
        ContentsHeader.CanvasWidth = W;
        ContentsHeader.CanvasHeight = H;
        ContentsHeader.NoteColor = 0x00FFFFFF;
        ContentsHeader.StartNote = 1;
        // A new QImage holds undefined pixels, so the screen gets a known colour before anything
        // is compared with it.
        Host.Screen.fill(Qt::white);
    }
    void TearDown() override { M.Release(); }

    // Writes the events into the work folder and loads them. A test that loads a second lesson
    // releases the module first.
    bool Load(const std::vector<TEvent> &events, QString *err = nullptr)
    {
        WriteLesson(Dir, events);
        QString e;
        const bool ok = M.Load({}, e);
        if (err)
            *err = e;
        return ok;
    }
    // Plays in 10 ms ticks from now to t, then lets due headers finish.
    void PlayTo(double from, double t)
    {
        // Adding 0.01 repeatedly drifts a little; the margin keeps the last tick from being lost
        // when the sum ends just above t.
        for (double x = from; x <= t + 1e-9; x += 0.01) {
            Host.Now = x;
            M.Step(0);
        }
        // The clock is set to t itself, because the last tick may have ended just below it and
        // left an event at exactly t undone.
        Host.Now = t;
        // A single step need not apply everything that is due, so it is repeated with the clock
        // standing still.
        for (int i = 0; i < 40; ++i)
            M.Step(0);
    }
    // The clock moves along with the seek, so the steps that follow go on from the new position.
    void SeekTo(double t)
    {
        Host.Now = t;
        M.Seek(false, t);
    }
};

// Strokes at 0.5 and 3.0 s, a rectangle at 1.5 s, a note change at 2.0 s,
// a filled square on the second note at 2.2 s moved at 3.4 s. base is the
// numbering of the ordinary events' notes (the note change's is 1-based).
std::vector<TEvent> Sample(int base = 1)
{
    TEvent moved = Figure(Box(ntFillRect, 5, 2.2, 1 + base, kBlue, 250, 50, 50, 50));
    OldDraw move = Box(ntFillRect, 5, 3.4, 1 + base, kBlue, 250, 150, 50, 50);
    // Both states belong to event 5. The later one is marked as a move and carries the new
    // rectangle, 100 pixels lower.
    move.SubKind = ntMove;
    moved.States.push_back({move, 3.4});
    // The first note change is written without a header: it is listed among the main events but
    // has no place in the order of playback.
    return {NoteChange(1, -1, 1, false),
            Stroke(2, 0.5, base, kRed, 50, 150, 50),
            Figure(Box(ntRect, 3, 1.5, base, kBlue, 50, 100, 100, 50)),
            NoteChange(4, 2.0, 2),
            moved,
            Stroke(6, 3.0, 1 + base, kGreen, 50, 200, 200)};
}

// What the board shows at each probe time of Sample.
void ExpectBoardAt(double t)
{
    SCOPED_TRACE(t);
    const bool second = t >= 2.0;
    // No figure of Sample reaches this corner, so it shows the bare page and tells which note is
    // on the board.
    EXPECT_TRUE(Near(At(5, 5), second ? kPage2 : kPage1, 4));
    // The red stroke ends at 0.75, so it must be visible from 0.8 until the note change at 2.0.
    EXPECT_EQ(Near(At(100, 50), kRedC), !second && t >= 0.8);
    // This pixel lies on the left edge of the outlined rectangle, a thin line, hence the wider
    // tolerance.
    EXPECT_EQ(Near(At(50, 125), kBlueC, 60), !second && t >= 1.5);
    // The middle of the square before its move. From 3.4 on it must be clear again: a move also
    // removes the old picture.
    EXPECT_EQ(Near(At(275, 75), kBlueC), second && t < 3.4);
    EXPECT_EQ(Near(At(275, 175), kBlueC), t >= 3.4);
    EXPECT_EQ(Near(At(125, 200), kGreenC), t >= 3.3);
}

// Ordinary events may count notes from 1 or from 0, while note changes count from 1 in both
// lessons. The module has to work out the base from the lesson itself and must show the same board
// for both.
TEST_F(TLesson, PlayingShowsExactlyWhatWasOnTheBoard)
{
    for (int base : {1, 0}) {
        SCOPED_TRACE(base);
        ASSERT_TRUE(Load(Sample(base)));
        EXPECT_EQ(M.NoteBase41, base);
        EXPECT_EQ(Host.Note, 0);
        double from = 0;
        for (double t : {1.0, 1.8, 2.5, 3.5}) {
            PlayTo(from, t);
            // Each stretch continues where the last one ended, so the four probes together form
            // one uninterrupted playback.
            from = t;
            ExpectBoardAt(t);
        }
        EXPECT_EQ(size_t(M.PlayIndex41), M.Lists().RecHeaderList.size());
        M.Release();
    }
}

TEST_F(TLesson, AStrokeAppearsPointByPointAndReachesTheScreen)
{
    ASSERT_TRUE(Load(Sample()));
    Host.Now = 0.5;
    M.Step(0);  // down
    M.Step(0);  // first move: not due yet
    EXPECT_TRUE(Near(At(60, 50), kPage1, 4));
    // The moves at 0.55 and 0.6 are now due and take the line to x = 100. That covers 60 but not
    // 140, which is reached only with the move to 150 at 0.7.
    Host.Now = 0.6;
    M.Step(0);
    M.Step(0);
    EXPECT_FALSE(Near(At(60, 50), kPage1, 4));
    EXPECT_FALSE(Near(Host.Screen.pixelColor(60, 50), kPage1, 4));
    EXPECT_TRUE(Near(At(140, 50), kPage1, 4));
    EXPECT_EQ(M.PlayIndex41, 0);  // the stroke holds its header until its up point
}

TEST_F(TLesson, SeeksGiveThePixelsOfPlayingThere)
{
    ASSERT_TRUE(Load(Sample()));
    std::map<int, QImage> played;
    double from = 0;
    for (double t : {0.2, 1.0, 2.5, 3.5}) {
        PlayTo(from, t);
        from = t;
        // Keyed by tenths of a second, since whole numbers are reliable map keys: 2.5 becomes 25.
        played[int(t * 10)] = NoteBmp.copy();
    }
    // The order mixes jumps back and forward, starting with one back from 3.5, so a board built on
    // leftovers of the previous position would show.
    for (double t : {2.5, 0.2, 1.0, 3.5}) {
        SeekTo(t);
        SCOPED_TRACE(t);
        ExpectBoardAt(t);
        // Compared without tolerance: a seek has to rebuild the very same pixels that playing
        // produces.
        EXPECT_EQ(NoteBmp, played[int(t * 10)]);
    }
    // After a seek back the lesson plays on as before.
    SeekTo(0.2);
    PlayTo(0.2, 3.5);
    EXPECT_EQ(NoteBmp, played[35]);
}

TEST_F(TLesson, ASeekExactlyAtAnEventDoesNotDrawItButPlayingOnDoes)
{
    ASSERT_TRUE(Load(Sample()));
    // The rectangle is due at exactly 1.5. The seek stops short of it and the next step, with the
    // clock unchanged, draws it, so it is neither skipped nor drawn twice.
    SeekTo(1.5);
    EXPECT_TRUE(Near(At(100, 50), kRedC));
    EXPECT_TRUE(Near(At(50, 125), kPage1, 4));
    M.Step(0);
    EXPECT_TRUE(Near(At(50, 125), kBlueC, 60));
}

TEST_F(TLesson, ASeekBeforeEveryEventShowsTheStartNoteBlank)
{
    ASSERT_TRUE(Load({Stroke(2, 0.5, 1, kRed, 50, 150, 50)}));
    SeekTo(0.1);
    EXPECT_EQ(Host.Note, 0);
    EXPECT_EQ(M.PlayIndex41, 0);
    EXPECT_TRUE(Near(At(100, 50), kPage1, 4));
    // Before every event of a lesson without a note change of note 1.
    ContentsHeader.StartNote = 9;
    M.Rewind();
    EXPECT_TRUE(Near(At(5, 5), kPage1, 4));  // no note 9: a blank note in the note colour
}

TEST_F(TLesson, AStepAtTheRepeatEndStopsAndAppliesNothing)
{
    ASSERT_TRUE(Load(Sample()));
    PlayTo(0, 1.0);
    const QImage before = NoteBmp.copy();
    const int index = M.PlayIndex41;
    Host.RangeEnd = 1.6;
    // The clock is past both the rectangle's time, 1.5, and the end of the range, 1.6. The end has
    // to be checked first, or the rectangle would still be drawn.
    Host.Now = 1.7;  // the rectangle is due
    M.Step(0);
    EXPECT_EQ(Host.Stops, 1);
    EXPECT_EQ(M.PlayIndex41, index);
    EXPECT_EQ(NoteBmp, before);
    EXPECT_FALSE(M.StepBusy(0));
}

TEST_F(TLesson, RestartMakesEverythingDrawableAgain)
{
    ASSERT_TRUE(Load(Sample()));
    // 3.5 lies after the last header, so the whole lesson has been played before the flags are
    // cleared.
    PlayTo(0, 3.5);
    M.ResetDrawnFlags(0);
    for (const TRecDetailObj &D : M.Lists().RecDetailList)
        EXPECT_FALSE(D.Drawed || D.Deleted);
    for (const TRecPoints &P : M.Lists().RecPointsList)
        EXPECT_FALSE(P.Drawed);
    M.Rewind();
    PlayTo(0, 1.0);
    ExpectBoardAt(1.0);
}

// GetNoteTime counts notes from 1 and GetNotePos from 0. Note 2 is changed to at 2.0, which is its
// time text, but its start is 2.2, the first event after the change. A note that does not exist
// leaves the text as it was and gives -1.
TEST_F(TLesson, NoteTimesAndStarts)
{
    ASSERT_TRUE(Load(Sample()));
    struct Case {
        int note;  // 1-based
        const char *time;
        double start;
    };
    for (const Case &c : {Case{1, "00:00", -1}, Case{2, "2.00", 2.2}, Case{3, "unchanged", -1}}) {
        SCOPED_TRACE(c.note);
        QString text = "unchanged";
        M.GetNoteTime(c.note, text);
        EXPECT_EQ(text, c.time);
        EXPECT_DOUBLE_EQ(M.GetNotePos(c.note - 1), c.start);
    }
    // A note change that is the last event starts at its own time.
    M.Release();
    ASSERT_TRUE(Load({Stroke(2, 0.5, 1, kRed, 50, 150, 50), NoteChange(3, 4.0, 2)}));
    EXPECT_DOUBLE_EQ(M.GetNotePos(1), 4.0);
    // The start of a note lands a seek on that note.
    SeekTo(M.GetNotePos(1));
    // The seek goes to exactly 4.0, the time of the change, and still ends on the second note; a
    // figure at the seek time would not be drawn yet.
    EXPECT_EQ(Host.Note, 1);
}

TEST_F(TLesson, LoadingEdgeCases)
{
    struct Case {
        const char *name;
        std::vector<std::string> skip;
        bool ok;
        const char *errorNames;
    };
    for (const Case &c : {Case{"complete", {}, true, ""}, Case{"no main events", {"MainEvt.evt"}, false, "MainEvt.evt"},
                          Case{"no details", {"RecDetail.evt"}, false, "RecDetail.evt"},
                          Case{"no headers", {"RecHeader.evt"}, false, "RecHeader.evt"},
                          Case{"no points", {"Pts.evt"}, false, "Pts.evt"},
                          Case{"no recorded points", {"RecPts.evt"}, false, "RecPts.evt"},
                          Case{"no note list", {"Notes.inx"}, false, "Notes.inx"}}) {
        SCOPED_TRACE(c.name);
        // The folder is rebuilt for every case, because skipping a file only means not writing it,
        // and the copy from the case before would still be there.
        QDir(Dir).removeRecursively();
        QDir().mkpath(Dir);
        WriteLesson(Dir, Sample(), c.skip);
        QString error;
        EXPECT_EQ(M.Load({}, error), c.ok);
        // The complete case passes an empty name, which every string contains, so only the failing
        // cases demand that the error names the file.
        EXPECT_TRUE(error.contains(c.errorNames)) << error.toStdString();
        if (c.ok) {
            // All six events have a main record. The details number five: the two note changes
            // have none and the moved square has two.
            EXPECT_EQ(M.Lists().DrawObjList.size(), 6U);
            EXPECT_EQ(M.Lists().RecDetailList.size(), 5U);
            EXPECT_EQ(NotesList, QStringList({"Note1.jpg", "Note2.jpg"}));
        }
        M.Release();
    }
    // Empty record files load as empty lists; a step and a seek do nothing.
    WriteLesson(Dir, {});
    for (const char *name : {"MainEvt.evt", "RecDetail.evt", "RecHeader.evt", "Pts.evt", "RecPts.evt"})
        ASSERT_EQ(QFileInfo(Dir + "/" + name).size(), 0);
    QString error;
    ASSERT_TRUE(M.Load({}, error));
    EXPECT_FALSE(M.StreamHasEvents(0));
    M.Step(0);
    SeekTo(1);
    EXPECT_TRUE(Near(At(5, 5), kPage1, 4));
}

TEST_F(TLesson, ImageNamesStayInTheWorkFolderAndMatchWithoutCase)
{
    QImage pic(20, 20, QImage::Format_RGB32);
    pic.fill(Qt::black);
    pic.save(Dir + "/Pic.PNG", "PNG");
    // The file exists, so if the second picture stays away it was refused and not merely missing.
    pic.save(Parent.path() + "/outside.png", "PNG");
    OldDraw a = Box(ntImage, 2, 0.5, 1, 0, 10, 10, 40, 40);
    a.ImageName = "pic.png";
    OldDraw b = Box(ntImage, 3, 0.6, 1, 0, 100, 10, 40, 40);
    b.ImageName = "../outside.png";
    ASSERT_TRUE(Load({Figure(a), Figure(b)}));
    PlayTo(0, 1.0);
    EXPECT_TRUE(Near(At(30, 30), Qt::black, 10));
    EXPECT_TRUE(Near(At(120, 30), kPage1, 4));
    EXPECT_EQ(size_t(M.PlayIndex41), 2U);  // the refused picture used its header up
}

TEST_F(TLesson, AClickWithoutMovementLeavesADot)
{
    TEvent e;
    e.Main = Draw(ntFree, 2, 0.5, 1, kRed, 8);
    e.States.push_back({e.Main, 0.5});
    // Both points share time and place, so there is no segment to draw; detail 20 is the first one
    // of event 2.
    e.Points = {RecPts56(20, 0.5, makDown, 200, 150), RecPts56(20, 0.5, makUp, 200, 150)};
    ASSERT_TRUE(Load({e}));
    PlayTo(0, 1.0);
    EXPECT_TRUE(Near(At(200, 150), kRedC));
    EXPECT_EQ(M.PlayIndex41, 1);
}

TEST_F(TLesson, ATranslucentStrokeReachesTheNoteOnlyAtItsUpPoint)
{
    TEvent e = Stroke(2, 0.5, 1, kRed, 50, 150, 50);
    // The flag is stored in the main event and again in the state, so both copies are set.
    e.Main.Trans = true;
    e.States[0].first.Trans = true;
    ASSERT_TRUE(Load({e}));
    // At 0.6 the stroke is still under way, as its up point comes only at 0.75.
    PlayTo(0, 0.6);
    EXPECT_TRUE(Near(At(60, 50), kPage1, 4));
    PlayTo(0.6, 1.0);
    const QColor c = At(100, 50);
    // Half red over white gives 255, 128, 128.
    EXPECT_TRUE(Near(c, QColor(255, 128, 128), 30)) << c.name().toStdString();
}

TEST_F(TLesson, BrushSegmentsTakeTheWidthOfThePointWhereTheyStart)
{
    TEvent e;
    e.Main = Draw(ntBrush, 2, 0.5, 1, kRed, 2);
    e.States.push_back({e.Main, 0.5});
    // Width 2 reaches one pixel to each side of the line at y = 100 and width 20 reaches ten, so a
    // probe at y = 106 tells the two apart.
    e.Points = {RecPts56(20, 0.5, makDown, 50, 100, 2), RecPts56(20, 0.55, makMove, 150, 100, 20),
                RecPts56(20, 0.6, makMove, 250, 100, 20), RecPts56(20, 0.65, makUp, 250, 100, 20)};
    ASSERT_TRUE(Load({e}));
    PlayTo(0, 1.0);
    EXPECT_TRUE(Near(At(100, 100), kRedC));
    EXPECT_TRUE(Near(At(100, 106), kPage1, 4));  // the first segment: the down point's width 2
    EXPECT_TRUE(Near(At(200, 106), kRedC));      // the second: 20
    EXPECT_EQ(M.PlayIndex41, 1);
}

TEST_F(TLesson, AnOpaqueTabletStrokeLeavesATrace)
{
    TEvent e = Stroke(2, 0.5, 1, kRed, 50, 250, 150);
    e.Main.isTablet = true;
    e.States[0].first.isTablet = true;
    ASSERT_TRUE(Load({e}));
    PlayTo(0, 1.0);
    // Only a visible change of the page is asked for, not a particular colour; the probe 40 pixels
    // below must stay clean.
    EXPECT_FALSE(Near(At(150, 150), kPage1, 30));
    EXPECT_TRUE(Near(At(150, 190), kPage1, 4));
    EXPECT_EQ(M.PlayIndex41, 1);
    SeekTo(1.0);  // drawn whole
    EXPECT_FALSE(Near(At(150, 150), kPage1, 30));
}

TEST_F(TLesson, ARotatedBoxTurnsAboutItsCentre)
{
    OldDraw d = Box(ntFillRect, 2, 0.5, 1, kBlue, 50, 100, 100, 50);
    // The box covers 50..150 by 100..150 around the centre 100, 125. Turned by 90 degrees it
    // covers 75..125 by 75..175, so 100, 85 is now inside and 60, 125 is outside.
    d.Angle = 90;
    ASSERT_TRUE(Load({Figure(d)}));
    PlayTo(0, 1.0);
    EXPECT_TRUE(Near(At(100, 85), kBlueC));
    EXPECT_TRUE(Near(At(60, 125), kPage1, 4));
    EXPECT_TRUE(Near(Host.Screen.pixelColor(100, 85), kBlueC));
}

TEST_F(TLesson, DeletesEraseTheirEventsUpToTheirTimeOnly)
{
    TEvent del = Figure(Draw(ntDel, 4, 1.5, 1));
    // Without states the event gets a single header from its main record, and SubEventID names the
    // event to be erased.
    del.States.clear();
    del.Main.SubEventID = 3;
    ASSERT_TRUE(
        Load({Stroke(2, 0.5, 1, kRed, 50, 150, 50), Figure(Box(ntFillRect, 3, 1.0, 1, kBlue, 50, 100, 50, 50)), del}));
    PlayTo(0, 2.0);
    EXPECT_TRUE(Near(At(100, 50), kRedC));
    EXPECT_TRUE(Near(At(75, 125), kPage1, 4));
    // The square was erased during playback, but at 1.2 the delete is still to come, so the seek
    // has to bring it back.
    SeekTo(1.2);
    EXPECT_TRUE(Near(At(75, 125), kBlueC));
    SeekTo(2.0);
    EXPECT_TRUE(Near(At(75, 125), kPage1, 4));
    EXPECT_TRUE(Near(At(100, 50), kRedC));

    // After an erase-all, what is drawn later survives a later move.
    M.Release();
    TEvent all = Figure(Draw(ntDelAll, 4, 1.5, 1));
    all.States.clear();
    TEvent moved = Figure(Box(ntFillRect, 6, 2.5, 1, kBlue, 250, 50, 50, 50));
    OldDraw move = Box(ntFillRect, 6, 3.0, 1, kBlue, 250, 150, 50, 50);
    move.SubKind = ntMove;
    moved.States.push_back({move, 3.0});
    // The move at 3.0 comes after the erase-all at 1.5. Clearing the square's old place must not
    // bring back the erased red stroke or lose the green one drawn at 2.0.
    ASSERT_TRUE(Load({Stroke(2, 0.5, 1, kRed, 50, 150, 50), all, Stroke(5, 2.0, 1, kGreen, 50, 150, 200), moved}));
    PlayTo(0, 3.5);
    EXPECT_TRUE(Near(At(100, 50), kPage1, 4));
    EXPECT_TRUE(Near(At(100, 200), kGreenC));
    EXPECT_TRUE(Near(At(275, 175), kBlueC));
    EXPECT_TRUE(Near(At(275, 75), kPage1, 4));
}

TEST_F(TLesson, AZoomEnlargesTheNote)
{
    TEvent zoom = Figure(Draw(ntZoom, 4, 1.0, 1));
    zoom.States.clear();
    zoom.Main.BGScale = 2;
    ASSERT_TRUE(Load({Figure(Box(ntFillRect, 3, 0.5, 1, kBlue, 50, 100, 50, 50)), zoom}));
    PlayTo(0, 0.8);
    EXPECT_TRUE(Near(At(75, 125), kBlueC));
    PlayTo(0.8, 1.2);
    EXPECT_FLOAT_EQ(ZoomFactor, 2);
    EXPECT_EQ(NoteBmp.size(), QSize(W, H));
    EXPECT_TRUE(Near(At(75, 125), kPage1, 4));
    // With a factor of 2 the square at 50..100 by 100..150 moves to 100..200 by 200..300, so its
    // middle goes from 75, 125 to 150, 250. The bitmap keeps its size.
    EXPECT_TRUE(Near(At(150, 250), kBlueC));
    M.Rewind();
    EXPECT_FLOAT_EQ(ZoomFactor, 1);
}

// Lessons made to break the player: each plays, seeks and rewinds without
// crash or hang, writes nothing, and what can be shown is shown.
TEST_F(TLesson, HostileLessons)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const int32_t huge = std::numeric_limits<int32_t>::max();
    struct Case {
        const char *name;
        std::function<void(std::vector<TEvent> &)> spoil;
        bool laterDrawn;  // the red stroke after the spoiled event is drawn
    };
    const std::vector<Case> cases{
        {"NaN times",
         [&](auto &ev) {
             // The time is spoiled in all three places that hold it: main event, detail and
             // header. The header sorts to the front of the file, where it must not block the
             // stroke behind it.
             ev[0].Main.MediaPos = nan;
             ev[0].States[0].first.MediaPos = nan;
             ev[0].States[0].second = nan;
         },
         true},
        {"huge widths and coordinates",
         [&](auto &ev) {
             for (auto *d : {&ev[0].Main, &ev[0].States[0].first}) {
                 d->PenWidth = huge;
                 d->rects[1][2] = 1e30F;
                 d->rects[1][3] = std::numeric_limits<float>::quiet_NaN();
                 d->NoteWidth = -5;
             }
         },
         true},
        {"zero note size", [&](auto &ev) { ev[0].States[0].first.NoteWidth = ev[0].States[0].first.NoteHeight = 0; },
         true},
        {"bad zoom",
         [&](auto &ev) {
             // Both zooms come before the red stroke. That it still shows at its plain coordinates
             // means that neither 0 nor 1e9 was applied as a scale.
             TEvent z = Figure(Draw(ntZoom, 9, 0.4, 1));
             z.States.clear();
             z.Main.BGScale = 0;
             ev.insert(ev.begin(), z);
             TEvent z2 = z;
             z2.Main.EventID = 8;
             z2.Main.BGScale = 1e9F;
             ev.insert(ev.begin(), z2);
         },
         true},
        {"unknown main event", [&](auto &ev) { ev[0].HeaderMain = 77; }, false},
        {"stroke without up",
         [&](auto &ev) {
             TEvent s = Stroke(8, 0.2, 1, kGreen, 50, 100, 250);
             // Dropping the last point removes the up, on which a stroke normally gives up its
             // header; playback has to move on to the red stroke without it.
             s.Points.pop_back();
             ev.insert(ev.begin(), s);
         },
         true},
        {"stroke without points",
         [&](auto &ev) {
             TEvent s = Stroke(8, 0.2, 1, kGreen, 50, 100, 250);
             // The detail and the header stay, so playback meets a stroke that has nothing to draw
             // and nothing to end it.
             s.Points.clear();
             ev.insert(ev.begin(), s);
         },
         true},
        {"note change to a note that does not exist",
         [&](auto &ev) { ev.insert(ev.begin(), NoteChange(8, 0.1, huge)); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TEvent> ev{Figure(Box(ntRect, 3, 0.3, 1, kBlue, 50, 100, 100, 50)),
                               Stroke(2, 0.5, 1, kRed, 50, 150, 50)};
        c.spoil(ev);
        ASSERT_TRUE(Load(ev));
        PlayTo(0, 2.0);
        EXPECT_EQ(Near(At(100, 50), kRedC), c.laterDrawn);
        // Seeks to the start, exactly onto the stroke, after it, far past the end and before zero.
        for (double t : {0.0, 0.5, 1.0, 100.0, -5.0})
            SeekTo(t);
        M.Rewind();
        PlayTo(0, 1.0);
        M.Release();
        // The work folder is still the only entry in its parent, so nothing was written beside it.
        EXPECT_EQ(QDir(Parent.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"work"});
    }
    // A truncated file: the partial record is never read.
    WriteLesson(Dir, Sample());
    Bytes mains = fixtures::ReadFile((Dir + "/MainEvt.evt").toStdString());
    // The cut falls inside the last main record, so five of six remain. Event 6 keeps its header,
    // detail and points, and playing and seeking must cope with a header whose main event is gone.
    mains.resize(mains.size() - 100);
    fixtures::WriteFile((Dir + "/MainEvt.evt").toStdString(), mains);
    QString error;
    ASSERT_TRUE(M.Load({}, error));
    EXPECT_EQ(M.Lists().DrawObjList.size(), 5U);
    PlayTo(0, 3.5);
    SeekTo(2.5);
}

}  // namespace
