// The real program started with a project file, as a user types it: a
// relative path with a blank, given to the program on its command line.
#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QThread>
#include <gtest/gtest.h>

#include "platform/messages.h"
#include "tests/canvas/canvas_fixture.h"

namespace {

using testenv::WaitFor;

const QString kBin = QStringLiteral(SCRIVO_BIN_DIR "/Scrivo");

// A two-page project saved by a board of this process: page 1 red, page 2 blue.
void SaveTwoPageProject(const QString &path)
{
    TfrmCanvas *c = canvastest::StartBoard();
    Info.LogoFile.clear();
    c->PrepareNew({});
    QThread::msleep(3);
    c->LoadNote(1);
    const QColor colours[] = {QColor(200, 40, 40), QColor(40, 40, 200)};
    for (int note = 0; note < 2; ++note) {
        QImage page(WorkDir + NoteList[note]);
        page.fill(colours[note]);
        ASSERT_TRUE(page.save(WorkDir + NoteList[note], "BMP"));
    }
    ASSERT_TRUE(c->SaveDoc(path, 0));
    canvastest::DestroyForms();
}

bool CentreIs(QColor want)
{
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    const QColor got = QColor::fromRgb(shot.pixel(shot.width() / 2, shot.height() / 2));
    return std::abs(got.red() - want.red()) < 24 && std::abs(got.green() - want.green()) < 24
        && std::abs(got.blue() - want.blue()) < 24;
}

TEST(ProjectOpenProgram, StartedWithAProjectPathItOpensItAndShowsItsFirstPage)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display";
    const QString home = canvastest::PrepareHome({});
    QDir().mkpath(home + "/My Lessons");
    SaveTwoPageProject(home + "/My Lessons/lesson one.vpj");
    ResetAllGlobals();

    QProcess scrivo;
    scrivo.setProcessEnvironment(testenv::ProgramEnvironment(qEnvironmentVariable("QT_QPA_PLATFORM", "xcb")));
    scrivo.setWorkingDirectory(home);
    scrivo.start(kBin, {"My Lessons/lesson one.vpj"});
    ASSERT_TRUE(scrivo.waitForStarted(10000));
    QString trace;
    const bool shown = WaitFor([&] {
        trace += QString::fromUtf8(scrivo.readAllStandardError());
        return trace.contains("open project: My Lessons/lesson one.vpj") && CentreIs(QColor(200, 40, 40));
    });
    EXPECT_TRUE(shown) << trace.toStdString();
    EXPECT_FALSE(trace.contains("refused")) << trace.toStdString();
    if (const HWND board = FindWindow("TfrmCanvas", QString()))
        SendMessage(board, WM_CLOSE, 0, 0);
    if (!scrivo.waitForFinished(20000)) {
        scrivo.kill();
        scrivo.waitForFinished(5000);
    }
}

}  // namespace
