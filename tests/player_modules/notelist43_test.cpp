// Note thumbnails of 4.3 contents: the pictures the worker saves in CacheDir,
// the list it fills, a cache that is reused, and a stop in the middle.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

#include "player/modules/cache_notes43.h"
#include "player/modules/notelist43.h"
#include "player/shell/note_list.h"
#include "tests/player_modules/module43_fixture.h"
#include "tests/player_modules/thumbnail_run.h"

namespace {

using fixtures::Contents43;

// A loaded sample with an empty CacheDir of its own.
struct TThumbs : m43test::TLoaded {
    QTemporaryDir Cache;
    TThumbs()
    {
        // File names are appended directly to CacheDir, so it has to end with a slash. The list
        // and the busy flag are globals shared between tests and start clean here.
        player::CacheDir = Cache.path() + "/";
        player::CacheNotesList.clear();
        player::ThumbnailsBusy = false;
    }
    ~TThumbs() { player::CacheNotesList.clear(); }
};

// Runs the module's thumbnails to the end; the note count ThumbnailAdded saw.
int DrawAll(const player::TModule43 &m)
{
    player::TDrawNoteList t(m, true);
    return RunThumbnails(t);
}

QImage Thumb(const QString &name) { return QImage(player::CacheDir + name).convertToFormat(QImage::Format_RGB32); }

// True when a pixel within radius of at is within tol of c on every channel.
bool ColourNear(const QImage &img, QPoint at, QColor c, int radius = 3, int tol = 70)
{
    // The search square absorbs small shifts of an edge, the tolerance blended or compressed
    // colours. Radius 0 tests the one pixel. Points outside the image are skipped, so an image
    // that failed to load matches no colour.
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const QPoint q = at + QPoint(dx, dy);
            if (!img.rect().contains(q))
                continue;
            const QColor p = img.pixelColor(q);
            if (std::abs(p.red() - c.red()) <= tol && std::abs(p.green() - c.green()) <= tol
                && std::abs(p.blue() - c.blue()) <= tol)
                return true;
        }
    return false;
}

const QColor kRed(255, 0, 0), kGreen(0, 0xAA, 0), kPurple(0x80, 0, 0x80);

// The index found in EM is also used for ED, since the two lists run in parallel. With no match
// the result is -1, which must not be used as an index.
int EventIndex(const fixtures::Touch43 &t, player::TEventKind kind, const char *note)
{
    for (size_t i = 0; i < t.EM.size(); ++i)
        if (int(t.EM[i].Kind) == int(kind) && t.EM[i].NoteName == note)
            return int(i);
    return -1;
}

TEST(NoteThumbnails43, EachNoteShowsItsObjectsInTheirFinalStateAndTheListGrowsOnTheMainThread)
{
    TThumbs c;
    ASSERT_TRUE(c.Load());
    EXPECT_EQ(DrawAll(c.M), 2);
    EXPECT_EQ(player::CacheNotesList, QStringList({"NoteA.jpg", "NoteB.jpg"}));
    const QImage a = Thumb("NoteA.jpg"), b = Thumb("NoteB.jpg");
    ASSERT_EQ(a.size(), QSize(Contents43::NoteW, Contents43::NoteH));
    // The ellipse was moved from (100, 150) to (180, 190): only its final place shows.
    EXPECT_TRUE(ColourNear(b, {240, 190}, kPurple));
    // The move is (80, 40), so this is the point that ended up at (240, 190) above: purple here
    // would mean the first position was drawn as well.
    EXPECT_FALSE(ColourNear(b, {160, 150}, kPurple, 4));
    EXPECT_TRUE(ColourNear(a, {60, 230}, kGreen));                  // the rectangle
    EXPECT_TRUE(ColourNear(a, {320, 40}, QColor(255, 160, 0), 2));  // the picture
}

