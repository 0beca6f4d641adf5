// The page preview: the saved "_Preview.bmp" shows the page colour, the
// background picture and the logo where the board would put them.
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "foundation/sysutils.h"
#include "foundation/types.h"
#include "tests/common/test_env.h"
#include "tests/toolwindows/config_fixture.h"
#include "toolwindows/config_dialog.h"
#include "toolwindows/note_preview.h"

namespace {

// Written with full alpha, because pixel() returns opaque values for images without an alpha
// channel.
constexpr QRgb Blue = 0xFF0000FF;
constexpr QRgb Green = 0xFF00FF00;
constexpr QRgb White = 0xFFFFFFFF;

// Gives each test an isolated home, an initialised TempDir and a folder for its own pictures. The
// preview always writes to the same file name, which is why leftovers matter here.
class NotePreview : public ::testing::Test {
protected:
    void SetUp() override
    {
        testenv::isolateHome();
        InitTempDir();
        ASSERT_FALSE(TempDir.isEmpty());
        // A file left by an earlier test could otherwise be read as this test's result.
        QFile::remove(TempDir + "_Preview.bmp");
        ASSERT_TRUE(dir.isValid());
    }
    // Writes a picture of one colour and returns its path. PNG is lossless, so tests may compare
    // exact pixel values.
    QString Picture(const char *name, QSize size, QRgb color)
    {
        QImage img(size, QImage::Format_RGB32);
        img.fill(color);
        const QString file = dir.filePath(name);
        EXPECT_TRUE(img.save(file, "PNG"));
        return file;
    }
    // Waits for the timed drawing and reads back the saved file.
    static QImage Saved(TfrmPreview &p)
    {
        // Drawing starts from a timer, so events have to be processed until Bitmap is filled;
        // after 5 seconds the check fails. Only then does the file belong to this preview.
        EXPECT_TRUE(testenv::WaitFor([&] { return !p.Bitmap.isNull(); }, 5000));
        const QImage img(TempDir + "_Preview.bmp");
        EXPECT_EQ(img.size(), QSize(396, 297));
        return img;
    }
    QTemporaryDir dir;
};

TEST_F(NotePreview, LogoSitsWhereTheBoardPutsIt)
{
    // The sizes are 200 x 396 / 1920 = 41.25, so 41, and 100 x 297 / 1080 = 27.5, so 28.
    const QString logo = Picture("logo.png", {200, 100}, Blue);  // 41 x 28 on the preview of 1920 x 1080
    struct Case {
        // The expected top left corner of the logo. With margins of 3 and 2 pixels, the right
        // column starts at 396 - 41 - 3 = 352 and the bottom row at 297 - 28 - 2 = 267. Positions
        // 0 and 10 lie outside 1 to 9 and give the corner (0, 0).
        int pos, x, y;
    };
    for (const Case c : {Case{1, 3, 2}, Case{2, 177, 2}, Case{3, 352, 2}, Case{5, 177, 134}, Case{7, 3, 267},
                         Case{9, 352, 267}, Case{0, 0, 0}, Case{10, 0, 0}}) {
        SCOPED_TRACE(c.pos);
        TfrmPreview p;
        p.LogoFile = logo;
        p.LogoPos = c.pos;
        p.LogoTrans = 255;
        p.BColor = 0xFFFFFF;
        p.CanvasSize = {1920, 1080};
        const QImage img = Saved(p);
        // Tests the first and last logo pixel and their neighbours just outside, so a shift or a
        // wrong size by one pixel is noticed.
        EXPECT_EQ(img.pixel(c.x, c.y), Blue);
        EXPECT_EQ(img.pixel(c.x + 40, c.y + 27), Blue);
        EXPECT_NE(img.pixel(c.x + 41, c.y), Blue);
        EXPECT_NE(img.pixel(c.x, c.y + 28), Blue);
        // At the edge of the image there is no pixel before the logo to look at.
        if (c.x > 0) {
            EXPECT_NE(img.pixel(c.x - 1, c.y), Blue);
        }
        if (c.y > 0) {
            EXPECT_NE(img.pixel(c.x, c.y - 1), Blue);
        }
    }
}

TEST_F(NotePreview, LogoSizesRoundHalvesToEven)
{
    // Two heights are needed to pin the rule: 16.5 must go down to 16, where rounding half up
    // gives 17, and 5.5 must go up to 6, where truncation gives 5.
    const QSize board{1920, 1080};
    // Heights 60 and 20 scale to 16.5 and 5.5 pixels.
    EXPECT_EQ(TfrmPreview::LogoRect({200, 60}, 396, 297, board, 1), QRect(3, 2, 41, 16));
    EXPECT_EQ(TfrmPreview::LogoRect({200, 20}, 396, 297, board, 1), QRect(3, 2, 41, 6));
    // A board of 1024 x 768: margins 3.87 -> 4 both ways, logo 77.3 x 38.7 -> 77 x 39.
    EXPECT_EQ(TfrmPreview::LogoRect({200, 100}, 396, 297, {1024, 768}, 6), QRect(396 - 77 - 4, (297 - 39) / 2, 77, 39));
}

TEST_F(NotePreview, PageColourAndBackgroundPicture)
{
    const QString bg = Picture("bg.png", {8, 8}, Green);
    const QRgb blackboard = qRgb(30, 91, 73);
    // Ties the literal colour to the table, so a changed entry is reported here and not as a wrong
    // pixel further down.
    ASSERT_EQ(NoteColorTable[16], RGBColor(30, 91, 73));
    {
        TfrmPreview p;  // colour 16 alone: the blackboard colour and the red caption
        p.BColor = NoteColorTable[16];
        const QImage img = Saved(p);
        for (QPoint at : {QPoint(0, 0), QPoint(395, 0), QPoint(5, 290), QPoint(395, 296)})
            EXPECT_EQ(img.pixel(at), blackboard) << at.x() << "," << at.y();
        // Counts clearly red pixels in the middle band. The page colour has a red value of only
        // 30, so it cannot be counted and the total comes from the caption.
        int red = 0;
        for (int x = 0; x < img.width(); ++x)
            for (int y = 100; y < 190; ++y)
                red += qRed(img.pixel(x, y)) > 150 && qGreen(img.pixel(x, y)) < 100;
        EXPECT_GT(red, 200);
    }
    struct Case {
        int trans;
        QRgb inside;
    };
    // The two ends of the range: 255 shows the picture fully, 0 leaves the white page.
    for (const Case c : {Case{255, Green}, Case{0, White}}) {
        SCOPED_TRACE(c.trans);
        TfrmPreview p;
        p.BColor = 0xFFFFFF;
        p.BGFile = bg;
        p.BGTrans = c.trans;
        const QImage img = Saved(p);
        // The 8 x 8 picture covers the page except for a border: (10, 10) and (385, 286) belong to
        // it, (9, 9) and (386, 287) are still page.
        EXPECT_EQ(img.pixel(10, 10), c.inside);
        EXPECT_EQ(img.pixel(385, 286), c.inside);
        EXPECT_EQ(img.pixel(9, 9), White);
        EXPECT_EQ(img.pixel(386, 287), White);
    }
    TfrmPreview half;
    half.BColor = 0xFFFFFF;
    half.BGFile = bg;
    half.BGTrans = 128;
    const QImage img = Saved(half);
    // Green at 128/255 over white leaves 255 x 127 / 255 = 127 of red. The green channel is 255 in
    // both colours and so does not change.
    EXPECT_NEAR(qRed(img.pixel(20, 20)), 127, 3);
    EXPECT_EQ(qGreen(img.pixel(20, 20)), 255);
}

TEST_F(NotePreview, APreviewRightAfterAnotherShowsItsOwnPicture)
{
    // Each preview is destroyed before the next is made, and the colours all differ, so a picture
    // kept from the one before would show.
    for (uint32_t color : {RGBColor(255, 255, 255), RGBColor(0, 0, 128), RGBColor(128, 0, 0)}) {
        TfrmPreview p;
        p.BColor = color;
        Saved(p);
        // Page colours hold red in the lowest byte, while qRgb takes red first, so the bytes are
        // taken out one by one.
        EXPECT_EQ(p.Image1->pixmap().toImage().pixel(0, 0), qRgb(color & 0xff, color >> 8 & 0xff, color >> 16));
    }
}

TEST_F(NotePreview, DialogPreviewsItsOwnControls)
{
    configtest::TFakeBoard board;
    Board = &board;
    const QString logo = Picture("logo.png", {200, 100}, Blue);
    std::unique_ptr<TfrmConfig> dlg;
    {
        configtest::TBoxAnswerer answerer;  // volume messages without a sound server
        dlg = std::make_unique<TfrmConfig>();
    }
    TConfigValues v;
    v.NoteColor = 16;
    v.LogoFile = logo;
    v.LogoPos = 3;
    v.LogoTrans = 200;
    // The path points to no file, to see what the dialog hands on in that case.
    v.BGFile = dir.filePath("missing.png");
    v.BGTrans = 50;
    dlg->SetValues(v);
    dlg->show();
    dlg->PageControl1->setCurrentWidget(dlg->tsNote);

    struct {
        uint32_t BColor = 0;
        QString LogoFile, BGFile;
        int LogoPos = 0, LogoTrans = 0, BGTrans = 0;
        QSize CanvasSize;
    } seen;  // what the dialog's preview held
    QImage shown;
    QTimer closer;
    // The preview is modal and blocks the click that opens it. This repeating timer runs meanwhile
    // and returns early until the preview is open and drawn.
    QObject::connect(&closer, &QTimer::timeout, &closer, [&] {
        auto *p = qobject_cast<TfrmPreview *>(QApplication::activeModalWidget());
        if (!p || p->Bitmap.isNull())
            return;
        // The values are copied while the preview is still open, since the click on OK below ends
        // it.
        seen.BColor = p->BColor;
        seen.LogoFile = p->LogoFile;
        seen.BGFile = p->BGFile;
        seen.LogoPos = p->LogoPos;
        seen.LogoTrans = p->LogoTrans;
        seen.BGTrans = p->BGTrans;
        seen.CanvasSize = p->CanvasSize;
        shown = p->Image1->pixmap().toImage();
        QTest::mouseClick(p->btnOk, Qt::LeftButton);
        closer.stop();
    });
    closer.start(30);
    QTest::mouseClick(dlg->btnNotePreview, Qt::LeftButton);
    Board = nullptr;

    EXPECT_EQ(seen.BColor, NoteColorTable[16]);
    EXPECT_EQ(seen.LogoFile, logo);
    EXPECT_EQ(seen.BGFile, "");  // a missing picture is not drawn
    EXPECT_EQ(seen.LogoPos, 3);
    EXPECT_EQ(seen.LogoTrans, 200);
    EXPECT_EQ(seen.BGTrans, 50);
    EXPECT_EQ(seen.CanvasSize, QSize(1920, 1080));  // the board window's size
    ASSERT_EQ(shown.size(), QSize(396, 297));
    EXPECT_EQ(shown.pixel(0, 0), qRgb(30, 91, 73));
    // Position 3 puts the logo at (352, 2) as in the test above; 20 and 10 further lies well
    // inside its 41 x 28 pixels.
    const QRgb logoPixel = shown.pixel(352 + 20, 2 + 10);  // blue at 200/255 over the page colour
    // The logo gives 255 x 200 / 255 = 200 and the page's blue of 73 adds 73 x 55 / 255, about 15,
    // so roughly 215 is expected.
    EXPECT_NEAR(qBlue(logoPixel), 200 + 73 * 55 / 255, 3);
}

}  // namespace
