/*
 * Lists processes from /proc, and starts, waits for and ends children with posix_spawn and
 * waitpid. Start runs Spawn and records the child in g_children; IsStartedByUs, FindStarted and
 * Terminate answer from that registry. These four take g_mutex and call ReapEnded first, so an
 * entry whose child has ended is gone before its pid is used. A child from a direct Spawn call is
 * not in the registry and stays a zombie after its end until WaitChild collects it.
 */
#include "platform/process.h"

#include "platform/trace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

extern char **environ;

namespace scrivo::process {
namespace {

struct Child {
    pid_t pid = 0;
    QString fileName;  // the program's file name
    QString name;      // the name the starter gave (may be empty)
};

// Guards g_children. Terminate holds it through its whole grace period, so the other registry
// calls can block for that long.
std::mutex g_mutex;
std::vector<Child> g_children;

// Gives at most the first 4096 bytes, and an empty string when the file cannot be opened, which
// List takes as a process that has ended.
QString ReadSmallFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(f.read(4096));
}

// Drops children that have ended; reaps them so their pids are not kept.
// A child no longer ours (reaped elsewhere) is dropped as well. Caller locks.
void ReapEnded()
{
    for (auto it = g_children.begin(); it != g_children.end();) {
        int status = 0;
        // WNOHANG gives 0 for a child still running, and its entry stays. Asking for each
        // registered pid, not for -1, leaves the children of direct Spawn calls to WaitChild.
        const pid_t r = ::waitpid(it->pid, &status, WNOHANG);
        if (r == it->pid || (r < 0 && errno == ECHILD))
            it = g_children.erase(it);
        else
            ++it;
    }
}

// posix_spawn's file actions and attributes, destroyed with the scope.
struct SpawnActions {
    posix_spawn_file_actions_t a{};
    SpawnActions() { posix_spawn_file_actions_init(&a); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&a); }
    SpawnActions(const SpawnActions &) = delete;
    SpawnActions &operator=(const SpawnActions &) = delete;
};
struct SpawnAttr {
    posix_spawnattr_t a{};
    SpawnAttr() { posix_spawnattr_init(&a); }
    ~SpawnAttr() { posix_spawnattr_destroy(&a); }
    SpawnAttr(const SpawnAttr &) = delete;
    SpawnAttr &operator=(const SpawnAttr &) = delete;
};

// Expects wanted already trimmed and not empty, as FindStarted passes it.
bool Matches(const Child &c, const QString &wanted)
{
    return (!c.name.isEmpty() && c.name.trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
        || c.fileName.compare(wanted, Qt::CaseInsensitive) == 0;
}

}  // namespace

QList<ProcessEntry> List()
{
    QList<ProcessEntry> out;
    const QDir proc(QStringLiteral("/proc"));
    const QStringList entries = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &e : entries) {
        bool ok = false;
        // Process folders have a number as their name; others, such as "sys", fail the conversion
        // and are skipped.
        const qint64 pid = e.toLongLong(&ok);
        if (!ok || pid <= 0)
            continue;
        const QString dir = QStringLiteral("/proc/") + e;
        QString name = ReadSmallFile(dir + QStringLiteral("/comm")).trimmed();
        if (name.isEmpty())
            continue;  // ended meanwhile
        // The kernel keeps 15 characters of the name; take the full one from
        // the command line or the executable when it begins the same way.
        if (name.size() >= 15) {
            const QString cmd = ReadSmallFile(dir + QStringLiteral("/cmdline"));
            // The arguments in cmdline are separated by zero characters, so section 0 is argv[0].
            // With the name "gnome-terminal-" (15 characters) and argv[0]
            // "/usr/libexec/gnome-terminal-server", the entry becomes "gnome-terminal-server".
            const QString argv0 = QFileInfo(cmd.section(QChar(0), 0, 0)).fileName();
            const QString exe = QFileInfo(QFile::symLinkTarget(dir + QStringLiteral("/exe"))).fileName();
            if (argv0.startsWith(name))
                name = argv0;
            else if (exe.startsWith(name))
                name = exe;
        }
        out.append({name, pid});
    }
    return out;
}