TEST(NoteThumbnails43, DeletedObjectsAndAreaErasedPartsAreLeftOutFreeErasedObjectsStay)
{
    struct Case {
        const char *name;
        bool deleteRect;
        bool areaErased;
    };
    // The first case is the baseline with the rectangle present and the stroke cut. The other two
    // each change one thing, so a failure points to either the deletion or the area eraser.
    for (const Case k : {Case{"as recorded", false, true}, Case{"rectangle deleted", true, true},
                         Case{"free eraser only", false, false}}) {
        SCOPED_TRACE(k.name);
        TThumbs c;
        fixtures::Touch43 &t0 = c.Sample.Touches[0];
        // Sample is changed before Load, because Load writes it to the files the module then
        // reads.
        if (k.deleteRect)
            t0.ED[size_t(EventIndex(t0, player::ekRect, "NoteA"))].Deleted = true;
        if (!k.areaErased)
            t0.EDSub.clear();
        ASSERT_TRUE(c.Load());
        DrawAll(c.M);
        const QImage a = Thumb("NoteA.jpg");
        EXPECT_EQ(ColourNear(a, {60, 230}, kGreen), !k.deleteRect);
        // The pen wave crosses x = 150 between y 110 and 140; the eraser ran down x = 150, 12 wide.
        bool redAtCut = false;
        // The scan goes 10 pixels past the wave at both ends. With radius 2 it looks at x 148 to
        // 152, well inside the eraser's 144 to 156, so ink left beside the cut is not taken for
        // ink in it.
        for (int y = 100; y <= 150; ++y)
            redAtCut |= ColourNear(a, {150, y}, kRed, 2);
        EXPECT_EQ(redAtCut, !k.areaErased);
        EXPECT_TRUE(ColourNear(a, {100, 125}, kRed, 12));  // the rest of the stroke
    }
}

TEST(NoteThumbnails43, ANoteWithoutObjectsIsItsPageImage)
{
    TThumbs c;
    c.Sample.Notes.push_back("NoteC.jpg");
    ASSERT_TRUE(c.Load());
    QImage page(Contents43::NoteW, Contents43::NoteH, QImage::Format_RGB32);
    page.fill(QColor(40, 90, 200));
    // The temporary painter is destroyed at the end of this statement, so painting has ended
    // before the page is saved.
    QPainter(&page).fillRect(QRect(200, 0, 200, 300), QColor(250, 230, 60));
    ASSERT_TRUE(page.save(c.Path() + "NoteC.jpg", "JPG", 95));
    EXPECT_EQ(DrawAll(c.M), 3);
    const QImage thumb = Thumb("NoteC.jpg");
    // The comparison uses the page as read back from its JPEG, not the painted image, so the loss
    // of that first save is not counted against the thumbnail.
    const QImage source = QImage(c.Path() + "NoteC.jpg").convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(thumb.size(), source.size());
    double diff = 0;
    for (int y = 0; y < thumb.height(); ++y)
        for (int x = 0; x < thumb.width(); ++x) {
            const QColor p = thumb.pixelColor(x, y), q = source.pixelColor(x, y);
            diff += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue());
        }
    // This is the mean difference per colour channel on a scale of 0 to 255; a little is allowed
    // for another lossy save.
    EXPECT_LT(diff / (thumb.width() * thumb.height() * 3), 2.0);
}

TEST(NoteThumbnails43, ThumbnailSizesFollowTheListStyleAndNeverReachZero)
{
    struct Case {
        int style, width;
        QSize expected;
    };
    // Style 0 follows the list width at roughly 4:3, so 650 gives 532 x 398 and 325 gives 251 x
    // 188. Widths 35 and 0 are the edge cases that must still give a usable size. Style 1 stays at
    // 160 x 120 whatever the width.
    for (const Case k : {Case{0, 650, {532, 398}}, Case{0, 325, {251, 188}}, Case{0, 35, {1, 1}}, Case{0, 0, {30, 22}},
                         Case{1, 650, {160, 120}}, Case{1, 0, {160, 120}}}) {
        SCOPED_TRACE(testing::Message() << "style " << k.style << " width " << k.width);
        EXPECT_EQ(TNoteListView::ThumbnailSize(k.style, k.width), k.expected);
    }
}

