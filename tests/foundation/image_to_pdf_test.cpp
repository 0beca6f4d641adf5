/*
 * Checks how TImageToPDF turns bitmap files into a PDF. MakeBmp builds bitmaps with known bytes,
 * Write stores them in a temporary folder, and Pdf runs the writer and reads the result back. One
 * test compares a small file byte for byte, another lets the poppler tools read and render a large
 * page, and the rest cover other bitmap layouts and failures that must leave existing output
 * alone.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include "foundation/image_to_pdf.h"

namespace {

// A BMP written byte by byte: bottom-up unless topDown, 24 or 32 bits.
QByteArray MakeBmp(int w, int h, int bpp, bool topDown, const std::vector<QRgb> &rowsFromTop)
{
    // BMP rows are padded to a multiple of 4 bytes: 3 pixels at 24 bits take 9 bytes and occupy
    // 12, while at 32 bits they fill 12 exactly.
    const int stride = ((w * bpp / 8) + 3) & ~3;
    QByteArray px(stride * h, '\0');
    for (int y = 0; y < h; ++y) {
        const int fileRow = topDown ? y : h - 1 - y;
        for (int x = 0; x < w; ++x) {
            const QRgb c = rowsFromTop[y * w + x];
            char *p = px.data() + fileRow * stride + x * (bpp / 8);
            // BMP stores blue first, so the writer has to reverse the channels for the PDF.
            p[0] = char(qBlue(c));
            p[1] = char(qGreen(c));
            p[2] = char(qRed(c));
            // A non-zero fourth byte would be visible in the output if it were copied along with
            // the colours.
            if (bpp == 32)
                p[3] = char(0x7f);
        }
    }
    // 14 bytes of file header plus 40 of info header; fields not set below stay 0, which includes
    // compression, meaning plain pixels.
    QByteArray f(54, '\0');
    auto put32 = [&f](int at, qint32 v) { qToLittleEndian(v, f.data() + at); };
    auto put16 = [&f](int at, qint16 v) { qToLittleEndian(v, f.data() + at); };
    f[0] = 'B';
    f[1] = 'M';
    put32(2, 54 + px.size());
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    // A negative height marks rows stored from the top down.
    put32(22, topDown ? -h : h);
    put16(26, 1);
    put16(28, qint16(bpp));
    put32(34, px.size());
    return f + px;
}

QString Write(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    // ASSERT cannot be used in a function that returns a value, so a failed open is recorded and
    // the test runs on.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, so a missing output differs from expected
    // contents instead of stopping the test.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray Pdf(const QStringList &list, const QString &out)
{
    TImageToPDF w(list, out);
    w.CreatePDF();
    // The writer object still exists here, so CreatePDF itself must have completed the file; its
    // destructor would be too late.
    return ReadAll(out);
}

// The rows differ from each other and the primaries expose swapped channels; the odd width forces
// 3 padding bytes per 24-bit row.
const std::vector<QRgb> Px3x2 = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255),
                                 qRgb(1, 2, 3),   qRgb(4, 5, 6),   qRgb(7, 8, 9)};

TEST(ImageToPdf, OddWidthBitmapGivesTheExactFile)
{
    QTemporaryDir dir;
    const QString bmp = Write(dir, "p.bmp", MakeBmp(3, 2, 24, false, Px3x2));
    const QByteArray got = Pdf({bmp}, dir.filePath("p.pdf"));
    // The xref offsets and startxref count bytes from the start of the file, so changing the
    // length of any earlier text shifts them: the 9-byte header puts object 1 at offset 9. The
    // image stream is 3 x 2 x 3 = 18 bytes, without row padding.
    const QByteArray want = QByteArray(
                                "%PDF-1.2\n"
                                "1 0 obj\n<<\n/Type /Catalog\n/Pages 2 0 R\n"
                                "/OpenAction [3 0 R /XYZ -32768 -32768 1 ]\n>>\nendobj\n"
                                "2 0 obj\n<<\n/Type /Pages\n/Kids [ 3 0 R ]\n/Count 1\n>>\nendobj\n"
                                "3 0 obj\n<<\n/Type /Page\n/Parent 2 0 R\n/Resources\n<<\n"
                                "/XObject << /Im0 4 0 R >>\n/ProcSet [ /PDF /ImageC ]\n>>\n"
                                "/MediaBox [ 0 0 3 2 ]\n/Contents 5 0 R\n>>\nendobj\n"
                                "4 0 obj\n<<\n/Type /XObject\n/Subtype /Image\n/Name /Im0\n/Width 3\n/Height 2\n"
                                "/BitsPerComponent 8\n/Filter []\n/ColorSpace /DeviceRGB\n/Length 18 >>\nstream\n")
        + QByteArray::fromHex("ff000000ff000000ff010203040506070809")
        + QByteArray("endstream\nendobj\n"
                     "5 0 obj\n<< /Length 27 >>\nstream\nq\n3 0 0 2 0 0 cm\n/Im0 Do\nQ\nendstream\nendobj\n"
                     "xref\n0 6\n0000000000 65535 f \n"
                     "0000000009 00000 n \n0000000100 00000 n \n0000000159 00000 n \n"
                     "0000000313 00000 n \n0000000495 00000 n \n"
                     "trailer\n<<\n/Size 6\n/Root 1 0 R\n>>\nstartxref\n571\n%%EOF");
    EXPECT_EQ(got, want);
}

TEST(ImageToPdf, FullHdPageAndPixelFormats)
{
    QTemporaryDir dir;
    // Red follows x, green follows y and blue their sum, so a flipped, mirrored or shifted picture
    // gives different colours.
    QImage img(1920, 1080, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb(x & 0xff, y & 0xff, (x + y) & 0xff));
    const QString bmp = dir.filePath("hd.bmp");
    ASSERT_TRUE(img.save(bmp, "BMP"));
    const QString out = dir.filePath("hd.pdf");
    const QByteArray got = Pdf({bmp}, out);
    EXPECT_TRUE(got.contains("/MediaBox [ 0 0 1920 1080 ]\n"));
    // 1920 x 1080 x 3 bytes.
    EXPECT_TRUE(got.contains("/Length 6220800 >>\nstream\n"));
    EXPECT_TRUE(got.contains("stream\nq\n1920 0 0 1080 0 0 cm\n/Im0 Do\nQ\nendstream\n"));

    // Readers see one page of 1920 x 1080 points and the bitmap's pixels.
    const QString pdfinfo = QStandardPaths::findExecutable("pdfinfo");
    const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
    // Without the poppler tools the test fails rather than being skipped.
    ASSERT_FALSE(pdfinfo.isEmpty() || pdftoppm.isEmpty()) << "poppler-utils is installed by scripts/install-deps";
    QProcess info;
    info.start(pdfinfo, {out});
    ASSERT_TRUE(info.waitForFinished(60000));
    const QString text = QString::fromLatin1(info.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QRegularExpression("Pages:\\s+1\\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression("Page size:\\s+1920 x 1080 pts"))) << text.toStdString();
    QProcess ppm;
    // At 72 dpi one PDF point becomes one pixel, so the rendering can be compared with the bitmap
    // at the same coordinates.
    ppm.start(pdftoppm, {"-r", "72", "-png", "-singlefile", out, dir.filePath("r")});
    ASSERT_TRUE(ppm.waitForFinished(60000));
    const QImage r = QImage(dir.filePath("r.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(r.size(), img.size());
    // The renderer rounds through its colour pipeline: one or two steps.
    for (const QPoint p : {QPoint(0, 0), QPoint(1919, 0), QPoint(0, 1079), QPoint(1919, 1079), QPoint(777, 555)}) {
        const QRgb a = r.pixel(p);
        const QRgb b = img.pixel(p);
        // The limit of 4 applies to the three channel differences added together.
        EXPECT_LE(std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)), 4)
            << p.x() << "," << p.y();
    }
}

TEST(ImageToPdf, ThirtyTwoBitAndTopDownBitmapsGiveRgbOnly)
{
    QTemporaryDir dir;
    const QByteArray data = QByteArray::fromHex("ff000000ff000000ff010203040506070809");
    // The remaining combination, 24 bits stored bottom-up, is covered by the exact comparison
    // above.
    for (const auto &[bpp, topDown] : {std::pair{32, false}, std::pair{24, true}, std::pair{32, true}}) {
        const QString bmp = Write(dir, "p.bmp", MakeBmp(3, 2, bpp, topDown, Px3x2));
        const QByteArray got = Pdf({bmp}, dir.filePath("p.pdf"));
        // Finding endstream straight after the data proves that no padding or fourth bytes follow:
        // 24 stored bytes shrink to 18.
        EXPECT_TRUE(got.contains("/Length 18 >>\nstream\n" + data + "endstream\n")) << bpp << " " << topDown;
    }
}

TEST(ImageToPdf, BadInputLeavesTheExistingOutput)
{
    QTemporaryDir dir;
    const QByteArray old = "old contents";
    const QString out = Write(dir, "out.pdf", old);
    const QString notBmp = Write(dir, "x.bmp", "this is no bitmap");
    const QString good = Write(dir, "g.bmp", MakeBmp(3, 2, 24, false, Px3x2));
    for (const QStringList &list :
         {QStringList{notBmp}, QStringList{dir.filePath("missing.bmp")}, QStringList{good, notBmp}}) {
        TImageToPDF w(list, out);
        EXPECT_THROW(w.CreatePDF(), EImageError);
        // In the last list a good bitmap comes before the bad one, so the old file must survive
        // even when the failure comes after a usable page.
        EXPECT_EQ(ReadAll(out), old);
    }
    const QStringList one{good};
    TImageToPDF w(one, dir.filePath("no/such/folder/out.pdf"));
    EXPECT_THROW(w.CreatePDF(), EFCreateError);
    // Only out.pdf, x.bmp and g.bmp may remain; a leftover partial file in this folder would raise
    // the count.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);
}

}  // namespace
