/*
 * Makes a lesson with one red rectangle on a board inside the test process, then runs the real
 * program on it and watches the screen. The board is destroyed and the globals are reset before
 * the path is handed out. The checks for the rectangle rely on the coordinates used for saving it,
 * so the two must change together.
 */
#include "tests/canvas/rectangle_lesson.h"

#include <QColor>

#include "tests/canvas/canvas_fixture.h"
#include "tests/canvas/x_input.h"

namespace rectlesson {

namespace {
const QString kBin = QStringLiteral(SCRIVO_BIN_DIR "/Scrivo");
// TColor keeps red in the lowest byte.
const uint32_t Red = 0x0000FF;  // TColor
}  // namespace

bool SaveRectangleProject(const QString &path, const std::function<void(TfrmCanvas *)> &onBoard)
{
    TfrmCanvas *c = canvastest::StartBoard();
    Info.LogoFile.clear();
    c->PrepareNew({});
    DownPoints[0] = {400, 300};
    LastPoints[0] = {600, 450};
    c->CreateShape(ekRect, 600, 450, 0, 6, Red);
    const bool saved = EDList[0].Count() == 1 && c->SaveDoc(path, 0);
    if (onBoard)
        onBoard(c);
    canvastest::DestroyForms();
    return saved;
}

QString PrepareRectangleLesson(const std::function<void(TfrmCanvas *)> &onBoard)
{
    const QString home = canvastest::PrepareHome({});
    QDir().mkpath(home + "/Lessons");
    const QString path = home + "/Lessons/rectangle.vpj";
    const bool saved = SaveRectangleProject(path, onBoard);
    ResetAllGlobals();
    return saved ? path : QString();
}

bool IsRed(const QImage &shot, int x, int y)
{
    const QColor p = QColor::fromRgb(shot.pixel(x, y));
    return p.red() > 180 && p.green() < 90 && p.blue() < 90;
}

// Tests the middle of the left edge, (300 + 450) / 2 = 375, and of the top edge, (400 + 600) / 2 =
// 500.
bool ShowsRectangle(const QImage &shot) { return IsRed(shot, 400, 375) && IsRed(shot, 500, 300); }

TProgram::~TProgram()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

bool TProgram::Start(const QStringList &args)
{
    process_.setProcessEnvironment(testenv::ProgramEnvironment());
    process_.start(kBin, args);
    return process_.waitForStarted(10000);
}

// Reading empties the process's buffer, so the new text is added to what was kept.
const QString &TProgram::Traced() { return trace_ += QString::fromUtf8(process_.readAllStandardError()); }

bool TProgram::WaitForRing(const std::function<bool(const QImage &)> &shows)
{
    return testenv::WaitFor([&] {
        const QImage shot = xinput::ScreenShot();
        return Traced().contains("form created: TfrmFloatMain") && shows(shot);
    });
}

bool TProgram::StartOnLesson(const QString &path) { return Start({path}) && WaitForRing(ShowsRectangle); }

}  // namespace rectlesson
