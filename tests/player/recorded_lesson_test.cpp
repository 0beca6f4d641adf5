// A lesson recorded by Scrivo itself (the board in a process of its own,
// GStreamer's test tone for the microphone) opened in the player window: the
// 4.3 module is chosen, the header and the sound's length read back, and
// while it plays each stroke reaches the note bitmap within 50 ms of the
// media time it was recorded at.
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "platform/media/media_player.h"
#include "player/modules/module43.h"
#include "player/modules/playback_state.h"
#include "player/shell/player_main.h"
#include "tests/common/test_env.h"

namespace {

using scrivo::media::wmposMediaOpen;
using scrivo::media::wmposMediaOpening;
using scrivo::media::wmppsPlaying;
using testenv::WaitFor;

constexpr double kLessonSeconds = 3.5;  // where the peer stops recording

struct TRecordedLesson {
    QString File;
    QSize Board;
    std::vector<double> PenDowns;  // seconds, as the recording's clock said
    QString Output;                // everything the peer said, for failures
};

// Records a lesson into folder with the board of tests/peers/lesson_peer.cpp.
TRecordedLesson RecordLesson(const QString &folder)
{
    TRecordedLesson lesson;
    QProcess peer;
    QProcessEnvironment env = testenv::ProgramEnvironment();
    env.remove(QStringLiteral("SCRIVO_TRACE"));
    peer.setProcessEnvironment(env);
    peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    peer.start(QStringLiteral(SCRIVO_BIN_DIR "/lesson_peer"), {folder});
    if (!peer.waitForFinished(120000))
        peer.kill();
    lesson.Output = QString::fromUtf8(peer.readAllStandardOutput());
    if (peer.exitStatus() != QProcess::NormalExit || peer.exitCode() != 0)
        return lesson;
    for (const QString &line : lesson.Output.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList w = line.split(u' ');
        if (w[0] == u"BOARD" && w.size() == 3)
            lesson.Board = QSize(w[1].toInt(), w[2].toInt());
        else if (w[0] == u"STROKE" && w.size() == 3)
            lesson.PenDowns.push_back(w[2].toDouble());
        else if (w[0] == u"FILE")
            lesson.File = line.mid(5);
    }
    return lesson;
}

// A stroke as the player loaded it: its recorded times and where it lands on the note.
struct TLoadedStroke {
    double PenDown = 0;       // seconds
    double FirstSegment = 0;  // the second point, which draws the first ink
    double PenUp = 0;
    double MinGap = 1e9;  // between consecutive points
    QRect Band;           // NoteBmp pixels around the stroke's line
};

std::vector<TLoadedStroke> LoadedStrokes(const player::TModule43 &m)
{
    std::vector<TLoadedStroke> out;
    const player::TTouchLists43 &t = m.Touches43[0];
    for (const player::TEventMaster &EM : t.EMList43) {
        if (EM.Kind != player::ekFree)
            continue;
        TLoadedStroke s;
        s.PenDown = EM.MediaPos;
        const auto ed = std::find_if(t.EDList43.begin(), t.EDList43.end(),
                                     [&](const auto &d) { return d.EventID == EM.EventID; });
        for (const player::TFreePenPoints &p : t.FreePtsList43) {
            if (p.EventID != EM.EventID || ed == t.EDList43.end() || ed->NoteWidth == 0 || ed->NoteHeight == 0)
                continue;
            const QPoint at(p.oP.X * player::NoteBmp.width() / ed->NoteWidth,
                            p.oP.Y * player::NoteBmp.height() / ed->NoteHeight);
            if (!s.Band.isNull()) {
                if (s.FirstSegment == 0)
                    s.FirstSegment = p.MediaPos;
                s.MinGap = std::min(s.MinGap, p.MediaPos - s.PenUp);
            }
            s.Band = s.Band.isNull() ? QRect(at, QSize(1, 1)) : s.Band.united(QRect(at, QSize(1, 1)));
            s.PenUp = p.MediaPos;
        }
        out.push_back(s);
    }
    return out;
}

// Any pixel along the stroke's line, from column fromX on, that stands out
// from the note's background as it is 30 pixels left of the stroke's start.
bool Inked(const QRect &band, int fromX = 0)
{
    const QPoint aside(band.left() - 30, band.center().y());
    if (!player::NoteBmp.rect().contains(aside))
        return false;
    const int background = qGray(player::NoteBmp.pixel(aside));
    QRect r = band.adjusted(0, -3, 0, 3).intersected(player::NoteBmp.rect());
    r.setLeft(std::max(r.left(), fromX));
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (std::abs(qGray(player::NoteBmp.pixel(x, y)) - background) > 60)
                return true;
    return false;
}

bool MessageBoxShown()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox *>(w) && w->isVisible())
            return true;
    return false;
}

class RecordedLesson : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display";
        ASSERT_TRUE(folder.isValid());
        lesson = RecordLesson(folder.path());
        ASSERT_FALSE(lesson.File.isEmpty()) << lesson.Output.toStdString();
        testenv::isolateHome();
        frm = std::make_unique<TfrmPlayerMain>();
    }
    void TearDown() override { frm.reset(); }
    double Pos() const { return frm->MediaPlayer->CurrentPosition(); }

    QTemporaryDir folder;
    TRecordedLesson lesson;
    std::unique_ptr<TfrmPlayerMain> frm;
};

