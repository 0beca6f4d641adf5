// The player's update check against a scripted HTTP server on 127.0.0.1:
// the server-list section of the system language, the requests, what it
// writes, when it asks; and the main window's side (the check on the chosen
// server, the accepted update, the updater at close).
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "foundation/language.h"
#include "foundation/sysutils.h"
#include "foundation/types.h"
#include "platform/form.h"
#include "platform/paths.h"
#include "player/shell/player_config.h"
#include "player/shell/player_main.h"
#include "player/shell/player_messages.h"
#include "player/shell/player_texts.h"
#include "player/shell/player_update.h"
#include "tests/common/http_stub.h"
#include "tests/common/test_env.h"
#include "tests/player/player_dialogs.h"

namespace {

// These tests run the player's update check against a local scripted server and look at what it
// requests, writes, asks and reports. A check fetches the server list, which becomes a local file
// of address and alias lines, or also the version file, whose number decides UpdateAvailable. Its
// results reach the owner window as messages, which the first fixture collects in Got. The second
// fixture puts the real main window in the owner's place and a small script in the updater's, so
// that acceptance can be followed to the updater's start.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

// Creates the folder first, because the tests write into a new home where it may not exist yet. A
// failed ASSERT leaves only this helper, not the calling test.
void WriteFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray VersionIni(const QByteArray &version) { return "[Update]\r\nNewVersion=" + version + "\r\n"; }

const QByteArray ServerFile = "/u/LumeoPlayer4Server.inf";
const QByteArray VersionFile = "/u/LumeoPlayerUpgrade.inf";
// Each ServerN and AliasN pair becomes one line, joined by a semicolon, so this list must turn
// into OneServerLine below.
const QByteArray OneServerList = "[ENU]\r\nCount=1\r\nServer1=https://one.example/u/\r\nAlias1=One\r\n";
const QByteArray OneServerLine = "https://one.example/u/;One\r\n";
// Written before a check as the earlier content, so that a test can tell a replaced, a deleted and
// an untouched list apart.
const QByteArray OldServerList = "https://old.example/;Old\r\n";

class PlayerUpdateCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        testenv::isolateHome();
        ResetAllGlobals();
        LanguageID = 1033;
        LoadPlayerLanguageTable(1033);
        InitTempDir();
        // With an empty TempDir, the file names built from it would point into the working
        // directory.
        ASSERT_FALSE(TempDir.isEmpty());
        owner.OnMessage(WM_PLAYER_SERVERLIST_READY, [this](TMessage &) { Got << "ListReady"; });
        owner.OnMessage(WM_PLAYER_UPDATE_ACCEPTED, [this](TMessage &) { Got << "Accepted"; });
    }
    // The system language override is process-wide and would reach later tests.
    void TearDown() override { SetSystemLanguageIDForTests(0); }

    // Runs one check on server (default: the stub's "/u/") to its end.
    void Run(bool getList, bool ask = false, QString server = {})
    {
        // The thread is made suspended, and its fields are set before Resume lets it read them.
        auto *t = new player::TUpdateThread(owner.Handle(), true);
        t->isGetList = getList;
        t->isRun = ask;
        t->UpdateServer = server.isEmpty() ? http.Base("/u/") : server;
        // The thread object deletes itself at its end, which turns this pointer null. That is the
        // sign the wait looks for, and t must not be used afterwards. The limit of 15 seconds
        // leaves room for the reply that stalls for 4000 ms.
        const QPointer<player::TUpdateThread> alive(t);
        t->Resume();
        ASSERT_TRUE(testenv::WaitFor([&] { return !alive; }, 15000));
    }

    testhttp::Server http;
    TForm owner{QStringLiteral("TPlayerUpdateOwner")};
    QStringList Got;
};

