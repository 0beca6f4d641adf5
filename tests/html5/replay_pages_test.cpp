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
const QColor kNothing(0, 0, 0, 0);

bool Near(const QColor &a, const QColor &b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

std::string Describe(const QColor &c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha()).toStdString();
}

// One pixel of one canvas at one probe. Page pictures are JPEG: a wider tolerance.
struct TPixel {
    const char *Probe;
    const char *Canvas;
    int X;
    int Y;
    QColor Want;
    const char *What;
};

void CheckPixels(const TBrowserRun &run, const std::vector<TPixel> &pixels)
{
    for (const TPixel &p : pixels) {
        const QImage img = run.Layer(p.Probe, p.Canvas);
        ASSERT_FALSE(img.isNull()) << p.Probe << " " << p.Canvas;
        const QColor got = img.pixelColor(p.X, p.Y);
        const int tolerance = QString(p.Canvas) == "bgCanvas" ? 12 : 8;
        EXPECT_TRUE(Near(got, p.Want, tolerance)) << p.What << " at " << p.Probe << " (" << p.X << "," << p.Y << ") on "
                                                  << p.Canvas << ": " << Describe(got) << ", want " << Describe(p.Want);
    }
}

// Alpha along the translucent blue stroke (x 120 .. 280 on y 300), blue throughout.
void CheckHalfAlpha(const TBrowserRun &run, const char *probe)
{
    const QImage img = run.Layer(probe, "canvas");
    ASSERT_FALSE(img.isNull());
    for (int x = 120; x <= 280; x += 10) {
        const QColor c = img.pixelColor(x, 300);
        EXPECT_TRUE(c.alpha() >= 100 && c.alpha() <= 170 && c.blue() > 200 && c.red() < 40)
            << "blue stroke at " << probe << " x " << x << ": " << Describe(c);
    }
}

std::vector<TProbe> Shots(std::initializer_list<int> times)
{
    std::vector<TProbe> out;
    for (const int t : times)
        out.push_back({t, QString::number(t), QStringLiteral("return shot();")});
    return out;
}

class Html5Replay : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        QString error;
        ASSERT_TRUE(scrivo::zip::ExtractAll(LessonFile(), dir_.path(), {}, error))
            << "the lesson saved by Html5Lesson: " << error.toStdString();
        server_ = std::make_unique<TReplayServer>(dir_.path());
        ASSERT_TRUE(server_->Listening());
    }

    TBrowserRun Open(const QString &pathAndQuery, const TBrowserOptions &options)
    {
        TBrowserRun run = RunBrowser(*server_, pathAndQuery, options);
        EXPECT_TRUE(run.Finished) << run.Log.toStdString();
        return run;
    }

    QTemporaryDir dir_;
    std::unique_ptr<TReplayServer> server_;
};

