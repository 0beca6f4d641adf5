// The print notifiers on the message layer: what each sends, and that they
// end when nobody receives and wait for a receiver that blocks.
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include "foundation/messages_ids.h"
#include "platform/form.h"
#include "platform/ipc_channel.h"
#include "platform/paths.h"
#include "tests/common/test_env.h"

namespace {

// One message as the handler saw it. SenderRunning is read while the message is being handled, so
// it tells whether the notifier was still alive then.
struct TReceived {
    quint64 Kind = 0;
    uint32_t Bytes = 0;
    QString Path;
    bool SenderRunning = false;
};

// Each test gets its own home folder, while the receiving windows live in the test process and the
// notifiers run as separate programs.
class Notifiers : public ::testing::Test {
protected:
    void SetUp() override { testenv::isolateHome(); }
    // Runs a notifier with this process's message folder; its exit code.
    int Run(const char *program, const QStringList &args, QProcess *p)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // One level up from RuntimeDir, because the notifier adds the scrivo folder below
        // XDG_RUNTIME_DIR itself.
        QString run = QFileInfo(scrivo::paths::RuntimeDir()).path();
        // The server stays where this process first listened.
        const QString socket = QFileInfo(scrivo::ipc::SocketPath(QCoreApplication::applicationPid())).fileName();
        // A later test has a new home, but the socket is still under an earlier one. The sibling
        // folders named home* are searched for it, and the notifier is pointed at the one that has
        // it; otherwise the present folder stays.
        QDir root(QDir::homePath());
        root.cdUp();
        for (const QString &h : root.entryList({QStringLiteral("home*")}, QDir::Dirs))
            if (QFileInfo::exists(root.filePath(h + QStringLiteral("/run/scrivo/") + socket)))
                run = root.filePath(h + QStringLiteral("/run"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), run);
        p->setProcessEnvironment(env);
        p->start(QStringLiteral(SCRIVO_BIN_DIR "/") + QLatin1String(program), args);
        EXPECT_TRUE(p->waitForStarted());
        // The state is polled up to 30 s because the receiving windows are in this same process
        // and take the message meanwhile.
        EXPECT_TRUE(testenv::WaitFor([&] { return p->state() == QProcess::NotRunning; }, 30000));
        return p->exitCode();
    }
    void Receive(TForm &f, std::vector<TReceived> &got, QProcess *sender, int blockMs = 0)
    {
        // The handler keeps references to got and sender, so both must outlive the last message.
        f.OnMessage(WM_COPYDATA, [&got, sender, blockMs](TMessage &m) {
            const auto *cds = reinterpret_cast<const COPYDATASTRUCT *>(m.LParam);
            // The delay comes before the sender's state is read; the other way round,
            // SenderRunning would say nothing about waiting.
            if (blockMs)
                QThread::msleep(blockMs);
            got.push_back({cds->dwData, cds->cbData, TCopyDataPath::Decode(cds->lpData, cds->cbData),
                           sender->state() == QProcess::Running});
        });
    }
};

TEST_F(Notifiers, EachSendsItsKindAndPathToItsWindow)
{
    TForm board(QStringLiteral("TfrmCanvas"));
    TForm import(QStringLiteral("TfrmTiffImport"));
    std::vector<TReceived> atBoard, atImport;
    QProcess p;
    Receive(board, atBoard, &p);
    Receive(import, atImport, &p);
    EXPECT_EQ(Run("Vantlo", {}, &p), 0);
    ASSERT_EQ(atBoard.size(), 1u);
    EXPECT_EQ(atBoard[0].Kind, cdPrintStarted);
    EXPECT_EQ(atBoard[0].Bytes, 512u);
    EXPECT_EQ(atBoard[0].Path, QDir::homePath() + QStringLiteral("/.local/share/TarvikVPrinter/Imported"));
    // 3 + 300 + 4 = 307 characters, too long for the 255 that arrive: "/p/" and 252 of the x, with
    // the ending lost.
    const QString longPath = QStringLiteral("/p/") + QString(300, QLatin1Char('x')) + QStringLiteral(".tif");
    for (const QStringList &args : {QStringList{QStringLiteral("/tmp/a b.tif")}, QStringList{}, QStringList{longPath}})
        EXPECT_EQ(Run("Quorrel", args, &p), 0);
    ASSERT_EQ(atImport.size(), 3u);
    EXPECT_EQ(atImport[0].Kind, cdPrintedFile);
    EXPECT_EQ(atImport[0].Path, QStringLiteral("/tmp/a b.tif"));
    EXPECT_EQ(atImport[1].Path, QString());  // no argument: an empty path
    EXPECT_EQ(atImport[2].Path, longPath.left(255));
    // Still only the message from the first program: the three sent since went to the import
    // window alone.
    EXPECT_EQ(atBoard.size(), 1u);
}

TEST_F(Notifiers, NoReceiverEndsQuietlyAndABlockingReceiverIsWaitedFor)
{
    QProcess p;
    // No import window exists yet, so this run has nobody to send to and must still end with code
    // 0.
    EXPECT_EQ(Run("Quorrel", {QStringLiteral("/tmp/x.tif")}, &p), 0);
    TForm import(QStringLiteral("TfrmTiffImport"));
    std::vector<TReceived> got;
    Receive(import, got, &p, 2000);
    EXPECT_EQ(Run("Quorrel", {QStringLiteral("/tmp/y.tif")}, &p), 0);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].SenderRunning);  // still waiting on its send after the 2 s
    EXPECT_EQ(got[0].Path, QStringLiteral("/tmp/y.tif"));
}

}  // namespace
