// The board's update check against a scripted HTTP server on 127.0.0.1:
// the question, the close and the updater it starts; the server list step;
// the updater copy installed at the first show.
#include <QAbstractButton>
#include <QCryptographicHash>
#include <QMessageBox>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "foundation/sysutils.h"
#include "foundation/texts.h"
#include "platform/paths.h"
#include "tests/canvas/canvas_fixture.h"
#include "tests/common/http_stub.h"
#include "toolwindows/update_thread.h"

namespace {

using namespace canvastest;

const QByteArray Stub = "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$(dirname \"$0\")/args\"\n";

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

void WriteFile(const QString &path, const QByteArray &bytes, mode_t mode = 0600)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    ::chmod(QFile::encodeName(path), mode);
}

QByteArray VersionIni(const QByteArray &version, const QByteArray &digest = {})
{
    return "[Update]\r\nNewVersion=" + version + "\r\nUpdaterSHA256=" + digest + "\r\n";
}

class UpdateE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("SCRIVO_UPDATE_SERVER", http.Base("/test/Lumeo_4/").toLatin1());
        WireAnswers();
    }
    void TearDown() override
    {
        answers_.stop();
        qunsetenv("SCRIVO_UPDATE_SERVER");
        DestroyForms();
    }

    // A fresh home using the default server or not, with the stub updater installed.
    void Prepare(bool useDefault)
    {
        PrepareHome("[UpdateServer]\r\nUseDefaultServer=" + QByteArray(useDefault ? "1" : "0") + "\r\n");
        WriteFile(UpdaterPath(), Stub, 0700);
    }
    QString Args() const { return QString::fromLatin1(ReadAll(scrivo::paths::UserDataDir() + "args")); }
    bool WaitChecks() { return testenv::WaitFor([] { return !TUpdateThread::CheckRunning(); }, 15000); }

    // Each message box the board opens from now on gets the next answer.
    void Answer(QList<QMessageBox::StandardButton> buttons)
    {
        pending_ = std::move(buttons);
        answers_.start(50);
    }

    testhttp::Server http;
    QStringList Asked;  // texts of the boxes answered

private:
    void WireAnswers()
    {
        QObject::connect(&answers_, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || box->objectName() != "DisplayMsgBox" || pending_.isEmpty())
                return;
            Asked << box->text();
            box->button(pending_.takeFirst())->click();
            if (pending_.isEmpty())
                answers_.stop();
        });
    }
    QTimer answers_;
    QList<QMessageBox::StandardButton> pending_;
};

TEST_F(UpdateE2E, YesClosesTheBoardAndStartsTheUpdaterWithTheServer)
{
    Prepare(true);
    http.Set("/test/Lumeo_4/LumeoUpgrade.inf", {200, VersionIni("99.0.0.0")});
    Answer({QMessageBox::Yes});
    TfrmCanvas *c = StartBoard();
    ASSERT_TRUE(WaitChecks());
    EXPECT_EQ(Asked, QStringList{LangText("Messages", 157)});
    ASSERT_TRUE(testenv::WaitFor([&] { return Args() != "<none>"; }, 5000));
    EXPECT_EQ(Args(), "1" + http.Base("/test/Lumeo_4/") + "\n");
    EXPECT_FALSE(c->isVisible());
}

TEST_F(UpdateE2E, TheSameVersionAsksNothing)
{
    Prepare(true);
    http.Set("/test/Lumeo_4/LumeoUpgrade.inf", {200, VersionIni(GetFileVersionText().toLatin1())});
    Answer({QMessageBox::Yes});
    TfrmCanvas *c = StartBoard();
    ASSERT_TRUE(WaitChecks());
    EXPECT_TRUE(http.Log.contains("GET /test/Lumeo_4/LumeoUpgrade.inf"));
    EXPECT_TRUE(Asked.isEmpty());
    EXPECT_TRUE(c->isVisible());
    EXPECT_TRUE(c->close());
    EXPECT_EQ(Args(), "<none>");
}

