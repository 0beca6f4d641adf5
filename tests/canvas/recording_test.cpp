// Lesson recordings on a real board with GStreamer's test sources: a sound
// recording with strokes and a pause, a camera recording with its preview,
// sources that fail, a close that drops the recording, and a contents save
// that fails. Every archive is opened again and its media read back, the
// camera's through GStreamer's own ASF demuxer.
#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtEndian>
#include <array>
#include <gtest/gtest.h>

#include "canvas/doc_records.h"
#include "foundation/archive_headers.h"
#include "foundation/capture.h"
#include "foundation/sysutils.h"
#include "foundation/texts.h"
#include "platform/media/media_probe.h"
#include "tests/canvas/canvas_fixture.h"
#include "tests/common/asf_frames.h"
#include "tests/common/lesson_recording.h"
#include "toolwindows/preview_video.h"

namespace {

using namespace canvastest;
using lessontest::Button;
using lessontest::TBoxAnswerer;
using testenv::WaitFor;

// Texts are fetched by number from the loaded language, so the checks below hold in whichever
// language the board runs.
QString Msg(int key) { return LangText("Messages", key); }

// Gives each test a board that records into a temporary folder of its own. The tests press the
// board's buttons by emitting their signals and judge the result by the globals the board fills:
// Info, EMList, VideoCap and ContentsFileName.
class Recording : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        c = lessontest::StartRecordingBoard(dir.filePath("Contents"));
    }
    void TearDown() override
    {
        // A failed ASSERT can leave a test in the middle of a recording, so it is dropped before
        // the forms are destroyed.
        c->IgnoreVCNRecording();
        DestroyForms();
        // The environment belongs to the process, so the "fail" set by one test would reach the
        // next one.
        qputenv("SCRIVO_TEST_SOURCES", "1");
    }

    static double Position() { return lessontest::Position(); }
    static void WaitForPosition(double s) { ASSERT_TRUE(lessontest::WaitForPosition(s)); }
    // Returns the recording position of the stroke, which a test keeps to compare with the
    // MediaPos read back from the archive.
    double Stroke(int y) { return lessontest::Stroke(c, y); }
    // Reads Info.RecFolder at the time of the call, so it follows a test that moves the folder.
    QStringList ContentsFiles() const { return QDir(Info.RecFolder).entryList({QStringLiteral("*.vcn")}, QDir::Files); }
    // The archive's members in a folder of their own, and its records in the slot lists.
    QString OpenArchive(const QString &archive)
    {
        // The slash at the end stays in the returned path, and callers append the member name
        // directly, as in opened + "$Audio.wma".
        const QString out = dir.filePath("opened/");
        QDir().mkpath(out);
        QString error;
        EXPECT_TRUE(TfrmCanvas::ExtractProject(archive, out, {}, error)) << error.toStdString();
        // The live strokes go first, so what a test finds in EMList afterwards was read from the
        // archive.
        c->ClearList();
        EXPECT_TRUE(scrivo::docstore::ReadAllRecords(out, false, error)) << error.toStdString();
        return out;
    }
    // The pointers are borrowed from slot 0 and keep the list's order. Ask again after the list
    // was cleared or read anew.
    static std::vector<const TEventMaster *> Masters(TEventKind kind)
    {
        std::vector<const TEventMaster *> out;
        for (const TEventMaster *em : EMList[0])
            if (em->Kind == kind)
                out.push_back(em);
        return out;
    }
    QRect ClockBox() const { return QRect(c->RecClockPos, QSize(74, 40)); }
    // Dark means a grey value under 100, which tells the digits of the time box from the light
    // board behind them.
    static int DarkPixels(const QImage &img)
    {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += qGray(img.pixel(x, y)) < 100;
        return n;
    }
    static QByteArray FileBytes(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    TfrmCanvas *c = nullptr;
};

