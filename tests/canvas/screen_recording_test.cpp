// Screen recordings on a real board: the library loaded from the program's library folder
// records this X screen and the sound server's default source; the board's
// message boxes are answered by script.
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include "canvas/external_libs.h"
#include "foundation/sysutils.h"
#include "foundation/texts.h"
#include "tests/canvas/canvas_fixture.h"
#include "tests/canvas/rectangle_lesson.h"
#include "tests/canvas/x_input.h"
#include "tests/common/lesson_recording.h"
#include "tests/common/media_probe.h"
#include "tests/common/test_env.h"

namespace {

using namespace canvastest;
using lessontest::Button;
using lessontest::TBoxAnswerer;
using testenv::WaitFor;

// Boxes are compared by message key, so the tests hold whatever the wording in the language in
// use.
QString Msg(int key) { return LangText("Messages", key); }

// The screen split into two monitors while this lives.
class TTwoMonitors {
public:
    TTwoMonitors()
    {
        // The geometry is pixels/millimetres for width and height, then the offset. The two halves
        // of 640 by 800 lie side by side; the real output belongs to the left one and the right
        // one has none.
        QProcess::execute("xrandr", {"--setmonitor", "left", "640/170x800/212+0+0", "screen"});
        QProcess::execute("xrandr", {"--setmonitor", "right", "640/170x800/212+640+0", "none"});
        // Qt learns of the change through events, some time after xrandr returns. A constructor
        // can't report failure, so users check Ok.
        Ok = WaitFor([] { return QGuiApplication::screens().size() == 2; }, 5000);
    }
    ~TTwoMonitors()
    {
        QProcess::execute("xrandr", {"--delmonitor", "left"});
        QProcess::execute("xrandr", {"--delmonitor", "right"});
        // Waits for the single screen to be back, so that what runs next does not start with two.
        WaitFor([] { return QGuiApplication::screens().size() == 1; }, 5000);
    }
    bool Ok = false;
};

// GStreamer's plugin of one element hidden from the registry while this lives.
class THiddenElement {
public:
    // If the element or its plugin is not found, plugin_ stays null, nothing is hidden and the
    // destructor does nothing.
    explicit THiddenElement(const char *name)
    {
        GstElementFactory *f = gst_element_factory_find(name);
        if (!f)
            return;
        plugin_ = gst_plugin_feature_get_plugin(GST_PLUGIN_FEATURE(f));
        gst_object_unref(f);
        if (!plugin_)
            return;
        // The features are listed before the removal, because removing a plugin takes its features
        // out of the registry as well. The list is what the destructor puts back.
        features_ = gst_registry_get_feature_list_by_plugin(gst_registry_get(), gst_plugin_get_name(plugin_));
        gst_registry_remove_plugin(gst_registry_get(), plugin_);
    }
    ~THiddenElement()
    {
        if (!plugin_)
            return;
        // Adding the plugin does not bring its features back, so they follow one by one; after
        // that the list and the plugin reference held since the constructor are released.
        gst_registry_add_plugin(gst_registry_get(), plugin_);
        for (GList *l = features_; l; l = l->next)
            gst_registry_add_feature(gst_registry_get(), GST_PLUGIN_FEATURE(l->data));
        gst_plugin_feature_list_free(features_);
        gst_object_unref(plugin_);
    }

private:
    GstPlugin *plugin_ = nullptr;
    GList *features_ = nullptr;
};

// A board set up so that one press of the record button starts a screen recording at once: no name
// dialog, no confirmation, no dual display. Tests switch on what they need.
class ScreenRecording : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        PrepareHome({});
        c = StartBoard();
        // StartEnc is a pointer filled in when the library is loaded, so null here means that no
        // test below could record.
        ASSERT_NE(StartEnc, nullptr) << "the recorder library is loaded from the program's library folder";
        // The folder is only named, not made; until something creates it, Videos() gives an empty
        // list.
        Info.RecFolder = dir.filePath("Videos");
        Info.AskRecName = false;
        Info.ConfirmRec = false;
        Info.UseDual = false;
        Info.ContentsType = 2;
        // The list must not be empty, or recording is refused with message 141.
        AudioDeviceNames = QStringList{"Tone"};
        // A recognisable earlier name, to tell whether a recording replaces it: one named by time
        // leaves it alone, one named in the dialog takes its place.
        ContentsFileName = "/earlier/lesson.vcn";
    }
    void TearDown() override
    {
        // A recording still running after a failed check is ended before the forms go. c is null
        // when a test has destroyed the board itself.
        if (c)
            c->EndScreenRecordingOnClose();
        DestroyForms();
    }
    QStringList Videos() const { return QDir(Info.RecFolder).entryList({"*.wmv"}, QDir::Files); }
    // Stops with the stop button, declining to play the video.
    void StopDecliningToPlay()
    {
        // The answerer has to exist before the click, since the question comes up during
        // btnStopClick and would wait for a user.
        TBoxAnswerer no([](const QString &) { return std::pair{Button::No, 0}; });
        c->btnStopClick(nullptr);
        EXPECT_EQ(no.Texts, QStringList{Msg(104)});
    }

    QTemporaryDir dir;
    TfrmCanvas *c = nullptr;
};

