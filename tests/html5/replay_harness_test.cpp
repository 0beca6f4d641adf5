// The browser harness itself, on a hand-made page: ".php" arrives as an HTML
// page (not a download), a missing file is a 404, a name with quotes,
// backslashes and "<?php" is found by its percent-encoded path, canvas pixels
// are read at chosen times of the spy's clock, and script errors of the page are
// reported. So a replay test that finds no error has really looked.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tests/html5/replay_browser.h"

namespace {

using namespace html5test;

const char *kPage = R"(<html>
<head><title>t</title></head>
<body><canvas id="canvas" width="40" height="30"></canvas></body>
</html>
<script language="javascript">
var context = document.getElementById("canvas").getContext("2d");
setTimeout(function(){ context.fillStyle = "#FF0000"; context.fillRect(10, 10, 5, 5); }, 1000);
var img = new Image();
img.onload = function(){ context.drawImage(img, 0, 0); };
img.src = "./" + encodeURIComponent("a\"b\\<?php x ?>.png");
var s = document.createElement("script");
s.src = "/range.css.js";
document.head.appendChild(s);
setTimeout(function(){ notDefinedAnywhere(); }, 1500);
</script>
<script>notDefinedAtLoad();</script>
)";

TEST(ReplayHarness, ServesPhpAsPageReadsCanvasesAtChosenTimesAndReportsErrors)
{
    QTemporaryDir dir;
    QFile page(dir.filePath("main.php"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write(kPage);
    page.close();
    QImage dot(2, 2, QImage::Format_ARGB32);
    dot.fill(QColor(0, 0, 255));
    ASSERT_TRUE(dot.save(dir.filePath("a\"b\\<?php x ?>.png"), "PNG"));

    TReplayServer server(dir.path());
    ASSERT_TRUE(server.Listening());
    TBrowserOptions o;
    o.EndMs = 3000;
    o.Probes = {{900, "before"}, {1100, "after"}, {1200, "type", "return document.contentType;"}};
    const TBrowserRun run = RunBrowser(server, "main.php?pause=false", o);
    ASSERT_TRUE(run.Finished) << run.Log.toStdString();

    EXPECT_EQ(run.Values["type"].toObject()["v"].toString(), "text/html");
    const QImage before = run.Layer("before", "canvas"), after = run.Layer("after", "canvas");
    ASSERT_EQ(before.size(), QSize(40, 30));
    EXPECT_EQ(before.pixelColor(12, 12).alpha(), 0);
    EXPECT_EQ(after.pixelColor(12, 12), QColor(255, 0, 0));
    EXPECT_EQ(after.pixelColor(1, 1), QColor(0, 0, 255)) << "the picture with the odd name was served";

    ASSERT_EQ(run.Errors.size(), 2) << run.Errors.join("\n").toStdString();
    EXPECT_TRUE(run.Errors[0].contains("notDefinedAtLoad"));
    EXPECT_TRUE(run.Errors[1].contains("notDefinedAnywhere"));
    EXPECT_TRUE(server.Requests().contains("404 /range.css.js")) << server.Requests().join(", ").toStdString();
}

}  // namespace
