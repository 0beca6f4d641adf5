// The replay pages of a lesson saved by the program (tests/canvas/html5_fixture.h),
// opened in headless Chromium from a server on 127.0.0.1: the canvases at
// chosen virtual times show each object from its recorded time on, the page
// changes, the erasure and the move; a jump starts with what lies before it;
// a paused jump draws exactly that; the Android host hears the media times;
// the iOS page replays without its host's files; and the page's smoothing
// equals the board's.
#include <QDir>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

#include "canvas/canvas.h"
#include "foundation/spline.h"
#include "platform/zip_archive.h"
#include "tests/canvas/html5_fixture.h"
#include "tests/html5/lesson_file.h"
#include "tests/html5/replay_browser.h"

namespace {

using namespace html5test;

// Colours of the lesson as the browser shows them (TColor is blue-green-red).
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kRectGreen(0, 160, 0);
const QColor kStrokeGreen(0, 192, 0);
// An untouched canvas pixel is transparent black. Near compares alpha too, so opaque black doesn't
// pass for it.
const QColor kNothing(0, 0, 0, 0);

// The tolerance holds for each channel by itself, alpha included, and the bound itself still
// matches: with tolerance 8, red 247 is near 255 and red 246 is not.
bool Near(const QColor &a, const QColor &b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

std::string Describe(const QColor &c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha()).toStdString();
}

// One pixel of one canvas, read At virtual ms after load. Events run a little
// late, never early (timers, the first script's arrival): a pixel that must be
// there is read up to 150 ms after its time, one that must not be there before it.
struct TPixel {
    // PixelProbes groups the pixels by this time and CheckPixels looks the results up by it, so
    // pixels with an equal At share one probe.
    int At;
    const char *Canvas;
    int X;
    int Y;
    QColor Want;
    const char *What;
    int Tolerance = 0;  // 0: 8, or 12 on the page pictures (JPEG)
};

// The translucent blue stroke along its length (x 120 .. 280 on y 300): blue, about half alpha.
std::vector<TPixel> HalfBlue(int at)
{
    // Nine points, 20 apart. The tolerance of 35 around alpha 135 accepts 100 to 170, so neither
    // an opaque stroke (255) nor an empty canvas (0) passes, nor a stroke drawn twice over itself,
    // which would reach about 199.
    std::vector<TPixel> out;
    for (int x = 120; x <= 280; x += 20)
        out.push_back({at, "canvas", x, 300, QColor(0, 0, 255, 135), "translucent blue stroke", 35});
    return out;
}

std::vector<TPixel> Join(std::vector<TPixel> a, std::initializer_list<std::vector<TPixel>> more)
{
    // The lists go behind `a` in the order given. Times may repeat across them: HalfBlue(1980)
    // adds nine pixels to those `a` already has at 1980, and they end up in the same probe, after
    // the earlier ones.
    for (const auto &m : more)
        a.insert(a.end(), m.begin(), m.end());
    return a;
}

// One probe per time that reads that time's pixels.
std::vector<TProbe> PixelProbes(const std::vector<TPixel> &pixels)
{
    // Pixels at 450, 450 and 700 become two probes, "px450" returning two colours and "px700"
    // returning one. Grouping keeps the names unique, which matters because results are kept by
    // probe name; within a time the list keeps the order of `pixels`.
    std::map<int, QStringList> byTime;
    for (const TPixel &p : pixels)
        byTime[p.At] << QStringLiteral("[\"%1\",%2,%3]").arg(p.Canvas).arg(p.X).arg(p.Y);
    std::vector<TProbe> out;
    for (const auto &[at, list] : byTime)
        out.push_back({at, "px" + QString::number(at), "return px([" + list.join(',') + "]);"});
    return out;
}

// Must get the same pixels in the same order as PixelProbes did, because a result carries no
// coordinates and is matched by its position alone. A wrong colour is reported and the loop goes
// on; a result that is missing ends this function, though not the test that called it.
void CheckPixels(const TBrowserRun &run, const std::vector<TPixel> &pixels)
{
    // How many results of each time are used up; a new time starts at 0. With pixels at 1980,
    // 2150, 1980 the third one reads element 1 of "px1980".
    std::map<int, qsizetype> next;
    for (const TPixel &p : pixels) {
        // A probe that did not run, or returned no array, gives an empty array here rather than an
        // error, and the size check below then catches it.
        const QJsonArray v = run.Values["px" + QString::number(p.At)].toObject()["v"].toArray();
        const QJsonArray c = v.at(next[p.At]++).toArray();
        ASSERT_EQ(c.size(), 4) << "no pixels read at " << p.At;
        const QColor got(c[0].toInt(), c[1].toInt(), c[2].toInt(), c[3].toInt());
        const int tolerance = p.Tolerance ? p.Tolerance : QString(p.Canvas) == "bgCanvas" ? 12 : 8;
        EXPECT_TRUE(Near(got, p.Want, tolerance))
            << p.What << " at " << p.At << " ms (" << p.X << "," << p.Y << ") on " << p.Canvas << ": " << Describe(got)
            << ", want " << Describe(p.Want) << "; arrivals: " << run.Loads.join(", ").toStdString();
    }
}

class Html5Replay : public ::testing::Test {
protected:
    // Extracts the lesson saved by Html5Lesson and opens pathAndQuery of it.
    TBrowserRun Open(const char *lesson, const QString &pathAndQuery, const TBrowserOptions &options)
    {
        // On failure the default run goes back with Finished false, so a test has to assert
        // Finished before it looks at pixels.
        QString error;
        if (!dir_.isValid() || !scrivo::zip::ExtractAll(LessonFile(lesson), dir_.path(), {}, error)) {
            ADD_FAILURE() << lesson << ": " << error.toStdString();
            return {};
        }
        server_ = std::make_unique<TReplayServer>(dir_.path());
        EXPECT_TRUE(server_->Listening());
        TBrowserRun run = RunBrowser(*server_, pathAndQuery, options);
        // EXPECT and not ASSERT, since the fatal macros return without a value and so can't be
        // used in a function that returns a run.
        EXPECT_TRUE(run.Finished) << run.Log.toStdString();
        return run;
    }

