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
    for (const auto &[file, picture] : {std::pair{"lesson.vcn", html5test::kOddPictureName},
                                        std::pair{"backslash.vcn", html5test::kBackslashPictureName}}) {
        const QString path = html5test::LessonFile(file);
        QDir().mkpath(QFileInfo(path).path());
        QFile::remove(path);
        html5test::TLesson lesson;
        html5test::TLessonOptions options;
        options.PictureName = picture;
        options.Title = html5test::kOddTitle;
        EXPECT_TRUE(html5test::SaveLesson(board, path, lesson, options)) << file;
        EXPECT_TRUE(QFileInfo(path).size() > 0) << file;
    }
    canvastest::DestroyForms();
}

}  // namespace
