#pragma once
// Local sockets between the processes of one user. Each process that owns a
// window listens on <RuntimeDir>/<pid>.sock; both ends check that the other
// side runs as the same user.
#include <QList>
#include <QString>
#include <optional>

#include "platform/ipc_wire.h"

namespace scrivo::ipc {

// The socket folder when it is ours and mode 0700; empty otherwise.
QString SocketDir();
QString SocketPath(qint64 pid);

// Starts listening (once per process; main thread). False when no safe
// socket folder can be had: the windows then work within this process only.
bool StartServer();

// Sends one request to the process pid. With wantReply it waits for the
// reply at most timeoutMs; without, it returns an empty Reply once the frame
// has been handed over. nullopt on any failure.
std::optional<Reply> Call(qint64 pid, const Request &r, bool wantReply, int timeoutMs);

// Other live processes with a socket, by pid; socket files of dead
// processes are removed.
QList<qint64> PeerProcesses();

// Answers a request on the main thread (implemented by the message layer).
Reply HandleRequest(const Request &r);

} // namespace scrivo::ipc
