#pragma once
// Processes: a read-only listing of the system's processes, and the children
// this program starts. Only a child started here (and still ours, not yet
// reaped) can be ended through this layer; another program's or another
// user's process of the same name is never touched.
#include <QList>
#include <QString>
#include <QStringList>

namespace scrivo::process {

struct ProcessEntry {
    QString Name;  // executable file name without folder
    qint64 Pid = 0;
};

// Every process of the system that can be seen in /proc.
QList<ProcessEntry> List();

// Starts program (looked up in PATH when it has no folder) with the given
// arguments, no shell, standard input from /dev/null. The child is kept in
// the registry under its file name and, when given, under name as well (the
// name callers use to find it again). Returns the pid, or -1 when it cannot
// be started.
qint64 Start(const QString &program, const QStringList &arguments, const QString &name = {});

// Starts program outside the registry, standard input from /dev/null and,
// when outputFd >= 0, standard output and error into outputFd. Returns the
// pid, or -1 with errno set. The caller reaps the child with WaitChild.
qint64 Spawn(const QString &program, const QStringList &arguments, int outputFd = -1);
// Waits up to timeoutMs (-1: no limit) for a child from Spawn to end and
// kills it when it is still running then. Returns its exit code, or -1 when
// it ended by a signal or had to be killed.
int WaitChild(qint64 pid, int timeoutMs);

// True while pid is a child started by Start that has not ended.
bool IsStartedByUs(qint64 pid);

// The pid of a running child started by Start whose registered name or file
// name equals name (blanks trimmed, letter case ignored); 0 when none.
qint64 FindStarted(const QString &name);

// Ends a child started by Start: SIGTERM, and SIGKILL when it is still there
// after graceMs. False for any pid that is not such a running child.
bool Terminate(qint64 pid, int graceMs = 2000);

}  // namespace scrivo::process