TEST_F(Recording, SoundRecordingWithAPauseGivesAnArchiveInStepWithTheStrokes)
{
    // The answer is chosen by the start of the text, since the question carries a second message
    // after Msg(168). The number is the delay in milliseconds before the button is pressed.
    TBoxAnswerer answers([](const QString &text) {
        if (text.startsWith(Msg(168)))
            return std::pair{Button::Yes, 1000};  // the pause lasts a second
        return std::pair{Button::No, 0};          // no player
    });
    emit c->btnRec->clicked(c->btnRec);
    ASSERT_EQ(c->RecState(), rcRecording);
    EXPECT_TRUE(c->btnStop->isEnabled());
    EXPECT_EQ(c->btnRec->Hint(), LangText("Hint", 939));
    EXPECT_FALSE(c->mnuNew->isEnabled());

    std::vector<double> drawn;
    WaitForPosition(0.5);
    drawn.push_back(Stroke(200));
    WaitForPosition(1.2);
    drawn.push_back(Stroke(250));
    // The time box over the board's top right corner.
    ASSERT_TRUE(WaitFor([&] { return DarkPixels(c->pb->grab(ClockBox()).toImage()) > 20; }, 3000));
    // The last stroke came at 1.2 s, and the clock shows whole seconds, so it must read one
    // second.
    EXPECT_EQ(RecClockText, "0:00:01");
    QElapsedTimer wall;
    wall.start();
    // Both clocks are read just before the click: the wall clock has to run on during the pause
    // while the recording position stays.
    const double beforePause = Position();
    emit c->btnRec->clicked(c->btnRec);  // pause; the question resumes after a second
    const double pauseWall = double(wall.elapsed()) / 1000;
    ASSERT_EQ(c->RecState(), rcRecording);
    EXPECT_GE(pauseWall, 1.0);
    EXPECT_LT(Position() - beforePause, 0.15);  // the clock stood still
    // This is recording time: the second of pause does not count towards the 2.2.
    WaitForPosition(2.2);
    drawn.push_back(Stroke(300));
    WaitForPosition(3.0);
    emit c->btnStop->clicked(c->btnStop);
    ASSERT_EQ(c->RecState(), rcStop);
    EXPECT_FALSE(c->btnStop->isEnabled());
    EXPECT_TRUE(c->mnuNew->isEnabled());
    EXPECT_FALSE(c->tmrRec->isActive());
    // Once stopped, the time box must be gone, so the screen has to match the board's own picture
    // there. Both sides are brought to one format because QImage also compares formats.
    EXPECT_TRUE(WaitFor(
        [&] {
            return c->pb->grab(ClockBox()).toImage().convertToFormat(QImage::Format_RGB32)
                == c->MemBMP.copy(ClockBox()).convertToFormat(QImage::Format_RGB32);
        },
        3000));
    EXPECT_TRUE(answers.Texts.contains(Msg(168) + "\r\n\r\n" + Msg(169)));

    const QStringList files = ContentsFiles();
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(QDir(Info.RecFolder).filePath(files[0]), ContentsFileName);
    const QString opened = OpenArchive(ContentsFileName);
    QString error;
    const auto info = scrivo::media::ProbeMediaFile(opened + "$Audio.wma", &error);
    ASSERT_TRUE(info) << error.toStdString();
    // 3.0 s is 30,000,000 units of 100 ns. Had the pause been recorded too, the length would be
    // near 4.0.
    EXPECT_NEAR(double(info->Duration100ns) * 1e-7, 3.0, 0.1);
    EXPECT_TRUE(info->AudioCodec.contains("Windows Media Audio")) << info->AudioCodec.toStdString();
    EXPECT_TRUE(info->VideoCodec.isEmpty());
    const QByteArray header = FileBytes(opened + "VCN.dat");
    EXPECT_EQ(header.left(1), QByteArray(1, 1));  // a sound recording
    // The header carries the recording's length, in 100-ns units.
    const auto decoded = DecodeContentsHeader(reinterpret_cast<const uint8_t *>(header.constData()),
                                              size_t(header.size()));
    ASSERT_TRUE(decoded);
    EXPECT_NEAR(decoded->Duration * 1e-7, double(info->Duration100ns) * 1e-7, 0.05);

    // The first record is the page change made when the board was set up, so it comes ahead of the
    // start master.
    EXPECT_EQ(EMList[0][0]->Kind, ekNoteChange);
    EXPECT_EQ(EMList[0][0]->MediaPos, -1.0f);  // drawn before the recording
    ASSERT_EQ(Masters(ekStartRec).size(), 1u);
    ASSERT_EQ(Masters(ekEndRec).size(), 1u);
    EXPECT_EQ(Masters(ekStartRec)[0]->MediaPos, 0.0f);
    EXPECT_NEAR(Masters(ekEndRec)[0]->MediaPos, 3.0, 0.1);
    const auto strokes = Masters(ekFree);
    // The sizes must agree before the loop, which reads both lists with one index.
    ASSERT_EQ(strokes.size(), drawn.size());
    for (size_t i = 0; i < drawn.size(); ++i)
        EXPECT_NEAR(strokes[i]->MediaPos, drawn[i], 0.03) << "stroke " << i;
    // The second of pause is not in the positions.
    EXPECT_LT(strokes[2]->MediaPos - strokes[1]->MediaPos, 1.2);
}

