/*
 * Passes a file path from a newly started process to the board window that is already running. The
 * argument is converted first, and a failure there is reported and ends the run before any window
 * is looked for. Otherwise the path travels in a WM_COPYDATA message and the board is brought to
 * the front.
 */
#include "canvas/second_start.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringDecoder>

#include <cstdio>
#include <cstring>

#include "foundation/messages_ids.h"
#include "platform/session.h"

namespace {

// Waiting for the board to be found: peers are asked at once and the board
// answers within milliseconds; this only bounds a board that is busy.
constexpr int FindBoardMs = 2000;

}  // namespace

std::optional<QString> PathToHandOver(const char *arg, QString &error)
{
    // An empty path counts as success, so the message is still sent and the board still comes
    // forward.
    if (!arg || !*arg)
        return QString();
    const QByteArray bytes(arg);
    // Stateless makes a sequence cut off at the end of the name an error instead of input held
    // back for a later call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString name = utf8.decode(bytes);
    if (utf8.hasError()) {
        error = QStringLiteral("Cannot open \"%1\": the file name is not valid UTF-8.").arg(name);
        return std::nullopt;
    }
    // A relative name is resolved here because the board may run in another working directory.
    const QString path = QFileInfo(name).absoluteFilePath();
    if (path.size() > TCopyDataPath::MaxChars) {
        error = QStringLiteral("Cannot open \"%1\": the path is longer than %2 characters.")
                    .arg(path)
                    .arg(TCopyDataPath::MaxChars);
        return std::nullopt;
    }
    return path;
}

void ReportStartFailure(const QString &text)
{
    std::fprintf(stderr, "Scrivo: %s\n", text.toUtf8().constData());
    if (scrivo::session::HasVisibleDisplay())
        QMessageBox::critical(nullptr, QStringLiteral("Scrivo"), text);
}

int HandOverToRunningBoard(const char *arg)
{
    QString error;
    const std::optional<QString> path = PathToHandOver(arg, error);
    if (!path) {
        ReportStartFailure(error);
        return 1;
    }
    const HWND board = FindWindow(QStringLiteral("TfrmCanvas"), QString(), FindBoardMs);
    if (!board)
        return 0;
    // The buffer and cds are named locals, so the pointer given to SendMessage stays valid
    // throughout the call.
    const TCopyDataPath buffer = TCopyDataPath::Encode(*path);
    const COPYDATASTRUCT cds = buffer.Message(cdOpenFile);
    SendMessage(board, WM_COPYDATA, ApplicationHandle(), reinterpret_cast<LPARAM>(&cds));
    SetForegroundWindow(board);
    return 0;
}