// The list view on a sample whose notes are drawn, or whose cache is given.
struct TListed : TThumbs {
    // Parent is declared before View because View is built with its address; members are destroyed
    // in reverse, so View goes first.
    QWidget Parent;
    TNoteListView View{&Parent};
    bool Done = false;
    TListed()
    {
        View.GetNoteTime = [](int n, QString &text) { text = QStringLiteral("0:00:0%1").arg(n); };
        // Run takes this call as the sign that the list is filled. Done is not reset, so a TListed
        // serves for one Run.
        View.SetNoteIndex = [this] { Done = true; };
    }
    void Run()
    {
        View.StartNoteThumbnails(M);
        QElapsedTimer clock;
        clock.start();
        // The event loop has to turn here, or what the worker hands to the main thread would not
        // arrive. The 20 second limit turns a hang into a failure.
        while (!Done && clock.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_TRUE(Done);
    }
};

QByteArray Bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(NoteThumbnails43, ACompleteCacheIsListedWithoutDrawingAndAnIncompleteOneIsDrawnAfresh)
{
    for (const bool complete : {true, false}) {
        SCOPED_TRACE(complete ? "complete" : "NoteB.jpg missing");
        TListed c;
        ASSERT_TRUE(c.Load());
        QImage green(160, 120, QImage::Format_RGB32);
        // Plain green marks the prepared cache: it shows in the icon when the cache is reused and
        // is gone when the notes are drawn afresh.
        green.fill(Qt::green);
        ASSERT_TRUE(green.save(player::CacheDir + "NoteA.jpg", "JPG"));
        if (complete) {
            ASSERT_TRUE(green.save(player::CacheDir + "NoteB.jpg", "JPG"));
        }
        const QByteArray before = Bytes(player::CacheDir + "NoteA.jpg");
        // The list names both notes in both rounds, so the missing file alone makes the cache
        // incomplete.
        player::CacheNotesList = {"NoteA.jpg", "NoteB.jpg"};
        c.View.lvNotes->resize(650, 400);
        c.Run();
        ASSERT_EQ(c.View.lvNotes->count(), 2);
        EXPECT_EQ(c.View.lvNotes->iconSize(), QSize(532, 398));
        EXPECT_EQ(c.View.lvNotes->item(1)->text(), "0:00:02 2 / 2");
        // Unchanged bytes show that NoteA.jpg was not rewritten. In the incomplete round it must
        // change too, although its own file was present.
        EXPECT_EQ(Bytes(player::CacheDir + "NoteA.jpg") == before, complete);
        const QImage icon = c.View.ilLarge.at(0).toImage();
        EXPECT_EQ(icon.size(), QSize(532, 398));
        // (266, 199) is the centre of the 532 x 398 icon, and radius 0 looks at that pixel alone.
        EXPECT_EQ(ColourNear(icon, {266, 199}, Qt::green, 0, 40), complete);
    }
}

TEST(NoteThumbnails43, TheReportStyleListsEveryNoteAsTimeAndNumber)
{
    TListed c;
    ASSERT_TRUE(c.Load());
    // The style is chosen before Run so that it is in force when the list is filled.
    c.View.cbNotesListView->setCurrentIndex(2);
    c.Run();
    ASSERT_EQ(c.View.lvNotes->count(), 2);
    EXPECT_EQ(c.View.lvNotes->item(0)->data(Qt::UserRole).toString(), "0:00:01");
    EXPECT_EQ(c.View.lvNotes->item(1)->data(TNoteListView::SubItemRole).toString(), "2 / 2");
    EXPECT_EQ(player::CacheNotesList.size(), 2);
}

TEST(NoteThumbnails43, StoppingInTheMiddleJoinsTheWorkerAndDropsWhatItHadNotHandedOver)
{
    TThumbs c;
    // Many notes, each with the sample's long strokes drawn again and again.
    for (int i = 0; i < 40; ++i)
        c.Sample.Notes.push_back("NoteA.jpg");
    fixtures::Touch43 &t0 = c.Sample.Touches[0];
    // The loop reads from copies because it appends to the originals; iterating over those would
    // make them grow under the loop. Each event goes into both EM and ED, which keeps their
    // indexes matched.
    const auto em = t0.EM;
    const auto ed = t0.ED;
    for (int r = 0; r < 50; ++r)
        for (size_t i = 0; i < em.size(); ++i)
            if (int(em[i].Kind) == int(player::ekFree)) {
                t0.EM.push_back(em[i]);
                t0.ED.push_back(ed[i]);
            }
    ASSERT_TRUE(c.Load());
    for (const int waitMs : {0, 30, 150}) {
        SCOPED_TRACE(waitMs);
        player::CacheNotesList.clear();
        int added = 0;
        auto t = std::make_unique<player::TDrawNoteList>(c.M, true);
        t->ThumbnailAdded = [&] { ++added; };
        t->Begin();
        // Sleeping blocks the main thread without running its event loop, so the worker gets time
        // to draw but cannot have anything delivered before the stop.
        QThread::msleep(waitMs);
        QElapsedTimer clock;
        clock.start();
        if (waitMs == 150)
            t.reset();  // the destructor stops it too
        else
            t->Stop();
        EXPECT_LT(clock.elapsed(), 2000);
        EXPECT_FALSE(player::ThumbnailsBusy);
        // Anything still queued by the worker would be delivered now, so a count of 0 proves that
        // stopping also cancels pending hand-overs.
        QCoreApplication::processEvents();
        EXPECT_EQ(added, 0);
        EXPECT_TRUE(player::CacheNotesList.isEmpty());
    }
}

}  // namespace

