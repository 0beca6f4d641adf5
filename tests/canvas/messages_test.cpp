// The board's window messages through the message layer: paths handed over by
// a second start of the program (a real second process), the print start and
// its TIFF import window, the player's close, activation, and the answers to
// the sibling pointer program (a peer process that prints what it receives).
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/single_instance.h"
#include "tests/canvas/canvas_fixture.h"
#include "tests/common/lesson_recording.h"
#include "toolwindows/tiff_import.h"
#include "toolwindows/win_mode.h"

namespace {

using namespace canvastest;
using lessontest::Button;
using lessontest::TBoxAnswerer;
using testenv::WaitFor;

// The built program itself, started as a separate process by SecondStart.
const QString kBin = QStringLiteral(SCRIVO_BIN_DIR "/Scrivo");

// This process's message server listens in the runtime folder of the home in
// force when it started (once per process): programs started from here must
// look there, and so must this process's own lock and look-ups.
void UseServerRuntimeDir()
{
    QDir root(QDir::homePath());
    // The current home is one of several siblings named home*, and the server's may be an earlier
    // one. The socket carries this process's number, which tells its folder from those of other
    // runs.
    root.cdUp();
    const QString sock = QStringLiteral("/run/scrivo/%1.sock").arg(QCoreApplication::applicationPid());
    for (const QString &h : root.entryList({"home*"}, QDir::Dirs))
        if (QFile::exists(root.filePath(h) + sock)) {
            setenv("XDG_RUNTIME_DIR", QFile::encodeName(root.filePath(h) + "/run").constData(), 1);
            return;
        }
    // Reports a failure but does not stop the test; the environment stays as it was.
    ADD_FAILURE() << "no message server of this process";
}

// A second start of the program with path as its argument; true once it has ended with 0.
bool SecondStart(const QString &path)
{
    QProcess second;
    second.setProcessEnvironment(testenv::ProgramEnvironment(QStringLiteral("offscreen")));
    second.start(kBin, {path});
    if (!second.waitForStarted(10000))
        return false;
    // QProcess's own waiting would block the event loop, while the board in this process still has
    // to take the path from the second one. WaitFor lets both go on.
    if (!WaitFor([&] { return second.state() == QProcess::NotRunning; }, 20000)) {
        // A program that hangs is killed and waited for, so it does not outlive the test and hold
        // the lock or socket.
        second.kill();
        second.waitForFinished(5000);
        return false;
    }
    // The exit code means something only after a normal exit, so a crash must be ruled out as
    // well.
    return second.exitStatus() == QProcess::NormalExit && second.exitCode() == 0;
}

// Counts the events of one kind in slot 0, the slot the test strokes go to; ekFree gives the
// number of strokes.
int Masters(TEventKind kind)
{
    int n = 0;
    for (const TEventMaster *em : EMList[0])
        n += em->Kind == kind;
    return n;
}

// Plays the running program for a second start: a visible board, the right runtime folder and the
// program's lock. The lock is taken after UseServerRuntimeDir, because lock and look-ups depend on
// that folder.
class HandedOver : public ShownBoard {
protected:
    void SetUp() override
    {
        ShownBoard::SetUp();
        UseServerRuntimeDir();
        ASSERT_TRUE(mutex.Acquire());  // the board of this process is the running one
        dir = home + "/Lessons/";
        QDir().mkpath(dir);
    }
    // A saved project with n strokes.
    QString Project(const QString &name, int n)
    {
        // Starts from an empty board, so the file holds exactly n strokes, 60 pixels apart. The
        // saved project stays open afterwards, with DocState.FileName naming it; the next call
        // replaces it.
        c->PrepareNew({});
        for (int i = 0; i < n; ++i)
            SendDrag(c, {{100, 100 + 60 * i}, {400, 130 + 60 * i}});
        EXPECT_TRUE(c->SaveDoc(dir + name, 0));
        return dir + name;
    }

