// Pictures on the board: image objects sized, placed, recorded and kept in
// the work folder; page backgrounds made from PNG and other pictures; the
// picture choice as new pages or as selected objects.
#include <QApplication>
#include <QFile>
#include <QPainter>
#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "tests/canvas/canvas_fixture.h"

namespace {

using namespace canvastest;

// Runs against a real board in a prepared home folder. The board belongs to the program's forms,
// so c is only borrowed and DestroyForms ends it. The tests index NoteList[0], which is why the
// start insists on exactly one page.
class Images : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = PrepareHome({});
        c = StartBoard();
        ASSERT_EQ(NoteList.size(), 1);
    }
    void TearDown() override { DestroyForms(); }

    // A picture file of one colour (left half `left`, right half `right`).
    QString Picture(const QString &name, QSize size, QColor left, QColor right = {}, const char *format = nullptr)
    {
        QImage img(size, QImage::Format_RGB32);
        img.fill(left);
        // Without a second colour the default QColor is invalid and the picture stays plain.
        if (right.isValid()) {
            QPainter p(&img);
            // The right part takes the rest of the width, so with an odd width it gets the extra
            // column.
            p.fillRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height(), right);
        }
        const QString path = home + "/" + name;
        // With no format given, Qt picks one from the file suffix. A folder in the name must
        // already exist.
        EXPECT_TRUE(img.save(path, format));
        return path;
    }
    TEventDetail *LastDetail() const { return EDList[0].Last(); }

    QString home;
    TfrmCanvas *c = nullptr;
};

// Compares the three colour channels and ignores alpha. The tolerance is there because JPEG and
// scaling shift colours slightly, so exact equality would fail on a correct picture.
bool Near(QRgb p, QColor want, int tol = 16)
{
    return std::abs(qRed(p) - want.red()) <= tol && std::abs(qGreen(p) - want.green()) <= tol
        && std::abs(qBlue(p) - want.blue()) <= tol;
}

TEST_F(Images, PicturesAreFittedToTheBoardNeverEnlarged)
{
    // The expected sizes below hold only for this board, so another size stops the test at once.
    ASSERT_EQ(c->size(), QSize(1280, 800)) << "the test screen is 1280x800";
    // clang-format off
    const struct { QSize Picture, Placed; } cases[] = {
        {{4000, 3000}, {1067, 800}},   // width fitted first, then the height
        {{3000, 4000}, {600, 800}},
        {{2000, 500},  {1280, 320}},
        {{500, 1600},  {250, 800}},
        {{100, 50},    {100, 50}},
    };
    // clang-format on
    int i = 0;
    // 4000 x 3000 is first cut to 1280 x 960, still too high, then to 800 high and 1066.7 wide,
    // rounded to 1067. 500 x 1600 already fits in width, so only the height halves it to 250 x
    // 800.
    for (const auto &k : cases) {
        SCOPED_TRACE(i);
        const QString f = Picture(QString("p%1.png").arg(i++), k.Picture, Qt::green);
        ASSERT_TRUE(c->AddImageFile(10, 20, f));
        const TEventDetail *ed = LastDetail();
        EXPECT_EQ(ed->BoundRF, (TMyRect{10, 20, uint16_t(k.Placed.width()), uint16_t(k.Placed.height())}));
        EXPECT_EQ(ed->OriginRF, ed->BoundRF);
    }
}

TEST_F(Images, AnImageObjectIsRecordedAndDrawnWherePlaced)
{
    // Set before the picture is added, since the new event takes its time from here; 3.25 has an
    // exact float value.
    MediaPos = 3.25;
    const QString f = Picture("photo.jpg", {100, 50}, Qt::blue, {}, "JPG");
    // Event numbers count from 0, so the count before the call is also the EventID the new event
    // must get.
    const int masters = EMList[0].Count();
    ASSERT_TRUE(c->AddImageFile(200, 300, f));
    ASSERT_EQ(EMList[0].Count(), masters + 1);
    const TEventMaster *em = EMList[0].Last();
    EXPECT_EQ(em->Kind, ekImage);
    // The event names its page without the file extension and in the ANSI code page.
    EXPECT_EQ(em->NoteName, scrivo::cp::ToAnsi(NoteList[0].section('.', 0, 0)));
    EXPECT_FLOAT_EQ(em->MediaPos, 3.25f);
    EXPECT_EQ(em->EventID, masters);
    EXPECT_EQ(em->TouchIndex, 0);
    ASSERT_EQ(StrDataList, QStringList{"photo.jpg"});
    EXPECT_EQ(em->StrData, 0);
    const TEventDetail *ed = LastDetail();
    EXPECT_EQ(ed->EventID, em->EventID);
    EXPECT_EQ(ed->Transparent, 255);
    EXPECT_EQ(ed->PenWidth, 0);
    EXPECT_EQ(ed->NoteWidth, c->MemBMP.width());
    EXPECT_EQ(ed->NoteHeight, c->MemBMP.height());
    EXPECT_TRUE(DocState.Modified);
    // The JPEG is copied unchanged.
    QFile a(f), b(WorkDir + "photo.jpg");
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
    // Drawn at once, where placed, and so again by a redraw.
    EXPECT_TRUE(Near(c->MemBMP.pixel(250, 325), Qt::blue));
    // The picture covers x 200 to 299 and y 300 to 349: this point is 5 pixels left of it, the
    // next one 6 below its last row.
    EXPECT_FALSE(Near(c->MemBMP.pixel(195, 325), Qt::blue));
    EXPECT_FALSE(Near(c->MemBMP.pixel(250, 355), Qt::blue));
    // Copied before DrawBS repaints MemBMP, so the two drawings can be compared pixel by pixel.
    const QImage live = c->MemBMP.copy();
    c->DrawBS();
    EXPECT_EQ(c->MemBMP, live);
}