TEST_F(RecordedLesson, OpensWithThe43ModuleItsHeaderAndItsSound)
{
    frm->OpenPlayerFile(lesson.File);
    QApplication::processEvents();
    EXPECT_FALSE(MessageBoxShown());
    ASSERT_TRUE(frm->Module);
    EXPECT_EQ(frm->Module->Version(), cv43);
    EXPECT_EQ(player::ContentsVersion, cv43);
    EXPECT_EQ(frm->ContentsPath, lesson.File);

    const TContentsHeaderAnsi &h = player::ContentsHeader;
    EXPECT_EQ(h.MediaKind, 1);  // sound only
    EXPECT_EQ(h.Version, SCRIVO_VERSION);
    EXPECT_EQ(QSize(h.CanvasWidth, h.CanvasHeight), lesson.Board);
    EXPECT_EQ(player::NoteBmp.size(), lesson.Board);
    EXPECT_EQ(h.StartNote, 1);
    EXPECT_NEAR(h.Duration * 1e-7, kLessonSeconds, 0.15);

    EXPECT_TRUE(frm->MediaPlayer->URL().endsWith(QStringLiteral("$Audio.wma")));
    ASSERT_TRUE(WaitFor([&] { return frm->MediaPlayer->OpenState() != wmposMediaOpening; }));
    ASSERT_EQ(frm->MediaPlayer->OpenState(), wmposMediaOpen) << frm->MediaPlayer->Error().toStdString();
    EXPECT_NEAR(frm->MediaPlayer->Duration(), h.Duration * 1e-7, 0.1);
}

// The player's clock is the media position. The pen-down only starts a
// stroke; the first ink comes with the second point. Each stroke is first
// seen on the note bitmap (polled every millisecond or so) at a position
// within 50 ms after that point's recorded time, and reaches its end within
// 50 ms after its recorded pen-up: the delay does not grow along a stroke.
TEST_F(RecordedLesson, StrokesAppearWithin50MsOfTheirRecordedTimes)
{
    frm->show();
    frm->OpenPlayerFile(lesson.File);
    ASSERT_TRUE(frm->Module);
    const auto *module = dynamic_cast<const player::TModule43 *>(frm->Module.get());
    ASSERT_NE(module, nullptr);
    const std::vector<TLoadedStroke> strokes = LoadedStrokes(*module);
    ASSERT_EQ(strokes.size(), lesson.PenDowns.size());
    for (size_t i = 0; i < strokes.size(); ++i) {
        EXPECT_NEAR(strokes[i].PenDown, lesson.PenDowns[i], 0.03) << "stroke " << i;
        EXPECT_GE(strokes[i].MinGap, 0.010) << "stroke " << i;  // one point per step can keep up
        EXPECT_FALSE(Inked(strokes[i].Band)) << "stroke " << i << " before playing";
    }

    ASSERT_TRUE(WaitFor([&] { return frm->MediaPlayer->PlayState() == wmppsPlaying; }))
        << frm->MediaPlayer->Error().toStdString();
    // The position is read as soon as the events that may have drawn have run.
    // seen, complete: the first reading with the stroke's first ink, its end;
    // missing, partial: the last reading without them that the clock had
    // shown for two steps' time (a step needs up to 10 ms to see a jump).
    std::vector<double> seen(strokes.size(), -1), complete(strokes.size(), -1);
    std::vector<double> missing(strokes.size(), -1), partial(strokes.size(), -1);
    QElapsedTimer wall, sinceChange;
    wall.start();
    sinceChange.start();
    double last = -1;
    while (complete.back() < 0 && frm->MediaPlayer->PlayState() == wmppsPlaying && wall.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        const double pos = Pos();
        if (pos != last)
            sinceChange.start();
        last = pos;
        const bool settled = sinceChange.elapsed() >= 20;
        for (size_t i = 0; i < strokes.size(); ++i) {
            const QRect &b = strokes[i].Band;
            if (seen[i] < 0 && Inked(b))
                seen[i] = pos;
            else if (seen[i] < 0 && settled)
                missing[i] = pos;
            if (complete[i] < 0 && Inked(b, b.right() - 25))
                complete[i] = pos;
            else if (complete[i] < 0 && settled)
                partial[i] = pos;
        }
        QThread::usleep(300);
    }
    for (size_t i = 0; i < strokes.size(); ++i) {
        const TLoadedStroke &s = strokes[i];
        SCOPED_TRACE(testing::Message() << "stroke " << i << " recorded " << s.PenDown << ", " << s.FirstSegment
                                        << " to " << s.PenUp << " s; missing at " << missing[i] << ", seen at "
                                        << seen[i] << "; partial at " << partial[i] << ", complete at " << complete[i]);
        EXPECT_GE(seen[i], s.FirstSegment - 0.001);
        EXPECT_LT(missing[i], s.FirstSegment + 0.05);
        EXPECT_GE(complete[i], s.FirstSegment);
        EXPECT_LT(partial[i], s.PenUp + 0.05);
    }
}

}  // namespace