TEST_F(Recording, CameraRecordingShowsItsPreviewAndWritesBothStreams)
{
    // Type 0 records the camera with sound into $Video.wmv, type 1 sound alone into $Audio.wma.
    Info.ContentsType = 0;
    Info.VideoPos = 3;
    TBoxAnswerer answers([](const QString &) { return std::pair{Button::No, 0}; });
    emit c->btnRec->clicked(c->btnRec);
    ASSERT_EQ(c->RecState(), rcRecording) << answers.Texts.join('|').toStdString();
    ASSERT_NE(frmPreviewVideo, nullptr);
    EXPECT_TRUE(frmPreviewVideo->isVisible());
    EXPECT_EQ(frmPreviewVideo->size(), QSize(320, 240));
    // isHidden() tells whether the button itself was hidden, whatever its parent windows do.
    EXPECT_FALSE(c->btnViewVideo->isHidden());
    // Waits for several frames, so the grab below does not catch the window before its first
    // picture. The long limit leaves room for a slow start of the sources.
    ASSERT_TRUE(WaitFor([] { return frmPreviewVideo->FramesShown() > 5; }, 20000));
    const QImage shown = frmPreviewVideo->grab().toImage();
    int lit = 0;
    // Every second pixel both ways gives 160 x 120 = 19,200 samples, of which more than 100 must
    // be brighter than 40.
    for (int y = 0; y < shown.height(); y += 2)
        for (int x = 0; x < shown.width(); x += 2)
            lit += qGray(shown.pixel(x, y)) > 40;
    EXPECT_GT(lit, 100);  // the test picture's ball, not a black window
    emit c->btnViewVideo->clicked(c->btnViewVideo);
    EXPECT_FALSE(frmPreviewVideo->isVisible());
    emit c->btnViewVideo->clicked(c->btnViewVideo);
    EXPECT_TRUE(frmPreviewVideo->isVisible());

    WaitForPosition(3.0);
    emit c->btnStop->clicked(c->btnStop);
    ASSERT_EQ(c->RecState(), rcStop);
    // Stopping must also clear the global pointer, not just hide the window.
    EXPECT_EQ(frmPreviewVideo, nullptr);
    EXPECT_TRUE(c->btnViewVideo->isHidden());

    ASSERT_EQ(ContentsFiles().size(), 1);
    const QString opened = OpenArchive(ContentsFileName);
    const auto info = scrivo::media::ProbeMediaFile(opened + "$Video.wmv");
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->VideoCodec.isEmpty());
    EXPECT_FALSE(info->AudioCodec.isEmpty());
    const double seconds = double(info->Duration100ns) * 1e-7;
    EXPECT_NEAR(seconds, 3.0, 0.2);
    const testenv::TDemuxCount n = testenv::CountAsfFrames(opened + "$Video.wmv");
    // At 3.0 s this expects 45 frames and accepts 30 to 60.
    EXPECT_NEAR(n.VideoFrames, 15 * seconds, 15);  // the profile's 15 frames a second, one second either way
    EXPECT_GT(n.AudioBuffers, 10);
    const QByteArray header = FileBytes(opened + "VCN.dat");
    // The last number read below starts at byte 309 and takes four bytes, so the header needs at
    // least 313.
    ASSERT_GE(header.size(), 313);
    EXPECT_EQ(header.at(0), 2);
    // Width and height are stored as 32-bit little-endian numbers and must match the preview's 320
    // x 240.
    EXPECT_EQ(qFromLittleEndian<qint32>(header.constData() + 305), 320);
    EXPECT_EQ(qFromLittleEndian<qint32>(header.constData() + 309), 240);
}

TEST_F(Recording, AFailingSourceIsReportedAndLeavesTheDocumentAsItWas)
{
    struct TCase {
        int ContentsType;
        int Message;
        TRecState After;
    };
    // A failing sound source leaves the board stopped, a failing camera leaves it as if no
    // recording was begun.
    const TCase cases[] = {{1, 139, rcStop}, {0, 137, rcNone}};
    for (const TCase &k : cases) {
        SCOPED_TRACE(k.ContentsType);
        qputenv("SCRIVO_TEST_SOURCES", "fail");
        Info.ContentsType = k.ContentsType;
        // The first case ends in rcStop, so state, records and page are set up afresh before the
        // second.
        c->SetRecState(rcNone);
        c->ClearList();
        c->PrepareNew(QString());
        Stroke(200);
        // copy() makes a deep copy, so drawing on the board later cannot change the picture to
        // compare with.
        const QImage before = c->MemBMP.copy();
        const int masters = EMList[0].Count();
        TBoxAnswerer answers([](const QString &) { return std::pair{Button::Ok, 0}; });
        emit c->btnRec->clicked(c->btnRec);
        // Comparing the whole list also proves that one box came up and no second one followed.
        EXPECT_EQ(answers.Texts, QStringList{Msg(k.Message)});
        EXPECT_EQ(c->RecState(), k.After);
        EXPECT_NE(VideoCap->VideoCapState, vcCapturing);
        EXPECT_EQ(c->FTimerID, 0u);  // no clock left running
        EXPECT_EQ(frmPreviewVideo, nullptr);
        EXPECT_FALSE(c->btnStop->isEnabled());
        EXPECT_TRUE(ContentsFiles().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(SaveDir + "$Audio.wma"));
        EXPECT_FALSE(QFileInfo::exists(SaveDir + "$Video.wmv"));
        ASSERT_EQ(EMList[0].Count(), masters + 1);  // only the start master was added
        EXPECT_EQ(Masters(ekFree).size(), 1u);
        EXPECT_EQ(c->MemBMP, before);
    }
}

