// Lessons of the two earlier formats in the player window: they replay in
// step with their sound (the stroke appears once the media reaches it), play
// after a pause goes on playing, and the note list gets the note's thumbnail.
#include <QApplication>
#include <QImage>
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

// One note, opened by its background at 0 s; a black stroke across row 150
// at 1.0 s.
fixtures::OldLesson StrokeLesson(const char *version)
{
    fixtures::OldLesson l;
    l.Version = version;
    fixtures::OldDraw background;
    background.EventID = 2;
    background.NoteIndex = 1;
    background.BGName = l.Notes.front();
    l.Main.Main.push_back(background);
    l.Main.Headers.push_back({.EventID = 2, .MainID = 2});
    fixtures::OldDraw d;
    d.Kind = 2;  // free pen
    d.EventID = 1;
    d.MediaPos = 1.0;
    d.NoteIndex = 1;
    d.NoteWidth = l.CanvasWidth;
    d.NoteHeight = l.CanvasHeight;
    d.PenWidth = 8;
    d.BGName = l.Notes.front();
    l.Main.Main.push_back(d);
    l.Main.Details.push_back({.Draw = d, .DetailID = 10});
    l.Main.Headers.push_back({.EventID = 1, .MainID = 1, .MediaPos = 1.0});
    for (int i = 0; i < 9; ++i)
        l.Main.RecPts.push_back({.ParentNum = 1,
                                 .DetailParentNum = 10,
                                 .MediaPos = 1.0 + 0.01 * i,
                                 .MouseAction = uint8_t(i == 0       ? 1
                                                            : i == 8 ? 3
                                                                     : 2),
                                 .mPX = 40 + 40 * i,
                                 .mPY = 150});
    return l;
}

struct TFormat {
    const char *Version;
    uint8_t Module;
};

class LegacyLesson : public ::testing::TestWithParam<TFormat> {};

TEST_P(LegacyLesson, ReplaysInStepWithItsSoundAndResumesAfterAPause)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display";
    const QString home = testenv::isolateHome();
    auto frm = std::make_unique<TfrmPlayerMain>();
    frm->show();
    const QString path = home + "/old.vcn";
    ASSERT_TRUE(fixtures::WriteFile(path.toStdString(), fixtures::OldContents(StrokeLesson(GetParam().Version))));
    frm->OpenPlayerFile(path);
    ASSERT_TRUE(frm->Module);
    EXPECT_EQ(frm->Module->Version(), GetParam().Module);
    ASSERT_TRUE(WaitFor([&] { return frm->MediaPlayer->PlayState() == wmppsPlaying; }))
        << frm->MediaPlayer->Error().toStdString();

    frm->btnPlayClick();  // pause
    ASSERT_TRUE(WaitFor([&] { return frm->MediaPlayer->PlayState() == wmppsPaused; }));
    EXPECT_LT(frm->MediaPlayer->CurrentPosition(), 1.0);
    EXPECT_GT(qGray(player::NoteBmp.pixel(200, 150)), 128);

    frm->btnPlayClick();  // play again
    ASSERT_TRUE(WaitFor([&] { return frm->MediaPlayer->PlayState() == wmppsPlaying; }));
    double seenAt = 0;
    EXPECT_TRUE(WaitFor(
        [&] {
            seenAt = frm->MediaPlayer->CurrentPosition();
            return qGray(player::NoteBmp.pixel(200, 150)) < 128;
        },
        30000, 5))
        << "at " << frm->MediaPlayer->CurrentPosition() << " s";
    // Not before its time, and shown on the screen.
    EXPECT_GE(seenAt, 0.95);
    EXPECT_TRUE(WaitFor([&] {
        const QImage shot = frm->pbBig->grab().toImage();
        for (int x = 0; x < shot.width(); ++x)
            for (int y = 0; y < shot.height(); ++y)
                if (qGray(shot.pixel(x, y)) < 64)
                    return true;
        return false;
    }));
    // The module's thumbnail thread listed the note.
    EXPECT_TRUE(WaitFor([] { return player::CacheNotesList.size() == 1; }));
}

INSTANTIATE_TEST_SUITE_P(Formats, LegacyLesson,
                         ::testing::Values(TFormat{"4.1.18.2", cv41181}, TFormat{"4.1.17.10", cv411710}),
                         [](const auto &info) { return info.param.Module == cv41181 ? "v41181" : "v411710"; });

}  // namespace
