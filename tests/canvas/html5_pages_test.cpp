// The HTML5 replay files as written into a folder: one script per page
// visit named by its page time, the page lists, slot 0 only, the two pages'
// text (UTF-8, CR LF, escaped names) and a write failure.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "canvas/canvas.h"
#include "foundation/types.h"
#include "platform/codepage.h"

namespace {

// A file that cannot be opened reads as empty, so a missing script shows up as a failed comparison
// in the caller and not as a crash here.
QByteArray Bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The lines of a file that ends every line with CR LF (fails otherwise).
QStringList Lines(const QString &path)
{
    const QByteArray b = Bytes(path);
    EXPECT_TRUE(b.endsWith("\r\n")) << path.toStdString();
    // EF BB BF is the UTF-8 byte order mark; sent ahead of a page's first tag it would count as
    // output.
    EXPECT_FALSE(b.startsWith("\xEF\xBB\xBF"));
    // Splitting "a CR LF b CR LF" gives "a", "b" and an empty piece after the last line end; that
    // piece is dropped, so the list holds just the real lines.
    QStringList out = QString::fromUtf8(b).split(QStringLiteral("\r\n"));
    out.removeLast();
    // A bare LF would survive the split on CR LF and stay inside a line, which is how mixed line
    // ends are caught.
    for (const QString &l : out)
        EXPECT_FALSE(l.contains(QLatin1Char('\n'))) << l.toStdString();
    return out;
}

// Finds the first line with that beginning. With no such line the result is empty and the
// comparison with the full text fails, so callers need no check of their own.
QString ListLine(const QStringList &page, const QString &start)
{
    for (const QString &l : page)
        if (l.startsWith(start))
            return l;
    return {};
}

// Builds a recording straight in the global event lists, without a board window, then lets the
// static MakeHtml5 turn it into files. The lists outlive a test, so they are emptied both before
// and after; otherwise one test's events would appear in the next one's scripts.
class Html5Pages : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearSlotLists();
        StrDataList.clear();
        // The closing slash matters: file names are appended to dir directly, as in dir + "0.js".
        dir = tmp.path() + QLatin1Char('/');
    }
    void TearDown() override
    {
        ClearSlotLists();
        StrDataList.clear();
    }
    TEventMaster *Master(TEventKind kind, float t, int slot = 0, const std::string &note = "pageA.bmp")
    {
        return NewEventMaster(slot, kind, t, note, 1, 0, 0);
    }
    void Rect(float t, int slot = 0)
    {
        TEventMaster *em = Master(ekRect, t, slot);
        auto ed = std::make_unique<TEventDetail>();
        // The shared EventID is what ties a detail to its master; without it the rectangle would
        // have an event but no shape of its own.
        ed->EventID = em->EventID;
        // Bounds {1, 2, 3, 4} and pen width 2 come back in the script as 2, "#000000", 1, 2, 3, 4,
        // so a swapped argument would be seen.
        ed->OriginRF = ed->BoundRF = {1, 2, 3, 4};
        ed->PenWidth = 2;
        EDList[size_t(slot)].Add(std::move(ed));
    }
    QStringList Files() const { return QDir(dir).entryList(QDir::Files, QDir::Name); }
    // For tests that expect success: the error text is dropped and only the result returned. The
    // 800 x 600 given here reappears as the canvas size in the pages.
    bool Make(const QString &title = QStringLiteral("Lesson"))
    {
        QString error;
        return TfrmCanvas::MakeHtml5(dir, 800, 600, title, error);
    }

    // A new folder for each test, deleted with the fixture, so Files() lists only what that test
    // wrote.
    QTemporaryDir tmp;
    QString dir;
};

TEST_F(Html5Pages, WithoutPageEventsOneScriptForTimeZeroAndEmptyListsOfSlotZeroOnly)
{
    Rect(-1.0f);  // before the recording: left out
    Rect(0.5f);
    Rect(0.75f, 3);  // another slot: left out
    // A select event falls within the recording but draws nothing; the four-line script expected
    // below has no trace of it.
    Master(ekSelect, 0.8f);
    ASSERT_TRUE(Make());
    EXPECT_EQ(Files(), (QStringList{"0.js", "main.php", "main_ios.html"}));
    EXPECT_EQ(Lines(dir + "0.js"),
              (QStringList{"setTimeout(function(){syncMedia( parseInt(jumpTime) + 664  );},1000);",
                           "setTimeout(\"rect_500()\", calcTime(500 - bt));", "function rect_500() {",
                           "drawShape(context, -1, \"rect\", 0, 1, 0, 2, \"#000000\", 1, 2, 3, 4, 0, 0); }"}));
    for (const QString &page : {QStringLiteral("main.php"), QStringLiteral("main_ios.html")}) {
        const QStringList html = Lines(dir + page);
        EXPECT_EQ(ListLine(html, "var noteChangeTime"), "var noteChangeTime = new Array();");
        EXPECT_EQ(ListLine(html, "var noteChangePage"), "var noteChangePage = new Array();");
        EXPECT_EQ(html.mid(html.size() - 2), (QStringList{"", "</script>"}));
    }
}

