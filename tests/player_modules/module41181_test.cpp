// The 4.1.18 playback module offscreen: a fake host with a settable clock,
// lessons built as lists or written as record files into a temporary work
// folder, and the pixels of NoteBmp checked at chosen places.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>

#include "player/modules/module41181.h"
#include "player/modules/playback_state.h"
#include "tests/fixtures/legacy_fixtures.h"
#include "tests/fixtures/quiet_host.h"
#include "tests/fixtures/record_fixtures.h"

using namespace player;

namespace {

constexpr uint32_t kRed = 0x000000FF;  // 0x00BBGGRR
constexpr uint32_t kBlue = 0x00FF0000;
// The green channel here is 192, not 255. That is still more than the tolerance of 90 in Inked
// away from black and from white, so the test colours can't be mistaken for one another.
constexpr uint32_t kGreen = 0x0000C000;
constexpr uint32_t kBlack = 0;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Gives an opaque image, white unless told otherwise. The fill is needed because a QImage made
// from a size starts with undefined pixels.
QImage Blank(QSize s, QColor c = Qt::white)
{
    QImage img(s, QImage::Format_ARGB32_Premultiplied);
    img.fill(c);
    return img;
}

// The page shown 1:1 in the view; the screen is the paint box.
class THost41 : public TQuietHost {
public:
    // Replaces page, view and screen together, so the three have one size and one colour
    // afterwards. ViewRect covers the whole page, which makes a page coordinate equal to the view
    // and screen coordinate of the same point.
    void ResizeMemBmp(int W, int H, uint32_t color) override
    {
        // Lessons with absurd note sizes also end up here; the clamp turns -300 into 1 and INT_MAX
        // into 2000, so an image can be allocated.
        const QSize s(std::clamp(W, 1, 2000), std::clamp(H, 1, 2000));
        // The lowest byte is red: 0x00C0FFFF gives red 255, green 255, blue 192.
        NoteBmp = Blank(s, QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF)));
        ViewBmp = NoteBmp.copy();
        Screen = NoteBmp.copy();
        ViewRect = {0, 0, s.width(), s.height()};
        ViewW = s.width();
        ViewH = s.height();
    }
    void ResizeCanvasBmp(bool) override { ViewBmp = NoteBmp.copy(); }
    void RecreateViewBitmap(bool) override { ViewBmp = Blank(NoteBmp.size()); }
    int CurrNote() const override { return Note; }
    void SetCurrNote(int v) override { Note = v; }
    void ClearNoteCache() override
    {
        // removeRecursively deletes the folder itself too, so it has to be made again before a
        // page can be saved in it.
        QDir(CacheDir2).removeRecursively();
        QDir().mkpath(CacheDir2);
    }
    QImage *NoteScreen() override { return &Screen; }
    int MediaPlayState() const override { return 3; }
    // Negative until a test sets SelEnd, which leaves playback without an end of a repeat range.
    double RepeatRangeEnd() const override { return SelEnd; }
    void btnStopClick() override { ++Stops; }
    void InvalidateNoteViews() override { ++Invalidations; }
    // Two decimals and no minutes, so a note change at 2.0 s reads "2.00" where the tests expect a
    // time.
    QString MediaPosToTimeStr(double s) const override { return QString::number(s, 'f', 2); }

    // Counted from 0, while NoteIndex in the records counts from 1: Note1.jpg is Note 0 and
    // NoteIndex 1.
    int Note = 0;
    double SelEnd = -1;
    int Stops = 0;
    int Invalidations = 0;
    // NoteScreen hands out a pointer to this member, so the pointer is good as long as the host
    // lives, and the image behind it changes when ResizeMemBmp assigns a new one.
    QImage Screen;
};

void WriteJpeg(const QString &path, QSize size = {400, 300})
{
    // ASSERT_TRUE needs a function that returns void, which is why the check sits in a helper and
    // not in the constructor of TWork. A failure leaves just this helper; the caller goes on.
    ASSERT_TRUE(Blank(size).convertToFormat(QImage::Format_RGB32).save(path, "JPG", 95));
}

