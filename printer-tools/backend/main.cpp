// scrivo-vprinter: the virtual printer's CUPS backend.
// Without arguments it names its device. With a job (job-id user title copies
// options [file]) it runs as the job's owner, tells the board a job started
// (Vantlo), turns the job into one multi-page TIFF in the owner's
// imported-pages folder with Ghostscript, and hands that file over (Quorrel).
// The scheduler gives a backend no desktop session: the owner's folders come
// from the account, or from SCRIVO_VPRINTER_RUNTIME_DIR and
// SCRIVO_VPRINTER_DATA_HOME when the scheduler sets them; the notifiers are
// looked for in SCRIVO_VPRINTER_TOOLS, else in the installed tools folder.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#ifndef SCRIVO_VPRINTER_TOOLS_DIR
#define SCRIVO_VPRINTER_TOOLS_DIR "/usr/local/lib/scrivo"
#endif

namespace {

// CUPS backend exit codes.
constexpr int BackendOk = 0;
constexpr int BackendFailed = 1;
constexpr int ResolutionDpi = 200;

void Log(const char *level, const std::string &text) { std::fprintf(stderr, "%s: %s\n", level, text.c_str()); }

std::string Env(const char *name)
{
    const char *v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

bool MakeDirs(const std::string &path)
{
    std::string part;
    size_t pos = 0;
    while (pos != std::string::npos) {
        pos = path.find('/', pos + 1);
        part = path.substr(0, pos);
        if (part.empty())
            continue;
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Runs the program with its arguments (no shell) and waits; its exit status, -1 when it could not run.
int Run(const std::vector<std::string> &args)
{
    std::vector<char *> argv;
    argv.reserve(args.size() + 1);
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        const int devnull = ::open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            ::dup2(devnull, STDIN_FILENO);
            ::dup2(devnull, STDOUT_FILENO);  // stderr stays the scheduler's log
            ::close(devnull);
        }
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Copies everything readable from fd into a new file (0600, not there before).
bool CopyInto(int fd, const std::string &path)
{
    const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0)
        return false;
    std::vector<char> buf(1 << 16);
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buf.data(), buf.size());
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buf.data() + done, size_t(n - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok)
            break;
    }
    return ::close(out) == 0 && ok;
}

// Becomes the job's owner: privileges dropped when running as root, nothing
// to do when already that user; false otherwise.
bool BecomeOwner(const passwd &pw)
{
    if (::geteuid() == pw.pw_uid)
        return true;
    if (::geteuid() != 0)
        return false;
    if (::initgroups(pw.pw_name, pw.pw_gid) != 0 || ::setgid(pw.pw_gid) != 0 || ::setuid(pw.pw_uid) != 0)
        return false;
    return ::getuid() == pw.pw_uid && ::geteuid() == pw.pw_uid && ::setuid(0) != 0;  // no way back
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc == 1) {
        std::printf("direct scrivo-vprinter \"Scrivo Virtual Printer\" \"Scrivo Virtual Printer\"\n");
        return BackendOk;
    }
    if (argc < 6 || argc > 7) {
        std::fprintf(stderr, "Usage: %s job-id user title copies options [file]\n", argv[0]);
        return BackendFailed;
    }
    const std::string job = argv[1];
    const passwd *found = ::getpwnam(argv[2]);
    if (!found) {
        Log("ERROR", std::string("The job's owner \"") + argv[2] + "\" has no account.");
        return BackendFailed;
    }
    const passwd pw = *found;
    const std::string home = pw.pw_dir ? pw.pw_dir : "";
    // Opened before privileges go: the scheduler's spool file is not the owner's to read.
    const int input = argc == 7 ? ::open(argv[6], O_RDONLY | O_CLOEXEC) : STDIN_FILENO;
    if (input < 0) {
        Log("ERROR", std::string("Cannot read the job file: ") + std::strerror(errno));
        return BackendFailed;
    }
    std::string runtime = Env("SCRIVO_VPRINTER_RUNTIME_DIR");
    if (runtime.empty())
        runtime = "/run/user/" + std::to_string(pw.pw_uid);
    std::string data = Env("SCRIVO_VPRINTER_DATA_HOME");
    if (data.empty())
        data = home + "/.local/share";
    std::string tools = Env("SCRIVO_VPRINTER_TOOLS");
    if (tools.empty())
        tools = SCRIVO_VPRINTER_TOOLS_DIR;
    std::string gs = Env("SCRIVO_VPRINTER_GS");
    if (gs.empty())
        gs = "gs";

    if (!BecomeOwner(pw)) {
        Log("ERROR", std::string("Cannot run as the job's owner \"") + pw.pw_name + "\".");
        return BackendFailed;
    }
    ::umask(077);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("USER", pw.pw_name, 1);
    ::setenv("LOGNAME", pw.pw_name, 1);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    ::setenv("TMPDIR", "/tmp", 1);  // the scheduler's is not the owner's
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

    const std::string base = data + "/TarvikVPrinter";
    const std::string imported = base + "/Imported";
    if (!MakeDirs(imported)) {
        Log("ERROR", "Cannot make the folder " + imported + ".");
        return BackendFailed;
    }
    Run({tools + "/Vantlo"});

    const std::string stamp = job + "-" + std::to_string(::time(nullptr));
    const std::string spooled = base + "/job-" + stamp + ".prn";
    const std::string partial = base + "/job-" + stamp + ".part";
    const std::string done = imported + "/Print-" + stamp + ".tif";
    if (!CopyInto(input, spooled)) {
        ::unlink(spooled.c_str());
        Log("ERROR", "Cannot keep the job's data in " + base + ".");
        return BackendFailed;
    }
    if (input != STDIN_FILENO)
        ::close(input);
    const int rc = Run({gs, "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=tiff24nc", "-sCompression=lzw",
                        "-r" + std::to_string(ResolutionDpi), "-sOutputFile=" + partial, "-f", spooled});
    ::unlink(spooled.c_str());
    if (rc != 0 || ::rename(partial.c_str(), done.c_str()) != 0) {
        ::unlink(partial.c_str());
        Log("ERROR", "The job could not be turned into pages (Ghostscript status " + std::to_string(rc) + ").");
        return BackendFailed;
    }
    Log("INFO", "Pages written to " + done);
    Run({tools + "/Quorrel", done});
    return BackendOk;
}