TEST_F(Html5Pages, APageEventAtTwoTenthsStartsItsVisitTenMillisecondsEarly)
{
    Master(ekNoteChange, 0.2f);
    // As a float 0.29 is stored as about 0.28999999, so cutting to whole milliseconds gives 289,
    // not 290; the function name and its start time must use the same number.
    Rect(0.29f);
    ASSERT_TRUE(Make());
    EXPECT_EQ(Files(), (QStringList{"200.js", "main.php", "main_ios.html"}));
    const QStringList js = Lines(dir + "200.js");
    EXPECT_EQ(js.mid(0, 3),
              (QStringList{"setTimeout(function(){syncMedia( parseInt(jumpTime) + 664  );},1000);",
                           "setTimeout(function(){ changeNote_200(calcTime(200 - bt)); }, calcTime(200 - bt));",
                           "setTimeout(\"rect_289()\", calcTime(289 - bt));"}));
    EXPECT_TRUE(js.contains("function changeNote_200(time) {"));
    const QStringList html = Lines(dir + "main.php");
    // The list holds 200 - 10 = 190, while the script's name and its own timers keep 200.
    EXPECT_EQ(ListLine(html, "var noteChangeTime"), "var noteChangeTime = new Array(190);");
    EXPECT_EQ(ListLine(html, "var noteChangePage"), "var noteChangePage = new Array( \"./200.js\");");
}

TEST_F(Html5Pages, EveryVisitHasItsOwnScriptListedOnceEvenWithoutDrawingOrAtOneTime)
{
    // Although it comes first, this rectangle does not get the plain name: the two page events at
    // time 0 take 0.js and 0_1.js, and it is left with 0_2.js.
    Rect(0.0f);  // before any page event: a script of its own that no list names
    Master(ekStartRec, 0.0f);
    Master(ekNoteChange, 0.0f, 0, "pageB.bmp");
    Rect(0.5f);
    Master(ekNoteChange, 1.0f);  // nothing drawn in this visit
    // 1.0004 s is also 1000 ms, so this visit collides with the one before and needs the suffix
    // _1.
    Master(ekNoteChange, 1.0004f, 0, "pageB.bmp");
    Master(ekEndRec, 1.5f);
    Rect(2.0f, 1);
    ASSERT_TRUE(Make());
    EXPECT_EQ(Files(), (QStringList{"0.js", "0_1.js", "0_2.js", "1000.js", "1000_1.js", "main.php", "main_ios.html"}));
    const QStringList html = Lines(dir + "main.php");
    // Ten milliseconds early would be -10 for the visits at 0, so they stay at 0; both visits at
    // 1000 become 990.
    EXPECT_EQ(ListLine(html, "var noteChangeTime"), "var noteChangeTime = new Array(0, 0, 990, 990);");
    EXPECT_EQ(ListLine(html, "var noteChangePage"),
              "var noteChangePage = new Array( \"./0.js\", \"./0_1.js\", \"./1000.js\", \"./1000_1.js\");");
    EXPECT_TRUE(Lines(dir + "0_2.js").contains("function rect_0() {"));
    EXPECT_TRUE(Lines(dir + "0_1.js").contains("function rect_500() {"));
    const QStringList visit = Lines(dir + "1000.js");
    EXPECT_TRUE(visit.contains("changeNote(bgContext, -1, \"./pageA.jpg\");"));
    EXPECT_TRUE(Lines(dir + "1000_1.js").contains("changeNote(bgContext, -1, \"./pageB.jpg\");"));
    // Every page function has its own name in the whole run.
    QStringList names;
    for (const QString &f : Files())
        for (const QString &l : Lines(dir + f))
            if (l.startsWith("function changeNote_"))
                names << l;
    // One start and three note changes make four functions. In JavaScript a second global function
    // of the same name replaces the first, so a repeated name would make one visit show another's
    // page.
    EXPECT_EQ(names.size(), 4);
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 4);
}