namespace {

TEST(CacheNotesReader43, OnlyAListWhoseEveryLineNamesAnImageInTheCacheIsUsed)
{
    QTemporaryDir dir;
    const QString cache = dir.path() + "/cache/";
    // One call makes the cache folder and, inside it, a folder with an image's name for the case
    // that needs one.
    ASSERT_TRUE(QDir().mkpath(cache + "Dir.jpg"));
    for (const char *name : {"NoteA.jpg", "NoteB.jpg"}) {
        // Opening for writing creates an empty file, which is enough here: the names and the
        // files' existence are tested, not their pictures.
        QFile f(cache + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct Case {
        const char *name;
        QByteArray bytes;
        QStringList usable;
    };
    // One bad line empties the whole result, even beside good ones. The parent folder and absolute
    // path cases point at files that do exist, so they are refused for their form. The NUL case
    // passes its length, 13, because the text would otherwise end at the NUL and look like a plain
    // NoteA.jpg.
    const Case cases[] = {
        {"both, CR LF", "NoteA.jpg\r\nNoteB.jpg\r\n", {"NoteA.jpg", "NoteB.jpg"}},
        {"BOM and LF", "\xEF\xBB\xBFNoteB.jpg\n", {"NoteB.jpg"}},
        {"empty file", "", {}},
        {"one missing", "NoteA.jpg\r\nNoteC.jpg\r\n", {}},
        {"parent folder", "NoteA.jpg\r\n../cache/NoteB.jpg\r\n", {}},
        {"absolute path", QByteArray(cache.toUtf8() + "NoteA.jpg"), {}},
        {"empty line between", "NoteA.jpg\r\n\r\nNoteB.jpg\r\n", {}},
        {"a folder", "Dir.jpg\r\n", {}},
        {"NUL inside", QByteArray("NoteA.jpg\0x\r\n", 13), {}},
        {"trailing blank", "NoteA.jpg \r\n", {}},
        {"too big", QByteArray(int(player::kMaxTextMember) + 1, 'a'), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.path() + "/CacheNotes.inx";
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        // Closing flushes the buffered bytes, so the loader, which opens the path itself, sees the
        // full content.
        f.close();
        QStringList lines;
        player::LoadTextLines43(path, lines);
        EXPECT_EQ(player::UsableCacheNotes(lines, cache), c.usable);
    }
}

}  // namespace