// The section follows the system's language, not the interface language.
TEST_F(PlayerUpdateCheck, ServerListDatComesFromTheSystemLanguageSection)
{
    // A BGR section is present although Bulgarian is expected to read ENU, so that case tests the
    // mapping itself and not a fallback for a missing section. DEU counts two servers, but its
    // second is plain http, so one line remains.
    const QByteArray sections = "[BGR]\r\nCount=1\r\nServer1=https://bg.example/\r\nAlias1=BG\r\n"
                                "[MNN]\r\nCount=1\r\nServer1=https://mn.example/\r\nAlias1=MN\r\n"
                                "[DEU]\r\nCount=2\r\nServer1=https://de.example/\r\nAlias1=DE\r\n"
                                "Server2=http://198.51.100.7/plain/\r\nAlias2=Plain\r\n"
                                "[ENU]\r\nCount=1\r\nServer1=https://en.example/\r\nAlias1=EN\r\n";
    struct Case {
        const char *name;
        int system;
        int interface;
        QByteArray list;
        QByteArray expected;  // "<none>": deleted
    };
    const Case cases[] = {
        {"Bulgarian reads ENU", 1026, 1026, sections, "https://en.example/;EN\r\n"},
        {"Lithuanian reads ENU", 1063, 1033, sections, "https://en.example/;EN\r\n"},
        {"Mongolian 2128", 2128, 1033, sections, "https://mn.example/;MN\r\n"},
        {"system German, interface Korean; plain http skipped", 1031, 1042, sections, "https://de.example/;DE\r\n"},
        {"Count 0", 1033, 1033, "[ENU]\r\nCount=0\r\nServer1=https://en.example/\r\n", "<none>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Got.clear();
        SetSystemLanguageIDForTests(c.system);
        LanguageID = c.interface;
        WriteFile(player::ServerListPath(), OldServerList);
        http.Set(ServerFile, {200, c.list});
        Run(true);
        EXPECT_EQ(ReadAll(player::ServerListPath()), c.expected);
        // The notice comes even when the list turned out empty and its file was deleted.
        EXPECT_EQ(Got, QStringList{"ListReady"});
    }
    // The board's list is another file and stays as it was.
    EXPECT_EQ(ReadAll(ServerListPath()), "<none>");
}

TEST_F(PlayerUpdateCheck, ANewerVersionAsksOnlyWithIsRun)
{
    struct Case {
        const char *name;
        QByteArray version;
        bool isRun;
        QMessageBox::StandardButton answer;
        // Whether an update was found and whether it was accepted are separate results: with the
        // answer No, available is true and got stays empty.
        bool available;
        QStringList got;
    };
    const QString question = PlayerText("Messages", 104);
    // The program's own version is the boundary case: an equal number must not count as newer.
    const QByteArray own = GetFileVersionText().toLatin1();
    const Case cases[] = {
        {"no isRun", "99.0.0.0", false, QMessageBox::Yes, true, {}},
        {"isRun, Yes", "99.0.0.0", true, QMessageBox::Yes, true, {"Accepted"}},
        {"isRun, No", "99.0.0.0", true, QMessageBox::No, true, {}},
        {"the same version", own, true, QMessageBox::Yes, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        http.Log.clear();
        Got.clear();
        UpdateAvailable = false;
        UpdateServerURL.clear();
        // A new answerer for each case gives that case's answer and starts with no recorded texts.
        TPlayerBoxAnswerer answerer(c.answer);
        http.Set(ServerFile, {200, OneServerList});
        http.Set(VersionFile, {200, VersionIni(c.version)});
        Run(false, c.isRun);
        // Each file: a GET whose answer is dropped, a HEAD, then the GET kept.
        EXPECT_EQ(http.Log,
                  QStringList({"GET " + ServerFile, "HEAD " + ServerFile, "GET " + ServerFile, "GET " + VersionFile,
                               "HEAD " + VersionFile, "GET " + VersionFile}));
        EXPECT_EQ(UpdateAvailable, c.available);
        // A box is expected only when asking is on and a newer version was found. The case with
        // the same version therefore asks nothing, although isRun is set.
        EXPECT_EQ(answerer.Texts, c.isRun && c.available ? QStringList{question} : QStringList());
        for (const QString &t : answerer.Titles)
            EXPECT_EQ(t, "Scrivo Player");
        EXPECT_EQ(Got, c.got);
        // In these cases the address is filled in only together with the acceptance; after No it
        // stays empty.
        EXPECT_EQ(UpdateServerURL, c.got.isEmpty() ? QString() : http.Base("/u/"));
        // The list file is refreshed by a version check too, whatever the version file says, but
        // without the ListReady notice.
        EXPECT_EQ(ReadAll(player::ServerListPath()), OneServerLine);
    }
}

// A version file that does not count changes nothing, not even with a newer
// version left in TempDir by an earlier check.
TEST_F(PlayerUpdateCheck, AVersionFileThatDoesNotCountChangesNothing)
{
    const QByteArray stale = VersionIni("98.0.0.0");
    struct Case {
        const char *name;
        testhttp::Reply reply;
        // The first three replies leave the earlier file in place. The html page arrives complete
        // with status 200 and replaces it, and only then fails to count because it holds no
        // version.
        QByteArray left;  // the version file in TempDir afterwards
    };
    const Case cases[] = {
        {"404", {404, VersionIni("97.0.0.0")}, stale},
        {"stalled past the time-out", {200, VersionIni("97.0.0.0"), -1, 4000}, stale},
        {"truncated", {200, VersionIni("97.0.0.0"), 200}, stale},
        {"html", {200, "<html><body>Not here</body></html>"}, "<html><body>Not here</body></html>"},
    };
    // The answer is Yes, so a box shown by mistake would also leave "Accepted" in Got.
    TPlayerBoxAnswerer answerer(QMessageBox::Yes);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Got.clear();
        UpdateAvailable = false;
        WriteFile(TempDir + "LumeoPlayerUpgrade.inf", stale);
        http.Set(ServerFile, {200, OneServerList});
        http.Set(VersionFile, c.reply);
        Run(false, true);
        EXPECT_FALSE(UpdateAvailable);
        EXPECT_TRUE(Got.isEmpty());
        EXPECT_EQ(ReadAll(TempDir + "LumeoPlayerUpgrade.inf"), c.left);
        // The list had a good reply, so it is updated even though the version file failed.
        EXPECT_EQ(ReadAll(player::ServerListPath()), OneServerLine);
    }
    EXPECT_TRUE(answerer.Texts.isEmpty());

    // Plain http to another host is never asked.
    http.Log.clear();
    WriteFile(player::ServerListPath(), OldServerList);
    Run(false, true, QStringLiteral("http://198.51.100.7/u/"));
    EXPECT_TRUE(http.Log.isEmpty());
    EXPECT_FALSE(UpdateAvailable);
    // The refused check stops before it touches the list, so the old content is still there.
    EXPECT_EQ(ReadAll(player::ServerListPath()), OldServerList);
}

// --- the main window's side ---

const QByteArray StubScript = "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$(dirname \"$0\")/args\"\n";

class PlayerUpdateWindow : public PlayerUpdateCheck {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display";
        PlayerUpdateCheck::SetUp();
        PlayerConfig = TPlayerConfig{};
        // The script appends its arguments, one to a line, to a file named args in its own folder.
        // It has to be made executable before the player can start it.
        WriteFile(UpdaterPath(), StubScript);
        ::chmod(QFile::encodeName(UpdaterPath()), 0700);
        frm = std::make_unique<TfrmPlayerMain>();
        frm->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frm.get()));
    }
    void TearDown() override
    {
        // The window is destroyed before the settings and the language override are reset.
        frm.reset();
        PlayerConfig = TPlayerConfig{};
        PlayerUpdateCheck::TearDown();
    }
    QString UpdaterArgs() const { return QString::fromUtf8(ReadAll(scrivo::paths::UserDataDir() + "args")); }
    std::unique_ptr<TfrmPlayerMain> frm;
};

