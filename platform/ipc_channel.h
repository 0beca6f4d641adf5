#pragma once
// Local sockets between the processes of one user. Each process that owns a
// window listens on <RuntimeDir>/<pid>.sock; both ends check that the other
// side runs as the same user.
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "platform/ipc_wire.h"

namespace scrivo::ipc {

// The socket folder when it is ours and mode 0700; empty otherwise.
QString SocketDir();
QString SocketPath(qint64 pid);

// Starts listening (once per process; main thread; ipc_server.cpp). False
// when no safe socket folder can be had: the windows then work within this
// process only.
bool StartServer();

// Sends one request to the process pid. With wantReply it waits for the
// reply at most timeoutMs; without, it returns an empty Reply once the frame
// has been handed over. nullopt on any failure.
std::optional<Reply> Call(qint64 pid, const Request &r, bool wantReply, int timeoutMs);

// Sends one request to each process at once and hands each reply to accept
// as it comes, until accept returns true or timeoutMs has passed. Processes
// that cannot be reached or do not answer in time are skipped, so one hung
// peer costs no more than the time-out in all.
void CallEach(const QList<qint64> &pids, const Request &r, int timeoutMs,
              const std::function<bool(qint64, const Reply &)> &accept);

// True when the other end of the socket fd runs as this user.
bool SameUser(int fd);

// Other live processes with a socket, by pid; socket files of dead
// processes are removed.
QList<qint64> PeerProcesses();

// Answers a request on the main thread (implemented by the message layer).
Reply HandleRequest(const Request &r);

}  // namespace scrivo::ipc
