// Runs a console program and reads its output line by line.
#include "foundation/sysutils.h"
#include "platform/handles.h"

#include "platform/process.h"

#include <QCoreApplication>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr int kExitWaitMs = 5000;
constexpr int kChunkBytes = 1025;
constexpr int kPollMs = 50;
constexpr int kMaxLineBytes = 64 * 1024;  // a longer run without a line break counts as a line

// Event handlers may run in the middle of RunConsoleTool, so they can meet its caller's state
// half-way. Without an application object nothing happens.
void LetEventsRun()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

bool ToInt(const QString &text, int &n)
{
    bool ok = false;
    // A failed conversion sets n to 0, so callers parse into a local and copy it to value only on
    // success.
    n = text.trimmed().toInt(&ok);
    return ok;
}

void HandleLine(QByteArray raw, HWND wnd, int &value, int mode)
{
    const qsizetype nul = raw.indexOf('\0');
    if (nul >= 0)
        raw.truncate(nul);
    if (raw.endsWith('\r'))
        raw.chop(1);
    const QString line = QString::fromLocal8Bit(raw);
    int n = 0;
    if (mode == 0) {
        const QString t = line.trimmed();
        if (t.isEmpty())
            return;
        if (!ToInt(t, n))
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(t).toStdString());
        value = n;
    } else if (mode == 1) {
        static const QString marker = QStringLiteral("Processing pages 1 through");
        const qsizetype at = line.indexOf(marker);
        if (at >= 0) {
            // "Processing pages 1 through 12." leaves "12." here, and 12 once the full stop is
            // gone.
            QString t = line.mid(at + marker.size()).trimmed();
            if (t.endsWith(u'.'))
                t.chop(1);
            if (ToInt(t, n))
                value = n;
            LetEventsRun();
        }
        // "Page 7" sends 7; in "Pages 7" the rest "s 7" is no number, so the line is ignored.
        if (line.startsWith(QStringLiteral("Page")) && ToInt(line.mid(4), n)) {
            if (wnd)
                SendMessage(wnd, WM_STEP_PROGRESS, 0, n);
            LetEventsRun();
        }
    }
}

}  // namespace

int RunConsoleTool(HWND wnd, const QString &program, const QStringList &arguments, int &value, int mode)
{
    scrivo::TPipe pipe = scrivo::MakePipe();
    if (!pipe.Read)
        return 1;
    const qint64 pid = scrivo::process::Spawn(program, arguments, pipe.Write.Get());
    // Closing the pipe end may overwrite errno, so it is saved first.
    const int spawnError = errno;
    // While this process held a write end, the read below would never report the end of the
    // output.
    pipe.Write.Reset();
    if (pid <= 0) {
        throw EOSError(QStringLiteral("Cannot run %1: %2")
                           .arg(program, QString::fromLocal8Bit(std::strerror(spawnError)))
                           .toStdString());
    }

    QByteArray pending;
    auto takeLines = [&](bool final) {
        qsizetype start = 0;
        for (;;) {
            const qsizetype nl = pending.indexOf('\n', start);
            if (nl < 0)
                break;
            HandleLine(pending.mid(start, nl - start), wnd, value, mode);
            start = nl + 1;
        }
        pending.remove(0, start);
        // An unfinished line waits for the next chunk: "Page 1\nPa" handles "Page 1" and keeps
        // "Pa". It is handled early only at the end of output or beyond 64 KiB.
        if ((final && !pending.isEmpty()) || pending.size() > kMaxLineBytes) {
            const QByteArray rest = pending;
            pending.clear();
            HandleLine(rest, wnd, value, mode);
        }
    };

    try {
        char chunk[kChunkBytes];
        for (;;) {
            pollfd pfd{pipe.Read.Get(), POLLIN, 0};
            // The short time-out lets events run even while the tool prints nothing.
            const int ready = ::poll(&pfd, 1, kPollMs);
            if (ready > 0) {
                const ssize_t n = ::read(pipe.Read.Get(), chunk, sizeof chunk);
                if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
                    break;  // the program has closed its output
                if (n > 0) {
                    pending.append(chunk, n);
                    takeLines(false);
                }
            } else if (ready < 0 && errno != EINTR) {
                break;
            }
            LetEventsRun();
        }
        // The last line may lack a line break.
        takeLines(true);
    } catch (...) {
        // A bad number in mode 0 ends up here. The pipe is closed and the child waited for before
        // the error goes on.
        pipe.Read.Reset();
        scrivo::process::WaitChild(pid, 0);
        throw;
    }
    pipe.Read.Reset();
    return scrivo::process::WaitChild(pid, kExitWaitMs);
}