TEST_F(ScreenRecording, RefusalsComeInOrderAndChangeNothing)
{
    struct TCase {
        const char *what;
        std::function<void()> arrange;
        QStringList shown;  // texts of the boxes, in order
        bool dual = false, unbind = false;
        const char *hidden = nullptr;
    };
    // The rows also prove the order of the checks. The first has no sound device and two monitors
    // but shows only 141, so sound comes first. The last shows 120 before 102, so the encoder is
    // looked at only after the confirmation. Without the library a Yes leads to no further box.
    const TCase cases[] = {
        {"no sound device", [] { AudioDeviceNames.clear(); }, {Msg(141)}, true},
        {"two monitors, dual display", [] { Info.UseDual = true; }, {Msg(101)}, true},
        {"two monitors", [] {}, {Msg(133)}, true},
        {"confirmation declined", [] { Info.ConfirmRec = true; }, {Msg(120)}},
        {"no library", [] { Info.ConfirmRec = true; }, {Msg(120)}, false, true},
        {"no encoder", [] { Info.ConfirmRec = true; }, {Msg(120), Msg(102)}, false, false, "asfmux"},
    };
    for (const TCase &t : cases) {
        SCOPED_TRACE(t.what);
        // Rows change these globals, so each row starts from values that refuse nothing.
        AudioDeviceNames = QStringList{"Tone"};
        Info.ConfirmRec = false;
        Info.UseDual = false;
        t.arrange();
        // Both helpers live to the end of the round, so the screen and the registry are restored
        // before the next row.
        std::unique_ptr<TTwoMonitors> two;
        if (t.dual) {
            two = std::make_unique<TTwoMonitors>();
            ASSERT_TRUE(two->Ok);
        }
        std::unique_ptr<THiddenElement> hidden;
        if (t.hidden)
            hidden = std::make_unique<THiddenElement>(t.hidden);
        if (t.unbind)
            scrivo::ext::UnloadEncoderLibrary();
        // The confirmation is answered Yes unless it is the case itself.
        const bool declined = std::string(t.what) == "confirmation declined";
        // Only the confirmation can get Yes; every other box gets No.
        TBoxAnswerer answer([&](const QString &text) {
            return std::pair{text == Msg(120) && !declined ? Button::Yes : Button::No, 0};
        });
        const TRecState before = c->RecState();
        c->btnRecClick(nullptr);
        EXPECT_EQ(answer.Texts, t.shown);
        EXPECT_EQ(c->RecState(), before);
        EXPECT_TRUE(Videos().isEmpty());
        // The next row needs the library again, as it expects to get as far as the encoder check.
        if (t.unbind)
            scrivo::ext::LoadEncoderLibrary();
    }
}

