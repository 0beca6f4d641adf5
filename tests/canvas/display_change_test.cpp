// The board after a display change: the screen signals of Qt, with the new
// screen size fed in (the X server cannot change its own), a round trip
// 1280 x 800 -> 1024 x 768 -> back compared on board pixels, page images of
// other sizes, a stroke under way and the modes that take no relayout.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <gtest/gtest.h>

#include "tests/canvas/canvas_fixture.h"

namespace {

using namespace canvastest;
using testenv::WaitFor;

// Tells the board about a new screen size and checks what the relayout does to pages, strokes and
// files. Change sets screen and emits the signals, and the board then asks for the size through
// the NewScreenRect hook, which returns screen and counts the call in asked. WaitForBoard polls
// the board's stored size until a relayout is done, while Settle waits when none is expected.
// Difference compares boards with a tolerance, because scaled pixels cannot match exactly. SetUp
// puts the board into csNoteDraw, since the other states tested take no relayout.
class DisplayChange : public ShownBoard {
protected:
    void SetUp() override
    {
        ShownBoard::SetUp();
        NoLogoNorBackground();
        c->SetClassState(csNoteDraw);
        // Taken before the hook is installed. Tests compare with it and also change back to it.
        original = c->geometry();
        screen = original;
        TfrmCanvas::NewScreenRect = [this] {
            ++asked;
            return screen;
        };
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it must go before the fixture does.
        TfrmCanvas::NewScreenRect = nullptr;
        ShownBoard::TearDown();
    }
    // The screen becomes r: Qt's signals in a burst, as a mode switch gives them.
    void Change(QRect r)
    {
        // Set before the signals, because the board reads the new size through the hook and not
        // from the signal alone.
        screen = r;
        QScreen *s = QGuiApplication::primaryScreen();
        // Three signals in a row must end in a single relayout, which the tests check through
        // asked.
        for (int i = 0; i < 3; ++i)
            emit s->virtualGeometryChanged(r);
    }
    bool WaitForBoard(QSize size)
    {
        return WaitFor([&] { return c->OldFormWidth == size.width() && c->OldFormHeight == size.height(); }, 5000);
    }
    // Lets the debounce run out without a relayout being expected.
    static void Settle()
    {
        // The condition is never true, so the wait runs to its full limit.
        WaitFor([] { return false; }, 700);
    }
    // Mean per-channel difference, and the share of pixels off by more than 60 in some channel.
    static std::pair<double, double> Difference(const QImage &a, const QImage &b)
    {
        EXPECT_EQ(a.size(), b.size());
        // Both images are brought to one format, so that only colour differences count.
        const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
        double sum = 0;
        long far = 0;
        for (int j = 0; j < x.height(); ++j)
            for (int i = 0; i < x.width(); ++i) {
                const QRgb p = x.pixel(i, j), q = y.pixel(i, j);
                const int d[3] = {std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                  std::abs(qBlue(p) - qBlue(q))};
                sum += d[0] + d[1] + d[2];
                // The comparison adds 0 or 1 per pixel. A pixel off by (61, 0, 0) counts as far,
                // though it adds only about 20 to the mean.
                far += std::max({d[0], d[1], d[2]}) > 60;
            }
        const double n = double(x.width()) * x.height();
        // The sum holds three channels per pixel and is divided by 3n, while far counts whole
        // pixels and is divided by n.
        return {sum / (3 * n), double(far) / n};
    }
    // A photo: smooth colour gradients and soft discs.
    QString Photo(QSize size) const
    {
        QImage img(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                img.setPixel(x, y, qRgb(40 + 180 * x / size.width(), 60 + 150 * y / size.height(), 140));
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        QRadialGradient g(QPointF(size.width() * 0.6, size.height() * 0.4), size.height() * 0.3);
        g.setColorAt(0, QColor(250, 230, 90));
        // The same colour with alpha 0 lets the disc fade out without a hard edge, which scaling
        // would turn into large differences.
        g.setColorAt(1, QColor(250, 230, 90, 0));
        p.fillRect(img.rect(), g);
        // Painting has to end before the image is saved.
        p.end();
        const QString path = home + "/photo.jpg";
        EXPECT_TRUE(img.save(path, "JPG", 95));
        return path;
    }
    void ShowPage(int n)
    {
        // Pages count from 1. The loops stop only when CurrNote reaches n, so n must be a page the
        // buttons can reach.
        while (c->CurrNote() > n)
            c->btnPrevMouseUp(nullptr);
        while (c->CurrNote() < n)
            c->btnNextMouseUp(nullptr);
        ASSERT_EQ(c->CurrNote(), n);
    }

    QRect original, screen;
    // Number of times the board asked for the screen size.
    int asked = 0;
};

TEST_F(DisplayChange, RoundTripKeepsStrokesErasureAndPhotoPage)
{
    // Page 1: two strokes and a free-eraser track across them.
    SendDrag(c, {{100, 200}, {300, 260}, {500, 220}, {700, 300}});
    SendDrag(c, {{150, 500}, {400, 450}, {650, 520}});
    c->ChangeEraser(5);
    SendDrag(c, {{380, 150}, {390, 300}, {400, 560}});
    // The erasure is kept as an entry of its own next to the strokes, so it can be drawn again at
    // another size.
    ASSERT_GE(EDSubList[0].Count(), 1);
    // Without this the next drag would erase instead of draw.
    c->SetEventKind(ekFree);
    // Page 2: a photo with a stroke on it.
    c->LoadNote(1);
    ASSERT_TRUE(c->ChangeBackground(Photo(original.size())));
    SendDrag(c, {{200, 600}, {600, 380}, {1000, 620}});
    // A copy, because MemBMP changes with each page shown and with the relayout.
    const QImage photoPage = c->MemBMP.copy();
    ShowPage(1);
    const QImage strokePage = c->MemBMP.copy();
    // Page 2 is the one on show during the change, so page 1 is adapted without being visible.
    ShowPage(2);

    const QSize small(1024, 768);
    Change(QRect(QPoint(0, 0), small));
    ASSERT_TRUE(WaitForBoard(small));
    EXPECT_EQ(asked, 1) << "one relayout per burst";
    EXPECT_EQ(c->size(), small);
    ASSERT_EQ(c->MemBMP.size(), small);
    EXPECT_EQ(c->MemBMP, Redrawn(c)) << "the board is what a redraw gives";
    const auto scaled = [&](const QImage &img) {
        return img.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    // The limits leave room for smoothing: a relayout draws strokes anew at the new size, while
    // the reference is a scaled picture.
    auto [mean, far] = Difference(c->MemBMP, scaled(photoPage));
    EXPECT_LT(mean, 4.0);
    EXPECT_LT(far, 0.01);
    ShowPage(1);
    std::tie(mean, far) = Difference(c->MemBMP, scaled(strokePage));
    EXPECT_LT(mean, 3.0);
    EXPECT_LT(far, 0.01);

    Change(original);
    ASSERT_TRUE(WaitForBoard(original.size()));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(c->size(), original.size());
    std::tie(mean, far) = Difference(c->MemBMP, strokePage);
    // The limit is tight because no scaled pixels are involved: the strokes are drawn again at
    // their first size.
    EXPECT_LT(mean, 0.5) << "strokes and the erasure are drawn from the unchanged objects";
    EXPECT_LT(far, 0.001);
    ShowPage(2);
    std::tie(mean, far) = Difference(c->MemBMP, photoPage);
    // Looser than for the strokes, since the page image itself was resized down and up again.
    EXPECT_LT(mean, 3.0);
    EXPECT_LT(far, 0.005);
    EXPECT_EQ(QImage(WorkDir + NoteList[1]).size(), original.size());
    // Files with this suffix belong to the resizing and must not stay behind.
    EXPECT_TRUE(QDir(WorkDir).entryList({"*.resize"}).isEmpty());
}

TEST_F(DisplayChange, LongPagesKeepTheirProportionAndOddPagesStayAsTheyAre)
{
    const QSize old = original.size();
    c->LoadNote(1);
    c->LoadNote(1);
    QImage longPage(old.width(), old.height() * 2, QImage::Format_RGB32);
    longPage.fill(Qt::yellow);
    // Replaces the page file behind the board's back, which is why the cache is rebuilt below.
    ASSERT_TRUE(longPage.save(WorkDir + NoteList[1], "BMP"));
    QImage odd(640, 480, QImage::Format_RGB32);
    odd.fill(Qt::cyan);
    ASSERT_TRUE(odd.save(WorkDir + NoteList[2], "BMP"));
    QFile oddFile(WorkDir + NoteList[2]);
    ASSERT_TRUE(oddFile.open(QIODevice::ReadOnly));
    // Bytes are compared instead of pixels, to show that the file was not even rewritten.
    const QByteArray oddBytes = oddFile.readAll();
    oddFile.close();
    c->RebuildPageCache();
    ShowPage(1);

    const QSize small(1024, 768);
    Change(QRect(QPoint(0, 0), small));
    ASSERT_TRUE(WaitForBoard(small));
    EXPECT_EQ(QImage(WorkDir + NoteList[0]).size(), small);
    // Twice the board height stays twice the board height, so the page becomes 1024 x 1536.
    EXPECT_EQ(QImage(WorkDir + NoteList[1]).size(), QSize(1024, 768 * 2));
    ASSERT_TRUE(oddFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(oddFile.readAll(), oddBytes);
    oddFile.close();
    ShowPage(2);
    EXPECT_EQ(c->MemBMP.size(), QSize(1024, 768 * 2));
    EXPECT_EQ(c->MemBMP, Redrawn(c));
    ShowPage(3);
    // The file keeps its 640 x 480, but the board that shows it has the screen's size.
    EXPECT_EQ(c->MemBMP.size(), small);
    EXPECT_EQ(c->MemBMP, Redrawn(c));
}

TEST_F(DisplayChange, AFileThatCannotBeWrittenChangesNothing)
{
    SendDrag(c, {{100, 200}, {300, 260}});
    c->LoadNote(1);
    SendDrag(c, {{200, 300}, {500, 360}});
    c->LoadNote(1);
    ShowPage(1);
    ASSERT_EQ(CacheNoteList.size(), 3);
    const auto bytes = [](const QString &path) {
        QFile f(path);
        // A file that cannot be opened reads as empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    QList<QByteArray> pages, caches;
    for (int i = 0; i < 3; ++i) {
        pages << bytes(WorkDir + NoteList[i]);
        caches << bytes(CacheDir + CacheNoteList[i]);
    }
    const QImage board = c->MemBMP.copy();
    // The last cache file cannot be written: a folder stands where it would go.
    ASSERT_TRUE(QDir().mkpath(CacheDir + CacheNoteList[2] + ".resize"));

    Change(QRect(0, 0, 1024, 768));
    Settle();
    // The relayout did begin, since the size was asked for, and then gave up.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(c->OldFormWidth, original.width());
    EXPECT_EQ(c->size(), original.size());
    EXPECT_EQ(c->MemBMP, board);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bytes(WorkDir + NoteList[i]), pages[i]) << i;
        if (i != 0) {  // the page shown is cached again as it is
            EXPECT_EQ(bytes(CacheDir + CacheNoteList[i]), caches[i]) << i;
        }
    }
    EXPECT_TRUE(QDir(WorkDir).entryList({"*.resize"}).isEmpty());
    // Only files are listed, because the folder that blocks the write carries the same suffix and
    // still stands.
    EXPECT_EQ(QDir(CacheDir).entryList({"*.resize"}, QDir::Files), QStringList());
    // A failed relayout must not leave an override cursor set.
    EXPECT_FALSE(QGuiApplication::overrideCursor());
}

TEST_F(DisplayChange, StrokeUnderWayDefersTheRelayoutUntilItEnds)
{
    // A press without a release keeps the stroke under way while the signals arrive.
    SendMouse(c, QEvent::MouseButtonPress, {100, 100});
    SendMouse(c, QEvent::MouseMove, {300, 200});
    Change(QRect(0, 0, 1024, 768));
    Settle();
    EXPECT_EQ(c->OldFormWidth, original.width());
    EXPECT_EQ(c->size(), original.size());
    SendMouse(c, QEvent::MouseMove, {500, 300});
    SendMouse(c, QEvent::MouseButtonRelease, {500, 300});
    // No further signal is sent, so the postponed relayout has to start by itself after the
    // release.
    ASSERT_TRUE(WaitForBoard({1024, 768}));
    EXPECT_EQ(c->MemBMP, Redrawn(c)) << "the ended stroke is on the new board";
    // The stroke must stay one object and not be split or doubled by the change in the middle.
    int strokes = 0;
    for (const TEventMaster *em : EMList[0])
        strokes += em->Kind == ekFree;
    EXPECT_EQ(strokes, 1);
}

TEST_F(DisplayChange, NoRelayoutOutsideTheBoard)
{
    SendDrag(c, {{100, 200}, {300, 260}});
    for (const TClassState state : {csNone, csPPTDraw}) {
        SCOPED_TRACE(int(state));
        c->SetClassState(state);
        // Taken after the state is set, so the switch itself does not count as a change.
        const QImage before = c->MemBMP.copy();
        const QString page = WorkDir + NoteList[0];
        const QDateTime written = QFileInfo(page).lastModified();
        Change(QRect(0, 0, 1024, 768));
        Settle();
        EXPECT_EQ(c->geometry(), original);
        EXPECT_EQ(c->OldFormWidth, original.width());
        EXPECT_EQ(c->MemBMP, before);
        // An unchanged time shows that the page was not written again, even with the same content.
        EXPECT_EQ(QFileInfo(page).lastModified(), written);
        EXPECT_EQ(QImage(page).size(), original.size());
    }
}

}  // namespace