void WriteText(const QString &path, const QByteArray &text)
{
    // Opened without the Text flag, so the bytes go out unchanged and "\r\n" is not translated.
    // The destructor of QFile flushes and closes.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// A work folder with two white notes and their list; the module on it.
struct TWork {
    // The order of these three members matters. The module is built on the host and must be
    // destroyed before it, and the folder is removed last, when nobody uses its files.
    QTemporaryDir Dir;
    THost41 Host;
    TModule41181 M{Host};

    TWork()
    {
        // The folders, the canvas size, the zoom and the pause flag are globals that the module
        // reads, so each TWork sets them anew and two of them must not be in use at once. The
        // closing slash is needed: paths are built by joining strings, and without it the prefix
        // "cache" in Outside would match "cache2" as well.
        WorkDir = Dir.path() + "/work/";
        CacheDir = Dir.path() + "/cache/";
        CacheDir2 = Dir.path() + "/cache2/";
        for (const QString &d : {WorkDir, CacheDir, CacheDir2})
            QDir().mkpath(d);
        ContentsHeader.CanvasWidth = 400;
        ContentsHeader.CanvasHeight = 300;
        ContentsHeader.NoteColor = 0x00FFFFFF;
        ZoomFactor = 1;
        Paused = false;
        Simulating = false;
        WriteJpeg(WorkDir + "Note1.jpg");
        WriteJpeg(WorkDir + "Note2.jpg");
        // The note list exists twice: Load reads Notes.inx, while tests that fill the lists by
        // hand skip Load and rely on NotesList below. Both name the same two notes in the same
        // order.
        WriteText(WorkDir + "Notes.inx", "Note1.jpg\r\nNote2.jpg\r\n");
        NotesList = QStringList{"Note1.jpg", "Note2.jpg"};
    }
    // Runs before the members are destroyed, so the module still has its host and its folders
    // while it lets go.
    ~TWork() { M.Release(); }
    // A copied module would still refer to the host of the first object, hence no copies.
    TWork(const TWork &) = delete;
    TWork &operator=(const TWork &) = delete;

    // One step every 10 ms from the clock's time up to end.
    void PlayTo(double end)
    {
        // Adding 0.01 again and again drifts a little, so the small tolerance keeps the step at
        // end from being lost. From 0 to 1.0 the loop makes 101 steps, both ends included.
        for (; Host.Now <= end + 1e-9; Host.Now += 0.01)
            M.Step(0);
        // The loop leaves the clock about 10 ms past end. Setting it back gives checks and the
        // next call an exact time; that next call then steps once more at this same time.
        Host.Now = end;
    }
    void SeekTo(double pos)
    {
        // The clock is moved first, so host and module agree on the time during the seek. Paused
        // is true for the seek alone and is false afterwards, whatever it was before.
        Host.Now = pos;
        Paused = true;
        M.Seek(false, pos);
        Paused = false;
    }
    // Every file below the temporary folder but outside the work and cache folders.
    QStringList Outside() const
    {
        QStringList out;
        // Hidden files count too, and subfolders are searched. A name such as "../Note1.jpg"
        // joined to the work folder lands directly in the temporary folder, where this search
        // finds it.
        QDirIterator it(Dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            if (!f.startsWith(WorkDir) && !f.startsWith(CacheDir) && !f.startsWith(CacheDir2))
                out << f;
        }
        return out;
    }
};

TDrawObj Event(int id, TDrawTool kind, double pos, const char *note, int noteIndex, uint32_t color = kBlack)
{
    // Fields not set here keep their defaults; callers add end points, box, image name or angle
    // themselves.
    TDrawObj e;
    e.EventID = id;
    e.Kind = kind;
    e.MediaPos = pos;
    e.BGName = note;
    e.NoteIndex = noteIndex;
    // Equal to the canvas of 400 by 300, so recorded coordinates and page pixels are the same and
    // tests can probe the page at the numbers they recorded.
    e.NoteWidth = 400;
    e.NoteHeight = 300;
    e.PenColor = color;
    e.PenWidth = 4;
    return e;
}

TRecDetailObj Detail(const TDrawObj &e, int detailID, double pos)
{
    // Copies what an event and its detail share. SubKind, Angle and BGScale are not copied, so a
    // test that needs them sets them on the detail afterwards. DetailID is what the stroke points
    // refer to.
    TRecDetailObj d;
    d.Kind = e.Kind;
    d.EventID = e.EventID;
    d.DetailID = detailID;
    d.MediaPos = pos;
    d.BGName = e.BGName;
    d.NoteIndex = e.NoteIndex;
    d.NoteWidth = e.NoteWidth;
    d.NoteHeight = e.NoteHeight;
    d.PenColor = e.PenColor;
    d.PenWidth = e.PenWidth;
    d.Trans = e.Trans;
    d.isTablet = e.isTablet;
    d.msP = e.msP;
    d.meP = e.meP;
    d.BoundRF = e.BoundRF;
    d.ImageName = e.ImageName;
    return d;
}

TRecHeaderObj Header(int mainID, double pos)
{
    // MainID holds the EventID of the drawing that becomes due at pos. The list of headers is the
    // time line that PlayIndex41 counts through.
    TRecHeaderObj h;
    h.MainID = mainID;
    h.MediaPos = pos;
    return h;
}

// A horizontal stroke at row y from x 20 to 120: five points 50 ms apart.
void AddStroke(TUserLists41 &u, const TDrawObj &e, int detailID, double t0, int y, bool withUp = true)
{
    // Event, detail and points are tied by numbers: ParentNum is the EventID and DetailParentNum
    // the DetailID. No header is added, so the stroke isn't due at any time until the caller adds
    // one.
    u.DrawObjList.push_back(e);
    u.RecDetailList.push_back(Detail(e, detailID, t0));
    // With t0 0.5 the points come at 0.50, 0.55, 0.60, 0.65 and 0.70 s and at x 20, 45, 70, 95 and
    // 120. The middle one is why the tests probe strokes at x 70.
    for (int i = 0; i < 5; ++i) {
        TRecPoints p;
        p.ParentNum = e.EventID;
        p.DetailParentNum = detailID;
        p.MediaPos = t0 + 0.05 * i;
        // The first point is the down and the last the up. With withUp false the last is a plain
        // move, and the stroke has no recorded end.
        p.MouseAction = i == 0 ? makDown : (i == 4 && withUp ? makUp : makMove);
        p.PenWidth = float(e.PenWidth);
        p.mPX = 20 + 25 * i;
        p.mPY = y;
        u.RecPointsList.push_back(p);
    }
}

TDrawObj Line(int id, double pos, const char *note, int noteIndex, int y)
{
    // A line is held in its two end points and needs no stroke points. It is black, the default
    // colour of Event, so tests look for kBlack along its row.
    TDrawObj e = Event(id, ntLine, pos, note, noteIndex);
    e.msP = {20, y};
    e.meP = {120, y};
    return e;
}

// Strokes at 0.5 s (red, row 50) and 1.5 s (blue, row 100) on note 1; a
// note change at 2.0 s; a line at 2.2 s (row 200) moved at 2.6 s to row 250
// and a stroke at 3.0 s (green, row 150) on note 2.
void BuildLesson(TModule41181 &m)
{
    // Index 0 is the main user, whose stream Step(0) plays.
    TUserLists41 &u = m.Users41[0];
    u.DrawObjList.push_back(Event(1, ntBackground, 0, "Note1.jpg", 1));
    AddStroke(u, Event(2, ntFree, 0.5, "Note1.jpg", 1, kRed), 20, 0.5, 50);
    AddStroke(u, Event(3, ntFree, 1.5, "Note1.jpg", 1, kBlue), 30, 1.5, 100);
    u.DrawObjList.push_back(Event(4, ntNoteChange, 2.0, "Note2.jpg", 2));
    // Listed before event 5 although its number is higher: the lists are in order of time, not of
    // EventID.
    const TDrawObj line = Line(6, 2.2, "Note2.jpg", 2, 200);
    u.DrawObjList.push_back(line);
    u.RecDetailList.push_back(Detail(line, 60, 2.2));
    // The move is a second detail of event 6 with the new row, marked by SubKind. Its Kind stays
    // ntLine, so the detail still describes the line to be drawn.
    TRecDetailObj moved = Detail(Line(6, 2.6, "Note2.jpg", 2, 250), 61, 2.6);
    moved.SubKind = ntMove;
    u.RecDetailList.push_back(moved);
    AddStroke(u, Event(5, ntFree, 3.0, "Note2.jpg", 2, kGreen), 50, 3.0, 150);
    // Seven entries, so an index of 7 means the end. Event 6 stands here twice, at 2.2 and at 2.6
    // s, and just the time tells which of its two details is meant.
    u.RecHeaderList = {Header(1, 0),   Header(2, 0.5), Header(3, 1.5), Header(4, 2.0),
                       Header(6, 2.2), Header(6, 2.6), Header(5, 3.0)};
}

bool Inked(const QImage &img, QPoint p, uint32_t color)
{
    // The point must lie inside the image, since pixelColor has no valid colour for points beyond
    // it. The tolerance lets soft edges and JPEG noise pass: white misses red by 255 in green and
    // blue, far above 90.
    const QColor c = img.pixelColor(p);
    const QColor want(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
    return std::abs(c.red() - want.red()) < 90 && std::abs(c.green() - want.green()) < 90
        && std::abs(c.blue() - want.blue()) < 90;
}

// What should be on the board at a time of the lesson above.
struct TBoard {
    double at;
    // Counted from 0, like CurrNote.
    int note;
    bool red, blue, line, moved, green;
};
// The times lie between the changes, after the strokes are complete: the red stroke ends at 0.7 s,
// the blue one at 1.7 s, the line stands at row 200 from 2.2 to 2.6 s, and the green stroke ends
// at 3.2 s.
const TBoard kBoard[] = {
    {1.0, 0, true, false, false, false, false},
    {1.8, 0, true, true, false, false, false},
    {2.5, 1, false, false, true, false, false},
    {3.5, 1, false, false, false, true, true},
};

void ExpectBoard(const TWork &w, const TBoard &b, const char *how)
{
    // Names the way of playing and the time in failure messages, as this helper is called from
    // several loops.
    SCOPED_TRACE(testing::Message() << how << " at " << b.at);
    EXPECT_EQ(w.Host.Note, b.note);
    // x 70 is the middle of every stroke and line in the lesson. Drawings that should be gone are
    // checked as well as those that should be there, so a page that was not cleared is noticed.
    EXPECT_EQ(Inked(NoteBmp, {70, 50}, kRed), b.red);
    EXPECT_EQ(Inked(NoteBmp, {70, 100}, kBlue), b.blue);
    EXPECT_EQ(Inked(NoteBmp, {70, 200}, kBlack), b.line);
    EXPECT_EQ(Inked(NoteBmp, {70, 250}, kBlack), b.moved);
    EXPECT_EQ(Inked(NoteBmp, {70, 150}, kGreen), b.green);
    EXPECT_TRUE(Inked(NoteBmp, {300, 280}, 0x00FFFFFF)) << "the rest of the page stays white";
}

}  // namespace

TEST(Module41181Test, PlayingShowsWhatWasOnTheBoard)
{
    TWork w;
    BuildLesson(w.M);
    // Called after the lists are filled and before the first step; it brings the playback to its
    // start and opens the page of the first note.
    w.M.Rewind();
    EXPECT_EQ(w.Host.Note, 0);
    EXPECT_EQ(NoteBmp.size(), QSize(400, 300));
    // One run through the whole lesson without seeking, so each check depends on the drawings
    // before it having been applied in order.
    for (const TBoard &b : kBoard) {
        w.PlayTo(b.at);
        ExpectBoard(w, b, "playing");
    }
    // The seventh header, at 3.0 s, starts the green stroke; the index goes past it once that
    // stroke is complete, which also leaves StrokeActive false.
    EXPECT_EQ(w.M.PlayIndex41[0], 7) << "every header applied";
    EXPECT_FALSE(w.M.StrokeActive);
    // Leaving note 1 at 2.0 s saves its page under the note's name in CacheDir2.
    EXPECT_TRUE(QFile::exists(CacheDir2 + "Note1.jpg")) << "the note left is kept";
}

TEST(Module41181Test, SeeksGiveThePixelsOfPlaying)
{
    TWork w;
    BuildLesson(w.M);
    w.M.Rewind();
    // The times are out of order, 2.5, 1.0 and 3.5 s, so a seek has to work backwards as well as
    // forwards and can't lean on the page left by the one before. The entry at 1.8 s is left out
    // because it falls shortly before the note change, the case checked below.
    for (const TBoard &b : {kBoard[2], kBoard[0], kBoard[3]}) {
        w.SeekTo(b.at);
        ExpectBoard(w, b, "seek");
    }
    // Just before a note change the next note is selected while the page of
    // the earlier one is shown without its drawings, until the change comes due.
    w.SeekTo(1.8);
    EXPECT_EQ(w.Host.Note, 1);
    EXPECT_FALSE(Inked(NoteBmp, {70, 50}, kRed));
    EXPECT_FALSE(Inked(NoteBmp, {70, 200}, kBlack));
    // Back to 0.2 s, then playing on from there.
    w.SeekTo(0.2);
    EXPECT_FALSE(Inked(NoteBmp, {70, 50}, kRed));
    // Just the header at 0 lies before 0.2 s, so the one for 0.5 s is next and playing on can draw
    // the red stroke.
    EXPECT_EQ(w.M.PlayIndex41[0], 1);
    w.PlayTo(1.0);
    ExpectBoard(w, kBoard[0], "played on after a seek");
    w.SeekTo(2.5);
    // The headers at 0, 0.5, 1.5, 2.0 and 2.2 s are passed, which makes the move at 2.6 s the next
    // to come. An index one higher would leave the line at row 200 on the board.
    EXPECT_EQ(w.M.PlayIndex41[0], 5);
    w.PlayTo(3.5);
    ExpectBoard(w, kBoard[3], "played on after a seek");
}

TEST(Module41181Test, SeekExactlyAtAnEventLeavesItToTheStep)
{
    TWork w;
    BuildLesson(w.M);
    w.M.Rewind();
    // Exactly the time of the blue stroke's header and of its down point.
    w.SeekTo(1.5);
    EXPECT_TRUE(Inked(NoteBmp, {70, 50}, kRed));
    EXPECT_FALSE(Inked(NoteBmp, {70, 100}, kBlue)) << "not drawn by the seek";
    // The seek counts headers strictly before its position, here those at 0 and 0.5 s. Were the
    // one at 1.5 s counted too, neither the seek nor the steps would draw the stroke.
    EXPECT_EQ(w.M.PlayIndex41[0], 2);
    // The last point of the stroke is at 1.7 s, so the steps have time to finish it.
    w.PlayTo(1.8);
    EXPECT_TRUE(Inked(NoteBmp, {70, 100}, kBlue)) << "drawn when its header came due";
}

TEST(Module41181Test, SeekBeforeEveryEventShowsABlankNote)
{
    TWork w;
    ContentsHeader.NoteColor = 0x00C0FFFF;  // pale yellow
    // There is no background event in this lesson; the blank note must come from the canvas size
    // and the note colour alone.
    TUserLists41 &u = w.M.Users41[0];
    AddStroke(u, Event(2, ntFree, 1.0, "Note1.jpg", 1, kRed), 20, 1.0, 50);
    u.RecHeaderList = {Header(2, 1.0)};
    w.M.Rewind();
    w.SeekTo(0.5);
    ASSERT_EQ(NoteBmp.size(), QSize(400, 300));
    // Compared exactly, not through Inked, since pale yellow and white differ by just 63 in blue
    // and would pass as equal there.
    EXPECT_EQ(NoteBmp.pixelColor(70, 50), QColor(0xFF, 0xFF, 0xC0));
    EXPECT_EQ(w.M.PlayIndex41[0], 0);
}

TEST(Module41181Test, RepeatEndStopsWithoutApplying)
{
    TWork w;
    BuildLesson(w.M);
    w.M.Rewind();
    w.PlayTo(0.3);
    // This is 1, as the header at 0 is done and the one at 0.5 s is not yet due.
    const int index = w.M.PlayIndex41[0];
    w.Host.SelEnd = 0.4;
    // One jump past both the end of the range at 0.4 s and the header at 0.5 s. The check of the
    // range has to come first, or the stroke would begin before playback stops.
    w.Host.Now = 0.8;
    w.M.Step(0);
    EXPECT_EQ(w.Host.Stops, 1);
    EXPECT_EQ(w.M.PlayIndex41[0], index);
    // x 20 is where the stroke begins, so even a single drawn point would show here.
    EXPECT_FALSE(Inked(NoteBmp, {20, 50}, kRed));
    // The early way out of Step must also clear its busy mark; left set, it would still report the
    // stream as busy.
    EXPECT_FALSE(w.M.StepBusy(0));
}

TEST(Module41181Test, HeadersOfOneTimeApplyInOneStep)
{
    struct Case {
        double second;  // time of the second line
        int afterOneStep;
        bool bothDrawn;
    };
    // Equal times are taken together; one millisecond apart is already two steps.
    for (const Case c : {Case{0.5, 2, true}, Case{0.501, 1, false}}) {
        SCOPED_TRACE(c.second);
        TWork w;
        TUserLists41 &u = w.M.Users41[0];
        for (const TDrawObj &e : {Line(1, 0.5, "Note1.jpg", 1, 50), Line(2, c.second, "Note1.jpg", 1, 100)}) {
            u.DrawObjList.push_back(e);
            u.RecDetailList.push_back(Detail(e, e.EventID * 10, e.MediaPos));
            u.RecHeaderList.push_back(Header(e.EventID, e.MediaPos));
        }
        // Put in front after the loop and given no header, so PlayIndex41 counts just the two
        // lines.
        u.DrawObjList.insert(u.DrawObjList.begin(), Event(9, ntBackground, 0, "Note1.jpg", 1));
        w.M.Rewind();
        // Later than both lines, so in the second case the line at 0.501 s is left for the next
        // step although it is already due.
        w.Host.Now = 0.6;
        w.M.Step(0);
        EXPECT_EQ(w.M.PlayIndex41[0], c.afterOneStep);
        EXPECT_TRUE(Inked(NoteBmp, {70, 50}, kBlack));
        EXPECT_EQ(Inked(NoteBmp, {70, 100}, kBlack), c.bothDrawn);
        w.M.Step(0);
        EXPECT_TRUE(Inked(NoteBmp, {70, 100}, kBlack));
    }
}

TEST(Module41181Test, NoteChangeLooksTwoEventsAhead)
{
    struct Case {
        double gap;
        int noteAfter;
        bool kept;
    };
    // The border belongs to the near side: with a gap of exactly 1.0 s the change is passed over,
    // with 1.01 s it is carried out.
    for (const Case c : {Case{1.0, 0, false}, Case{1.01, 1, true}}) {
        SCOPED_TRACE(c.gap);
        TWork w;
        TUserLists41 &u = w.M.Users41[0];
        // The event two places after the change at 1.0 s is the change back to note 1. If that
        // comes within a second, switching pages would be of little use, and the host stays on
        // note 0 with no page saved.
        u.DrawObjList = {Event(1, ntBackground, 0, "Note1.jpg", 1), Event(2, ntNoteChange, 1.0, "Note2.jpg", 2),
                         Line(3, 1.2, "Note2.jpg", 2, 50), Event(4, ntNoteChange, 1.0 + c.gap, "Note1.jpg", 1)};
        u.RecHeaderList = {Header(1, 0), Header(2, 1.0)};
        w.M.Rewind();
        w.Host.Now = 1.0;
        // Starts right at the header of the change, with the one at 0 counted as done.
        w.M.PlayIndex41[0] = 1;
        w.M.Step(0);
        EXPECT_EQ(w.Host.Note, c.noteAfter);
        EXPECT_EQ(QFile::exists(CacheDir2 + "Note1.jpg"), c.kept);
        // A passed-over change must still move the index on, or the same header would be met again
        // by each following step.
        EXPECT_EQ(w.M.PlayIndex41[0], 2) << "consumed either way";
    }
}

TEST(Module41181Test, NoteTimesAndStarts)
{
    TWork w;
    TUserLists41 &u = w.M.Users41[0];
    // Note 1 changes before the recording (-1), note 2 is opened twice, note 3 has just a
    // background and note 4 just a stroke. The cases below show the outcome: "--:--" and 0, the
    // earlier 2.00, an empty text with start 5.0, and an empty text with -1.
    u.DrawObjList = {Event(1, ntNoteChange, -1, "Note1.jpg", 1),  Event(2, ntBackground, 0, "Note1.jpg", 1),
                     Event(3, ntNoteChange, 2.0, "Note2.jpg", 2), Event(4, ntNoteChange, 4.0, "Note2.jpg", 2),
                     Event(5, ntBackground, 5.0, "Note3.jpg", 3), Event(6, ntFree, 6.0, "Note4.jpg", 4)};
    struct Case {
        int note;  // 1-based
        QString time;
        double start;
    };
    for (const Case &c :
         {Case{1, "--:--", 0}, Case{2, "2.00", 2.0}, Case{3, "", 5.0}, Case{4, "", -1}, Case{9, "", -1}}) {
        // Filled beforehand, so an expected empty text proves that GetNoteTime wrote to it.
        QString text = "unchanged";
        w.M.GetNoteTime(c.note, text);
        EXPECT_EQ(text, c.time) << c.note;
        // GetNoteTime counts notes from 1 but GetNotePos from 0, hence the minus one.
        EXPECT_EQ(w.M.GetNotePos(c.note - 1), c.start) << c.note;
    }
}

TEST(Module41181Test, LoadingEdgeCases)
{
    using fixtures::OldDraw;
    using fixtures::OldPts;
    const auto drawn = [](int id, double pos, const char *note) {
        OldDraw d;
        d.Kind = ntFree;
        d.EventID = id;
        d.MediaPos = pos;
        // The same number for every note, whatever its name, so the cases with Note2.jpg show that
        // the name decides which page is meant.
        d.NoteIndex = 1;
        d.NoteWidth = 400;
        d.NoteHeight = 300;
        d.PenColor = kRed;
        d.PenWidth = 4;
        d.BGName = note;
        return d;
    };
    const auto pts = [](int parent, std::initializer_list<std::tuple<uint8_t, int, int>> list) {
        fixtures::Bytes out;
        for (const auto &[action, x, y] : list) {
            OldPts p;
            p.ParentNum = parent;
            // Before the recording, like the stroke these points belong to, which is why they have
            // no place on the time line.
            p.MediaPos = -1;
            p.MouseAction = action;
            p.mPX = x;
            p.mPY = y;
            out = fixtures::Concat({out, fixtures::PtsRecord(p)});
        }
        return out;
    };
    // The main user's five files: a stroke before the recording (up at its
    // third point, two later points of the same event), no time line.
    const auto writeMain = [&](const QString &dir) {
        const std::string d = dir.toStdString();
        // Event 7 is the stroke at -1 s; its seven points in Pts.evt carry the same number as
        // their parent.
        fixtures::WriteFile(d + "MainEvt.evt", fixtures::DrawRecord(drawn(7, -1, "Note1.jpg")));
        // The up point is at (120, 60). If the two points after it were drawn too, they would add
        // a line down x 120 and one back along row 200, where the cases below look for ink.
        fixtures::WriteFile(d + "Pts.evt",
                            pts(7,
                                {{makDown, 20, 60},
                                 {makMove, 45, 60},
                                 {makMove, 70, 60},
                                 {makMove, 95, 60},
                                 {makUp, 120, 60},
                                 {makMove, 120, 200},
                                 {makUp, 20, 200}}));
        // These may be empty but must exist: a main file that is absent makes Load fail, as one of
        // the cases shows.
        for (const char *empty : {"RecDetail.evt", "RecHeader.evt", "RecPts.evt"})
            fixtures::WriteFile(d + empty, {});
    };
    struct Case {
        const char *what;
        // Runs after the five files are written, so it can replace, add, rename or remove them.
        std::function<void(const QString &)> setup;
        bool ok;
        std::function<void(TWork &, const QString &error)> check;
    };
    const Case cases[] = {
        {"no _User files: the users' lists stay empty", [](const QString &) {}, true,
         [](TWork &w, const QString &) {
             EXPECT_EQ(w.M.DrawObjList.size(), 1U);
             EXPECT_EQ(w.M.PointsList.size(), 7U);
             // Starts at 1, since index 0 is the main user, whose lists are filled from the five
             // files.
             for (int u = 1; u < UserCount41; ++u)
                 EXPECT_TRUE(w.M.Users41[size_t(u)].Empty());
         }},
        {"a _User2 file is read for that user",
         [&](const QString &dir) {
             fixtures::WriteFile((dir + "MainEvt_User2.evt").toStdString(),
                                 fixtures::DrawRecord(drawn(3, 1, "Note1.jpg")));
         },
         true, [](TWork &w, const QString &) { EXPECT_EQ(w.M.Users41[2].DrawObjList.size(), 1U); }},
        {"a missing main file", [](const QString &dir) { QFile::remove(dir + "RecHeader.evt"); }, false,
         [](TWork &, const QString &error) { EXPECT_TRUE(error.contains("RecHeader.evt")) << error.toStdString(); }},
        {"a missing note list", [](const QString &dir) { QFile::remove(dir + "Notes.inx"); }, false,
         [](TWork &, const QString &error) { EXPECT_TRUE(error.contains("Notes.inx")); }},
        {"the stroke is burnt into its page up to its first up point", [](const QString &) {}, true,
         [](TWork &w, const QString &) {
             // The rewritten page keeps its .jpg name but holds a BMP, so the first two bytes are
             // checked and the format is given to QImage by hand.
             const fixtures::Bytes page = fixtures::ReadFile((WorkDir + "Note1.jpg").toStdString());
             // Stops this check before the next lines index into a page that is too short.
             ASSERT_GE(page.size(), 2U);
             EXPECT_EQ(page[0], 'B');
             EXPECT_EQ(page[1], 'M');
             const QImage img(WorkDir + "Note1.jpg", "BMP");
             EXPECT_TRUE(Inked(img, {40, 60}, kRed));
             EXPECT_FALSE(Inked(img, {70, 200}, kRed)) << "points after the up point";
             EXPECT_FALSE(Inked(img, {120, 130}, kRed));
             // The stroke is in the file of the page; the board after Load is still white at that
             // place.
             EXPECT_TRUE(Inked(NoteBmp, {40, 60}, 0x00FFFFFF)) << "nothing open at 0";
             EXPECT_EQ(w.Host.Note, 0);
         }},
        {"a note named in another case is found",
         [](const QString &dir) { QFile::rename(dir + "Note1.jpg", dir + "NOTE1.JPG"); }, true,
         [](TWork &, const QString &) {
             // Found under the name on disk, although the records and Notes.inx spell it
             // Note1.jpg, and rewritten under that same name.
             EXPECT_TRUE(Inked(QImage(WorkDir + "NOTE1.JPG", "BMP"), {40, 60}, kRed));
         }},
        {"a note with only an eraser is rewritten; one without its image is skipped",
         [&](const QString &dir) {
             // An eraser leaves no ink to look for, so the check is the first byte: the file was a
             // JPEG before and starts with 'B' once rewritten. Note3.jpg has no file; Load must
             // pass over it without failing and without making one.
             OldDraw erase = drawn(8, -1, "Note2.jpg");
             erase.Kind = ntEraseAll;
             fixtures::WriteFile(
                 (dir + "MainEvt.evt").toStdString(),
                 fixtures::Concat({fixtures::DrawRecord(drawn(7, -1, "Note1.jpg")), fixtures::DrawRecord(erase),
                                   fixtures::DrawRecord(drawn(9, -1, "Note3.jpg"))}));
         },
         true,
         [](TWork &, const QString &) {
             EXPECT_EQ(fixtures::ReadFile((WorkDir + "Note2.jpg").toStdString()).at(0), 'B');
             EXPECT_FALSE(QFile::exists(WorkDir + "Note3.jpg"));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Comes before writeMain, because its constructor points WorkDir at the new folder. A
        // fresh folder per case keeps changed files from reaching the next one.
        TWork w;
        writeMain(WorkDir);
        c.setup(WorkDir);
        QString error;
        // The file lesson.vcn is not made here; Load works from the record files in WorkDir. The
        // error text is empty exactly when Load succeeds.
        EXPECT_EQ(w.M.Load("lesson.vcn", error), c.ok);
        EXPECT_EQ(error.isEmpty(), c.ok);
        c.check(w, error);
    }
}

TEST(Module41181Test, HostileLessonsNeitherCrashNorHangNorWriteOutside)
{
    struct Case {
        const char *what;
        // Changes the main user's lists after the lesson is built, so the rest of the lesson stays
        // as usual around the spoilt values.
        std::function<void(TUserLists41 &)> spoil;
    };
    const Case cases[] = {
        {"NaN times",
         [](TUserLists41 &u) {
             // Comparisons with NaN are false, so a search or a wait for such a time must not
             // depend on one of them turning true to end.
             u.RecHeaderList[1].MediaPos = kNaN;
             u.RecDetailList[0].MediaPos = kNaN;
             u.RecPointsList[2].MediaPos = kNaN;
         }},
        {"huge widths, pressures and coordinates",
         [](TUserLists41 &u) {
             for (TRecDetailObj &d : u.RecDetailList)
                 d.PenWidth = INT_MAX;
             for (TRecPoints &p : u.RecPointsList) {
                 p.Press = 1e300;
                 p.PenWidth = 3e38F;
                 p.mPX = INT_MAX;
                 p.mPY = INT_MIN;
             }
             // Index 3 is the detail of the moved line; the four before and after it are the two
             // strokes on note 1, the line itself and the green stroke.
             u.RecDetailList[3].msP = {INT_MAX, INT_MIN};
             u.RecDetailList[3].BoundRF = {1e30F, -1e30F, 3e38F, 3e38F};
         }},
        {"zero and negative note sizes, BGScale 0",
         [](TUserLists41 &u) {
             // A scale made from these would divide by zero or turn negative.
             for (TRecDetailObj &d : u.RecDetailList) {
                 d.NoteWidth = 0;
                 d.NoteHeight = -300;
                 d.BGScale = 0;
             }
         }},
        {"\"../\" names",
         [](TUserLists41 &u) {
             // Joined to the work folder this names a file one level up, directly in the temporary
             // folder, where Outside looks.
             for (TDrawObj &e : u.DrawObjList)
                 e.BGName = "../Note1.jpg";
             for (TRecDetailObj &d : u.RecDetailList) {
                 d.BGName = "../Note1.jpg";
                 d.ImageName = "../../picture.png";
             }
         }},
        {"unknown MainID", [](TUserLists41 &u) { u.RecHeaderList[1].MainID = 999; }},
        {"strokes without up points and a rotation",
         [](TUserLists41 &u) {
             for (TRecPoints &p : u.RecPointsList)
                 if (p.MouseAction == makUp)
                     p.MouseAction = makMove;
             // An angle that is not a number, on strokes that also lack their end.
             for (TRecDetailObj &d : u.RecDetailList)
                 d.Angle = float(kNaN);
         }},
        {"strokes without points", [](TUserLists41 &u) { u.RecPointsList.clear(); }},
        {"translucent and tablet strokes",
         [](TUserLists41 &u) {
             // Details 0 and 1 are the red and the blue stroke, so translucent and tablet drawing
             // both meet pressures that are not numbers.
             u.RecDetailList[0].Trans = true;
             u.RecDetailList[1].isTablet = true;
             for (TRecPoints &p : u.RecPointsList)
                 p.Press = kNaN;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TWork w;
        BuildLesson(w.M);
        // The note list gets such a name in every case, so saving or looking up a page by its list
        // entry is tried as well.
        NotesList << "../Note1.jpg";
        c.spoil(w.M.Users41[0]);
        w.M.Rewind();
        // Plays to the end, seeks into the middle, seeks back near the start and plays again, so
        // the spoilt values pass through both the steps and the rebuilding of a page.
        w.PlayTo(4.0);
        w.SeekTo(2.5);
        w.SeekTo(0.2);
        w.PlayTo(4.0);
        // A stroke still active after 4.0 s would mean that its end was not recognised.
        EXPECT_FALSE(w.M.StrokeActive);
        EXPECT_TRUE(w.Outside().isEmpty()) << w.Outside().join(", ").toStdString();
        QString text;
        w.M.GetNoteTime(-1, text);
        // Numbers outside the list give -1, the answer for a note without a start; asking for the
        // time of note -1 just has to return.
        EXPECT_EQ(w.M.GetNotePos(INT_MAX), -1);
        EXPECT_EQ(w.M.GetNotePos(-1), -1);
    }
}

TEST(Module41181Test, StrokesEndEvenWithoutAnUpPoint)
{
    TWork w;
    BuildLesson(w.M);
    // RecPointsList of the module is the list of user 0, the same one BuildLesson filled. Turning
    // the up points into moves leaves the last recorded point as the sole sign that a stroke is
    // over.
    for (TRecPoints &p : w.M.RecPointsList)
        if (p.MouseAction == makUp)
            p.MouseAction = makMove;
    w.M.Rewind();
    w.PlayTo(3.5);
    ExpectBoard(w, kBoard[3], "no up points");
    // A stroke that waited for its up point would hold the index at its own header, and the later
    // drawings would not come.
    EXPECT_EQ(w.M.PlayIndex41[0], 7);
}

TEST(Module41181Test, HostileRecordFilesLoad)
{
    TWork w;
    fixtures::OldDraw d;
    d.Kind = ntFree;
    d.MediaPos = -1;
    d.BGName = "../outside.jpg";
    d.PenWidth = INT_MAX;
    d.NoteWidth = INT_MAX;
    d.NoteHeight = 1;
    const std::string dir = WorkDir.toStdString();
    fixtures::Bytes truncated = fixtures::DrawRecord(d);
    // One whole record followed by 100 bytes that don't make another. The rest is dropped, so one
    // event is expected below.
    truncated.resize(truncated.size() + 100, 0xEE);
    fixtures::WriteFile(dir + "MainEvt.evt", truncated);
    // These 22 bytes must give one header, with the last 5 ignored; its fields are all 0xFF bytes.
    fixtures::WriteFile(dir + "RecHeader.evt", fixtures::Bytes(17 + 5, 0xFF));
    // Three bytes are too few for a record, so these lists come out empty and Load still succeeds.
    for (const char *name : {"RecDetail.evt", "Pts.evt", "RecPts.evt"})
        fixtures::WriteFile(dir + name, fixtures::Bytes(3, 0));
    WriteText(WorkDir + "Notes.inx", "../outside.jpg\r\nNote1.jpg\r\n");
    QString error;
    EXPECT_TRUE(w.M.Load("lesson.vcn", error)) << error.toStdString();
    EXPECT_EQ(w.M.DrawObjList.size(), 1U);
    EXPECT_EQ(w.M.RecHeaderList.size(), 1U);
    // No Rewind is needed here: Load leaves the module ready to play.
    w.PlayTo(1.0);
    w.SeekTo(0.5);
    EXPECT_TRUE(w.Outside().isEmpty());
}

TEST(Module41181Test, DrawingFamilies)
{
    // Inked columns of row y (not near white).
    const auto inkedWidth = [](const QImage &img, int y) {
        // A pixel counts when its green is below 200. Red ink has 0 and half-covered white about
        // 128, so both count, while a faint soft edge does not.
        int n = 0;
        for (int x = 0; x < img.width(); ++x)
            n += img.pixelColor(x, y).green() < 200 ? 1 : 0;
        return n;
    };
    struct Case {
        const char *what;
        int user;
        TDrawTool kind;
        // live draws point by point as in playback, otherwise the detail is drawn in one call.
        // onePoint replaces the usual stroke by a down and an up at one place.
        bool trans, tablet, live, onePoint;
        int penWidth;
        const char *note;
        std::function<void(const TWork &)> check;
    };
    const Case cases[] = {
        {"one-point stroke, pen 1: a dot one pixel wide", 0, ntFree, false, false, false, true, 1, "Note1.jpg",
         [&](const TWork &) { EXPECT_EQ(inkedWidth(NoteBmp, 100), 1); }},
        {"one-point stroke, pen 5: a dot two pixels wide", 0, ntFree, false, false, false, true, 5, "Note1.jpg",
         [&](const TWork &) {
             // A range, because soft edges may darken a neighbouring pixel on either side.
             EXPECT_GE(inkedWidth(NoteBmp, 100), 2);
             EXPECT_LE(inkedWidth(NoteBmp, 100), 4);
         }},
        {"translucent at once: page and view at the up point, nothing on screen", 0, ntFree, true, false, false, false,
         4, "Note1.jpg",
         [](const TWork &w) {
             // The probe lies between the second and third points, at x 45 and 70. Pen and paper
             // both have full red, so that channel stays at 255 and the green tells the coverage:
             // halfway from 255 to 0 is about 128.
             const QColor c = NoteBmp.pixelColor(60, 50);
             EXPECT_EQ(c.red(), 255);
             EXPECT_NEAR(c.green(), 128, 8) << "half covered";
             EXPECT_NEAR(ViewBmp.pixelColor(60, 50).green(), 128, 8);
             EXPECT_EQ(w.Host.Screen.pixelColor(60, 50), QColor(Qt::white));
         }},
        {"translucent live: the overlay shows it, the page waits for the up point", 0, ntFree, true, false, true, false,
         4, "Note1.jpg",
         [](const TWork &w) {
             // While the stroke is open it is shown on the screen image alone. The page gets it in
             // one go at the end, so overlapping pieces don't darken each other.
             EXPECT_NEAR(w.Host.Screen.pixelColor(60, 50).green(), 128, 8);
             EXPECT_EQ(NoteBmp.pixelColor(60, 50), QColor(Qt::white));
         }},
        {"a brush ignores Trans", 0, ntBrush, true, false, false, false, 4, "Note1.jpg",
         [](const TWork &) {
             EXPECT_TRUE(Inked(NoteBmp, {60, 50}, kRed));
         }},
        {"an opaque pen of a user", 1, ntFree, false, false, false, false, 4, "Note1.jpg",
         [](const TWork &) {
             EXPECT_TRUE(Inked(NoteBmp, {60, 50}, kRed));
         }},
        {"a translucent pen of a user draws no line", 1, ntFree, true, false, false, false, 4, "Note1.jpg",
         [](const TWork &) {
             EXPECT_TRUE(Inked(NoteBmp, {60, 50}, 0x00FFFFFF));
         }},
        {"a tablet pen of a user draws no line", 1, ntFree, false, true, false, false, 4, "Note1.jpg",
         [](const TWork &) {
             EXPECT_TRUE(Inked(NoteBmp, {60, 50}, 0x00FFFFFF));
         }},
        {"a picture of the main user, its name in another case", 0, ntImage, false, false, false, false, 4, "Note1.jpg",
         [](const TWork &) {
             // (30, 30) is inside the box from 10 to 60 and away from the stroke at row 50, so ink
             // there can come from the picture alone.
             EXPECT_TRUE(Inked(NoteBmp, {30, 30}, kRed));
         }},
        {"a picture of a user draws nothing", 1, ntImage, false, false, false, false, 4, "Note1.jpg",
         [](const TWork &) {
             EXPECT_TRUE(Inked(NoteBmp, {30, 30}, 0x00FFFFFF));
         }},
        {"a detail of another note draws nothing", 0, ntFree, false, false, false, false, 4, "Note2.jpg",
         [](const TWork &) { EXPECT_EQ(NoteBmp.pixelColor(60, 50), QColor(Qt::white)); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TWork w;
        ASSERT_TRUE(Blank({50, 50}, Qt::red).save(WorkDir + "pic.png"));
        TUserLists41 &u = w.M.Users41[size_t(c.user)];
        // NoteIndex is 1 in every case, so the case with Note2.jpg differs from the page shown by
        // its name alone.
        TDrawObj e = Event(2, c.kind, 0.5, c.note, 1, kRed);
        e.Trans = c.trans;
        e.isTablet = c.tablet;
        e.PenWidth = c.penWidth;
        // The file is saved as pic.png, so the picture is found just by a search that ignores
        // case.
        e.ImageName = "PIC.png";
        e.BoundRF = {10, 10, 50, 50};
        if (c.onePoint) {
            u.DrawObjList.push_back(e);
            u.RecDetailList.push_back(Detail(e, 20, 0.5));
            for (const TMouseAction a : {makDown, makUp}) {
                TRecPoints p;
                // DetailParentNum alone ties these two points to the detail, and both have the
                // same place and time: a stroke without length.
                p.DetailParentNum = 20;
                p.MediaPos = 0.5;
                p.MouseAction = a;
                p.mPX = p.mPY = 100;
                u.RecPointsList.push_back(p);
            }
        } else {
            AddStroke(u, e, 20, 0.5, 50);
        }
        // The background goes to the main user even if user 1 draws, since his list decides which
        // page Rewind opens.
        w.M.Users41[0].DrawObjList.insert(w.M.Users41[0].DrawObjList.begin(),
                                          Event(1, ntBackground, 0, "Note1.jpg", 1));
        w.M.Rewind();
        w.Host.Now = 1.0;
        // Taken after the lists are filled, because adding to a vector can move its elements and
        // leave the reference dangling.
        TRecDetailObj &d = u.RecDetailList.back();
        if (c.live) {
            // Four calls draw four of the five points, one per call, so the stroke stays open
            // before its up point.
            for (int i = 0; i < 4; ++i)
                w.M.DrawStroke41181(c.user, d, true);
            EXPECT_TRUE(w.M.StrokeActive) << "before the up point";
        } else {
            // Called directly: the drawings have no headers here, so no step would reach them.
            w.M.DrawDetail41181(c.user, d, false);
        }
        c.check(w);
    }
}

namespace {

// The main user: a line at 0.5 s (row 50) moved with all drawings at 1.0 s
// to row 80. User 1: a stroke at 0.7 s (row 150) and its move-all at 1.0 s.
void BuildMoveAll(TModule41181 &m)
{
    TUserLists41 &u = m.Users41[0];
    const TDrawObj line = Line(2, 0.5, "Note1.jpg", 1, 50);
    // The move of all is an event of its own, number 9, and its detail below carries that number
    // but describes the line at its new row 80.
    const TDrawObj all = Event(9, ntMoveAll, 1.0, "Note1.jpg", 1);
    u.DrawObjList = {Event(1, ntBackground, 0, "Note1.jpg", 1), line, all};
    TRecDetailObj moved = Detail(Line(9, 1.0, "Note1.jpg", 1, 80), 90, 1.0);
    moved.SubKind = ntMoveAll;
    u.RecDetailList = {Detail(line, 20, 0.5), moved};
    u.RecHeaderList = {Header(1, 0), Header(2, 0.5), Header(9, 1.0)};
    TUserLists41 &u1 = m.Users41[1];
    AddStroke(u1, Event(3, ntFree, 0.7, "Note1.jpg", 1, kRed), 30, 0.7, 150);
    const TDrawObj userAll = Event(10, ntMoveAll, 1.0, "Note1.jpg", 1);
    u1.DrawObjList.push_back(userAll);
    // The detail of the user's own move-all carries no new place; the stroke at row 150 stays
    // where it was drawn.
    u1.RecDetailList.push_back(Detail(userAll, 100, 1.0));
    u1.RecHeaderList = {Header(3, 0.7), Header(10, 1.0)};
}

}  // namespace

TEST(Module41181Test, UsersReachTheNoteOnlyThroughMoveAll)
{
    TWork w;
    BuildMoveAll(w.M);
    // One stream means that the host steps the main user and nobody else.
    EXPECT_EQ(w.M.StepStreams(), 1);
    w.M.Rewind();
    w.PlayTo(0.9);
    EXPECT_TRUE(Inked(NoteBmp, {70, 50}, kBlack));
    // The user's stroke is over at 0.9 s by its own times, yet nothing has drawn it.
    EXPECT_FALSE(Inked(NoteBmp, {70, 150}, kRed)) << "no timer steps the users";
    w.PlayTo(1.2);
    EXPECT_FALSE(Inked(NoteBmp, {70, 50}, kBlack));
    EXPECT_TRUE(Inked(NoteBmp, {70, 80}, kBlack));
    EXPECT_TRUE(Inked(NoteBmp, {70, 150}, kRed)) << "the user's drawing came with the move of all";
    EXPECT_EQ(w.M.PlayIndex41[0], 3);
    // The user's headers were not consumed. The stroke came onto the page because the main user's
    // move rebuilt it from the drawings of all users.
    EXPECT_EQ(w.M.PlayIndex41[1], 0);
}

TEST(Module41181Test, UserStepDrawsItsStrokePointByPoint)
{
    TWork w;
    BuildMoveAll(w.M);
    w.M.Rewind();
    // All five points are due at once, but a tick still takes one at a time, so the index holds
    // until the fifth tick has drawn the up point.
    w.Host.Now = 0.9;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(w.M.PlayIndex41[1], 0);
        w.M.PlayTick41181_User1();
    }
    EXPECT_EQ(w.M.PlayIndex41[1], 1);
    EXPECT_TRUE(Inked(NoteBmp, {70, 150}, kRed));
    EXPECT_FALSE(w.M.Strokes41181[1].Active);
    EXPECT_FALSE(w.M.StepBusy(0));
}

namespace {

// Serves both events and details, whose shared fields have the same names. For whole user lists
// the plain overload below is chosen, since it wins over a template when both fit equally.
template <class D>
fixtures::OldDraw ToOld(const D &e)
{
    fixtures::OldDraw o;
    o.Kind = e.Kind;
    o.SubKind = e.SubKind;
    o.EventID = e.EventID;
    o.MediaPos = e.MediaPos;
    o.NoteIndex = e.NoteIndex;
    o.NoteWidth = e.NoteWidth;
    o.NoteHeight = e.NoteHeight;
    o.isTablet = e.isTablet;
    // The slots have to be the ones Load reads msP, meP and BoundRF from: 2 and 3 of pts, and 1 of
    // rects.
    o.pts[2][0] = e.msP.X;
    o.pts[2][1] = e.msP.Y;
    o.pts[3][0] = e.meP.X;
    o.pts[3][1] = e.meP.Y;
    o.rects[1][0] = e.BoundRF.X;
    o.rects[1][1] = e.BoundRF.Y;
    o.rects[1][2] = e.BoundRF.Width;
    o.rects[1][3] = e.BoundRF.Height;
    o.PenColor = e.PenColor;
    o.PenWidth = e.PenWidth;
    o.Trans = e.Trans;
    o.ImageName = e.ImageName;
    o.BGName = e.BGName;
    return o;
}

// The record files of one user's lists.
fixtures::OldUserRecords ToOld(const TUserLists41 &u)
{
    // The four lists keep their order, as playback depends on it. The pressure of the points is
    // not carried over.
    fixtures::OldUserRecords r;
    for (const TDrawObj &e : u.DrawObjList)
        r.Main.push_back(ToOld(e));
    for (const TRecDetailObj &d : u.RecDetailList)
        r.Details.push_back({.Draw = ToOld(d), .DetailID = d.DetailID});
    for (const TRecHeaderObj &h : u.RecHeaderList)
        r.Headers.push_back({.EventID = h.EventID, .MainID = h.MainID, .MediaPos = h.MediaPos});
    for (const TRecPoints &p : u.RecPointsList)
        r.RecPts.push_back({.ParentNum = p.ParentNum,
                            .DetailParentNum = p.DetailParentNum,
                            .MediaPos = p.MediaPos,
                            .MouseAction = p.MouseAction,
                            .PenWidth = p.PenWidth,
                            .mPX = p.mPX,
                            .mPY = p.mPY});
    return r;
}

}  // namespace

TEST(Module41181Test, WrittenLessonPlaysTheSameWithOrWithoutUsers)
{
    for (const bool withUsers : {false, true}) {
        SCOPED_TRACE(withUsers ? "with _User1 files" : "main user only");
        TWork w;
        fixtures::OldLesson l;
        l.SoundBuffers = 0;
        l.Notes = {"Note1.jpg", "Note2.jpg"};
        {
            // A second module on the same host, used just to fill lists that are then turned into
            // records. It is gone before w.M loads them.
            TModule41181 lists(w.Host);
            BuildLesson(lists);
            l.Main = ToOld(lists.Users41[0]);
            // Cleared so that the lists of the second lesson don't mix with the first; l.Main
            // already holds its own copy.
            lists.Users41 = {};
            BuildMoveAll(lists);
            // Just user 1 is taken from the second lesson. The main user's move-all is left
            // behind, so nothing in the written lesson can bring the user's stroke onto the page.
            if (withUsers)
                l.Users = {ToOld(lists.Users41[1])};
        }
        // The members are written out loose into the work folder, replacing files of the same name
        // that TWork put there.
        for (const fixtures::ZipMember &z : fixtures::OldMembers(l))
            ASSERT_TRUE(fixtures::WriteFile((WorkDir + QString::fromStdString(z.Name)).toStdString(), z.Data));
        QString error;
        ASSERT_TRUE(w.M.Load("lesson.vcn", error)) << error.toStdString();
        EXPECT_EQ(w.M.Users41[1].Empty(), !withUsers);
        // Three strokes of five points; the user's points must not end up in this list.
        EXPECT_EQ(w.M.RecPointsList.size(), 15U);
        for (const TBoard &b : kBoard) {
            w.PlayTo(b.at);
            ExpectBoard(w, b, "loaded and playing");
            // The green stroke of the lesson lies on this same row at 3.5 s, so the check is for
            // red ink there, not for a blank row.
            EXPECT_FALSE(Inked(NoteBmp, {70, 150}, kRed)) << "the user's stroke";
        }
    }
}

TEST(Module41181Test, DeletesRepaintOnceAfterABurst)
{
    TWork w;
    TUserLists41 &u = w.M.Users41[0];
    // The first two deletes are 50 ms apart and form the burst; the third follows after almost a
    // second.
    u.DrawObjList = {Event(1, ntBackground, 0, "Note1.jpg", 1), Event(2, ntDel, 1.0, "Note1.jpg", 1),
                     Event(3, ntDel, 1.05, "Note1.jpg", 1), Event(4, ntDel, 2.0, "Note1.jpg", 1)};
    u.RecHeaderList = {Header(1, 0), Header(2, 1.0), Header(3, 1.05), Header(4, 2.0)};
    w.M.Rewind();
    w.Host.Now = 0;
    w.M.Step(0);
    // At 3 s the three deletes are due, and each step takes one. The first is followed by another
    // within 50 ms and leaves the repaint to it; the second has 0.95 s of quiet after it and the
    // third is the last, so both repaint.
    for (const int repaints : {0, 1, 1}) {
        const int before = w.Host.Invalidations;
        w.Host.Now = 3;
        w.M.Step(0);
        EXPECT_EQ(w.Host.Invalidations - before, repaints);
    }
    EXPECT_EQ(w.M.PlayIndex41[0], 4);
}

TEST(Module41181Test, PausedSeekFromTheNoteListShowsTheCachedNote)
{
    for (const bool cached : {true, false}) {
        SCOPED_TRACE(cached ? "cached" : "never cached");
        TWork w;
        BuildLesson(w.M);
        if (cached) {
            // Solid blue can't come from the lesson's page, so blue at a spot without drawings
            // proves that the saved picture was used. It lies in CacheDir, not in CacheDir2, where
            // playing keeps the notes it leaves.
            ASSERT_TRUE(Blank({400, 300}, Qt::blue).save(CacheDir + "Note1.jpg", "JPG"));
        }
        w.M.Rewind();
        w.Host.Now = 1.0;
        Paused = true;
        // The true tells the module that the seek comes from the note list; SeekTo passes false.
        // With no saved picture it falls back to rebuilding the page, with the red stroke finished
        // at 0.7 s.
        w.M.Seek(true, 1.0);
        Paused = false;
        EXPECT_EQ(Inked(NoteBmp, {300, 280}, kBlue), cached);
        EXPECT_EQ(Inked(NoteBmp, {70, 50}, kRed), !cached) << "the rebuilt note";
    }
}

TEST(Module41181Test, MadeForItsVersion)
{
    // Declared before the module, so it is destroyed after it; the module refers to the host for
    // as long as it lives.
    THost41 host;
    const auto m = CreatePlaybackModule(cv41181, host);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->Version(), cv41181);
    EXPECT_EQ(m->StepStreams(), 1);
    EXPECT_FALSE(m->StreamHasEvents(0));
    // Just stream 0 exists, so these numbers must be ignored and not used as an index.
    for (int s : {-1, 1, 3}) {
        m->Step(s);
        EXPECT_FALSE(m->StepBusy(s));
        EXPECT_FALSE(m->StreamHasEvents(s));
    }
}

TEST(Module41181Test, FiguresTurnAboutTheCentreOfTheirBox)
{
    struct Case {
        float angle;
        bool horizontal, vertical;
    };
    for (const Case c : {Case{0, true, false}, Case{90, false, true}}) {
        SCOPED_TRACE(c.angle);
        TWork w;
        TDrawObj e = Line(2, 0.5, "Note1.jpg", 1, 150);
        e.msP = {100, 150};
        e.meP = {300, 150};
        // The centre of this box is (200, 150), which is also the middle of the line. Turned by 90
        // degrees the line runs down x 200 from row 50 to 250, so it covers (200, 80) and leaves
        // (130, 150) free.
        e.BoundRF = {100, 100, 200, 100};
        e.Angle = c.angle;
        w.M.Users41[0].DrawObjList = {Event(1, ntBackground, 0, "Note1.jpg", 1), e};
        w.M.Users41[0].RecDetailList = {Detail(e, 20, 0.5)};
        // Set by hand, because Detail does not copy the angle of the event.
        w.M.Users41[0].RecDetailList[0].Angle = c.angle;
        w.M.Rewind();
        w.M.DrawDetail41181(0, w.M.RecDetailList[0], false);
        EXPECT_EQ(Inked(NoteBmp, {130, 150}, kBlack), c.horizontal);
        EXPECT_EQ(Inked(NoteBmp, {200, 80}, kBlack), c.vertical);
        // The view shows the page 1:1, so the turned line has to appear at the same place in both.
        EXPECT_EQ(Inked(ViewBmp, {200, 80}, kBlack), c.vertical);
    }
}