    // Declared before server_ so that it is destroyed after it: the server stops before the folder
    // it serves is removed. Both outlive Open, and tests use them afterwards for the scripts on
    // disk and the list of requests.
    QTemporaryDir dir_;
    std::unique_ptr<TReplayServer> server_;
};

// With jumpTime=0 the spy's clock and the recording's times agree, so an event at 2.5 s is checked
// by a pixel at 2480 and one at 2750. The rows at 5350 want page A as it was left, with the
// erasure and the move, and not as it was first drawn.
TEST_F(Html5Replay, EachObjectAppearsAtItsTimeAndPagesChangeAndComeBackAsTheyWere)
{
    // clang-format off
    const std::vector<TPixel> pixels = Join({
        {450, "bgCanvas", 20, 20, PageAColour, "page A"},
        {450, "canvas", 102, 100, kNothing, "red stroke before 0.5 s"},
        {700, "canvas", 102, 100, kRed, "red stroke begun"},
        {780, "canvas", 200, 100, kNothing, "red stroke not yet at x 200 (0.8 s)"},
        {980, "canvas", 150, 100, kRed, "red stroke"},
        {980, "canvas", 200, 100, kRed, "red stroke where it is cut later"},
        {980, "canvas", 105, 300, kNothing, "blue stroke before 1.0 s"},
        {1200, "canvas", 105, 300, QColor(0, 0, 255, 135), "blue stroke begun", 35},
        {1480, "canvas", 600, 160, kNothing, "rectangle before 1.5 s"},
        {1650, "canvas", 600, 160, kRectGreen, "rectangle"},
        {1980, "bgCanvas", 932, 424, PageAColour, "picture before 2.0 s"},
        {2150, "bgCanvas", 932, 424, PictureColour, "picture"},
        {2150, "bgCanvas", 20, 20, PageAColour, "page A beside the picture"},
        {2480, "canvas", 200, 100, kRed, "red stroke before the erasure"},
        {2750, "canvas", 200, 100, kNothing, "erased part of the red stroke"},
        {2750, "canvas", 150, 100, kRed, "red stroke beside the erasure"},
        {2980, "canvas", 600, 160, kRectGreen, "rectangle before its move"},
        {2980, "canvas", 600, 560, kNothing, "new place before the move"},
        {3150, "canvas", 600, 560, kRectGreen, "moved rectangle"},
        {3150, "canvas", 600, 160, kNothing, "old place of the moved rectangle"},
        {3150, "canvas", 200, 100, kNothing, "erasure after the move"},
        {3150, "canvas", 150, 100, kRed, "red stroke after the move"},
        {3480, "bgCanvas", 20, 20, PageAColour, "page A before the change"},
        {3650, "bgCanvas", 20, 20, PageBColour, "page B"},
        {3650, "bgCanvas", 932, 424, PageBColour, "page B without the picture"},
        {3650, "canvas", 150, 100, kNothing, "red stroke after the page change"},
        {3650, "canvas", 200, 300, kNothing, "blue stroke after the page change"},
        {3650, "canvas", 600, 560, kNothing, "rectangle after the page change"},
        {3980, "canvas", 102, 600, kNothing, "green stroke before 4.0 s"},
        {4200, "canvas", 102, 600, kStrokeGreen, "green stroke begun"},
        {4950, "canvas", 150, 600, kStrokeGreen, "green stroke"},
        {5350, "bgCanvas", 20, 20, PageAColour, "page A again"},
        {5350, "bgCanvas", 932, 424, PictureColour, "picture on page A again"},
        {5350, "canvas", 150, 600, kNothing, "green stroke of page B on page A"},
        {5350, "canvas", 150, 100, kRed, "red stroke on page A again"},
        {5350, "canvas", 200, 100, kNothing, "erasure on page A again"},
        {5350, "canvas", 600, 560, kRectGreen, "rectangle at its new place on page A again"},
        {5350, "canvas", 600, 160, kNothing, "old place of the rectangle on page A again"},
    }, {HalfBlue(1980), HalfBlue(3150), HalfBlue(5350)});
    // clang-format on
    TBrowserOptions o;
    // Past the last pixel time, 5350, so that the spy's run reaches that probe.
    o.EndMs = 5600;
    o.Probes = PixelProbes(pixels);
    o.Probes.push_back({100, "title", "return document.title;"});
    const TBrowserRun run = Open("lesson.vcn", "main.php?pause=false&jumpTime=0", o);
    ASSERT_TRUE(run.Finished);
    EXPECT_TRUE(run.Errors.isEmpty()) << run.Errors.join("\n").toStdString();
    EXPECT_EQ(run.Values["title"].toObject()["v"].toString().toStdString(), kOddTitle.toStdString());
    CheckPixels(run, pixels);
}

// Every syncMedia(t) line of the visit scripts, as numbers.
std::vector<int> SyncLines(const QString &folder)
{
    // Files come in the order of their names, where "10000.js" stands before "3500.js", so the
    // numbers are sorted at the end. Duplicates stay, which lets the caller compare how often a
    // time occurs as well as whether it does.
    std::vector<int> out;
    const QRegularExpression re(QStringLiteral("syncMedia\\((\\d+)\\)"));
    for (const QString &name : QDir(folder).entryList({"*.js"}, QDir::Files)) {
        QFile f(folder + "/" + name);
        f.open(QIODevice::ReadOnly);
        for (const auto &m : re.globalMatch(QString::fromUtf8(f.readAll())))
            out.push_back(m.captured(1).toInt());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Pixel times are recording times less 2000: the erasure at 2.5 s is due 500 ms after load and is
// checked at 480 and 750. What lies before the jump, such as the stroke of 0.5 s, must be there by
// 400.
TEST_F(Html5Replay, AJumpStartsWithWhatWentBeforeAndTellsTheAndroidHostItsTimes)
{
    // Times after load; the recording's time is 2000 ms more.
    // clang-format off
    const std::vector<TPixel> pixels = Join({
        {400, "canvas", 150, 100, kRed, "red stroke (0.5 s) at once"},
        {400, "canvas", 600, 160, kRectGreen, "rectangle (1.5 s) at once"},
        {480, "canvas", 200, 100, kRed, "red stroke before the erasure (2.5 s)"},
        {750, "canvas", 200, 100, kNothing, "erasure 0.5 s after the jump"},
        {1150, "canvas", 600, 560, kRectGreen, "rectangle moved 1 s after the jump"},
        {1650, "bgCanvas", 20, 20, PageBColour, "page B 1.5 s after the jump"},
    }, {HalfBlue(400)});
    // clang-format on
    TBrowserOptions o;
    o.EndMs = 4200;
    o.UserAgent = AndroidUserAgent();
    o.Probes = PixelProbes(pixels);
    const TBrowserRun run = Open("backslash.vcn", "main.php?pause=false&jumpTime=2000", o);
    ASSERT_TRUE(run.Finished);
    EXPECT_TRUE(run.Errors.isEmpty()) << run.Errors.join("\n").toStdString();
    CheckPixels(run, pixels);

    // 664 + jumpTime after one second, and every sync line of the scripts at its time after the jump.
    std::vector<int> heard;
    // Counts the messages with the value 664 + 2000, which is no sync line of the scripts; it is
    // kept out of `heard` so that the comparison at the end holds just the sync times.
    int firstLine = 0;
    for (const auto &[at, message] : run.HostMessages) {
        if (message == "2664") {
            ++firstLine;
            EXPECT_TRUE(at >= 1000 && at <= 1150) << "664 + jumpTime at " << at;
            continue;
        }
        // Times before the jump are due at once, later ones at their distance from it: 500 gives
        // max(0, -1500) = 0 and so 0 to 150 ms, while 3500 gives 1500 to 1650 ms.
        const int t = message.toInt();
        heard.push_back(t);
        EXPECT_TRUE(at >= std::max(0, t - 2000) && at <= std::max(0, t - 2000) + 150)
            << "syncMedia(" << t << ") at " << at;
    }
    EXPECT_EQ(firstLine, 1);
    const std::vector<int> lines = SyncLines(dir_.path());
    // Without this, a folder with no sync lines and a silent page would compare equal.
    EXPECT_FALSE(lines.empty());
    std::sort(heard.begin(), heard.end());
    // Both lists are sorted and keep duplicates, so a message that is lost, extra or sent twice
    // fails here even if its time was in range.
    EXPECT_EQ(heard, lines);
}

// Ten-point windows for the page's calcSpline() and the board's TSpline.
const std::vector<std::vector<TPoint>> kWindows = {
    {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}, {50, 0}, {60, 0}, {70, 0}, {80, 0}, {90, 0}},
    {{100, 100},
     {150, 80},
     {210, 95},
     {260, 140},
     {300, 210},
     {320, 290},
     {310, 370},
     {270, 430},
     {210, 470},
     {140, 480}},
    {{1200, 700}, {3, 5}, {640, 0}, {17, 799}, {1279, 400}, {5, 5}, {900, 12}, {44, 650}, {700, 700}, {1, 1}},
};

// Builds a function body that runs the page's own calcSpline() on each window and returns one [x,
// y] pair per window, in the order of kWindows.
QString SplineProbe()
{
    QStringList windows;
    for (const auto &w : kWindows) {
        QStringList xs, ys;
        for (const TPoint &p : w) {
            xs << QString::number(p.X);
            ys << QString::number(p.Y);
        }
        // One window as [[x...],[y...]], matching the page's separate arrays; the first becomes
        // [[0,10,...,90],[0,0,...,0]].
        windows << QStringLiteral("[[%1],[%2]]").arg(xs.join(','), ys.join(','));
    }
    // calcSpline() takes its input from the globals mp_x and mp_y, so they are saved and put back,
    // or the page would go on with test points. slice() hands over copies, which keeps `w` as
    // written.
    return QStringLiteral("var w = [%1]; var keepX = mp_x, keepY = mp_y, out = [];"
                          "for (var i = 0; i < w.length; i++) { mp_x = w[i][0].slice(); mp_y = w[i][1].slice();"
                          " var r = calcSpline(); out.push([r[0], r[1]]); }"
                          "mp_x = keepX; mp_y = keepY; return out;")
        .arg(windows.join(','));
}

// The jump time is exactly the rectangle's time, 1.5 s, which pins the limit as "at or before" and
// not "before".
TEST_F(Html5Replay, APausedJumpDrawsExactlyWhatLiesAtOrBeforeItAndSmoothsAsTheBoard)
{
    // clang-format off
    const std::vector<TPixel> pixels = Join({
        {2500, "bgCanvas", 20, 20, PageAColour, "page A"},
        {2500, "canvas", 200, 100, kRed, "red stroke (0.5 s)"},
        {2500, "canvas", 600, 160, kRectGreen, "rectangle at exactly the jump time"},
        {4000, "bgCanvas", 932, 424, PageAColour, "no picture (2.0 s)"},
        {4000, "canvas", 200, 100, kRed, "no erasure (2.5 s)"},
        {4000, "canvas", 600, 160, kRectGreen, "no move (3.0 s)"},
        {4000, "canvas", 600, 560, kNothing, "no move (3.0 s): new place empty"},
        {4000, "bgCanvas", 20, 20, PageAColour, "no page change (3.5 s)"},
    }, {HalfBlue(4000)});
    // clang-format on
    TBrowserOptions o;
    // Long enough to show that the pause holds: had the page played on, 4000 ms after load would
    // be 5.5 s of the recording, past the picture, the erasure, the move and the page change that
    // must be absent.
    o.EndMs = 4200;
    o.Probes = PixelProbes(pixels);
    o.Probes.push_back({50, "spline", SplineProbe()});
    const TBrowserRun run = Open("lesson.vcn", "main.php?pause=true&jumpTime=1500", o);
    ASSERT_TRUE(run.Finished);
    EXPECT_TRUE(run.Errors.isEmpty()) << run.Errors.join("\n").toStdString();
    CheckPixels(run, pixels);

    const QJsonArray got = run.Values["spline"].toObject()["v"].toArray();
    // The message prints the result in case it is text and not the expected array. The sizes must
    // agree before the loop indexes `got`.
    ASSERT_EQ(got.size(), qsizetype(kWindows.size())) << run.Values["spline"].toObject()["v"].toString().toStdString();
    for (size_t i = 0; i < kWindows.size(); ++i) {
        const auto &w = kWindows[i];
        // A new spline for each window, so no points are left over from the one before.
        TSpline board;
        board.Down_Pen(w[0].X, w[0].Y);
        // Each Move_Pen overwrites x and y, so after nine moves they hold the result for the full
        // ten points, the same input as calcSpline() had.
        float x = 0, y = 0;
        for (size_t k = 1; k < w.size(); ++k)
            board.Move_Pen(w[k].X, w[k].Y, x, y);  // the last call smooths exactly the window w
        // The board works in float and the page in JavaScript's doubles, hence a small tolerance
        // instead of equality.
        EXPECT_NEAR(got[qsizetype(i)].toArray()[0].toDouble(), x, 1e-3) << "window " << i;
        EXPECT_NEAR(got[qsizetype(i)].toArray()[1].toDouble(), y, 1e-3) << "window " << i;
    }
}

// The 404 answers must neither raise window errors nor stop the replay; a few pixels from both
// pages are enough to show that it ran through to the return to page A.
TEST_F(Html5Replay, TheIosPageReplaysWhileItsHostFilesAnswerNotFound)
{
    // clang-format off
    const std::vector<TPixel> pixels = {
        {1000, "canvas", 150, 100, kRed, "red stroke"},
        {1000, "bgCanvas", 20, 20, PageAColour, "page A"},
        {3650, "bgCanvas", 20, 20, PageBColour, "page B"},
        {3650, "canvas", 150, 100, kNothing, "red stroke after the page change"},
        {5350, "canvas", 600, 560, kRectGreen, "rectangle at its new place on page A again"},
    };
    // clang-format on
    TBrowserOptions o;
    o.EndMs = 5600;
    o.Probes = PixelProbes(pixels);
    const TBrowserRun run = Open("lesson.vcn", "main_ios.html?pause=false&jumpTime=0", o);
    ASSERT_TRUE(run.Finished);
    EXPECT_TRUE(run.Errors.isEmpty()) << run.Errors.join("\n").toStdString();
    CheckPixels(run, pixels);
    // Shows that the page did ask for these files and was refused. Otherwise the absence of errors
    // would say nothing about missing files.
    const QStringList requests = server_->Requests();
    for (const char *file : {"/range.css", "/h5utils.js", "/jquery.min.js", "/jquery.jswipe-0.1.2.js"})
        EXPECT_TRUE(requests.contains(QStringLiteral("404 ") + file))
            << file << ": " << requests.join(", ").toStdString();
}

}  // namespace