TEST_F(Recording, ACancelledCloseLeavesTheBoardStoppedNotRecording)
{
    TBoxAnswerer answers([](const QString &) { return std::pair{Button::Cancel, 0}; });
    emit c->btnRec->clicked(c->btnRec);
    ASSERT_EQ(c->RecState(), rcRecording);
    WaitForPosition(0.3);
    Stroke(200);
    // Marks the document as changed so that closing asks the save question, Msg(103), which the
    // answerer cancels.
    DocState.Modified = true;
    c->close();
    EXPECT_TRUE(answers.Texts.contains(Msg(103)));
    EXPECT_TRUE(c->isVisible());  // the close was cancelled
    // The recording is ended before the question is asked, so cancelling brings back a stopped
    // board and no archive.
    EXPECT_EQ(c->RecState(), rcStop);
    EXPECT_EQ(VideoCap->VideoCapState, vcStop);
    EXPECT_EQ(c->FTimerID, 0u);
    EXPECT_FALSE(c->btnStop->isEnabled());
    EXPECT_TRUE(c->btnRec->isEnabled());
    EXPECT_TRUE(c->mnuNew->isEnabled());
    EXPECT_TRUE(ContentsFiles().isEmpty());
}

TEST_F(Recording, AnUnwritableFolderIsFoundBeforeAndAFailedSaveKeepsTheMedia)
{
    TBoxAnswerer answers([](const QString &) { return std::pair{Button::Ok, 0}; });
    // A file where the folder should be: nothing can be made below it.
    QFile blocker(dir.filePath("blocked"));
    // A plain file in the path makes creating the folder fail even for a user whom permissions
    // would not stop.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Info.RecFolder = dir.filePath("blocked/Contents");
    emit c->btnRec->clicked(c->btnRec);
    // The folder is tried before capturing starts, so the state never leaves rcNone.
    EXPECT_EQ(c->RecState(), rcNone);
    ASSERT_EQ(answers.Texts.size(), 1);
    EXPECT_TRUE(answers.Texts[0].contains("blocked")) << answers.Texts[0].toStdString();
    EXPECT_NE(VideoCap->VideoCapState, vcCapturing);

    // The folder goes away while recording: the save fails, the sound stays.
    Info.RecFolder = dir.filePath("Contents");
    emit c->btnRec->clicked(c->btnRec);
    ASSERT_EQ(c->RecState(), rcRecording);
    WaitForPosition(1.0);
    ASSERT_TRUE(QDir(Info.RecFolder).removeRecursively());
    // A file takes the folder's place, so the save cannot simply create the folder again. The
    // temporary QFile closes at once, but the file stays.
    QFile(Info.RecFolder).open(QIODevice::WriteOnly);
    emit c->btnStop->clicked(c->btnStop);
    EXPECT_EQ(c->RecState(), rcStop);
    // The kept sound bears the base name of the archive that could not be written, and the message
    // has to show this path.
    const QString kept = TfrmCanvas::SettingsFolder() + QFileInfo(ContentsFileName).completeBaseName() + ".wma";
    ASSERT_TRUE(QFileInfo::exists(kept));
    EXPECT_TRUE(answers.Texts.last().contains(QDir::toNativeSeparators(kept))) << answers.Texts.last().toStdString();
    const auto info = scrivo::media::ProbeMediaFile(kept);
    ASSERT_TRUE(info);
    EXPECT_NEAR(double(info->Duration100ns) * 1e-7, 1.0, 0.2);
}

TEST(MediaClock, CounterToClockSplitsTenthsOfSeconds)
{
    // The counter runs in tenths of a second and the rest is cut off: 9 is still 0:00:00. 39090
    // gives 3909 s, which is 3600 + 5 * 60 + 9, so 1:05:09.
    struct TCase {
        int Counter, H, M, S;
    };
    for (const TCase &k : {TCase{0, 0, 0, 0}, TCase{9, 0, 0, 0}, TCase{10, 0, 0, 1}, TCase{36009, 1, 0, 0},
                           TCase{39090, 1, 5, 9}, TCase{863990, 23, 59, 59}}) {
        // Starting from -1 shows an output that was not written, which a 0 would hide.
        int h = -1, m = -1, s = -1;
        TfrmCanvas::CounterToClock(k.Counter, h, m, s);
        EXPECT_EQ((std::array{h, m, s}), (std::array{k.H, k.M, k.S})) << k.Counter;
    }
}

}  // namespace
