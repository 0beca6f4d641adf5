// The update check against a scripted HTTP server on 127.0.0.1: what it
// fetches, what it writes, when it asks; and the updater's own checks.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "foundation/messages_ids.h"
#include "foundation/sysutils.h"
#include "foundation/texts.h"
#include "foundation/types.h"
#include "platform/form.h"
#include "platform/paths.h"
#include "tests/common/http_stub.h"
#include "tests/common/test_env.h"
#include "tests/toolwindows/idle_board.h"
#include "toolwindows/update_thread.h"

namespace {

// The board as the check sees it: only its message box, answered by script.
class TQuestionBoard : public TIdleBoard {
public:
    // A test that sets no answer gets 7, which declines: below, only the cases answering 6 lead to
    // the acceptance message.
    int Answer = 7;
    QStringList Asked;  // "text|type|buttons"

    // Returns the scripted answer at once, so a check that asks never waits for a person, and the
    // record in Asked shows afterwards that the question was put.
    int DisplayMsg(const QString &Msg, int DlgType, int ButtonType) override
    {
        Asked << QStringLiteral("%1|%2|%3").arg(Msg).arg(DlgType).arg(ButtonType);
        return Answer;
    }
};

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

// Creates missing parent folders first, because the tests write into homes that may still be bare.
// A failed ASSERT only leaves this helper; the calling test runs on.
void WriteFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray VersionIni(const QByteArray &version) { return "[Update]\r\nNewVersion=" + version + "\r\n"; }

const QByteArray OneServerList = "[ENU]\r\nCount=1\r\nServer1=https://one.example/u/\r\nAlias1=One\r\n";
// Already in the local form of address, semicolon and alias, and with a host that no reply names,
// so finding it afterwards proves the file was not rewritten.
const QByteArray OldServerList = "https://old.example/;Old\r\n";

class UpdateCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        testenv::isolateHome();
        ResetAllGlobals();
        // Set after the reset so that the reset can't undo it. 1033 picks the ENU section, the
        // only one that OneServerList has.
        LanguageID = 1033;
        InitTempDir();
        ASSERT_FALSE(TempDir.isEmpty());
        // The global points at a member of this fixture, so TearDown must clear it before the
        // member is destroyed.
        Board = &board;
        // Both handlers append to the same list, so Got shows which messages arrived, how often
        // and in what order.
        owner.OnMessage(WM_SERVERLIST_READY, [this](TMessage &) { Got << "ListReady"; });
        owner.OnMessage(WM_UPDATE_ACCEPTED, [this](TMessage &) { Got << "Accepted"; });
    }
    void TearDown() override { Board = nullptr; }

    // Runs one check on the server's "/u/" to its end.
    void Run(bool getList)
    {
        // Created suspended: the mode and the server address have to be in place before Resume
        // lets the check begin.
        auto *t = new TUpdateThread(owner.Handle(), true);
        t->isGetList = getList;
        t->UpdateServer = http.Base("/u/");
        // Nothing here deletes the thread object. The pointer turns null when the object is
        // destroyed, and that is the sign that the check has ended.
        const QPointer<TUpdateThread> alive(t);
        t->Resume();
        // The 15 seconds leave room for the stalled replies of 4000 ms used below. On a timeout
        // the ASSERT leaves only Run, not the test that called it.
        ASSERT_TRUE(testenv::WaitFor([&] { return !alive; }, 15000));
    }

    testhttp::Server http;
    TQuestionBoard board;
    TForm owner{QStringLiteral("TUpdateOwner")};
    QStringList Got;
};

