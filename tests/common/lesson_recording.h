#pragma once
// Lessons recorded on a real board with GStreamer's test sources standing in
// for the devices: the board started for recording, its message boxes
// answered, strokes drawn with the mouse while the recording runs. Used by the
// board's recording tests and by the peer that records lessons for the player.
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTimer>
#include <functional>
#include <map>

#include "foundation/capture.h"
#include "foundation/sysutils.h"
#include "tests/canvas/canvas_fixture.h"
#include "tests/common/test_env.h"

namespace lessontest {

using Button = QMessageBox::StandardButton;

// Answers the board's message boxes: Answer gives the button for a text and
// how long the box stays open first (ms). Every text shown is kept.
class TBoxAnswerer {
public:
    using TAnswer = std::function<std::pair<Button, int>(const QString &)>;
    explicit TBoxAnswerer(TAnswer answer) : answer_(std::move(answer))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(w);
                if (!box || !box->isVisible())
                    continue;
                if (!seen_.count(box)) {
                    seen_[box].start();
                    Texts << box->text();
                }
                const auto [button, delay] = answer_(box->text());
                if (seen_[box].elapsed() >= delay) {
                    seen_.erase(box);
                    box->done(button);
                }
            }
        });
        timer_.start(5);
    }
    QStringList Texts;

private:
    TAnswer answer_;
    std::map<QMessageBox *, QElapsedTimer> seen_;
    QTimer timer_;
};

// A fresh home and a shown board that records sound from the test tone into
// recFolder without asking for a name or a confirmation.
inline TfrmCanvas *StartRecordingBoard(const QString &recFolder)
{
    qputenv("SCRIVO_TEST_SOURCES", "1");
    qputenv("SCRIVO_TEST_AUDIO_VOLUME", "0.5");
    canvastest::PrepareHome({});
    TfrmCanvas *c = canvastest::StartBoard();
    Info.RecFolder = recFolder;
    Info.AskRecName = false;
    Info.ConfirmRec = false;
    Info.ContentsType = 1;
    Info.AudioDevice = 0;
    Info.VideoDevice = 0;
    // Whatever the machine has: the test sources stand in for the devices.
    AudioDeviceNames = QStringList{"Test tone"};
    VideoDeviceNames = QStringList{"Test picture"};
    return c;
}

// Seconds into the recording, as the capture's own clock says.
inline double Position() { return double(VideoCap->GetPosition()) * 1e-7; }

inline bool WaitForPosition(double s, int timeoutMs = 20000)
{
    return testenv::WaitFor([s] { return Position() >= s; }, timeoutMs, 1);
}

inline void Mouse(TfrmCanvas *c, QEvent::Type type, QPoint p)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, p, c->pb->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                  Qt::NoModifier);
    QApplication::sendEvent(c->pb, &e);
}

// A stroke from (100, y) to (300, y) in steps of 10 pixels; returns the
// recording's position at its pen-down. With a gap, each point after the
// first waits until the board's clock (MediaPos, which stamps the points)
// has moved on by gap seconds, so the points are stamped that far apart.
inline double Stroke(TfrmCanvas *c, int y, double gap = 0)
{
    QCoreApplication::processEvents();  // the clock's ticks so far
    const double at = Position();
    double last = MediaPos;
    const auto next = [&] {
        if (gap <= 0)
            return;
        testenv::WaitFor([&] { return MediaPos >= last + gap; }, 20000, 1);
        last = MediaPos;
    };
    Mouse(c, QEvent::MouseButtonPress, {100, y});
    for (int x = 110; x <= 300; x += 10) {
        next();
        Mouse(c, QEvent::MouseMove, {x, y});
    }
    next();
    Mouse(c, QEvent::MouseButtonRelease, {300, y});
    return at;
}

}  // namespace lessontest
