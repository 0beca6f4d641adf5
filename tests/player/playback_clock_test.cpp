// A 4.3 lesson replays in the player window in step with its sound: a
// generated .wma plays through the media player, the touch timers step the
// module, and the note bitmap gains each stroke once the media has reached
// it; pausing holds the drawing, and seeks rebuild the note as it was.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/media/media_player.h"
#include "player/modules/playback_module.h"
#include "player/modules/playback_state.h"
#include "player/shell/player_main.h"
#include "player/shell/vostrel_tracker.h"
#include "tests/common/test_env.h"
#include "tests/fixtures/contents43_fixtures.h"
#include "tests/fixtures/contents_fixtures.h"
#include "tests/fixtures/header_fixtures.h"

namespace {

using fixtures::Bytes;
using scrivo::media::wmppsPaused;
using scrivo::media::wmppsPlaying;
using testenv::WaitFor;

constexpr int kNoteW = fixtures::Contents43::NoteW;
constexpr int kNoteH = fixtures::Contents43::NoteH;

// Five seconds of sound as the recorder writes it.
Bytes FiveSecondWma() { return fixtures::EncodedWma(216, 0.1); }

// One black horizontal stroke across the note at row y, its points 10 ms apart from pos.
void AddStroke(fixtures::Touch43 &t, float pos, int y)
{
    TEventMaster m;
    m.MediaPos = pos;
    m.Kind = ekFree;
    m.EventID = uint16_t(t.EM.size());
    m.NoteName = "NoteA";
    TEventDetail d;
    d.EventID = m.EventID;
    d.OriginRF = d.BoundRF = {40, y - 5, 320, 10};
    d.PenWidth = 8;
    d.NoteWidth = kNoteW;
    d.NoteHeight = kNoteH;
    t.EM.push_back(m);
    t.ED.push_back(d);
    for (int i = 0; i < 9; ++i) {
        TFreePenPoints p;
        p.EventID = m.EventID;
        p.MediaPos = pos + 0.01f * float(i);
        p.MouseAction = i == 0 ? mobDown : i == 8 ? mobUp : mobMove;
        p.oP = p.mP = {40 + 40 * i, y};
        t.FreePts.push_back(p);
    }
}

// A lesson of one note: the recording starts at 0, strokes at 0.5 s, 1.5 s
// and 3.0 s on rows 60, 150 and 240; its members and the sound in a .vcn.
Bytes StrokeLesson(const QString &folder)
{
    fixtures::Contents43 c;
    c.Notes = {"NoteA.jpg"};
    c.StrData = {"unused.png"};
    fixtures::Touch43 &t = c.Touches[0];
    TEventMaster start;
    start.Kind = ekStartRec;
    start.NoteName = "NoteA";
    t.EM.push_back(start);
    AddStroke(t, 0.5f, 60);
    AddStroke(t, 1.5f, 150);
    AddStroke(t, 3.0f, 240);
    EXPECT_TRUE(fixtures::WriteContents43(folder.toStdString(), c));
    QFile::remove(folder + "/PlayRange.dat");  // played straight through

    fixtures::ContentsHeaderValues h;
    h.MediaKind = 1;
    h.Title = u"Three strokes";
    h.Version = u"4.3.1.12";
    h.BoardWidth = kNoteW;
    h.BoardHeight = kNoteH;
    h.NoteColor = 0x00FFFFFF;
    std::vector<fixtures::ZipMember> members{{.Name = "VCN.dat", .Data = fixtures::ContentsHeaderBytes(h)},
                                             {.Name = "$Audio.wma", .Data = FiveSecondWma()}};
    for (const QString &name : QDir(folder).entryList(QDir::Files))
        members.push_back(
            {.Name = name.toStdString(), .Data = fixtures::ReadFile((folder + "/" + name).toStdString())});
    return fixtures::StoredZip(members);
}

bool Inked(int y) { return qGray(player::NoteBmp.pixel(200, y)) < 128; }

std::string Shown()
{
    std::string s;
    for (int y : {60, 150, 240})
        s += Inked(y) ? '1' : '0';
    return s;
}

class PlaybackClock : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display";
        home = testenv::isolateHome();
        frm = std::make_unique<TfrmPlayerMain>();
        frm->show();
    }
    void TearDown() override { frm.reset(); }
    double Pos() const { return frm->MediaPlayer->CurrentPosition(); }
    // Plays on until the media reaches at, then pauses there.
    bool PlayTo(double at)
    {
        if (frm->MediaPlayer->PlayState() != wmppsPlaying)
            frm->btnPlayClick();
        if (!WaitFor([&] { return frm->MediaPlayer->PlayState() == wmppsPlaying && Pos() >= at; }, 30000, 5))
            return false;
        frm->btnPlayClick();
        return WaitFor([&] { return frm->MediaPlayer->PlayState() == wmppsPaused; });
    }
    QString home;
    std::unique_ptr<TfrmPlayerMain> frm;
};

TEST_F(PlaybackClock, StrokesAppearAsTheMediaReachesThemAndSeeksRebuildTheNote)
{
    QTemporaryDir members;
    const QString path = home + "/strokes.vcn";
    ASSERT_TRUE(fixtures::WriteFile(path.toStdString(), StrokeLesson(members.path())));
    frm->OpenPlayerFile(path);
    ASSERT_TRUE(frm->Module);
    ASSERT_EQ(player::NoteBmp.size(), QSize(kNoteW, kNoteH));

    // Opening plays at once.
    ASSERT_TRUE(WaitFor([&] { return frm->MediaPlayer->PlayState() == wmppsPlaying; }))
        << frm->MediaPlayer->Error().toStdString();
    ASSERT_TRUE(PlayTo(1.0));
    const double pausedAt = Pos();
    EXPECT_GE(pausedAt, 1.0);
    EXPECT_LT(pausedAt, 1.45);
    EXPECT_EQ(Shown(), "100") << "at " << pausedAt << " s";

    // Paused: the clock and the drawing hold.
    WaitFor([] { return false; }, 700);
    EXPECT_NEAR(Pos(), pausedAt, 0.02);
    EXPECT_EQ(Shown(), "100");

    ASSERT_TRUE(PlayTo(3.5));
    WaitFor([] { return false; }, 100);
    EXPECT_EQ(Shown(), "111") << "at " << Pos() << " s";

    // Seeks while paused rebuild the note at the new position.
    player::Paused = true;
    frm->JumpContents(2.0, false);
    EXPECT_NEAR(Pos(), 2.0, 0.001);
    EXPECT_EQ(Shown(), "110");
    EXPECT_EQ(frm->jtMediaTracker->Value(), 2.0);
    frm->JumpContents(0.2, false);
    EXPECT_EQ(Shown(), "000");
    EXPECT_EQ(frm->MediaPlayer->PlayState(), wmppsPaused);

    // Playing on from the seek draws the later strokes again.
    ASSERT_TRUE(PlayTo(1.7));
    EXPECT_EQ(Shown(), "110") << "at " << Pos() << " s";
}

}  // namespace
