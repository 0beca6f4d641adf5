// A contents archive saved by the program carries its HTML5 replay: both
// pages and the visit scripts at its root, and every "./name" they load is
// a member beside them.
#include <QRegularExpression>
#include <QUrl>
#include <gtest/gtest.h>

#include "tests/common/archive_members.h"
#include "tests/canvas/canvas_fixture.h"
#include "tests/canvas/html5_fixture.h"

namespace {

using namespace canvastest;
using namespace testzip;

class Html5Archive : public ShownBoard {
protected:
    void SetUp() override
    {
        ShownBoard::SetUp();
        NoLogoNorBackground();
        QDir().mkpath(home + "/Lessons");
    }
};

TEST_F(Html5Archive, TheSavedLessonHoldsBothPagesAndTheScriptsWithEveryNameTheyUse)
{
    html5test::TLesson lesson;
    html5test::TLessonOptions options;
    options.PictureName = QString::fromUtf8("Bild \"1\" ä.png");
    ASSERT_TRUE(html5test::SaveLesson(c, home + "/Lessons/two pages.vcn", lesson, options));
    const auto members = ArchiveMembers(lesson.Archive);
    for (const QString &name :
         {QStringLiteral("main.php"), QStringLiteral("main_ios.html"), QStringLiteral("0.js"),
          QStringLiteral("3500.js"), QStringLiteral("5000.js"), lesson.PageA, lesson.PageB, lesson.Picture})
        EXPECT_TRUE(members.count(name)) << name.toStdString();
    const QString php = QString::fromUtf8(members.at("main.php"));
    EXPECT_TRUE(php.contains("var noteChangeTime = new Array(0, 3490, 4990);"));
    EXPECT_TRUE(php.contains("var noteChangePage = new Array( \"./0.js\", \"./3500.js\", \"./5000.js\");"));
    EXPECT_TRUE(php.contains("<title>Two pages</title>"));

    // Every relative name of the pages and scripts is a member.
    const QRegularExpression relative(QStringLiteral("\"\\./([^\"]*)\""));
    int used = 0;
    for (const auto &[name, data] : members) {
        if (!name.endsWith(".js") && !name.endsWith(".php") && !name.endsWith(".html"))
            continue;
        for (const auto &m : relative.globalMatch(QString::fromUtf8(data))) {
            const QString member = QUrl::fromPercentEncoding(m.captured(1).toUtf8());
            EXPECT_TRUE(members.count(member)) << name.toStdString() << " uses " << member.toStdString();
            ++used;
        }
    }
    EXPECT_GT(used, 8);

    // The events at their times, each visit in its own script.
    const QString first = QString::fromUtf8(members.at("0.js"));
    for (const char *line :
         {"setTimeout(\"free_500()\", calcTime(500 - bt));",
          "setCanvas(context, -1, 0.5, \"round\",\"round\",\"10\",\"#0000FF\"); ",
          "setTimeout(\"rect_1500()\", calcTime(1500 - bt));", "setTimeout(\"image_2000()\", calcTime(2000 - bt));",
          "setTimeout(\"eraserDown_2500(200, 60)\", calcTime(2500 - bt));",
          "setTimeout(\"modify_3000(-1)\", calcTime(3000 - bt));",
          "drawShape(mdContext, -1, \"rect\", 0.00, 1, 0, 3, \"#00A000\", 600, 500, 200, 120, 0, 0);"})
        EXPECT_TRUE(first.contains(QLatin1String(line))) << line;
    const QString second = QString::fromUtf8(members.at("3500.js"));
    EXPECT_TRUE(second.contains("function changeNote_3500(time) {"));
    EXPECT_TRUE(second.contains(QStringLiteral("changeNote(bgContext, -1, \"./%1\");")
                                    .arg(QString::fromLatin1(QUrl::toPercentEncoding(lesson.PageB)))));
    EXPECT_TRUE(second.contains("setTimeout(\"free_4000()\", calcTime(4000 - bt));"));
    // The revisit draws page A as it was: the rectangle at its new place.
    const QString third = QString::fromUtf8(members.at("5000.js"));
    EXPECT_TRUE(
        third.contains("drawShape(mdContext, -1, \"rect\", 0.00, 1, 0, 3, \"#00A000\", 600, 500, 200, 120, 0, 0);"));
    EXPECT_FALSE(third.contains("600, 100, 200, 120"));
}

}  // namespace