TEST_F(Html5Replay, EachObjectAppearsAtItsTimeAndPagesChangeAndComeBackAsTheyWere)
{
    TBrowserOptions o;
    o.BudgetMs = 5600;
    o.Probes = Shots(
        {450, 620, 950, 1120, 1450, 1550, 1950, 2050, 2450, 2700, 2950, 3050, 3450, 3550, 3950, 4120, 4950, 5300});
    o.Probes.push_back({100, "title", "return document.title;"});
    const TBrowserRun run = Open("main.php?pause=false&jumpTime=0", o);
    ASSERT_TRUE(run.Finished);
    EXPECT_TRUE(run.Errors.isEmpty()) << run.Errors.join("\n").toStdString();
    EXPECT_EQ(run.Values["title"].toObject()["v"].toString(), kOddTitle);

    // clang-format off
    CheckPixels(run, {
        {"450", "bgCanvas", 20, 20, PageAColour, "page A"},
        {"450", "canvas", 102, 100, kNothing, "red stroke before 0.5 s"},
        {"620", "canvas", 102, 100, kRed, "red stroke begun"},
        {"620", "canvas", 150, 100, kNothing, "red stroke not yet at x 150"},
        {"950", "canvas", 150, 100, kRed, "red stroke"},
        {"950", "canvas", 200, 100, kRed, "red stroke at the later cut"},
        {"950", "canvas", 105, 300, kNothing, "blue stroke before 1.0 s"},
        {"1120", "canvas", 105, 300, QColor(0, 0, 255, 128), "blue stroke begun"},
        {"1450", "canvas", 600, 160, kNothing, "rectangle before 1.5 s"},
        {"1550", "canvas", 600, 160, kRectGreen, "rectangle"},
        {"1950", "bgCanvas", 932, 424, PageAColour, "picture before 2.0 s"},
        {"2050", "bgCanvas", 932, 424, PictureColour, "picture"},
        {"2450", "canvas", 200, 100, kRed, "red stroke before the erasure"},
        {"2700", "canvas", 200, 100, kNothing, "erased part of the red stroke"},
        {"2700", "canvas", 150, 100, kRed, "red stroke beside the erasure"},
        {"2950", "canvas", 600, 160, kRectGreen, "rectangle before its move"},
        {"2950", "canvas", 600, 560, kNothing, "new place before the move"},
        {"3050", "canvas", 600, 560, kRectGreen, "moved rectangle"},
        {"3050", "canvas", 600, 160, kNothing, "old place of the moved rectangle"},
        {"3050", "canvas", 200, 100, kNothing, "erasure after the move"},
        {"3050", "canvas", 150, 100, kRed, "red stroke after the move"},
        {"3450", "bgCanvas", 20, 20, PageAColour, "page A before the change"},
        {"3550", "bgCanvas", 20, 20, PageBColour, "page B"},
        {"3550", "bgCanvas", 932, 424, PageBColour, "page B without the picture"},
        {"3550", "canvas", 150, 100, kNothing, "red stroke after the page change"},
        {"3550", "canvas", 200, 300, kNothing, "blue stroke after the page change"},
        {"3550", "canvas", 600, 560, kNothing, "rectangle after the page change"},
        {"3950", "canvas", 102, 600, kNothing, "green stroke before 4.0 s"},
        {"4120", "canvas", 102, 600, kStrokeGreen, "green stroke begun"},
        {"4950", "canvas", 150, 600, kStrokeGreen, "green stroke"},
        {"5300", "bgCanvas", 20, 20, PageAColour, "page A again"},
        {"5300", "bgCanvas", 932, 424, PictureColour, "picture on page A again"},
        {"5300", "canvas", 150, 600, kNothing, "green stroke of page B on page A"},
        {"5300", "canvas", 150, 100, kRed, "red stroke on page A again"},
        {"5300", "canvas", 200, 100, kNothing, "erasure on page A again"},
        {"5300", "canvas", 600, 560, kRectGreen, "rectangle at its new place on page A again"},
        {"5300", "canvas", 600, 160, kNothing, "old place of the rectangle on page A again"},
    });
    // clang-format on
    CheckHalfAlpha(run, "1450");
    CheckHalfAlpha(run, "3450");
    CheckHalfAlpha(run, "5300");
}