    // Built with the fixture but acquired only in SetUp, and held until the fixture goes, so a
    // second start during the test finds a running program.
    TNamedMutex mutex{QStringLiteral("Scrivo")};
    QString dir;
};

TEST_F(HandedOver, ProjectOpensUnderItsStoredNameOnAFreshBoard)
{
    const QString lesson = Project("Lesson.vpj", 2);
    c->PrepareNew({});
    ASSERT_EQ(Masters(ekFree), 0);
    ASSERT_FALSE(DocState.Modified);
    // Should a question appear after all, Cancel keeps the project closed and its text is
    // recorded, so the test fails in a readable way.
    TBoxAnswerer answers([](const QString &) { return std::pair{Button::Cancel, 0}; });
    // The argument differs from the file on disk only in case: the project must be found, and be
    // known under its stored name Lesson.vpj.
    ASSERT_TRUE(SecondStart(dir + "LESSON.vpj"));
    // The second start can end before the project has been read here, so the strokes are waited
    // for.
    ASSERT_TRUE(WaitFor([] { return Masters(ekFree) == 2; }, 10000));
    EXPECT_EQ(QString::fromStdString(DocState.FileName), lesson);
    EXPECT_TRUE(answers.Texts.isEmpty()) << "nothing to save, nothing asked";
}

TEST_F(HandedOver, PathsRefusedOpenNothingAndLoseNothing)
{
    Project("Lesson.vpj", 4);
    // Saved last, so this is the open document that must survive the cases below, together with
    // the unsaved stroke added next.
    Project("Other.vpj", 1);
    const std::string other = DocState.FileName;
    SendDrag(c, {{600, 400}, {800, 500}});  // unsaved
    ASSERT_TRUE(DocState.Modified);
    QFile vcn(dir + "Lesson.vcn");
    ASSERT_TRUE(vcn.open(QIODevice::WriteOnly));
    vcn.close();

    QDialog modal(c);
    struct Case {
        const char *what;
        QString path;
        std::function<void()> before, after;
        // Whether the save question must come up: only where the project exists and the board is
        // free to open it.
        bool asked;
    };
    const Case cases[] = {
        {"a contents file", dir + "Lesson.vcn", {}, {}, false},
        {"a missing project", dir + "Gone.vpj", {}, {}, false},
        {"cancel at the save question", dir + "Lesson.vpj", {}, {}, true},
        {"a stroke under way", dir + "Lesson.vpj",
         [&] {
             SendMouse(c, QEvent::MouseButtonPress, {200, 600});
             SendMouse(c, QEvent::MouseMove, {260, 640});
         },
         [&] {
             SendMouse(c, QEvent::MouseButtonRelease, {260, 640});
         },
         false},
        {"a modal dialog open", dir + "Lesson.vpj",
         [&] {
             modal.setModal(true);
             modal.show();
         },
         [&] { modal.hide(); }, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        const int strokes = Masters(ekFree);
        // Created anew for each case, so Texts counts only the questions of that case.
        TBoxAnswerer answers([](const QString &) { return std::pair{Button::Cancel, 0}; });
        if (k.before)
            k.before();
        ASSERT_TRUE(SecondStart(k.path));
        // The condition never comes true, so this simply lets events run for 300 ms; a late
        // opening would show up in the checks.
        WaitFor([] { return false; }, 300);
        // The stroke or dialog is ended before the checks, so the board is free again for the next
        // case.
        if (k.after)
            k.after();
        EXPECT_EQ(answers.Texts.size(), k.asked ? 1 : 0);
        EXPECT_EQ(DocState.FileName, other);
        EXPECT_TRUE(DocState.Modified);
        // The stroke under way may be counted before or only after its release, hence the range of
        // one.
        EXPECT_GE(Masters(ekFree), strokes);
        EXPECT_LE(Masters(ekFree), strokes + 1);  // the stroke under way ends
    }
}

TEST(HandedOverWhileRecording, RecordingRunsOnAndNothingOpens)
{
    QTemporaryDir rec;
    TfrmCanvas *c = lessontest::StartRecordingBoard(rec.filePath("Contents"));
    TBoxAnswerer answers([](const QString &) { return std::pair{Button::No, 0}; });
    const QString dir = QDir::homePath() + "/Lessons/";
    QDir().mkpath(dir);
    SendDrag(c, {{100, 100}, {400, 130}});
    ASSERT_TRUE(c->SaveDoc(dir + "Lesson.vpj", 0)) << answers.Texts.join('|').toStdString();
    // Closes the saved project, so an opening during the recording would show in both the stroke
    // count and the file name.
    c->PrepareNew({});
    UseServerRuntimeDir();
    // Taken only now, after the runtime folder is set, for the same reason as in HandedOver.
    TNamedMutex mutex(QStringLiteral("Scrivo"));
    ASSERT_TRUE(mutex.Acquire());
    emit c->btnRec->clicked(c->btnRec);
    ASSERT_EQ(c->RecState(), rcRecording);
    ASSERT_TRUE(lessontest::WaitForPosition(0.3));
    ASSERT_TRUE(SecondStart(dir + "Lesson.vpj"));
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(c->RecState(), rcRecording);
    EXPECT_EQ(Masters(ekFree), 0);
    EXPECT_TRUE(DocState.FileName.empty());
    // The state alone could stay at recording with a stopped clock, so the position has to advance
    // by another 0.3 s too.
    const double at = lessontest::Position();
    ASSERT_TRUE(lessontest::WaitForPosition(at + 0.3)) << "the clock runs on";
    c->IgnoreVCNRecording();
    DestroyForms();
}

// --- the print start ---

class PrintStart : public ShownBoard {
protected:
    // Sends the same copy-data message a print job would, directly to the board's window. The
    // buffer is a named local so that the data the structure refers to lives until SendMessage
    // returns.
    void SendPrintStarted()
    {
        const TCopyDataPath buffer = TCopyDataPath::Encode(QStringLiteral("unused"));
        const COPYDATASTRUCT cds = buffer.Message(cdPrintStarted);
        SendMessage(c->Handle(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
    }
    // The state of an import window that has no pages yet: nothing to show, import or cancel, only
    // the running animation. Used after the first print start and after later ones, so it also
    // proves that leftovers are cleared.
    static void ExpectWaiting()
    {
        ASSERT_TRUE(frmTiffImport);
        TfrmTiffImport *t = frmTiffImport;
        EXPECT_TRUE(t->isVisible());
        EXPECT_FALSE(t->ProgressBar1->isVisible());
        EXPECT_FALSE(t->chkRotate->isChecked());
        EXPECT_FALSE(t->lblPageInfo->isVisible());
        EXPECT_FALSE(t->Image321->isVisible());
        EXPECT_FALSE(t->btnImport->isEnabled());
        EXPECT_FALSE(t->btnCancel->isEnabled());
        EXPECT_TRUE(t->Animate1->isVisible());
        // A visible animation could still be frozen, so the frame number must change within 2
        // seconds.
        const int frame = t->Animate1->Frame();
        EXPECT_TRUE(WaitFor([&] { return t->Animate1->Frame() != frame; }, 2000)) << "the animation runs";
        EXPECT_EQ(t->windowTitle(), "Import Document");
        EXPECT_EQ(t->lblInfo->text(), "Importing Document");
        EXPECT_EQ(t->chkRotate->text(), "90 degree Rotation(It will be also applied to other note)");
        EXPECT_EQ(t->btnImport->text(), "Import");
        EXPECT_EQ(t->btnCancel->text(), "Cancel");
    }
};

TEST_F(PrintStart, FromDesktopModeTheBoardComesBackAndTheImportWaits)
{
    c->SetClassState(csWinMode);
    // Far off the screen, where desktop mode leaves the board; coming back means x 0 again.
    c->move(-20000, 0);
    SendPrintStarted();
    EXPECT_EQ(c->ClassState(), csNoteDraw);
    EXPECT_EQ(c->x(), 0);
    ExpectWaiting();
    ASSERT_TRUE(QGuiApplication::overrideCursor());
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);

    // A second job while the window exists: the same window, waiting again.
    TfrmTiffImport *first = frmTiffImport;
    // Spoils two settings on purpose, so the second print start has something to reset.
    first->chkRotate->setChecked(true);
    first->ProgressBar1->show();
    SendPrintStarted();
    EXPECT_EQ(frmTiffImport, first);
    ExpectWaiting();
    first->close();
    // Qt stacks override cursors. Had the second print start pushed another one, a single close
    // would leave it in force.
    EXPECT_FALSE(QGuiApplication::overrideCursor()) << "one hourglass, taken back at the close";
}

// A print start that arrives while the board is busy must be neither obeyed at once nor lost.
TEST_F(PrintStart, BusyBoardTakesThePrintStartOnceFree)
{
    QDialog modal(c);
    modal.setModal(true);
    const struct {
        const char *what;
        std::function<void()> busy, free;
    } cases[] = {
        {"stroke under way",
         [&] {
             SendMouse(c, QEvent::MouseButtonPress, {200, 300});
             SendMouse(c, QEvent::MouseMove, {300, 320});
         },
         [&] {
             SendMouse(c, QEvent::MouseButtonRelease, {300, 320});
         }},
        {"modal dialog", [&] { modal.show(); }, [&] { modal.hide(); }},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        // Removes the window of the case before, which would otherwise pass for the new one.
        DestroyForm(frmTiffImport);
        k.busy();
        SendPrintStarted();
        // Half a second in which the import window could wrongly open; only after that is the
        // board freed.
        WaitFor([] { return false; }, 500);
        EXPECT_FALSE(frmTiffImport);
        k.free();
        ASSERT_TRUE(WaitFor([] { return frmTiffImport && frmTiffImport->isVisible(); }, 3000));
        ExpectWaiting();
    }
}

// --- the player's close and activation ---

TEST_F(ShownBoard, PlayerClosedBringsTheBoardBackByToolPosition)
{
    c->resize(1000, c->height());  // so that the right edge differs from the left
    const int screenWidth = Screen().width();
    // A value unlike the 50 the ring is moved to below, so a restored position can be told from an
    // untouched one.
    SavedFloatingLeft = 321;
    const struct {
        // On the right the board's left edge is the screen width less its own 1000, so 280 on a
        // 1280 wide screen; the other positions give 0.
        TToolPosition pos;
        int left;
    } cases[] = {{fpBottom, 0}, {fpTop, 0}, {fpLeft, 0}, {fpRight, screenWidth - 1000}, {fpFloating, 0}};
    for (const auto &k : cases) {
        SCOPED_TRACE(int(k.pos));
        c->SetToolPosition(k.pos);
        // The rings are arranged after SetToolPosition, so whatever that does to them does not
        // disturb the starting point.
        frmFloatMain->move(50, 60);
        frmFloatRec->show();
        c->move(-20000, 0);
        SendMessage(c->Handle(), WM_PLAYER_CLOSED, 0, 0);
        EXPECT_EQ(c->x(), k.left);
        EXPECT_TRUE(c->isVisible());
        EXPECT_FALSE(frmFloatRec->isVisible());
        // Only the floating position takes the ring back to the saved left; elsewhere it stays at
        // 50.
        EXPECT_EQ(frmFloatMain->x(), k.pos == fpFloating ? 321 : 50);
    }
    // At the left edge 0: nothing.
    c->SetToolPosition(fpFloating);
    // A board already at x 0 was not sent away, so the message must change nothing, although the
    // tool position is the floating one.
    c->move(0, 0);
    frmFloatRec->show();
    frmFloatMain->move(50, 60);
    SendMessage(c->Handle(), WM_PLAYER_CLOSED, 0, 0);
    EXPECT_TRUE(frmFloatRec->isVisible());
    EXPECT_EQ(frmFloatMain->x(), 50);
}

TEST_F(ShownBoard, ActivationBringsTheBoardBackAfterPrintingAndRingsFollowTheApplication)
{
    c->SetClassState(csNoteDraw);
    c->SetToolPosition(fpFloating);
    // Qt's activation of the board window is WM_ACTIVATE.
    BoardAwayForPrint = true;
    frmFloatMain->hide();
    c->move(-20000, 0);
    c->activateWindow();
    // Activation reaches the window through the event loop, some time after activateWindow
    // returns; the cleared flag shows that it was handled.
    ASSERT_TRUE(WaitFor([] { return !BoardAwayForPrint; }, 5000));
    EXPECT_EQ(c->x(), 0);
    EXPECT_TRUE(frmFloatMain->isVisible());

    // Leaving the application hides the floating rings; coming back shows the main one.
    frmFloatColor->show();
    // The first parameter is 0 when the application loses activation and 1 when it gains it. Both
    // rings are visible here, so hiding can be seen for each.
    SendMessage(c->Handle(), WM_ACTIVATEAPP, 0, 0);
    EXPECT_FALSE(frmFloatMain->isVisible());
    EXPECT_FALSE(frmFloatColor->isVisible());
    SendMessage(c->Handle(), WM_ACTIVATEAPP, 1, 0);
    EXPECT_TRUE(frmFloatMain->isVisible());
    EXPECT_FALSE(frmFloatColor->isVisible());
    // Without BoardAwayForPrint, activation leaves the board where it is.
    c->move(-20000, 0);
    // The flag was cleared by the activation above, so this one has no reason to move the board.
    SendMessage(c->Handle(), WM_ACTIVATE, 1, 0);
    EXPECT_EQ(c->x(), -20000);
}

// --- the answer to the sibling pointer program ---

TEST_F(ShownBoard, BoardWindowAnswerByMode)
{
    // The peer inherits this environment and has to find the message server of this process to be
    // reached.
    UseServerRuntimeDir();
    const struct {
        const char *what;
        TClassState state;
        int deskTag;        // -1: no desktop window
        const char *reply;  // nullptr: none
    } cases[] = {
        {"board", csNoteDraw, -1, "0"},
        {"desktop mode, no window yet", csWinMode, -1, "1"},
        {"desktop mode", csWinMode, 1, "1"},
        {"desktop pen", csWinMode, 2, nullptr},
        {"desktop pen window on the board", csNoteDraw, 2, "0"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        // A fresh peer each time: the board answers a window at most once a second.
        QProcess peer;
        peer.setProcessEnvironment(testenv::ProgramEnvironment(QStringLiteral("offscreen")));
        peer.start(SCRIVO_BIN_DIR "/ipc_peer", {"window", "TPointerPeer", "Peer"});
        ASSERT_TRUE(peer.waitForStarted(10000));
        ASSERT_TRUE(WaitFor([&] { return peer.canReadLine(); }, 10000));
        // The peer's first line is "READY " and its window number; the six characters are skipped
        // to get the handle the board is to answer.
        const QString ready = QString::fromUtf8(peer.readLine()).trimmed();
        ASSERT_TRUE(ready.startsWith("READY ")) << ready.toStdString();
        const HWND peerWindow = ready.mid(6).toULongLong();

        if (k.deskTag >= 0) {
            // The button's Tag decides which desktop window entering csWinMode makes, so it is set
            // first.
            c->btnSwapMode->Tag = k.deskTag;
            c->SetClassState(csWinMode);  // a desktop window of that kind
        }
        // Set after the desktop window exists, so the last case has a pen window while the board
        // is in drawing mode, and the mode must win.
        c->SetClassState(k.state);
        // Comes after the state change, since entering csWinMode can itself make the window that
        // this case must do without.
        if (k.deskTag < 0)
            DestroyForm(frmWinMode);
        SendMessage(c->Handle(), WM_BOARD_WINDOW, peerWindow, 0);
        QString said;
        WaitFor(
            [&] {
                // Output may arrive in pieces, so it is gathered until a whole line is there.
                said += QString::fromUtf8(peer.readAll());
                return said.contains('\n');
            },
            k.reply ? 5000 : 800);
        // With a reply expected the wait may last 5 seconds and ends at the first line; for
        // silence it runs the full 800 ms, and any output fails the case.
        if (k.reply)
            EXPECT_EQ(said.trimmed(), QStringLiteral("MSG 2024 %1 %2").arg(c->Handle()).arg(k.reply));
        else
            EXPECT_EQ(said, QString());
        peer.kill();
        peer.waitForFinished(5000);
    }
    c->SetClassState(csNoteDraw);
}

}  // namespace
