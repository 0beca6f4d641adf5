// Drevane, the real program, against a private CUPS scheduler: only the
// queues named exactly as the virtual printer go; the others keep their
// device, default and jobs; a missing queue or a dead scheduler change
// nothing and end with a message and a non-zero exit.
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

#include "tests/common/private_cups.h"

namespace {

// Each test gets a private scheduler with three queues: the virtual printer, an ordinary default
// queue with a held job, and one whose second name merely begins with the same words. The test
// then runs the program as a child process and judges it from two sides: its exit code and merged
// output, and what lpstat reports from the scheduler afterwards. ExpectOthersUntouched closes each
// test, so a removal that went too far shows up whatever the program itself reported. The fixture
// variant at the end differs just in how the scheduler is started.
const QString kDrevane = QStringLiteral(SCRIVO_BIN_DIR "/Drevane");
const QString kDevice = QStringLiteral("ipp://127.0.0.1:9/printers/none");

struct TRun {
    // Stays -1 if the program did not start or did not finish in time, so a hang cannot pass for
    // exit code 0.
    int Code = -1;
    QString Out;
};

TRun RunDrevane(const QStringList &args, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    // One stream for both channels: the tests look for a message without caring whether it went to
    // standard output or standard error.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(kDrevane, args);
    TRun r;
    if (p.waitForFinished(60000))
        r.Code = p.exitCode();
    r.Out = QString::fromLocal8Bit(p.readAll());
    return r;
}

class Drevane : public ::testing::Test {
protected:
    void SetUp() override { Start(false); }
    void Start(bool refuseDelete)
    {
        // The options go into the constructor, so whether deletion is refused is settled before
        // any queue exists. The asserts below leave Start early; as it is the last call in SetUp,
        // the test body is then skipped.
        TPrivateCups::TOptions o;
        o.RefuseDeletePrinter = refuseDelete;
        cups = std::make_unique<TPrivateCups>(o);
        ASSERT_TRUE(cups->Running()) << cups->Error().toStdString();
        ASSERT_TRUE(cups->AddQueue("Scrivo_Virtual_Printer", "Scrivo Virtual Printer", kDevice))
            << cups->Error().toStdString();
        ASSERT_TRUE(cups->AddQueue("Office", "Office", kDevice)) << cups->Error().toStdString();
        ASSERT_TRUE(cups->AddQueue("Look_Alike", "Scrivo Virtual Printer 2", kDevice)) << cups->Error().toStdString();
        // A default other than the queue to be removed, so that a changed default can be noticed
        // later.
        ASSERT_EQ(cups->Client("lpadmin", {"-d", "Office"}), 0);
        ASSERT_TRUE(job.open());
        job.write("page\n");
        // lp opens the file by name while it is still open here, so the text must have left the
        // write buffer first.
        job.flush();
        // A held job is not sent to the device, so it is still listed when the test ends.
        ASSERT_EQ(cups->Client("lp", {"-d", "Office", "-H", "hold", job.fileName()}), 0);
    }
    // The exit code is dropped, and a failed lpstat may give empty text. A check that a queue is
    // absent would pass on that, which is why ExpectOthersUntouched, which needs real listings,
    // follows it.
    QString Lpstat(const QStringList &args) const
    {
        QString out;
        cups->Client("lpstat", args, &out);
        return out;
    }
    // The two other queues with their device, the default and the held job.
    void ExpectOthersUntouched() const
    {
        const QString devices = Lpstat({"-v"});
        EXPECT_TRUE(devices.contains("Office: " + kDevice)) << devices.toStdString();
        EXPECT_TRUE(devices.contains("Look_Alike: " + kDevice)) << devices.toStdString();
        EXPECT_TRUE(Lpstat({"-d"}).contains("Office")) << Lpstat({"-d"}).toStdString();
        // CUPS forms a job id from the queue name, a dash and a number, so the dash tells a job
        // from the bare queue name.
        EXPECT_TRUE(Lpstat({"-o", "Office"}).contains("Office-")) << Lpstat({"-o"}).toStdString();
    }