// The list from the default server, then the check on the line the settings
// chose; plain http list lines are dropped on the way.
TEST_F(UpdateE2E, AChosenServerIsCheckedAfterTheList)
{
    Prepare(false);
    const QString chosen = http.Base("/chosen/");
    http.Set("/test/Lumeo_4/Lumeo4Server.inf",
             {200, "[ENU]\r\nCount=2\r\nServer1=http://198.51.100.7/plain/\r\nAlias1=Plain\r\nServer2=" +
                       chosen.toLatin1() + "\r\nAlias2=Chosen\r\n"});
    http.Set("/chosen/LumeoUpgrade.inf", {200, VersionIni("0.0.0.1")});
    Answer({QMessageBox::Yes});
    StartBoard();
    ASSERT_TRUE(WaitChecks());
    EXPECT_FALSE(http.Log.contains("GET /test/Lumeo_4/LumeoUpgrade.inf"));
    EXPECT_TRUE(http.Log.contains("HEAD /chosen/Lumeo4Server.inf"));  // refreshed from there too (404 here)
    EXPECT_EQ(ReadAll(ServerListPath()), chosen.toLatin1() + ";Chosen\r\n");
    ASSERT_TRUE(testenv::WaitFor([&] { return Args() != "<none>"; }, 5000));
    EXPECT_EQ(Args(), "1" + chosen + "\n");
}

// Count 0 (and 2^31, not a number) deletes the list: with the default server
// the version is checked all the same; without, no second check follows.
TEST_F(UpdateE2E, AnEmptyCountDeletesTheListInBothPaths)
{
    for (const char *count : {"0", "2147483648"}) {
        for (bool useDefault : {true, false}) {
            SCOPED_TRACE(std::string(count) + (useDefault ? " default" : " chosen"));
            Prepare(useDefault);
            http.Log.clear();
            const QString chosen = http.Base("/chosen/");
            WriteFile(ServerListPath(), chosen.toLatin1() + ";Chosen\r\n");
            http.Set("/test/Lumeo_4/Lumeo4Server.inf",
                     {200, "[ENU]\r\nCount=" + QByteArray(count) + "\r\nServer1=" + chosen.toLatin1() + "\r\n"});
            http.Set("/test/Lumeo_4/LumeoUpgrade.inf", {200, VersionIni(GetFileVersionText().toLatin1())});
            StartBoard();
            ASSERT_TRUE(WaitChecks());
            EXPECT_FALSE(QFile::exists(ServerListPath()));
            EXPECT_EQ(http.Log.contains("GET /test/Lumeo_4/LumeoUpgrade.inf"), useDefault);
            EXPECT_FALSE(http.Log.join(' ').contains("/chosen/"));
            DestroyForms();
        }
    }
}

