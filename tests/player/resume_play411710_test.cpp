// A 4.1.17.10 lesson in the player window: play after a pause goes on
// playing, the lesson's stroke appears once the media reaches it, and the
// note list gets the note's thumbnail.
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/media/media_player.h"
#include "player/modules/playback_module.h"
#include "player/modules/playback_state.h"
#include "player/shell/player_main.h"
#include "tests/common/test_env.h"
#include "tests/fixtures/legacy_fixtures.h"

namespace {

using scrivo::media::wmppsPaused;
using scrivo::media::wmppsPlaying;
using testenv::WaitFor;

// One note; a black stroke across row 150 at 1.0 s.
fixtures::OldLesson StrokeLesson()
{
    fixtures::OldLesson l;
    l.Version = "4.1.17.10";
    fixtures::OldDraw d;
    d.Kind = 2;  // free pen
    d.EventID = 1;
    d.MediaPos = 1.0;
    d.NoteIndex = 1;
    // The note is as large as the canvas, so the points' coordinates are also the pixels the test
    // looks at.
    d.NoteWidth = l.CanvasWidth;
    d.NoteHeight = l.CanvasHeight;
    d.PenWidth = 8;
    l.Main.Main.push_back(d);
    // The records are tied together by number: the header's MainID 1 is the stroke's EventID, and
    // the points below name this detail's ID, 10, as their parent.
    l.Main.Details.push_back({.Draw = d, .DetailID = 10});
    l.Main.Headers.push_back({.EventID = 1, .MainID = 1, .MediaPos = 1.0});
    // Nine points from x = 40 at 1.00 s to x = 360 at 1.08 s, with action 1 for the first, 3 for
    // the last and 2 between. Point 4 lies at (200, 150), the pixel the test watches, and is due
    // at 1.04 s.
    for (int i = 0; i < 9; ++i)
        l.Main.RecPts.push_back({.DetailParentNum = 10,
                                 .MediaPos = 1.0 + 0.01 * i,
                                 .MouseAction = uint8_t(i == 0       ? 1
                                                            : i == 8 ? 3
                                                                     : 2),
                                 .mPX = 40 + 40 * i,
                                 .mPY = 150});
    return l;
}

TEST(ResumePlay411710, PlayAfterPauseGoesOnPlaying)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display";
    const QString home = testenv::isolateHome();
    auto frm = std::make_unique<TfrmPlayerMain>();
    frm->show();
    const QString path = home + "/old.vcn";
    ASSERT_TRUE(fixtures::WriteFile(path.toStdString(), fixtures::OldContents(StrokeLesson())));
    frm->OpenPlayerFile(path);
    ASSERT_TRUE(frm->Module);
    EXPECT_EQ(frm->Module->Version(), cv411710);
    ASSERT_TRUE(WaitFor([&] { return frm->MediaPlayer->PlayState() == wmppsPlaying; }))
        << frm->MediaPlayer->Error().toStdString();

    frm->btnPlayClick();  // pause
    ASSERT_TRUE(WaitFor([&] { return frm->MediaPlayer->PlayState() == wmppsPaused; }));
    // The pause must come before the stroke's time; otherwise the light pixel checked next would
    // prove nothing.
    EXPECT_LT(frm->MediaPlayer->CurrentPosition(), 1.0);
    EXPECT_GT(qGray(player::NoteBmp.pixel(200, 150)), 128);

    frm->btnPlayClick();  // play again
    ASSERT_TRUE(WaitFor([&] { return frm->MediaPlayer->PlayState() == wmppsPlaying; }));
    // The pixel can turn dark only if the media runs on past the stroke after the second click, so
    // this shows more than the play state, which could be reported without any progress.
    EXPECT_TRUE(WaitFor([&] { return qGray(player::NoteBmp.pixel(200, 150)) < 128; }, 30000, 5))
        << "at " << frm->MediaPlayer->CurrentPosition() << " s";
    // The module's thumbnail thread listed the note.
    EXPECT_TRUE(WaitFor([] { return player::CacheNotesList.size() == 1; }));
}

}  // namespace