TEST_F(Images, BitmapsAreKeptAsPngAndNamesNeverReplaceAnEarlierPicture)
{
    const QString chart = Picture("Chart.bmp", {40, 40}, Qt::red, {}, "BMP");
    ASSERT_TRUE(c->AddImageFile(0, 0, chart));
    EXPECT_EQ(StrDataList.last(), "Chart.png");
    QFile png(WorkDir + "Chart.png");
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    // A renamed bitmap would still begin with BM; the PNG signature proves it was really
    // converted.
    EXPECT_TRUE(png.read(8).startsWith("\x89PNG"));
    // Another picture of the same name from elsewhere gets a name of its own.
    QDir().mkpath(home + "/other");
    // The source is a PNG already, yet its name meets the one the converted Chart.bmp took, so it
    // must become Chart_1.png.
    const QString other = Picture("other/Chart.png", {40, 40}, Qt::green);
    ASSERT_TRUE(c->AddImageFile(100, 0, other));
    EXPECT_EQ(StrDataList, (QStringList{"Chart.png", "Chart_1.png"}));
    EXPECT_TRUE(Near(QImage(WorkDir + "Chart.png").pixel(5, 5), Qt::red));
    // The redraw has to find each object's own file: red at 0 to 39 and green at 100 to 139,
    // sampled in their middles.
    c->DrawBS();
    EXPECT_TRUE(Near(c->MemBMP.pixel(20, 20), Qt::red));
    EXPECT_TRUE(Near(c->MemBMP.pixel(120, 20), Qt::green));
}

TEST_F(Images, CentredOnMinusOneAndZoomedPlacementKeepsItsSize)
{
    const QString f = Picture("small.png", {100, 50}, Qt::green);
    ASSERT_TRUE(c->AddImageFile(-1, -1, f));
    const QRect screen = TfrmCanvas::BoardScreenRect();
    // -1 for both coordinates asks for the centre; on a 1280 x 800 screen that is (590, 375).
    EXPECT_EQ(LastDetail()->BoundRF.X, (screen.width() - 100) / 2);
    EXPECT_EQ(LastDetail()->BoundRF.Y, (screen.height() - 50) / 2);

    c->SetZoom(5);  // 200 %
    ASSERT_TRUE(c->AddImageFile(100, 100, f));
    const TEventDetail *ed = LastDetail();
    // Bounds are kept in the pixels of the zoom in force, so 100 x 50 becomes 200 x 100 at 200 %,
    // and the board picture's width at that zoom is recorded beside them.
    EXPECT_EQ(ed->BoundRF.Width, 200);
    EXPECT_EQ(ed->BoundRF.Height, 100);
    EXPECT_EQ(ed->NoteWidth, c->MemBMP.width());
    EXPECT_TRUE(Near(c->MemBMP.pixel(290, 190), Qt::green));
    // Back at 100 % it shows 100 x 50 at (50, 50).
    c->SetZoom(4);
    EXPECT_TRUE(Near(c->MemBMP.pixel(148, 98), Qt::green));
    // At 100 % the picture ends at x 149 and y 99, so (148, 98) is just inside and (152, 102) just
    // outside.
    EXPECT_FALSE(Near(c->MemBMP.pixel(152, 102), Qt::green));
}