TEST_F(ScreenRecording, TimeStampNameClockPauseAndAPlayableVideo)
{
    const QString before = ContentsFileName;
    // Taken just before and just after the click, the two stamps enclose the start; the file name
    // without its four characters ".wmv" has to lie between them.
    const QString early = DateTimeStamp(QDateTime::currentDateTime());
    c->btnRecClick(nullptr);
    const QString late = DateTimeStamp(QDateTime::currentDateTime());
    ASSERT_EQ(c->RecState(), rcScreenRecording);
    ASSERT_EQ(Videos().size(), 1);
    const QString video = Videos().constFirst();
    // Named by the time of the start.
    EXPECT_TRUE(video.endsWith(".wmv") && video.chopped(4) >= early && video.chopped(4) <= late) << video.toStdString();
    EXPECT_EQ(ContentsFileName, before);
    EXPECT_EQ(QString::fromStdString(ScreenRecFileName), QDir(Info.RecFolder).filePath(video));
    // The clock shows whole seconds, so the extra 150 ms make sure that the third has been
    // reached.
    QTest::qWait(3150);
    EXPECT_EQ(RecClockText, "0:00:03");

    // The record button pauses; the question's Yes goes on, its No ends.
    {
        // The answer comes after 1000 ms, during which the recording stands still; the duration
        // check at the end relies on this.
        TBoxAnswerer yes([](const QString &) { return std::pair{Button::Yes, 1000}; });
        c->btnRecClick(nullptr);
        EXPECT_EQ(yes.Texts.size(), 1);
        EXPECT_TRUE(yes.Texts.value(0).startsWith(Msg(168)));
    }
    EXPECT_EQ(c->RecState(), rcScreenRecording);
    QTest::qWait(1000);
    {
        TBoxAnswerer no([](const QString &) { return std::pair{Button::No, 0}; });
        c->btnRecClick(nullptr);
        // No brings two boxes: the question of the pause, then 104, which asks whether to play the
        // finished video.
        ASSERT_EQ(no.Texts.size(), 2);
        EXPECT_EQ(no.Texts.value(1), Msg(104));
    }
    EXPECT_EQ(c->RecState(), rcStop);
    const testenv::TMediaInfo info = testenv::DiscoverMedia(QDir(Info.RecFolder).filePath(video));
    ASSERT_TRUE(info.Ok);
    EXPECT_EQ(info.VideoStreams, 1);
    EXPECT_EQ(info.AudioStreams, 1);
    // The parts recorded are 3.15 s and 1 s, which makes 4.15. With the pause counted it would be
    // about 5.15, well outside the tolerance.
    EXPECT_NEAR(info.Duration, 4.15, 0.6);  // the second of pause not in it
}

TEST_F(ScreenRecording, TheDialogNamesTheVideo)
{
    Info.AskRecName = true;
    // The folder is made by hand here, because a file must be in it before any recording has run.
    QDir().mkpath(Info.RecFolder);
    const QString existing = QDir(Info.RecFolder).filePath("Lesson.wmv");
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
    f.close();
    // Answers the save dialog with a name, or cancels it when the name is empty.
    const auto answerDialog = [](const QString &name) {
        // The dialog blocks inside btnRecClick, so the timer is started before the click and looks
        // for the dialog every 20 ms from the dialog's own event loop.
        auto *timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [timer, name] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<QFileDialog *>(w); d && d->isVisible()) {
                    // Stopped before anything else, so that no further tick can answer the dialog
                    // again.
                    timer->stop();
                    EXPECT_EQ(d->objectName(), "dlgSave");
                    EXPECT_TRUE(d->nameFilters().join(';').contains("*.wmv"));
                    if (name.isEmpty()) {
                        d->reject();
                    } else {
                        // Typed as a user types it, in the folder the dialog opens on.
                        d->findChild<QLineEdit *>("fileNameEdit")->setText(QFileInfo(name).fileName());
                        // Queued, so the dialog is accepted only after this handler has returned.
                        QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
                    }
                    timer->deleteLater();
                }
        });
        timer->start(20);
    };

    answerDialog({});
    c->btnRecClick(nullptr);
    EXPECT_EQ(c->RecState(), rcNone);

    answerDialog(existing);
    {
        TBoxAnswerer no([](const QString &) { return std::pair{Button::No, 0}; });
        c->btnRecClick(nullptr);
        // The name is taken, so 105 is asked; No gives up the recording and leaves the state at
        // rcNone.
        EXPECT_EQ(no.Texts, QStringList{Msg(105)});
    }
    EXPECT_EQ(c->RecState(), rcNone);

    // Letters from outside ASCII check that the name reaches both the recorder and the file system
    // unharmed.
    const QString chosen = QDir(Info.RecFolder).filePath("Leçon 수업.wmv");
    answerDialog(chosen);
    c->btnRecClick(nullptr);
    ASSERT_EQ(c->RecState(), rcScreenRecording);
    EXPECT_EQ(ContentsFileName, chosen);
    QTest::qWait(1000);
    StopDecliningToPlay();
    EXPECT_TRUE(testenv::DiscoverMedia(chosen).Ok);
    // Still the three bytes of "old": neither the declined overwrite nor the later recording
    // touched the file.
    EXPECT_EQ(QFileInfo(existing).size(), 3);
}

