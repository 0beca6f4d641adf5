// The real player under the X display: a second start forwards its argument
// to the first and ends without a window; the close saves the settings and
// tells the board.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <gtest/gtest.h>

#include "foundation/messages_ids.h"
#include "platform/form.h"
#include "platform/ini_file.h"
#include "tests/common/test_env.h"

namespace {

const QString kBin = QStringLiteral(SCRIVO_BIN_DIR "/ScrivoPlayer");
using testenv::WaitFor;

class PlayerProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display";
        home = testenv::isolateHome();
        env = testenv::ProgramEnvironment();
        offscreen = testenv::ProgramEnvironment("offscreen");  // a window would show here
    }
    void TearDown() override
    {
        if (first.state() != QProcess::NotRunning) {
            first.kill();
            first.waitForFinished(5000);
        }
    }
    QStringList TraceLines(QProcess &p)
    {
        trace[&p] += QString::fromUtf8(p.readAllStandardError());
        return trace[&p].split('\n', Qt::SkipEmptyParts);
    }
    // Runs a second start to its end; returns its trace.
    QString SecondStart(const QStringList &args)
    {
        QProcess second;
        second.setProcessEnvironment(offscreen);
        second.setWorkingDirectory(home);
        second.start(kBin, args);
        EXPECT_TRUE(second.waitForFinished(30000));
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0);
        return QString::fromUtf8(second.readAllStandardError());
    }

    QString home;
    QProcessEnvironment env, offscreen;
    QProcess first;
    std::map<QProcess *, QString> trace;
};

TEST_F(PlayerProgram, SecondStartForwardsItsFileAndCloseTellsTheBoard)
{
    // Stands in for the board, which the player tells of its close.
    TForm board(QStringLiteral("TfrmCanvas"));
    int closedMessages = 0;
    board.OnMessage(WM_PLAYER_CLOSED, [&](TMessage &m) { closedMessages += m.WParam == 0 && m.LParam == 0; });

    first.setProcessEnvironment(env);
    first.start(kBin, {});
    ASSERT_TRUE(first.waitForStarted(10000));
    ASSERT_TRUE(WaitFor([&] { return FindWindow("TfrmPlayerMain", QString()) != 0; }))
        << TraceLines(first).join('\n').toStdString();
    const HWND player = FindWindow("TfrmPlayerMain", "Scrivo Player");
    ASSERT_NE(player, 0u);
    EXPECT_TRUE(IsWindowVisible(player));

    // A relative ".vcn" arrives absolute and is opened; the second start makes no window.
    const QString said = SecondStart({"lesson.vcn"});
    EXPECT_FALSE(said.contains("form created")) << said.toStdString();
    EXPECT_TRUE(WaitFor([&] { return TraceLines(first).contains("OpenPlayerFile: " + home + "/lesson.vcn"); }, 10000))
        << TraceLines(first).join('\n').toStdString();

    // An upper-case ticket opens; another extension and no argument only reach the window.
    SecondStart({home + "/TICKET.VCX"});
    SecondStart({home + "/notes.txt"});
    const QString longPath = home + "/" + QString(300 - home.size() - 5, QLatin1Char('p')) + ".vcn";
    SecondStart({longPath});  // cut to 255 characters, which leaves no extension to open
    SecondStart({});
    EXPECT_TRUE(WaitFor([&] { return TraceLines(first).contains("OpenPlayerFile: " + home + "/TICKET.VCX"); }, 10000));
    EXPECT_TRUE(WaitFor([&] { return TraceLines(first).contains("copydata: kind=0 path="); }, 10000));
    const QString all = TraceLines(first).join('\n');
    EXPECT_TRUE(all.contains("copydata: kind=0 path=" + home + "/notes.txt"));
    EXPECT_FALSE(all.contains("OpenPlayerFile: " + home + "/notes.txt"));
    EXPECT_TRUE(TraceLines(first).contains("copydata: kind=0 path=" + longPath.left(255)));
    EXPECT_EQ(all.count("OpenPlayerFile: "), 2);
    EXPECT_EQ(FindWindow("TfrmPlayerMain", QString()), player);

    // Closing writes every key of the settings file and tells the board once.
    ASSERT_TRUE(PostMessage(player, WM_CLOSE, 0, 0));  // not Send: the player looks for the board while closing
    ASSERT_TRUE(WaitFor([&] { return first.state() == QProcess::NotRunning; }));
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_TRUE(WaitFor([&] { return closedMessages == 1; }, 5000));
    const QString ini = home + "/Documents/Scrivo Player/Config.ini";
    ASSERT_TRUE(QFile::exists(ini));
    TIniFile f(ini);
    EXPECT_EQ(f.Sections(), QStringList({"Config", "UpdateServer", "Option"}));
    EXPECT_EQ(f.ReadSection("Config"),
              QStringList({"UsePlayPos", "JumpTime", "CtrlJumpTime", "ShiftJumpTime", "UseShortKey", "UseAutoUpdate"}));
    EXPECT_EQ(f.ReadString("Config", "JumpTime", ""), "10");
    EXPECT_EQ(f.ReadString("Config", "UsePlayPos", ""), "1");
}

TEST_F(PlayerProgram, FirstShowInstallsAFetchedUpdaterAndOpensTheCommandLineFile)
{
    const QString data = home + "/.local/share/scrivo/";
    QDir().mkpath(data + "temp");
    // The fetched copy is installed only with the digest the last version file vouched for.
    const QByteArray vouched = "[Update]\r\nUpdaterSHA256=" +
                               QCryptographicHash::hash("new", QCryptographicHash::Sha256).toHex() + "\r\n";
    for (const auto &[path, text] : {std::pair{data + "AutoUpdate", QByteArray("old")},
                                     std::pair{data + "temp/AutoUpdate", QByteArray("new")},
                                     std::pair{data + "LumeoUpgrade.inf", vouched}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    first.setProcessEnvironment(env);
    first.start(kBin, {home + "/start.vcn"});
    ASSERT_TRUE(first.waitForStarted(10000));
    ASSERT_TRUE(WaitFor([&] { return TraceLines(first).contains("OpenPlayerFile: " + home + "/start.vcn"); }))
        << TraceLines(first).join('\n').toStdString();
    QFile installed(data + "AutoUpdate");
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    EXPECT_EQ(installed.readAll(), "new");
    EXPECT_FALSE(QFile::exists(data + "temp/AutoUpdate"));
    SendMessage(FindWindow("TfrmPlayerMain", QString()), WM_CLOSE, 0, 0);
    EXPECT_TRUE(first.waitForFinished(30000));
}

}  // namespace