TEST(UpdateLangSection, LanguageIdsPickTheirSection)
{
    // The low ten bits of an id are the language, the bits above them the regional variant. 5127
    // is 5 * 1024 + 7, German, hence DEU. The variant counts too: 21514 is 21 * 1024 + 10 and
    // gives ESN, while 22538, variant 22 of the same language, falls back to ENU. 1034 + 512 sets
    // bit 9, which still belongs to the language part, so it must not pass for Spanish.
    const std::pair<int, const char *> cases[] = {
        {1026, "BGR"}, {1030, "DAN"}, {1031, "DEU"}, {2055, "DEU"},  {5127, "DEU"},  {1034, "ESN"}, {2058, "ESN"},
        {3082, "ESN"}, {21514, "ESN"}, {22538, "ENU"}, {1035, "ENU"}, {1036, "FRA"}, {6156, "FRA"}, {7180, "ENU"},
        {1040, "ITA"}, {2064, "ITA"}, {1041, "JPN"},  {1042, "KOR"},  {1045, "PLK"},  {1046, "PTB"}, {2070, "PTB"},
        {1049, "RUS"}, {1057, "IND"}, {1063, "LTH"},  {1104, "MNN"},  {2052, "CHS"},  {4100, "CHS"}, {1028, "ENU"},
        {1033, "ENU"}, {0, "ENU"},    {-1034, "ENU"}, {1034 + 512, "ENU"},
    };
    for (const auto &[id, section] : cases)
        EXPECT_EQ(GetLangSection(id), QLatin1String(section)) << id;
}

TEST(UpdateUrls, OnlyHttpsOrHttpToALoopbackHost)
{
    // Blanks around the address and the case of scheme and host don't matter. The whole host has
    // to be a loopback name: 127.0.0.1.evil.example merely begins like one and is refused. An
    // https address without a host is refused as well.
    const std::pair<const char *, bool> cases[] = {
        {"https://update.example/test/Lumeo_4/", true},
        {"  https://update.example/", true},
        {"HTTPS://update.example/", true},
        {"http://127.0.0.1:8080/u/", true},
        {"http://[::1]:8080/u/", true},
        {"http://LOCALHOST/u/", true},
        {"http://update.example/", false},
        {"http://198.51.100.7/", false},
        {"http://127.0.0.1.evil.example/", false},
        {"ftp://127.0.0.1/", false},
        {"file:///tmp/x", false},
        {"https:///nohost", false},
        {"", false},
        {"update.example", false},
    };
    for (const auto &[url, ok] : cases)
        EXPECT_EQ(IsAuthenticatedUpdateUrl(QString::fromLatin1(url)), ok) << url;
}

TEST_F(UpdateCheck, AnyDifferingVersionAsksAndYesSendsTheAcceptance)
{
    // Read from the running build, so the case of equal versions holds whatever version is being
    // built.
    const QByteArray own = GetFileVersionText().toLatin1();
    struct Case {
        QByteArray version;
        int answer;
        bool asked;
        bool accepted;
    };
    const Case cases[] = {
        {"99.0.0.0", 6, true, true},  // newer, Yes
        {"0.0.0.1", 6, true, true},   // older still differs
        {"99.0.0.0", 7, true, false}, // No
        {own, 6, false, false},       // the same version
        {own + ".0", 6, true, true},  // the texts are compared exactly
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version.toStdString());
        // All cases share one fixture, and the log, questions and messages only grow, so each case
        // has to start from empty ones.
        http.Log.clear();
        board.Asked.clear();
        Got.clear();
        // The earlier cases leave this global true; without the reset the case with the same
        // version would see their result.
        UpdateAvailable = false;
        board.Answer = c.answer;
        http.Set("/u/Lumeo4Server.inf", {200, OneServerList});
        http.Set("/u/LumeoUpgrade.inf", {200, "[Update]\r\nNewVersion=" + c.version + "\r\nUpdaterSHA256=ab\r\n"});
        Run(false);
        // The order matters: the server list comes before the version file, and each is asked for
        // with HEAD before GET.
        EXPECT_EQ(http.Log, QStringList({"HEAD /u/Lumeo4Server.inf", "GET /u/Lumeo4Server.inf",
                                         "HEAD /u/LumeoUpgrade.inf", "GET /u/LumeoUpgrade.inf"}));
        EXPECT_EQ(board.Asked, c.asked ? QStringList{LangText("Messages", 157) + "|32|4"} : QStringList());
        // Follows the question, not the answer: in the third case the user says No and the flag is
        // still true.
        EXPECT_EQ(UpdateAvailable, c.asked);
        EXPECT_EQ(Got, c.accepted ? QStringList{"Accepted"} : QStringList());
        // A version check refreshes the local server list too, even when the version is the same.
        EXPECT_EQ(ReadAll(ServerListPath()), "https://one.example/u/;One\r\n");
        // The version file is kept where the updater's digest is looked up.
        EXPECT_EQ(ReadAll(KeptVersionFilePath()), ReadAll(TempDir + "LumeoUpgrade.inf"));
    }
}