// The list-ready notice checks the chosen server of the list (-1 is the
// first) and asks nothing; an index past the list starts no check.
TEST_F(PlayerUpdateWindow, TheListNoticeChecksTheChosenServerQuietly)
{
    http.Set(VersionFile, {200, VersionIni("99.0.0.0")});
    http.Set(ServerFile, {200, "[ENU]\r\nCount=1\r\nServer1=" + http.Base("/u/").toLatin1() + "\r\n"});
    // The stub is the second entry, index 1, and has a space before its address. The check must
    // drop that space, as the address compared at the end has none.
    const QByteArray list = "https://first.example/;First\r\n " + http.Base("/u/").toLatin1() + ";Stub\r\n";
    // The order matters: nothing clears UpdateAvailable between the turns, so the index past the
    // end must come first, while the flag is still false.
    const std::pair<int, bool> cases[] = {{2, false}, {1, true}};
    TPlayerBoxAnswerer answerer(QMessageBox::Yes);
    for (const auto &[index, checked] : cases) {
        SCOPED_TRACE(index);
        http.Log.clear();
        // Restored for each turn, because a check that runs rewrites this file.
        WriteFile(player::ServerListPath(), list);
        PlayerConfig.ServerIndex = index;
        // Sent and not posted, so the notice has been handled before the wait asks whether a check
        // is running; otherwise the wait could end before the check began.
        SendMessage(frm->Handle(), WM_PLAYER_SERVERLIST_READY, 0, 0);
        ASSERT_TRUE(testenv::WaitFor([] { return !TUpdateCheck::CheckRunning(); }, 15000));
        EXPECT_EQ(UpdateAvailable, checked);
        // Six requests are three for each of the two files.
        EXPECT_EQ(http.Log.size(), checked ? 6 : 0);
    }
    // The address is set here without any acceptance, so it alone must not start the updater at
    // close.
    EXPECT_EQ(UpdateServerURL, http.Base("/u/"));
    EXPECT_TRUE(answerer.Texts.isEmpty());
    EXPECT_TRUE(frm->isVisible());
    frm->close();
    EXPECT_EQ(UpdaterArgs(), "<none>");  // found, not accepted
}

TEST_F(PlayerUpdateWindow, YesClosesThePlayerAndStartsTheUpdaterWithTwo)
{
    http.Set(ServerFile, {200, OneServerList});
    http.Set(VersionFile, {200, VersionIni("99.0.0.0")});
    TPlayerBoxAnswerer answerer(QMessageBox::Yes);
    // The main window is the owner, so the acceptance goes to it and makes it close.
    auto *t = new player::TUpdateThread(frm->Handle(), true);
    t->isRun = true;
    t->UpdateServer = http.Base("/u/");
    t->Resume();
    ASSERT_TRUE(testenv::WaitFor([&] { return !frm->isVisible(); }, 15000));
    EXPECT_EQ(answerer.Texts, QStringList{PlayerText("Messages", 104)});
    // The updater gets one argument, the digit 2 directly followed by the server address; the
    // script adds the line end. It runs as a process of its own, so its file may appear some time
    // after the window has gone.
    EXPECT_TRUE(testenv::WaitFor([&] { return UpdaterArgs() == "2" + http.Base("/u/") + "\n"; }, 5000))
        << UpdaterArgs().toStdString();
}

}  // namespace
