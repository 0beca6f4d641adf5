// Note thumbnails of the earlier formats: each note's main events in their
// stored state on the page image, saved as BMP data under the page's name.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "player/modules/notelist41.h"
#include "player/modules/playback_state.h"
#include "tests/player_modules/thumbnail_run.h"

namespace {

using player::TDrawNoteList41;
using player::TDrawObj;
using player::TUserLists41;

constexpr uint32_t kRed = 0x000000FF;  // 0x00BBGGRR
constexpr uint32_t kBlue = 0x00FF0000;

// Two white 200 x 100 notes in a work folder of their own, an empty cache.
struct TNotes {
    QTemporaryDir Work, Cache;
    TNotes()
    {
        player::WorkDir = Work.path() + "/";
        player::CacheDir = Cache.path() + "/";
        player::NotesList = {"N1.jpg", "N2.jpg"};
        player::CacheNotesList.clear();
        player::ThumbnailsBusy = false;
        player::ContentsHeader = {};
        QImage page(200, 100, QImage::Format_RGB32);
        page.fill(Qt::white);
        for (const QString &n : player::NotesList)
            page.save(player::WorkDir + n, "PNG");
    }
    ~TNotes()
    {
        player::NotesList.clear();
        player::CacheNotesList.clear();
    }
    // Runs the thumbnails to the end; the notes ThumbnailAdded saw.
    int DrawAll(const TUserLists41 &lists)
    {
        TDrawNoteList41 t(lists, true);
        return RunThumbnails(t);
    }
};

QImage Thumb(const char *name) { return QImage(player::CacheDir + name).convertToFormat(QImage::Format_ARGB32); }

TDrawObj Object(TDrawTool kind, int note, uint32_t colour, int eventId = 0)
{
    TDrawObj E;
    E.Kind = kind;
    E.EventID = eventId;
    E.NoteIndex = note;
    E.NoteWidth = 200;
    E.NoteHeight = 100;
    E.PenColor = colour;
    E.PenWidth = 6;
    return E;
}

void AddStroke(TUserLists41 &l, int eventId, std::initializer_list<TMyPoint> points)
{
    for (const TMyPoint &p : points) {
        player::TPoints P;
        P.ParentNum = eventId;
        P.mPX = p.X;
        P.mPY = p.Y;
        l.PointsList.push_back(P);
    }
}

TEST(Thumbnails41, ScaleFromTheRecordedSpaceToThePage)
{
    EXPECT_EQ(TDrawNoteList41::ScaleThumbPoint(2048, 1536, {100, 101}, 1024, 768), QPoint(200, 202));
    EXPECT_EQ(TDrawNoteList41::ScaleThumbRect(2048, 1536, {10, 10, 50, 25}, 1024, 768), QRectF(20, 20, 100, 50));
    // No space, NaN and huge values: unscaled or clamped, never a runaway size.
    EXPECT_EQ(TDrawNoteList41::ScaleThumbPoint(2048, 1536, {7, 8}, 0, 768), QPoint(7, 8));
    EXPECT_EQ(TDrawNoteList41::ScaleThumbPoint(2048, 1536, {2147483647, -2147483647}, 1, 1), QPoint(32767, -32767));
    EXPECT_TRUE(TDrawNoteList41::ScaleThumbRect(10, 10, {NAN, 0, 5, 5}, 10, 10).isEmpty());
}

TEST(Thumbnails41, ObjectsOfEachNoteOnItsPageAsBmp)
{
    TNotes n;
    TUserLists41 l;
    // Note 1: a translucent filled rectangle, rotated a quarter turn; then
    // an unrotated translucent three-point stroke and a two-point click.
    TDrawObj rect = Object(ntFillRect, 1, kBlue);
    rect.Trans = true;
    rect.BoundRF = {20, 40, 60, 20};  // centre (50, 50): turned, it spans y 20..80 at x 40..60
    rect.Angle = 90;
    l.DrawObjList.push_back(rect);
    TDrawObj line = Object(ntFree, 1, kRed, 7);
    line.Trans = true;
    l.DrawObjList.push_back(line);
    AddStroke(l, 7, {{120, 10}, {150, 10}, {180, 10}});
    TDrawObj click = Object(ntFree, 1, kRed, 8);
    click.PenWidth = 10;
    l.DrawObjList.push_back(click);
    AddStroke(l, 8, {{0, 0}, {150, 80}});
    // NoteIndex 0 is on no note; a deleted object is left out.
    TDrawObj nowhere = Object(ntRect, 0, kRed);
    nowhere.BoundRF = {0, 0, 200, 100};
    l.DrawObjList.push_back(nowhere);
    TDrawObj deleted = Object(ntFillRect, 2, kRed);
    deleted.Deleted = true;
    deleted.BoundRF = {0, 0, 200, 100};
    l.DrawObjList.push_back(deleted);

    EXPECT_EQ(n.DrawAll(l), 2);
    EXPECT_EQ(player::CacheNotesList, QStringList({"N1.jpg", "N2.jpg"}));
    QFile saved(player::CacheDir + "N1.jpg");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.read(2), QByteArray("BM"));

    const QImage one = Thumb("N1.jpg");
    // The rectangle at half alpha over white, turned upright.
    const QColor inRect = one.pixelColor(50, 25);
    EXPECT_NEAR(inRect.blue(), 255, 2);
    EXPECT_NEAR(inRect.red(), 128, 3);
    EXPECT_EQ(one.pixelColor(25, 50), QColor(Qt::white));
    // The stroke opaque and unrotated; the click a disc of 10 at its second point.
    EXPECT_EQ(one.pixelColor(150, 10), QColor(Qt::red));
    EXPECT_EQ(one.pixelColor(150, 80), QColor(Qt::red));
    EXPECT_EQ(one.pixelColor(150, 86), QColor(Qt::white));
    EXPECT_EQ(one.pixelColor(0, 0), QColor(Qt::white));
    // Note 2 holds only its page.
    const QImage two = Thumb("N2.jpg");
    EXPECT_EQ(two.pixelColor(100, 50), QColor(Qt::white));
    EXPECT_EQ(two.pixelColor(0, 0), QColor(Qt::white));
}

TEST(Thumbnails41, AMissingPageEndsTheRunAndAFilledCacheOnlyRebuilds)
{
    TNotes n;
    QFile::remove(player::WorkDir + "N2.jpg");
    EXPECT_EQ(n.DrawAll({}), 1);
    EXPECT_EQ(player::CacheNotesList, QStringList{"N1.jpg"});

    TDrawNoteList41 t({}, false);
    bool rebuilt = false;
    EXPECT_EQ(RunThumbnails(t, &rebuilt), 0);
    EXPECT_TRUE(rebuilt);
}

}  // namespace
