// The views of the main window: fitting and scrolling, the copy held during
// a rebuild, which paint box shows the note, and the logo.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "player/modules/playback_state.h"
#include "player/shell/player_views.h"

namespace {

using namespace player;

// Checks how a note bitmap becomes what the window shows: ResizeMemBmp makes the note,
// ResizeCanvasBmp fits it into ViewBmp and copies that to CopyBmp, and NoteScreen picks the image
// for the current view mode. Much of the result lands in variables shared between the tests, not
// in the TPlayerViews object. Fitting shrinks but does not enlarge: 1024x1448 in a width of 800
// becomes 800x1131 and needs the scroll bar at a page height of 500, while 400x300 keeps its size
// and is centred with margins of 300 and 150.
TEST(PlayerViewsTest, NoteFitsTheBigView)
{
    struct Case {
        const char *what;
        QSize note, pbBig;
        int pageHeight;
        QSize view;
        TViewRect viewRect;
        bool scrollBar;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"portrait note", {1024, 1448}, {800, 500}, 500, {800, 1131}, {0, 0, 800, 1131}, true},
        {"landscape, same aspect", {1024, 768}, {800, 600}, 600, {800, 600}, {0, 0, 800, 600}, false},
        {"landscape, wider view", {1024, 768}, {1000, 600}, 600, {1000, 600}, {100, 0, 900, 600}, false},
        {"small note is not enlarged", {400, 300}, {1000, 600}, 600, {1000, 600}, {300, 150, 700, 450}, false},
    };
    // clang-format on
    for (const Case &c : cases) {
        TPlayerViews v;
        v.ResizeMemBmp(c.note.width(), c.note.height(), 0xFFFFFF);
        EXPECT_EQ(v.ResizeCanvasBmp(c.pbBig, c.pageHeight), c.scrollBar) << c.what;
        EXPECT_EQ(ViewBmp.size(), c.view) << c.what;
        EXPECT_EQ(ViewRect, c.viewRect) << c.what;
        EXPECT_EQ(ViewW, c.viewRect.Right - c.viewRect.Left) << c.what;
        EXPECT_EQ(ViewH, c.viewRect.Bottom - c.viewRect.Top) << c.what;
        EXPECT_EQ(CopyBmp, ViewBmp) << c.what;
    }
}

TEST(PlayerViewsTest, CopyStaysWhileHeldAndTheScreenFollowsTheViewMode)
{
    TPlayerViews v;
    // The colour has red in its low byte, so 0x0000FF is the red expected below.
    v.ResizeMemBmp(400, 300, 0x0000FF);
    v.ViewMode = vmNormal;
    v.PaintBig({400, 300}, 300);
    ASSERT_NE(v.NoteScreen(), nullptr);
    EXPECT_EQ(v.BigScreen.pixelColor(200, 150), QColor(255, 0, 0));
    // The note turns blue while the copy is still red, so the colour of CopyBmp tells whether it
    // was refreshed.
    NoteBmp.fill(Qt::blue);
    // A hold of 1 is used up by one ResizeCanvasBmp, which leaves the copy alone; the next call
    // refreshes it.
    CopyRefreshHold = 1;
    v.ResizeCanvasBmp({400, 300}, 300);
    EXPECT_EQ(CopyBmp.pixelColor(200, 150), QColor(255, 0, 0)) << "held once";
    EXPECT_EQ(CopyRefreshHold, 0);
    v.ResizeCanvasBmp({400, 300}, 300);
    EXPECT_EQ(CopyBmp.pixelColor(200, 150), QColor(0, 0, 255));

    struct Case {
        TViewMode mode, previous;
        // Compared by address: it matters which of the view's images is returned, not its content.
        QImage *screen;
    };
    v.FullScreen = QImage(10, 10, QImage::Format_ARGB32_Premultiplied);
    v.SmallScreen = QImage(10, 10, QImage::Format_ARGB32_Premultiplied);
    for (const Case &c : std::vector<Case>{{vmNormal, vmNone, &v.BigScreen},
                                           {vmSwap, vmNone, &v.SmallScreen},
                                           {vmEntireVideo, vmSwap, &v.SmallScreen},
                                           {vmEntireVideo, vmEntireNote, nullptr},
                                           {vmEntireNote, vmNormal, &v.FullScreen},
                                           {vmNone, vmNormal, nullptr}}) {
        v.ViewMode = c.mode;
        // The previous mode decides for vmEntireVideo: after vmSwap the note is in the small box,
        // after vmEntireNote it is nowhere.
        v.PreviousViewMode = c.previous;
        EXPECT_EQ(v.NoteScreen(), c.screen) << int(c.mode) << " after " << int(c.previous);
    }
}

TEST(PlayerViewsTest, TallNotesScrollToKeepTheDrawingShown)
{
    TPlayerViews v;
    v.ResizeMemBmp(1024, 1448, 0xFFFFFF);
    v.ViewMode = vmNormal;
    v.ScrollHeight = 400;
    int scrolledTo = -1;
    v.OnScroll = [&](int to) { scrolledTo = to; };
    // The view covers 0 to 400, so a point at 300 needs no scrolling and the callback must stay
    // silent.
    v.AutoScroll(300);
    EXPECT_EQ(scrolledTo, -1) << "already shown";
    v.AutoScroll(700);
    // 0 + 400 - 200: a point below the view moves it on by half its height.
    EXPECT_EQ(v.ScrollPos, 200);  // p + h - h div 2
    v.AutoScroll(100);
    // 100 - 200: a point above the view is centred, and the negative result is not clamped at this
    // stage.
    EXPECT_EQ(v.ScrollPos, -100);  // y - h div 2
    v.ViewMode = vmSwap;
    v.AutoScroll(2000);
    EXPECT_EQ(v.ScrollPos, -100) << "only the big and the full-screen view scroll";
}

TEST(PlayerViewsTest, LogoPlaces)
{
    // Places 1 to 9 run from top left to bottom right with a margin of 10: 1024 - 100 - 10 = 914
    // and 768 - 50 - 10 = 708. Place 5 is centred, (1024 - 100) / 2 = 462. Numbers outside that
    // range give no place.
    EXPECT_EQ(LogoPlace(9, {1024, 768}, {100, 50}), QPoint(914, 708));
    EXPECT_EQ(LogoPlace(1, {1024, 768}, {100, 50}), QPoint(10, 10));
    EXPECT_EQ(LogoPlace(5, {1024, 768}, {100, 50}), QPoint(462, 359));
    EXPECT_EQ(LogoPlace(0, {1024, 768}, {100, 50}), std::nullopt);
    EXPECT_EQ(LogoPlace(10, {1024, 768}, {100, 50}), std::nullopt);

    QTemporaryDir dir;
    QImage logo(100, 50, QImage::Format_ARGB32);
    logo.fill(Qt::black);
    ASSERT_TRUE(logo.save(dir.path() + "/Logo.png"));
    QImage note(1024, 768, QImage::Format_ARGB32_Premultiplied);
    note.fill(Qt::white);
    DrawLogo(note, dir.path() + "/", "Logo.png", 9, 255);
    EXPECT_EQ(note.pixelColor(914, 708), QColor(Qt::black));
    // One pixel left of the logo is still white, which fixes its edge exactly.
    EXPECT_EQ(note.pixelColor(913, 708), QColor(Qt::white));
    DrawLogo(note, dir.path() + "/", "../Logo.png", 1, 255);
    EXPECT_EQ(note.pixelColor(10, 10), QColor(Qt::white)) << "a name that is not plain is not drawn";
}

}  // namespace
