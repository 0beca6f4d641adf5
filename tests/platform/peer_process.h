#pragma once
// The peer program of the cross-process tests, run as a child process.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>
#include <functional>

#include "platform/messages.h"

namespace peertest {

inline constexpr int kWaitMs = 30000;

template <typename F>
inline bool SpinUntil(F done, int ms = kWaitMs)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// The peer program, killed at the end of the test if still running.
class Peer {
public:
    // modify runs in the child before exec (limits, say).
    explicit Peer(const QStringList &args, std::function<void()> modify = {})
    {
        if (modify)
            proc.setChildProcessModifier(modify);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        proc.setProcessEnvironment(env);
        proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        proc.start(QStringLiteral(SCRIVO_BIN_DIR "/ipc_peer"), args);
        proc.waitForStarted(kWaitMs);
    }
    ~Peer()
    {
        if (proc.state() != QProcess::NotRunning) {
            proc.kill();
            proc.waitForFinished(kWaitMs);
        }
    }
    // The first line (read from now on) that starts with prefix, without it;
    // a null string when the peer ends or times out first.
    QString Expect(const QString &prefix)
    {
        QDeadlineTimer deadline(kWaitMs);
        for (;;) {
            while (proc.canReadLine()) {
                const QString line = QString::fromUtf8(proc.readLine()).chopped(1);
                lines << line;
                if (line.startsWith(prefix))
                    return line.mid(prefix.size());
            }
            if (deadline.hasExpired() || proc.state() == QProcess::NotRunning)
                return {};
            proc.waitForReadyRead(200);
        }
    }
    HWND Ready() { return Expect(QStringLiteral("READY ")).toULongLong(); }
    bool Finished()
    {
        const bool ok = proc.waitForFinished(kWaitMs) && proc.exitStatus() == QProcess::NormalExit;
        while (proc.canReadLine() || proc.bytesAvailable())
            lines << QString::fromUtf8(proc.readLine()).chopped(1);
        return ok;
    }

    QProcess proc;
    QStringList lines;
};

inline QStringList Window(const QString &cls, const QString &title) { return {QStringLiteral("window"), cls, title}; }

}  // namespace peertest
