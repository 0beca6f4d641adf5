#pragma once
// The real program started on a lesson of one red rectangle, as the tests
// that drive it through the X server use it: the lesson saved by a board of
// this process, the rectangle found on screen grabs, the program's trace.
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>

class TfrmCanvas;

namespace rectlesson {

// Saves a project whose first page holds one red rectangle (400, 300)-(600, 450).
// onBoard runs while the saving board is still up, so a caller can read its
// layout. False when the rectangle was not recorded or the save failed.
bool SaveRectangleProject(const QString &path, const std::function<void(TfrmCanvas *)> &onBoard = {});

// A fresh home whose Lessons folder holds that project, the settings reset
// after saving it. Returns the project's path, empty when the save failed.
QString PrepareRectangleLesson(const std::function<void(TfrmCanvas *)> &onBoard = {});

bool IsRed(const QImage &shot, int x, int y);

// The rectangle shows where it was saved, on a grab of the screen at 100 %.
bool ShowsRectangle(const QImage &shot);

// The program, killed when this goes.
class TProgram {
public:
    TProgram() = default;
    ~TProgram();
    TProgram(const TProgram &) = delete;
    TProgram &operator=(const TProgram &) = delete;

    // Starts the program with args in the tests' environment; false when it did not start.
    bool Start(const QStringList &args = {});
    // All the program wrote to its trace (stderr) so far.
    const QString &Traced();
    // Waits until the program made its main ring and a screen grab passes shows.
    bool WaitForRing(const std::function<bool(const QImage &)> &shows);
    // Starts the program on the rectangle lesson at path and waits until it shows the rectangle.
    bool StartOnLesson(const QString &path);

private:
    QProcess process_;
    QString trace_;
};

}  // namespace rectlesson