TEST_F(Html5Pages, ThePagesAreUtf8WithEscapedNamesAndTheirFixedParts)
{
    StrDataList = {QString::fromUtf8("a\"b\\<?php x ?>.png")};
    // Page names are held in the ANSI code page, unlike the picture names in StrDataList; the
    // script must still carry the UTF-8 bytes, so the umlaut becomes %C3%84 below.
    const std::string note = scrivo::cp::ToAnsi(QString::fromUtf8("Ärger<?x.bmp"));
    Master(ekStartRec, 0.0f, 0, note);
    TEventMaster *pic = Master(ekImage, 0.1f, 0, note);
    // An index into StrDataList, here the name full of quotes, a backslash and PHP marks.
    pic->StrData = 0;
    auto ed = std::make_unique<TEventDetail>();
    ed->EventID = pic->EventID;
    EDList[0].Add(std::move(ed));
    ASSERT_TRUE(Make(QString::fromUtf8("Kräfte </title><?php echo 1; ?>")));
    const QStringList html = Lines(dir + "main.php");
    EXPECT_EQ(html.mid(0, 7),
              (QStringList{
                  "<html>", "<head>",
                  "<meta name=\"viewport\" http-equiv=\"Content-Type\" content = \"text/html; charset=utf-8\"/>",
                  QString::fromUtf8("<title>Kräfte &lt;/title&gt;&lt;?php echo 1; ?&gt;</title>"), "</head>", "<body>",
                  "\t<div id=\"canvasesdiv\" style=\"position: absolute; left: 0px; top: 0px; width: 800px; "
                  "height: 600px\">"}));
    EXPECT_EQ(html[7],
              "\t\t<canvas id=\"bgCanvas\" style=\"z-index: 0; position: absolute; left: 0px; top: 0px;\" "
              "width=\"800px\" height=\"600px\"> </canvas>");
    EXPECT_EQ(html[9],
              "\t\t<canvas id=\"mdCanvas\" style=\"z-index: 2; position: absolute; left: 0px; top: 0px;\" "
              "width=\"800px\" height=\"600px\"> </canvas>");
    EXPECT_EQ(html.mid(10, 4), (QStringList{"\t</div>", "</body>", "</html>", "<script language=\"javascript\">"}));
    const QStringList ios = Lines(dir + "main_ios.html");
    EXPECT_EQ(ios[0], "<!DOCTYPE html>");
    EXPECT_TRUE(ios.join('\n').contains("<video src=\"$Video.mp4\" height=\"285\" width=\"380\" autoplay "
                                        "webkit-playsinline>"));
    EXPECT_EQ(ios.join('\n').count("function Request("), 1);
    EXPECT_EQ(ios.join('\n').count("function distanceOfTwoPoints("), 0);
    EXPECT_EQ(html.join('\n').count("function Request("), 1);
    // Nothing from outside can open a processing instruction or end the script block.
    for (const QString &f : Files()) {
        const QString text = QString::fromUtf8(Bytes(dir + f));
        EXPECT_FALSE(text.contains("<?")) << f.toStdString();
        // A script file may hold no closing tag at all; in a page the closing tags must match the
        // opening ones, so an extra one from a title or name would upset the count.
        EXPECT_EQ(text.count("</script>", Qt::CaseInsensitive), f.endsWith(".js") ? 0 : text.count("<script"))
            << f.toStdString();
    }
    const QStringList js = Lines(dir + "0.js");
    // The quote, backslash, angle brackets, question marks and spaces are percent-encoded, so the
    // name can neither end the JavaScript string nor form a PHP tag.
    EXPECT_TRUE(js.contains("drawImage(bgContext, -1, 0, 0, 0, 0, 0, \"./a%22b%5C%3C%3Fphp%20x%20%3F%3E.png\"); }"));
    EXPECT_TRUE(js.contains("changeNote(bgContext, -1, \"./%C3%84rger%3C%3Fx.jpg\");"));
}

TEST_F(Html5Pages, AFolderThatCannotBeWrittenFailsWithItsName)
{
    Master(ekStartRec, 0.0f);
    QString error;
    // The subfolder was never made, and the export is expected to fail and not to create it.
    EXPECT_FALSE(TfrmCanvas::MakeHtml5(dir + "missing/", 800, 600, "x", error));
    EXPECT_TRUE(error.contains("missing")) << error.toStdString();
}

}  // namespace