    std::unique_ptr<TPrivateCups> cups;
    QTemporaryFile job;
};

TEST_F(Drevane, NoConfirmRemovesOnlyTheVirtualPrinterQueue)
{
    const TRun r = RunDrevane({"/noconfirm"});
    EXPECT_EQ(r.Code, 0) << r.Out.toStdString();
    EXPECT_TRUE(r.Out.contains("Scrivo_Virtual_Printer")) << r.Out.toStdString();
    EXPECT_TRUE(r.Out.contains("driver lives in its queue")) << r.Out.toStdString();
    EXPECT_FALSE(Lpstat({"-v"}).contains("Scrivo_Virtual_Printer:"));
    ExpectOthersUntouched();

    // Again: no such queue any more.
    const TRun again = RunDrevane({"/noconfirm"});
    EXPECT_NE(again.Code, 0);
    EXPECT_TRUE(again.Out.contains("there is no printer named Scrivo Virtual Printer")) << again.Out.toStdString();
    ExpectOthersUntouched();
}

TEST_F(Drevane, DeadSchedulerChangesNothing)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QTemporaryDir nowhere;
    // A socket path in a fresh, empty directory, where nothing can listen. It is put in the
    // child's environment alone, so Lpstat still reaches the running private scheduler afterwards.
    env.insert("CUPS_SERVER", nowhere.filePath("none.sock"));
    const TRun r = RunDrevane({"/noconfirm"}, env);
    EXPECT_NE(r.Code, 0);
    EXPECT_TRUE(r.Out.contains("scheduler does not answer")) << r.Out.toStdString();
    EXPECT_TRUE(Lpstat({"-v"}).contains("Scrivo_Virtual_Printer: " + kDevice));
    ExpectOthersUntouched();
}

// Only "/noconfirm" itself skips the question; any other spelling asks, and
// declining removes nothing.
TEST_F(Drevane, OtherSpellingsAskAndNoKeepsEverything)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(kDrevane, {"/NOCONFIRM"});
    ASSERT_TRUE(p.waitForStarted());
    // The question and the window share the title: two windows once it asks.
    const auto windows = [] {
        QProcess search;
        search.start("xdotool", {"search", "--onlyvisible", "--name", "^Uninstall Scrivo Virtual Printer$"});
        search.waitForFinished(5000);
        return QString::fromUtf8(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    };
    QElapsedTimer waited;
    waited.start();
    // Stops early when the program exits, so a run that asks nothing fails at once instead of
    // after 20 seconds.
    while (windows().size() < 2 && waited.elapsed() < 20000 && p.state() == QProcess::Running)
        QThread::msleep(100);
    const QStringList ids = windows();
    ASSERT_GE(ids.size(), 2) << "no question was asked: " << p.readAll().toStdString();
    // Escape answers No, then closes the report of what was done.
    waited.restart();
    // Each round first gives the program 300 ms to exit, then sends one more Escape to whichever
    // window has the focus; two windows in turn may need one.
    while (!p.waitForFinished(300) && waited.elapsed() < 20000)
        QProcess::execute("xdotool", {"key", "Escape"});
    ASSERT_EQ(p.state(), QProcess::NotRunning);
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(p.readAll().contains("the removal was declined"));
    EXPECT_TRUE(Lpstat({"-v"}).contains("Scrivo_Virtual_Printer: " + kDevice));
    ExpectOthersUntouched();
}

class DrevaneWithoutRight : public Drevane {
protected:
    // Replaces the base SetUp rather than extending it, so one scheduler is started, with deletion
    // refused.
    void SetUp() override { Start(true); }
};

TEST_F(DrevaneWithoutRight, RefusedRemovalSaysSoAndLeavesTheQueueAccepting)
{
    const TRun r = RunDrevane({"/noconfirm"});
    EXPECT_NE(r.Code, 0);
    EXPECT_TRUE(r.Out.contains("no right to remove printers")) << r.Out.toStdString();
    EXPECT_TRUE(Lpstat({"-v"}).contains("Scrivo_Virtual_Printer: " + kDevice));
    // A queue that had been stopped ahead of the refused deletion would be listed as disabled
    // here.
    EXPECT_TRUE(Lpstat({"-p", "Scrivo_Virtual_Printer"}).contains("enabled")) << Lpstat({"-p"}).toStdString();
    ExpectOthersUntouched();
}

}  // namespace