// Every syncMedia(t) line of the visit scripts, as numbers.
std::vector<int> SyncLines(const QString &folder)
{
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

TEST_F(Html5Replay, AJumpStartsWithWhatWentBeforeAndTellsTheAndroidHostItsTimes)
{
    TBrowserOptions o;
    o.BudgetMs = 4200;
    o.UserAgent = AndroidUserAgent();
    o.Probes = Shots({300, 700, 1100, 1600});
    const TBrowserRun run = Open("main.php?pause=false&jumpTime=2000", o);
    ASSERT_TRUE(run.Finished);
    EXPECT_TRUE(run.Errors.isEmpty()) << run.Errors.join("\n").toStdString();

    // clang-format off
    CheckPixels(run, {
        {"300", "canvas", 150, 100, kRed, "red stroke (0.5 s) at once"},
        {"300", "canvas", 200, 100, kRed, "red stroke before the erasure (2.5 s)"},
        {"300", "canvas", 600, 160, kRectGreen, "rectangle (1.5 s) at once"},
        {"300", "bgCanvas", 932, 424, PictureColour, "picture (2.0 s) at once"},
        {"700", "canvas", 200, 100, kNothing, "erasure 0.5 s after the jump"},
        {"1100", "canvas", 600, 560, kRectGreen, "rectangle moved 1 s after the jump"},
        {"1600", "bgCanvas", 20, 20, PageBColour, "page B 1.5 s after the jump"},
    });
    // clang-format on
    CheckHalfAlpha(run, "300");

    // 664 + jumpTime after one second, then every sync line at its time after the jump.
    ASSERT_FALSE(run.HostMessages.isEmpty());
    EXPECT_EQ(run.HostMessages[0].second, "2664");
    EXPECT_NEAR(run.HostMessages[0].first, 1000, 60);
    const std::vector<int> lines = SyncLines(dir_.path());
    EXPECT_FALSE(lines.empty());
    std::vector<int> heard;
    for (qsizetype i = 1; i < run.HostMessages.size(); ++i) {
        const int t = run.HostMessages[i].second.toInt();
        heard.push_back(t);
        EXPECT_NEAR(run.HostMessages[i].first, std::max(0, t - 2000), 60) << "syncMedia(" << t << ")";
    }
    std::sort(heard.begin(), heard.end());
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

QString SplineProbe()
{
    QStringList windows;
    for (const auto &w : kWindows) {
        QStringList xs, ys;
        for (const TPoint &p : w) {
            xs << QString::number(p.X);
            ys << QString::number(p.Y);
        }
        windows << QStringLiteral("[[%1],[%2]]").arg(xs.join(','), ys.join(','));
    }
    return QStringLiteral("var w = [%1]; var keepX = mp_x, keepY = mp_y, out = [];"
                          "for (var i = 0; i < w.length; i++) { mp_x = w[i][0].slice(); mp_y = w[i][1].slice();"
                          " var r = calcSpline(); out.push([r[0], r[1]]); }"
                          "mp_x = keepX; mp_y = keepY; return out;")
        .arg(windows.join(','));
}

TEST_F(Html5Replay, APausedJumpDrawsExactlyWhatLiesAtOrBeforeItAndSmoothsAsTheBoard)
{
    TBrowserOptions o;
    o.BudgetMs = 4200;
    o.Probes = Shots({2500, 4000});
    o.Probes.push_back({50, "spline", SplineProbe()});
    const TBrowserRun run = Open("main.php?pause=true&jumpTime=1500", o);
    ASSERT_TRUE(run.Finished);
    EXPECT_TRUE(run.Errors.isEmpty()) << run.Errors.join("\n").toStdString();

    // clang-format off
    CheckPixels(run, {
        {"2500", "bgCanvas", 20, 20, PageAColour, "page A"},
        {"2500", "canvas", 200, 100, kRed, "red stroke (0.5 s)"},
        {"2500", "canvas", 600, 160, kRectGreen, "rectangle at exactly the jump time"},
        {"4000", "bgCanvas", 932, 424, PageAColour, "no picture (2.0 s)"},
        {"4000", "canvas", 200, 100, kRed, "no erasure (2.5 s)"},
        {"4000", "canvas", 600, 160, kRectGreen, "no move (3.0 s)"},
        {"4000", "canvas", 600, 560, kNothing, "no move (3.0 s): new place empty"},
        {"4000", "bgCanvas", 20, 20, PageAColour, "no page change (3.5 s)"},
    });
    // clang-format on
    CheckHalfAlpha(run, "4000");

    const QJsonArray got = run.Values["spline"].toObject()["v"].toArray();
    ASSERT_EQ(got.size(), qsizetype(kWindows.size())) << run.Values["spline"].toObject()["v"].toString().toStdString();
    for (size_t i = 0; i < kWindows.size(); ++i) {
        const auto &w = kWindows[i];
        TSpline board;
        board.Down_Pen(w[0].X, w[0].Y);
        float x = 0, y = 0;
        for (size_t k = 1; k < w.size(); ++k)
            board.Move_Pen(w[k].X, w[k].Y, x, y);  // the last call smooths exactly the window w
        EXPECT_NEAR(got[qsizetype(i)].toArray()[0].toDouble(), x, 1e-3) << "window " << i;
        EXPECT_NEAR(got[qsizetype(i)].toArray()[1].toDouble(), y, 1e-3) << "window " << i;
    }
}

TEST_F(Html5Replay, TheIosPageReplaysWhileItsHostFilesAnswerNotFound)
{
    TBrowserOptions o;
    o.BudgetMs = 5600;
    o.Probes = Shots({950, 3550, 5300});
    const TBrowserRun run = Open("main_ios.html?pause=false&jumpTime=0", o);
    ASSERT_TRUE(run.Finished);
    for (const QString &e : run.Errors)
        ADD_FAILURE() << "window error: " << e.toStdString();

    // clang-format off
    CheckPixels(run, {
        {"950", "canvas", 150, 100, kRed, "red stroke"},
        {"950", "bgCanvas", 20, 20, PageAColour, "page A"},
        {"3550", "bgCanvas", 20, 20, PageBColour, "page B"},
        {"3550", "canvas", 150, 100, kNothing, "red stroke after the page change"},
        {"5300", "canvas", 600, 560, kRectGreen, "rectangle at its new place on page A again"},
    });
    // clang-format on
    const QStringList requests = server_->Requests();
    for (const char *file : {"/range.css", "/h5utils.js", "/jquery.min.js", "/jquery.jswipe-0.1.2.js"})
        EXPECT_TRUE(requests.contains(QStringLiteral("404 ") + file))
            << file << ": " << requests.join(", ").toStdString();
}

}  // namespace
