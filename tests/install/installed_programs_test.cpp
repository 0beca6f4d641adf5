// The installed programs under the X display: the board started from the
// prefix with its own data and recorder library, and a lesson recorded on a
// board opened in the installed player through the desktop's opener.
#include <QColor>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "foundation/messages_ids.h"
#include "foundation/sysutils.h"
#include "foundation/texts.h"
#include "platform/form.h"
#include "tests/common/lesson_recording.h"
#include "tests/common/test_env.h"
#include "tests/install/install_fixture.h"

namespace {

using installtest::Installed;
using installtest::ReadAll;
using testenv::WaitFor;

// Running processes whose executable is program, with their arguments.
std::map<qint64, QStringList> ProcessesOf(const QString &program)
{
    std::map<qint64, QStringList> found;
    for (const QString &pid : QDir("/proc").entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 id = pid.toLongLong(&number);
        if (!number || QFileInfo("/proc/" + pid + "/exe").symLinkTarget() != program)
            continue;
        QStringList args;
        for (const QByteArray &a : ReadAll("/proc/" + pid + "/cmdline").split('\0'))
            args << QString::fromLocal8Bit(a);
        found[id] = args;
    }
    return found;
}

// This process's standard error goes into a file while this lives, and with
// it that of the programs it starts.
class TStderrToFile {
public:
    explicit TStderrToFile(const QString &path) : path_(path)
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        saved_ = ::dup(2);
        ::dup2(fd, 2);
        ::close(fd);
    }
    ~TStderrToFile()
    {
        ::dup2(saved_, 2);
        ::close(saved_);
    }
    QString Text() const { return QString::fromLocal8Bit(ReadAll(path_)); }

private:
    QString path_;
    int saved_ = -1;
};

class InstalledPrograms : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display";
        ASSERT_TRUE(Installed().Error.isEmpty()) << Installed().Error.toStdString();
        prefix = Installed().Prefix;
    }
    // The tests change this process's environment for the programs it starts.
    void TearDown() override { installtest::ApplyToThisProcess(saved); }
    QString prefix;
    const QProcessEnvironment saved = QProcessEnvironment::systemEnvironment();
};

TEST_F(InstalledPrograms, BoardStartsWithItsDataAndTheRecorderLibraryOfThePrefix)
{
    const QString home = testenv::isolateHome();
    QProcessEnvironment env = installtest::DesktopEnvironment(prefix, home);
    env.insert("QT_QPA_PLATFORM", "xcb");
    QProcess board;
    board.setProcessEnvironment(env);
    board.start(prefix + "/bin/Scrivo", {});
    ASSERT_TRUE(board.waitForStarted(10000));
    QString trace;
    const QColor green(30, 91, 73);
    QImage shot;
    const bool up = WaitFor([&] {
        trace += QString::fromLocal8Bit(board.readAllStandardError());
        if (!trace.contains("form created: TfrmFloatMain") || !FindWindow("TfrmCanvas", QString()))
            return false;
        shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        return QColor::fromRgb(shot.pixel(shot.width() / 2, shot.height() / 2)) == green;
    });
    ASSERT_TRUE(up) << trace.toStdString();

    // Its language file and the recorder library come from the prefix.
    EXPECT_TRUE(trace.contains("LoadLanguageTable: " + prefix + "/share/scrivo/Language/ENU.lng"))
        << trace.toStdString();
    const QString maps = QString::fromLocal8Bit(ReadAll(QStringLiteral("/proc/%1/maps").arg(board.processId())));
    EXPECT_TRUE(maps.contains(prefix + "/lib/scrivo/libFramepress.so"));
    EXPECT_FALSE(maps.contains(SCRIVO_BUILD_DIR "/"));
    // The floating ring at its default place shows its pictures over the board.
    EXPECT_NE(QColor::fromRgb(shot.pixel(shot.width() - 239 + 92, 27 + 92)), green);

    SendMessage(FindWindow("TfrmCanvas", QString()), WM_CLOSE, 0, 0);
    ASSERT_TRUE(board.waitForFinished(30000));
    EXPECT_EQ(board.exitCode(), 0);
}

// Records a short lesson on a board in this process and stops it, the
// answers given by answers; returns the contents file saved.
QString RecordAndStop(TfrmCanvas *c, const QString &folder, lessontest::TBoxAnswerer &answers)
{
    emit c->btnRec->clicked(c->btnRec);
    EXPECT_EQ(c->RecState(), rcRecording) << answers.Texts.join('|').toStdString();
    EXPECT_TRUE(lessontest::WaitForPosition(0.5));
    lessontest::Stroke(c, 200);
    EXPECT_TRUE(lessontest::WaitForPosition(1.0));
    emit c->btnStop->clicked(c->btnStop);
    const QStringList saved = QDir(folder).entryList({"*.vcn"}, QDir::Files);
    return saved.size() == 1 ? folder + u'/' + saved[0] : QString();
}