// WM_SERVERLIST_READY through the message layer, after a quiet first check.
TEST_F(UpdateE2E, ServerListReadyPicksTheStoredLine)
{
    const QString chosen = http.Base("/chosen/");
    const QByteArray line = chosen.toLatin1() + ";Chosen\r\n";
    struct Case {
        const char *name;
        QByteArray list;  // empty: no file
        int index;
        bool checked;
        int stored;
    };
    const Case cases[] = {
        {"-1 is line 0", "  " + line + "https://other.example/;Other\r\n", -1, true, 0},
        {"line 1", "https://other.example/;Other\n" + line, 1, true, 1},
        {"past the end", line, 1, false, 1},
        {"negative", line, -2, false, -2},
        {"no list", "", -1, false, -1},
        {"plain http line", "http://198.51.100.7/;Plain\r\n", 0, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Prepare(true);
        http.Set("/test/Lumeo_4/LumeoUpgrade.inf", {200, VersionIni(GetFileVersionText().toLatin1())});
        TfrmCanvas *board = StartBoard();
        ASSERT_TRUE(WaitChecks());
        QFile::remove(ServerListPath());
        if (!c.list.isEmpty())
            WriteFile(ServerListPath(), c.list);
        http.Log.clear();
        Info.UpdateServerIndex = c.index;
        SendMessage(board->Handle(), WM_SERVERLIST_READY, 0, 0);
        ASSERT_TRUE(WaitChecks());
        EXPECT_EQ(http.Log.contains("HEAD /chosen/Lumeo4Server.inf"), c.checked);
        EXPECT_EQ(http.Log.contains("HEAD /chosen/LumeoUpgrade.inf"), c.checked);
        EXPECT_EQ(Info.UpdateServerIndex, c.stored);
        if (c.checked) {
            EXPECT_EQ(UpdateServerURL, chosen);
        }
        DestroyForms();
    }
}

// The save question of the close is cancelled: nothing starts; the next
// close that goes ahead starts the updater, once.
TEST_F(UpdateE2E, TheUpdaterStartsOnlyWhenTheCloseGoesAhead)
{
    Prepare(true);
    // Slow enough for the page to be changed before the question.
    http.Set("/test/Lumeo_4/LumeoUpgrade.inf", {200, VersionIni("99.0.0.0"), -1, 500});
    Answer({QMessageBox::Yes, QMessageBox::Cancel});
    TfrmCanvas *c = StartBoard();
    DocState.Modified = true;
    ASSERT_TRUE(WaitChecks());
    ASSERT_EQ(Asked, QStringList({LangText("Messages", 157), LangText("Messages", 103)}));
    EXPECT_TRUE(c->isVisible());
    QTest::qWait(300);
    EXPECT_EQ(Args(), "<none>");

    Answer({QMessageBox::No});
    EXPECT_TRUE(c->close());
    ASSERT_TRUE(testenv::WaitFor([&] { return Args() != "<none>"; }, 5000));
    QTest::qWait(300);
    EXPECT_EQ(Args(), "1" + http.Base("/test/Lumeo_4/") + "\n");
}

// A copy waiting in temp is installed at the first show only when the last
// fetched version file vouches for it, and the installed one is what runs.
TEST_F(UpdateE2E, AWaitingUpdaterCopyNeedsTheFetchedDigest)
{
    const QByteArray copy = "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$(dirname \"$0\")/args-new\"\n";
    const QByteArray digest = QCryptographicHash::hash(copy, QCryptographicHash::Sha256).toHex();
    for (bool vouched : {true, false}) {
        SCOPED_TRACE(vouched ? "vouched" : "other digest");
        Prepare(true);
        // The first run fetches the digest; the user says No.
        http.Set("/test/Lumeo_4/LumeoUpgrade.inf", {200, VersionIni("99.0.0.0", vouched ? digest : "0badc0de")});
        Answer({QMessageBox::No});
        StartBoard();
        ASSERT_TRUE(WaitChecks());
        DestroyForms();
        // The next run finds the copy, then the user says Yes.
        const QString dir = scrivo::paths::UserDataDir();
        WriteFile(dir + "temp/AutoUpdate", copy, 0700);
        Answer({QMessageBox::Yes});
        StartBoard();
        EXPECT_FALSE(QFile::exists(dir + "temp/AutoUpdate"));
        ASSERT_TRUE(WaitChecks());
        const QString ran = dir + (vouched ? "args-new" : "args");
        ASSERT_TRUE(testenv::WaitFor([&] { return QFile::exists(ran); }, 5000));
        EXPECT_EQ(ReadAll(ran), ("1" + http.Base("/test/Lumeo_4/") + "\n").toLatin1());
        EXPECT_EQ(ReadAll(UpdaterPath()), vouched ? copy : Stub);
        QTest::qWait(200);
        EXPECT_FALSE(QFile::exists(dir + (vouched ? "args" : "args-new")));
        DestroyForms();
    }
}

}  // namespace