// A download that fails or carries no version asks nothing, even with a
// differing version left by an earlier check; a failed one leaves that file whole.
TEST_F(UpdateCheck, AVersionFileThatDoesNotCountAsksNothing)
{
    const QByteArray earlier = VersionIni("98.0.0.0");
    struct Case {
        const char *name;
        testhttp::Reply reply;
        bool replaced;
    };
    // The failing replies carry a well-formed version, so only the transfer can disqualify them.
    // The truncated one gives a length of 200 for a body of 31 bytes; the oversized one adds 65536
    // semicolons, which an ini reader would skip as a comment. The last three arrive whole and
    // therefore replace the file, although they name no version.
    const Case cases[] = {
        {"missing", {404, "[Update]\r\nNewVersion=97.0.0.0\r\n"}, false},
        {"truncated", {200, VersionIni("97.0.0.0"), 200}, false},
        {"oversized", {200, VersionIni("97.0.0.0") + QByteArray(64 * 1024, ';')}, false},
        {"stalled", {200, VersionIni("97.0.0.0"), -1, 4000}, false},
        {"html", {200, "<html><body>Not here</body></html>"}, true},
        {"empty version", {200, "[Update]\r\nNewVersion=\r\n"}, true},
        {"no Update section", {200, "[Other]\r\nNewVersion=97.0.0.0\r\n"}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        board.Asked.clear();
        WriteFile(TempDir + "LumeoUpgrade.inf", earlier);
        WriteFile(ServerListPath(), OldServerList);
        // The list succeeds in every case, so the version file alone is at fault, and its failure
        // must not undo the list already written.
        http.Set("/u/Lumeo4Server.inf", {200, OneServerList});
        http.Set("/u/LumeoUpgrade.inf", c.reply);
        Run(false);
        EXPECT_TRUE(board.Asked.isEmpty());
        EXPECT_FALSE(UpdateAvailable);
        EXPECT_EQ(ReadAll(TempDir + "LumeoUpgrade.inf"), c.replaced ? c.reply.body : earlier);
        EXPECT_EQ(ReadAll(ServerListPath()), "https://one.example/u/;One\r\n");
    }
}

TEST_F(UpdateCheck, AServerListThatFailsLeavesServerListDatAsItWas)
{
    // Each body is the valid list, so a check that ignored the status, the length, the size or the
    // delay would overwrite the old file and be caught.
    const std::pair<const char *, testhttp::Reply> cases[] = {
        {"missing", {404, OneServerList}},
        {"truncated", {200, OneServerList, OneServerList.size() + 10}},
        {"oversized", {200, OneServerList + QByteArray(64 * 1024, ';')}},
        {"stalled", {200, OneServerList, -1, 4000}},
    };
    for (const auto &[name, reply] : cases) {
        SCOPED_TRACE(name);
        Got.clear();
        WriteFile(ServerListPath(), OldServerList);
        http.Set("/u/Lumeo4Server.inf", reply);
        Run(true);
        EXPECT_EQ(ReadAll(ServerListPath()), OldServerList);
        EXPECT_EQ(Got, QStringList{"ListReady"});  // sent whether or not the list came
    }
}

TEST_F(UpdateCheck, ServerListDatComesFromTheLanguageSection)
{
    // Of three entries two survive: Server2 is plain http to a host that isn't loopback, and
    // Server3 is loopback without an alias, which leaves nothing after its semicolon.
    const QByteArray deu = "[DEU]\r\nCount=3\r\nServer1=https://a.example/x/\r\nAlias1=A\r\n"
                           "Server2=http://198.51.100.7/y/\r\nAlias2=Plain\r\n"
                           "Server3=http://127.0.0.1:8/z/\r\n";
    const QByteArray enu = "[ENU]\r\nCount=1\r\nServer1=https://e.example/\r\nAlias1=E\r\n";
    struct Case {
        const char *name;
        int language;
        QByteArray list;
        QByteArray expected;  // "<none>": deleted
    };
    // ENU stands in only when the own section is absent; a present section with Count=0 yields no
    // servers. 2147483648 doesn't fit a signed 32-bit int and counts as none, while 2147483647
    // fits, so the reading has to stop at a cap to finish in time. The last alias arrives as the
    // UTF-8 bytes c3 a9 and is written as the single byte e9.
    const Case cases[] = {
        {"own section, plain http skipped, no alias", 1031, deu + enu,
         "https://a.example/x/;A\r\nhttp://127.0.0.1:8/z/;\r\n"},
        {"no own section: ENU", 1035, deu + enu, "https://e.example/;E\r\n"},
        {"count 0 despite other sections", 1031, "[DEU]\r\nCount=0\r\nServer1=https://a.example/\r\n" + enu,
         "<none>"},
        {"count 2^31", 1033, "[ENU]\r\nCount=2147483648\r\nServer1=https://e.example/\r\n", "<none>"},
        {"count 2^31-1, capped", 1033, "[ENU]\r\nCount=2147483647\r\nServer1=https://e.example/\r\nAlias1=E\r\n",
         "https://e.example/;E\r\n"},
        {"no count", 1033, "[ENU]\r\nServer1=https://e.example/\r\n", "<none>"},
        {"only plain http", 1033, "[ENU]\r\nCount=1\r\nServer1=http://e.example/\r\n", "<none>"},
        {"html", 1033, "<html>Moved</html>", "<none>"},
        {"alias in the code page", 1033, "[ENU]\r\nCount=1\r\nServer1=https://e.example/\r\nAlias1=Caf\xc3\xa9\r\n",
         "https://e.example/;Caf\xe9\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LanguageID = c.language;
        WriteFile(ServerListPath(), OldServerList);
        http.Set("/u/Lumeo4Server.inf", {200, c.list});
        Run(true);
        EXPECT_EQ(ReadAll(ServerListPath()), c.expected);
    }
}

TEST_F(UpdateCheck, OneCheckAtATime)
{
    // The delay of 300 ms keeps the first check busy while the second is resumed.
    http.Set("/u/Lumeo4Server.inf", {200, OneServerList, -1, 300});
    // Built before the first one but resumed after it: the turn is taken by Resume, not by
    // construction.
    auto *second = new TUpdateThread(owner.Handle(), true);
    second->isGetList = true;
    second->UpdateServer = http.Base("/u/");
    const QPointer<TUpdateThread> secondAlive(second);
    auto *first = new TUpdateThread(owner.Handle(), true);
    first->isGetList = true;
    first->UpdateServer = http.Base("/u/");
    const QPointer<TUpdateThread> firstAlive(first);
    first->Resume();
    // Already true when Resume returns, without waiting for the thread to get going; otherwise the
    // second could slip in.
    EXPECT_TRUE(TUpdateThread::CheckRunning());
    second->Resume();  // while the first runs: discarded
    // Deleted later: the test's own call is outside any event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(secondAlive);
    ASSERT_TRUE(testenv::WaitFor([&] { return !firstAlive; }, 15000));
    EXPECT_FALSE(TUpdateThread::CheckRunning());
    // A single pair of requests and a single message: the discarded check neither asked the server
    // nor notified the owner.
    EXPECT_EQ(http.Log, QStringList({"HEAD /u/Lumeo4Server.inf", "GET /u/Lumeo4Server.inf"}));
    EXPECT_EQ(Got, QStringList{"ListReady"});
}

// --- the updater ---

const QByteArray StubScript = "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$(dirname \"$0\")/args\"\n";

// The stub script appends its arguments, one per line, to a file "args" in its own folder, so that
// file shows whether it ran and with what.
TEST(Updater, StartsOnlyAnOwnRegularFileNoOtherUserCanWrite)
{
    struct Case {
        const char *name;
        mode_t mode;  // 0: a link to a good script; 1: a folder; 2: none
        bool runs;
    };
    // Others may read and execute the file, as 0755 shows; one write bit for group (0720) or world
    // (0702) is enough to refuse it.
    const Case cases[] = {
        {"0700", 0700, true}, {"0755", 0755, true}, {"group-writable", 0720, false},
        {"world-writable", 0702, false}, {"link", 0, false}, {"folder", 1, false}, {"missing", 2, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testenv::isolateHome();
        const QString dir = scrivo::paths::UserDataDir();
        QDir().mkpath(dir);
        if (c.mode == 0) {
            WriteFile(dir + "real", StubScript);
            ::chmod(QFile::encodeName(dir + "real"), 0700);
            // The target alone would pass with its 0700, so the refusal must come from the link
            // itself.
            QFile::link(dir + "real", UpdaterPath());
        } else if (c.mode == 1) {
            QDir().mkpath(UpdaterPath());
        } else if (c.mode != 2) {
            WriteFile(UpdaterPath(), StubScript);
            ::chmod(QFile::encodeName(UpdaterPath()), c.mode);
        }
        EXPECT_EQ(StartUpdater("https://u.example/a/"), c.runs);
        if (c.runs) {
            // The updater runs as a process of its own, so its output has to be waited for. The
            // "1" and the address share a line because they are one argument.
            EXPECT_TRUE(testenv::WaitFor([&] { return ReadAll(dir + "args") == "1https://u.example/a/\n"; }, 5000));
        } else {
            EXPECT_EQ(ReadAll(dir + "args"), "<none>");
        }
    }
}

TEST(Updater, AWaitingCopyReplacesTheUpdaterOnlyWithTheVouchedDigest)
{
    // Differs from the installed script by one trailing comment line, enough to tell from the
    // content which of the two is in place.
    const QByteArray copy = StubScript + "# newer\n";
    // toHex gives lower case, so the upper-case case passes only if the comparison ignores case.
    const QByteArray digest = QCryptographicHash::hash(copy, QCryptographicHash::Sha256).toHex();
    struct Case {
        const char *name;
        QByteArray kept;  // the kept version file; empty: none
        bool installed;
    };
    const Case cases[] = {
        {"matching", "[Update]\r\nUpdaterSHA256=" + digest + "\r\n", true},
        {"matching, upper case", "[Update]\r\nUpdaterSHA256=" + digest.toUpper() + "\r\n", true},
        {"other digest", "[Update]\r\nUpdaterSHA256=" + QByteArray(64, 'a') + "\r\n", false},
        {"no digest", "[Update]\r\nNewVersion=9.0.0.0\r\n", false},
        {"no kept file", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testenv::isolateHome();
        const QString dir = scrivo::paths::UserDataDir();
        // Written without execute permission, so the 0700 checked below can only come from the
        // installation.
        WriteFile(UpdaterPath(), StubScript);
        if (!c.kept.isEmpty())
            WriteFile(KeptVersionFilePath(), c.kept);
        WriteFile(dir + "temp/AutoUpdate", copy);
        InstallFetchedUpdater();
        EXPECT_FALSE(QFile::exists(dir + "temp/AutoUpdate"));  // installed or deleted, never left
        EXPECT_EQ(ReadAll(UpdaterPath()), c.installed ? copy : StubScript);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(UpdaterPath()), &st), 0);
        if (c.installed) {
            EXPECT_EQ(st.st_mode & 0777, 0700u);
        }
        EXPECT_EQ(ReadAll(dir + "args"), "<none>");  // nothing ran
    }
}

}  // namespace