qint64 Spawn(const QString &program, const QStringList &arguments, int outputFd)
{
    if (program.isEmpty()) {
        errno = ENOENT;
        return -1;
    }
    // Owns the bytes that argv points into, so it has to outlive the posix_spawnp call.
    std::vector<QByteArray> args;
    args.push_back(QFile::encodeName(program));
    for (const QString &a : arguments)
        args.push_back(QFile::encodeName(a));
    std::vector<char *> argv;
    argv.reserve(args.size() + 1);
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    SpawnActions actions;
    // These actions run in the child, so the descriptors of this process stay as they are. The
    // dup2 copies do not inherit close-on-exec, so outputFd itself may carry that flag.
    posix_spawn_file_actions_addopen(&actions.a, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (outputFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions.a, outputFd, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions.a, outputFd, STDERR_FILENO);
    }
    SpawnAttr attr;
    // Blocked and ignored signals are inherited through exec. The empty mask and the default list
    // undo both, so that SIGTERM from Terminate works on the child even if this process blocks or
    // ignores it.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int s : {SIGPIPE, SIGCHLD, SIGHUP, SIGINT, SIGQUIT, SIGTERM})
        sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(&attr.a, &none);
    posix_spawnattr_setsigdefault(&attr.a, &defaults);
    posix_spawnattr_setflags(&attr.a, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, argv[0], &actions.a, &attr.a, argv.data(), environ);
    if (rc != 0) {
        Trace("process", "cannot start " + QString::fromLocal8Bit(args[0]));
        // posix_spawnp returns its error instead of setting errno. It is stored after Trace, whose
        // output could change errno.
        errno = rc;
        return -1;
    }
    return pid;
}

int WaitChild(qint64 pid, int timeoutMs)
{
    if (pid <= 0)
        return -1;
    using clock = std::chrono::steady_clock;
    // For a negative timeoutMs this time is already past, but it is only looked at when timeoutMs
    // >= 0. A timeoutMs of 0 checks the child once and then kills it.
    const auto deadline = clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    pid_t r = 0;
    for (;;) {
        r = ::waitpid(pid_t(pid), &status, timeoutMs < 0 ? 0 : WNOHANG);
        // Ends the loop on the child's pid or on a real error such as ECHILD; a running child (0)
        // and an interrupted wait go round again.
        if (r != 0 && !(r < 0 && errno == EINTR))
            break;
        if (timeoutMs >= 0 && clock::now() >= deadline) {
            ::kill(pid_t(pid), SIGKILL);
            // The killed child still has to be reaped, or it would remain as a zombie. The result
            // is -1 even when it ended by itself just before the kill.
            while (::waitpid(pid_t(pid), &status, 0) < 0 && errno == EINTR) {}
            return -1;
        }
        if (r == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (r != pid_t(pid))
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

qint64 Start(const QString &program, const QStringList &arguments, const QString &name)
{
    // Held from before the spawn until the entry is added, so no other thread can search the
    // registry while the new child is missing from it.
    std::lock_guard lock(g_mutex);
    ReapEnded();
    const qint64 pid = Spawn(program, arguments);
    if (pid <= 0)
        return -1;
    g_children.push_back({pid_t(pid), QFileInfo(program).fileName(), name.trimmed()});
    return pid;
}

bool IsStartedByUs(qint64 pid)
{
    std::lock_guard lock(g_mutex);
    ReapEnded();
    for (const Child &c : g_children)
        if (c.pid == pid)
            return true;
    return false;
}

qint64 FindStarted(const QString &name)
{
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return 0;
    std::lock_guard lock(g_mutex);
    ReapEnded();
    // When several children match, the one started first wins, since entries are appended and keep
    // their order.
    for (const Child &c : g_children)
        if (Matches(c, wanted))
            return c.pid;
    return 0;
}

bool Terminate(qint64 pid, int graceMs)
{
    std::lock_guard lock(g_mutex);
    ReapEnded();
    auto it = g_children.begin();
    while (it != g_children.end() && it->pid != pid)
        ++it;
    if (it == g_children.end() || pid <= 0)
        return false;
    // Not reaped yet, so the pid still names our child (a zombie at worst).
    if (::kill(it->pid, SIGTERM) != 0)
        return false;
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::milliseconds(graceMs);
    int status = 0;
    pid_t r = 0;
    // Waits and reaps in one: r becomes the pid once the child has ended, and is still 0 only when
    // the grace time has run out. A graceMs of 2000 means up to about 200 polls.
    while ((r = ::waitpid(it->pid, &status, WNOHANG)) == 0 && clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (r == 0) {
        ::kill(it->pid, SIGKILL);
        while ((r = ::waitpid(it->pid, &status, 0)) < 0 && errno == EINTR) {}
    }
    // Once reaped, the pid may be given to another process, so the entry goes before the lock is
    // released.
    g_children.erase(it);
    return true;
}

}  // namespace scrivo::process