// Without any opener on the PATH the Yes finds no program: that is said, and
// the board, moved aside for the player, comes back. (First in this file: the
// opener once found is kept by the process.)
TEST_F(InstalledPrograms, NoOpenerForTheRecordedLessonIsReportedAndTheBoardReturns)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    TfrmCanvas *c = lessontest::StartRecordingBoard(tmp.filePath("Lessons"));
    QProcessEnvironment env = installtest::DesktopEnvironment(prefix, qEnvironmentVariable("HOME"));
    QDir().mkpath(tmp.filePath("nothing"));
    env.insert("PATH", tmp.filePath("nothing"));
    installtest::ApplyToThisProcess(env);
    ASSERT_TRUE(IsPlayerInstalled());  // by the prefix's desktop entry

    const QString play = LangText("Messages", 104);
    lessontest::TBoxAnswerer answers([&](const QString &text) {
        return std::pair{text == play ? lessontest::Button::Yes : lessontest::Button::Ok, 0};
    });
    const QString saved = RecordAndStop(c, tmp.filePath("Lessons"), answers);
    ASSERT_FALSE(saved.isEmpty());
    ASSERT_EQ(answers.Texts.size(), 2);
    EXPECT_EQ(answers.Texts[0], play);
    EXPECT_EQ(answers.Texts[1], "No program could open \"" + saved + "\".");
    EXPECT_NE(c->x(), -20000);
    EXPECT_TRUE(c->isVisible());
    canvastest::DestroyForms();
}

// The board's "play the recorded lecture?" answered Yes: the desktop's opener
// starts the installed player on the contents file; a second contents file
// opened the same way goes to the running player. (Run alone, as ctest runs
// each test: a process's message endpoint stays in its first run folder.)
TEST_F(InstalledPrograms, RecordedLessonOpensInTheInstalledPlayerThroughTheDesktopOpener)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString player = prefix + "/bin/ScrivoPlayer";
    ASSERT_TRUE(ProcessesOf(player).empty());
    TfrmCanvas *c = lessontest::StartRecordingBoard(tmp.filePath("Lessons"));
    const QProcessEnvironment env = installtest::DesktopEnvironment(prefix, qEnvironmentVariable("HOME"));
    installtest::ApplyToThisProcess(env);
    int rc = -1;
    installtest::RunTool("update-mime-database", {prefix + "/share/mime"}, env, &rc);
    ASSERT_EQ(rc, 0);
    TStderrToFile log(tmp.filePath("trace.log"));

    const QString play = LangText("Messages", 104);
    lessontest::TBoxAnswerer answers([&](const QString &text) {
        return std::pair{text == play ? lessontest::Button::Yes : lessontest::Button::No, 0};
    });
    const QString first = RecordAndStop(c, tmp.filePath("Lessons"), answers);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(answers.Texts, QStringList{play});

    // The installed player, started on the file; the board steps aside meanwhile.
    EXPECT_TRUE(WaitFor([&] { return log.Text().contains("OpenPlayerFile: " + first); })) << log.Text().toStdString();
    auto running = ProcessesOf(player);
    ASSERT_EQ(running.size(), 1u);
    EXPECT_EQ(running.begin()->second.value(1), first);
    EXPECT_EQ(c->x(), -20000);

    // A second file, with a blank in its name, reaches the running player.
    const QString second = tmp.filePath("second lesson.vcn");
    ASSERT_TRUE(QFile::copy(first, second));
    ASSERT_TRUE(QDesktopServices::openUrl(QUrl::fromLocalFile(second)));
    EXPECT_TRUE(WaitFor([&] { return log.Text().contains("OpenPlayerFile: " + second); })) << log.Text().toStdString();
    EXPECT_TRUE(WaitFor([&] { return ProcessesOf(player).size() == 1; }));
    EXPECT_EQ(ProcessesOf(player).begin()->first, running.begin()->first);
    EXPECT_EQ(log.Text().count("form created: TfrmPlayerMain"), 1);

    // Closing the player brings the board back.
    const HWND window = FindWindow("TfrmPlayerMain", QString());
    ASSERT_NE(window, 0u);
    PostMessage(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return ProcessesOf(player).empty(); }));
    EXPECT_TRUE(WaitFor([&] { return c->x() != -20000; }, 10000));
    canvastest::DestroyForms();
}

}  // namespace