TEST_F(ScreenRecording, AFailingStartSaysSoAndKeepsTheState)
{
    // No folder can be created under /proc, so the start fails whatever rights the test runs with.
    Info.RecFolder = "/proc/no-videos-here";
    // A state other than the initial rcNone, so that keeping the state can be told from resetting
    // it.
    c->SetRecState(rcStop);
    TBoxAnswerer ok([](const QString &) { return std::pair{Button::Ok, 0}; });
    c->btnRecClick(nullptr);
    EXPECT_EQ(ok.Texts, QStringList{Msg(100)});
    EXPECT_EQ(c->RecState(), rcStop);
    EXPECT_LT(PauseEnc(), 0);  // the library is idle
}

TEST_F(ScreenRecording, ClosingTheBoardFinishesTheVideo)
{
    c->btnRecClick(nullptr);
    ASSERT_EQ(c->RecState(), rcScreenRecording);
    QTest::qWait(1500);
    // The path is read while recording, before the board and its state go away.
    const QString video = QDir(Info.RecFolder).filePath(Videos().value(0));
    c->close();
    ASSERT_TRUE(WaitFor([&] { return !c->isVisible(); }, 10000));
    DestroyForms();
    // Tells TearDown that the board is gone, so it does not call into a destroyed form.
    c = nullptr;
    const testenv::TMediaInfo info = testenv::DiscoverMedia(video);
    ASSERT_TRUE(info.Ok);
    EXPECT_NEAR(info.Duration, 1.5, 0.5);
}

// A new user's screen recording in the real program: the record button of
// the bottom bar, 3 s, the stop button, No to playing it.
TEST(ScreenRecordingProgram, RecordStopAndAPlayableVideo)
{
    QTemporaryDir videos;
    // The same settings serve the board below and the real program, so both lay out their buttons
    // alike; Folder sends the videos to the temporary directory.
    const QByteArray ini = "[Record]\nContentsType=2\nNameing=0\nFolder=" + videos.path().toUtf8()
        + "\n[Option]\nRecord=0\nToolPos=1\nRememberToolPos=1\n";
    PrepareHome(ini);
    QPoint rec, stop;
    {
        TfrmCanvas *c = StartBoard();
        // Screen positions are read from a board in this process, which is destroyed before the
        // program starts so that it does not cover the program's window.
        rec = c->btnRec->mapToGlobal(c->btnRec->rect().center());
        stop = c->btnStop->mapToGlobal(c->btnStop->rect().center());
        DestroyForms();
    }
    rectlesson::TProgram program;
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(program.WaitForRing([](const QImage &) { return true; }));
    // The first page is up and the start-up's last windows have settled.
    ASSERT_TRUE(WaitFor([&] { return program.Traced().contains("pages: page 1 of 1"); }));
    QTest::qWait(1000);
    xinput::TXInput mouse;
    ASSERT_TRUE(mouse.Open());
    mouse.Click(rec);
    // The file's appearance marks the start of the recording, so the 3 s are counted from there
    // and not from the click.
    ASSERT_TRUE(WaitFor([&] { return !QDir(videos.path()).entryList({"*.wmv"}).isEmpty(); }, 15000))
        << program.Traced().toStdString();
    QTest::qWait(3000);
    mouse.Click(stop);
    // Gives the question time to come up, since a key sent too early would not reach it.
    QTest::qWait(1500);
    mouse.Key(0xff1b);  // Escape: No to playing it
    const QString video = videos.filePath(QDir(videos.path()).entryList({"*.wmv"}).value(0));
    // The program finishes the file in its own time, so it is probed until it can be read as a
    // complete video.
    ASSERT_TRUE(WaitFor([&] { return testenv::DiscoverMedia(video).Ok; }, 15000));
    const testenv::TMediaInfo info = testenv::DiscoverMedia(video);
    EXPECT_EQ(info.VideoStreams, 1);
    EXPECT_EQ(info.AudioStreams, 1);
    EXPECT_NEAR(info.Duration, 3.0, 0.6);
}

}  // namespace