TEST_F(Images, AnUnreadablePictureRecordsNothing)
{
    QFile bad(home + "/broken.png");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();
    const int masters = EMList[0].Count();
    // Pretends a stroke is under way: a refused picture must also leave this flag cleared, not
    // only the lists untouched.
    TouchDrawing[0] = true;
    EXPECT_FALSE(c->AddImageFile(0, 0, bad.fileName()));
    EXPECT_FALSE(c->AddImageFile(0, 0, home + "/missing.png"));
    EXPECT_EQ(EMList[0].Count(), masters);
    EXPECT_TRUE(StrDataList.isEmpty());
    EXPECT_FALSE(TouchDrawing[0]);
    EXPECT_FALSE(c->ChangeBackground(bad.fileName()));
}

TEST_F(Images, BackgroundsReplaceThePageFileAndItsCache)
{
    const int W = c->width(), H = c->height();
    // A PNG larger than the board shows its middle: the red/blue edge of a
    // 1920 wide picture lands in the middle of the board.
    const QString png = Picture("wide.png", {1920, 1080}, Qt::red, Qt::blue);
    ASSERT_TRUE(c->ChangeBackground(png));
    // Of 1920 columns (1920 - 1280) / 2 = 320 are cut on the left, so board column 640 shows
    // source column 960, the first blue one.
    EXPECT_TRUE(Near(c->MemBMP.pixel(W / 2 - 1, H / 2), Qt::red));
    EXPECT_TRUE(Near(c->MemBMP.pixel(W / 2, H / 2), Qt::blue));
    EXPECT_TRUE(Near(c->MemBMP.pixel(0, 0), Qt::red));
    EXPECT_TRUE(Near(QImage(WorkDir + NoteList[0]).pixel(W / 2, 0), Qt::blue));

    // Any other picture is reduced to fit, centred on white.
    const QString jpg = Picture("wide.jpg", {1920, 1080}, Qt::green, {}, "JPG");
    ASSERT_TRUE(c->ChangeBackground(jpg));
    // 1280 * 1080 / 1920 = 720 high, leaving white bands of (800 - 720) / 2 = 40. The samples at y
    // 36, 44 and 764 lie 4 pixels from the edges.
    const int h = W * 1080 / 1920, band = (H - h) / 2;
    EXPECT_TRUE(Near(c->MemBMP.pixel(W / 2, band - 4), Qt::white));
    EXPECT_TRUE(Near(c->MemBMP.pixel(W / 2, band + 4), Qt::green));
    EXPECT_TRUE(Near(c->MemBMP.pixel(W / 2, H - band + 4), Qt::white));
    ASSERT_EQ(CacheNoteList.size(), 1);
    // QImage finds pictures of different pixel formats unequal, so both are brought to RGB32
    // before the comparison.
    EXPECT_EQ(QImage(CacheDir + CacheNoteList[0]).convertToFormat(QImage::Format_RGB32),
              c->MemBMP.convertToFormat(QImage::Format_RGB32));
    // The page drawn anew is the same.
    const QImage shown = c->MemBMP.copy();
    c->DrawBS();
    EXPECT_EQ(c->MemBMP, shown);
}

TEST_F(Images, ChosenPicturesBecomeNewPagesOrSelectedObjects)
{
    QStringList files;
    // A colour's name is like "#ff0000"; dropping the first character gives the file name
    // ff0000.png.
    for (QColor colour : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)})
        files << Picture(colour.name().mid(1) + ".png", {200, 100}, colour);
    // True asks for new pages: three join the first one in the order given, and the board ends on
    // the last, the blue one.
    c->PlaceImages(files, true);
    ASSERT_EQ(NoteList.size(), 4);
    const int W = c->width(), H = c->height();
    EXPECT_TRUE(Near(QImage(WorkDir + NoteList[1]).pixel(W / 2, H / 2), Qt::red));
    EXPECT_TRUE(Near(QImage(WorkDir + NoteList[3]).pixel(W / 2, H / 2), Qt::blue));
    EXPECT_TRUE(Near(c->MemBMP.pixel(W / 2, H / 2), Qt::blue));

    c->PlaceImages(files, false);
    EXPECT_EQ(NoteList.size(), 4);
    // Only the objects are listed here; the same files used as pages before added no entries.
    EXPECT_EQ(StrDataList.size(), 3);
    // The placed pictures stay selected with the select tool active, so they can be moved together
    // at once.
    EXPECT_EQ(SelEMList.Count(), 3);
    EXPECT_EQ(c->EventKind(), ekSelect);
    int images = 0;
    for (const TEventMaster *em : EMList[0])
        images += em->Kind == ekImage;
    EXPECT_EQ(images, 3);
}

}  // namespace
