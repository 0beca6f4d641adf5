// The playback module contract: which module a version byte gets, the two
// 4.3 lookups, and the pure view helpers the modules draw with.
#include <gtest/gtest.h>

#include "player/modules/module43.h"
#include "player/modules/playback_module.h"
#include "player/modules/playback_state.h"
#include "tests/fixtures/quiet_host.h"

namespace player {
namespace {

// A host that records nothing: the contract calls must compile against it.
using TNullHost = TQuietHost;

TEST(PlaybackContract, EachVersionGetsItsModule)
{
    TNullHost host;
    struct TCase {
        uint8_t Version;
        int Streams;
    };
    // StepStreams is the number of streams a module steps: four for 4.3, one for each of the two
    // earlier formats.
    for (const TCase c : {TCase{cv43, 4}, TCase{cv41181, 1}, TCase{cv411710, 1}}) {
        const auto m = CreatePlaybackModule(c.Version, host);
        ASSERT_TRUE(m) << int(c.Version);
        EXPECT_EQ(m->Version(), c.Version);
        EXPECT_EQ(m->StepStreams(), c.Streams) << int(c.Version);
    }
    // Values without a module give an empty pointer, not a default module.
    for (uint8_t v : {uint8_t(cvNone), uint8_t(4), uint8_t(255)})
        EXPECT_FALSE(CreatePlaybackModule(v, host)) << int(v);
}

TEST(PlaybackContract, StepsOutsideTheReplayedTouchesDoNothing)
{
    TNullHost host;
    TModule43 m(host);
    // One default event in touch 1 is enough for stream 1 to report events, while the streams in
    // the loop have none. Step returns nothing to check there; it only has to come back without
    // harm.
    m.Touches43[1].EMList43.push_back({});
    EXPECT_TRUE(m.StreamHasEvents(1));
    for (int s : {-1, 0, 4, 9}) {
        EXPECT_FALSE(m.StreamHasEvents(s)) << s;
        EXPECT_FALSE(m.StepBusy(s)) << s;
        m.Step(s);
    }
    m.Release();
    EXPECT_FALSE(m.StreamHasEvents(1));
}

TEST(PlaybackContract, DetailLookupsTakeTheFirstMatchOfTheRightTouch)
{
    TTouches43 t;
    // The pen width serves as a mark that tells which of several details with the same ID was
    // found.
    const auto detail = [](uint16_t id, int16_t width) {
        TEventDetail d;
        d.EventID = id;
        d.PenWidth = width;
        return d;
    };
    t[0].EDList43 = {detail(7, 1), detail(7, 2)};
    t[2].EDList43 = {detail(7, 3)};

    TEventMaster m;
    m.EventID = 7;
    m.TouchIndex = 2;
    // An ASSERT, since the next line dereferences the result.
    ASSERT_TRUE(FindEventDetail43(t, m));
    EXPECT_EQ(FindEventDetail43(t, m)->PenWidth, 3);
    m.TouchIndex = 0;
    EXPECT_EQ(FindEventDetail43(t, m)->PenWidth, 1);
    m.TouchIndex = 5;  // recorded, never replayed
    EXPECT_EQ(FindEventDetail43(t, m), nullptr);
    m.TouchIndex = 0;
    m.EventID = 8;
    EXPECT_EQ(FindEventDetail43(t, m), nullptr);

    // Modifications always name a detail of touch 0.
    TModifyEvent mod;
    mod.DetailID = 7;
    // Touch 2 also holds a detail 7, with width 3. The expected width 1 shows that this index is
    // ignored.
    mod.TouchIndex = 2;
    EXPECT_EQ(FindModifiedDetail43(t, mod)->PenWidth, 1);
    mod.DetailID = 9;
    EXPECT_EQ(FindModifiedDetail43(t, mod), nullptr);
}

TEST(PlaybackContract, ArrowHeadsAndPageScaling)
{
    QPoint p1, p2;
    // For an arrow of length 100 along x, the head's corners lie 20 back from the tip and 15 to
    // either side. With false the tip is the first point, and the corners swap sides.
    CalcArrow({0, 0}, {100, 0}, p1, p2, true);
    EXPECT_EQ(p1, QPoint(80, 15));
    EXPECT_EQ(p2, QPoint(80, -15));
    CalcArrow({0, 0}, {100, 0}, p1, p2, false);  // head at dp
    EXPECT_EQ(p1, QPoint(20, -15));
    EXPECT_EQ(p2, QPoint(20, 15));

    // Scales from page size to view size: 512 * 800 / 1024 = 400 and 384 * 600 / 768 = 300. A page
    // size of 0 returns the point unchanged, and the rectangle form keeps its fractions instead of
    // rounding.
    EXPECT_EQ(GetZoomInR(800, 600, QPoint(512, 384), 1024, 768), QPoint(400, 300));
    EXPECT_EQ(GetZoomInR(3, 3, QPoint(1, 1), 2, 2), QPoint(2, 2));  // 1.5: halves to even
    EXPECT_EQ(GetZoomInR(800, 600, QPoint(5, 5), 0, 0), QPoint(5, 5));
    EXPECT_EQ(GetZoomInR(800, 600, QRectF(1, 1, 1, 1), 1024, 768),
              QRectF(800 / 1024.0, 600 / 768.0, 800 / 1024.0, 600 / 768.0));
}

TEST(PlaybackContract, PagePointsMapIntoTheShownNote)
{
    Playback.NoteBmp = QImage(1024, 768, QImage::Format_ARGB32_Premultiplied);
    Playback.ViewW = 800;
    Playback.ViewH = 600;
    Playback.ViewRect = {100, 0, 900, 600};
    // The last page pixel must stay inside the view: 1023 * 800 / 1024 is 799.2 and 767 * 600 /
    // 768 is 599.2, both cut to whole numbers. The view's left edge of 100 is then added to x.
    EXPECT_EQ(PageToView(1023, 767), QPoint(100 + 799, 599));  // integer division
    // Playback is shared by the whole process, so the bitmap and view set here are cleared for the
    // tests that follow.
    Playback.NoteBmp = QImage();
    Playback.Reset();
}

}  // namespace
}  // namespace player
