#pragma once
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QProcessEnvironment>
#include <QString>
#include <QThread>

namespace testenv {
// Points HOME and the XDG folders at a fresh private folder, so tests never
// touch the user's real settings. Returns that folder.
QString isolateHome();
// Removes every home isolateHome made; at the end of the test program.
void removeHomes();

// Keeps a failed test's screen shot as failure-pictures/<name> in the test's
// working folder (it outlives the homes) and names it on stderr.
void keepFailurePicture(const QImage &shot, const QString &name);

// The environment for starting one of our programs: this process's own
// (its private home), with tracing on and the given Qt platform.
QProcessEnvironment ProgramEnvironment(const QString &platform = QStringLiteral("xcb"));

// Waits until cond holds, letting events run; false after timeoutMs.
template <class F>
bool WaitFor(F cond, int timeoutMs = 30000, int stepMs = 20)
{
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, stepMs);
        QThread::msleep(stepMs);
    }
    return true;
}
}  // namespace testenv
