// Saves the two-page lesson with the program into the build tree, once per
// test run, for the browser tests (ctest runs this first: it sets up their
// fixture). It needs the board on the X display; the browser tests do not.
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "tests/canvas/canvas_fixture.h"
#include "tests/canvas/html5_fixture.h"
#include "tests/html5/lesson_file.h"

namespace {

TEST(Html5Lesson, TheProgramSavesTheTwoPageLessonWithOddNames)
{
    canvastest::PrepareHome({});
    TfrmCanvas *board = canvastest::StartBoard();
    Info.LogoFile.clear();
    Info.BGFile.clear();
    const QString path = html5test::LessonFile();
    QDir().mkpath(QFileInfo(path).path());
    QFile::remove(path);
    html5test::TLesson lesson;
    html5test::TLessonOptions options;
    options.PictureName = html5test::kOddPictureName;
    options.Title = html5test::kOddTitle;
    EXPECT_TRUE(html5test::SaveLesson(board, path, lesson, options));
    EXPECT_TRUE(QFileInfo(path).size() > 0);
    canvastest::DestroyForms();
}

}  // namespace
