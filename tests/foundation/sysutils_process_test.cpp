#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <signal.h>
#include <unistd.h>

#include "foundation/sysutils.h"
#include "platform/form.h"

namespace {

// A window that records the progress messages it is sent.
struct ProgressWindow {
    TForm form{QStringLiteral("TfrmImportDlg")};
    QList<qint64> steps;
    ProgressWindow()
    {
        form.OnMessage(WM_STEP_PROGRESS, [this](TMessage &m) { steps.append(m.LParam); });
    }
};

int RunSh(const QString &script, int &value, int mode, HWND wnd = 0, const QStringList &extra = {})
{
    return RunConsoleTool(wnd, QStringLiteral("sh"), QStringList{"-c", script, "sh"} + extra, value, mode);
}

TEST(RunConsoleTool, ProgressLinesArriveWhateverTheChunksAndTheExitCodeIsReal)
{
    ProgressWindow w;
    int value = -1;
    // "Page 2" is split across two writes, a line ends in CR LF, the last has no line break.
    const int rc = RunSh("printf 'Processing pages 1 through 3.\\nPage 1\\nPa'; sleep 0.3;"
                         "printf 'ge 2\\r\\nwarning: Page drawing error\\nPage 3'; exit 3",
                         value, 1, w.form.Handle());
    EXPECT_EQ(rc, 3);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(w.steps, (QList<qint64>{1, 2, 3}));
}

TEST(RunConsoleTool, ModeZeroReadsOneNumber)
{
    const struct {
        const char *script;
        int want;
    } cases[] = {
        {"printf '12\\n'", 12},
        {"printf '1'; sleep 0.3; printf '2\\n'", 12},  // a number split across two writes
        {"printf '  7  \\r\\n\\n'", 7},
        {"printf '5' >&2", 5},  // standard error is read as well
    };
    for (const auto &c : cases) {
        int value = -1;
        EXPECT_EQ(RunSh(c.script, value, 0), 0) << c.script;
        EXPECT_EQ(value, c.want) << c.script;
    }
}

TEST(RunConsoleTool, OutputThatIsNotANumberRaisesAConversionError)
{
    QTemporaryDir tmp;
    const QString marker = tmp.filePath("still-running");
    int value = 9;
    // After the bad line the program would go on; it must be ended, not left behind.
    EXPECT_THROW(RunSh("printf 'abc\\n'; sleep 1; touch \"$1\"", value, 0, 0, {marker}), EConvertError);
    EXPECT_EQ(value, 9);
    sleep(2);
    EXPECT_FALSE(QFileInfo::exists(marker));
}

TEST(RunConsoleTool, ArgumentsArePassedLiterally)
{
    QTemporaryDir tmp;
    const QString out = tmp.filePath("arg.txt");
    const QString hostile = QStringLiteral("x; touch %1 $(touch %2) `touch %3` | touch %4 && echo \"$HOME\"")
                                .arg(tmp.filePath("c1"), tmp.filePath("c2"), tmp.filePath("c3"), tmp.filePath("c4"));
    int value = 0;
    EXPECT_EQ(RunSh("printf '%s' \"$1\" > \"$2\"", value, 2, 0, {hostile, out}), 0);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLocal8Bit(f.readAll()), hostile);
    for (const char *c : {"c1", "c2", "c3", "c4"})
        EXPECT_FALSE(QFileInfo::exists(tmp.filePath(c))) << c;
}

TEST(RunConsoleTool, FailuresToStartAndAbnormalEnds)
{
    int value = 0;
    EXPECT_THROW(RunConsoleTool(0, "/nonexistent/gs", {}, value, 0), EOSError);
    // Killed by a signal: not a success.
    EXPECT_EQ(RunSh("kill -9 $$", value, 0), -1);
    // Closes its output but keeps running past the wait: ended, not a success.
    EXPECT_EQ(RunSh("exec >/dev/null 2>&1; sleep 8", value, 0), -1);
}

TEST(Processes, KillProcessEndsOnlyWhatThisProgramStarted)
{
    QProcess foreign;  // started outside the registry
    foreign.start("sleep", {"31"});
    ASSERT_TRUE(foreign.waitForStarted());
    EXPECT_TRUE(IsProcessRunning("SLEEP"));
    EXPECT_FALSE(KillProcess("sleep"));
    EXPECT_EQ(foreign.state(), QProcess::Running);
    EXPECT_EQ(::kill(pid_t(foreign.processId()), 0), 0);
    EXPECT_FALSE(scrivo::process::Terminate(foreign.processId()));
    EXPECT_EQ(foreign.state(), QProcess::Running);

    const qint64 ours = scrivo::process::Start("sleep", {"32"});
    ASSERT_GT(ours, 0);
    EXPECT_TRUE(scrivo::process::IsStartedByUs(ours));
    EXPECT_TRUE(KillProcess(" Sleep "));
    EXPECT_FALSE(scrivo::process::IsStartedByUs(ours));
    EXPECT_NE(::kill(pid_t(ours), 0), 0);  // gone and reaped
    EXPECT_FALSE(KillProcess("sleep"));    // only the foreign one is left
    EXPECT_EQ(foreign.state(), QProcess::Running);

    foreign.kill();
    foreign.waitForFinished();
}

TEST(Processes, AChildIsFoundByTheNameItWasStartedUnder)
{
    const qint64 pid = scrivo::process::Start("sleep", {"33"}, "osk.exe");
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(IsProcessRunning("OSK.EXE"));
    EXPECT_TRUE(KillProcess("osk.exe"));
    EXPECT_FALSE(IsProcessRunning("osk.exe"));
    EXPECT_FALSE(KillProcess("osk.exe"));
    EXPECT_EQ(scrivo::process::Start("/nonexistent/program", {}), -1);
}

TEST(Processes, ListProcessesNamesThisProgram)
{
    QList<TProcessEntry> list;
    ListProcesses(list);
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    bool found = false;
    for (const TProcessEntry &p : list)
        if (p.Pid == ::getpid()) {
            found = true;
            EXPECT_EQ(p.Name, self);  // at the kernel's 15-character limit
        }
    EXPECT_TRUE(found);
}

}  // namespace
