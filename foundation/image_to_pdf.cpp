/*
 * Turns a list of bitmap files into one PDF that is assembled in memory and then saved in a single
 * step. CreatePDF loads every bitmap as packed RGB, appends the numbered objects to a TPdfText
 * buffer, and finishes with the cross-reference table built from the byte offsets gathered on the
 * way. Those offsets are positions in the buffer, so nothing may be inserted ahead of an object
 * once it has been started.
 */
#include "foundation/image_to_pdf.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>
#include <utility>
#include <vector>

namespace {

struct TPage {
    int W = 0;
    int H = 0;
    QByteArray Rgb;
};

TPage LoadRgb(const QString &path)
{
    QImageReader reader(path, "BMP");
    // Holds the reader to the BMP format named above, so a file with other contents fails to load
    // whatever its name.
    reader.setDecideFormatFromContent(false);
    QImage img = reader.read();
    if (img.isNull())
        throw EImageError(QStringLiteral("Cannot read bitmap %1: %2").arg(path, reader.errorString()).toStdString());
    img = img.convertToFormat(QImage::Format_RGB888);
    TPage p{.W = img.width(), .H = img.height(), .Rgb = {}};
    // QImage pads each scan line to a multiple of 4 bytes, while the PDF stream needs the rows
    // packed. A width of 5 gives 15 bytes to copy out of 16, so the rows cannot be taken as one
    // block.
    const qsizetype row = qsizetype(p.W) * 3;
    p.Rgb.resize(row * p.H);
    for (int y = 0; y < p.H; ++y)
        std::copy_n(img.constScanLine(y), row, p.Rgb.data() + y * row);
    return p;
}

class TPdfText {
public:
    QByteArray Out;
    std::vector<qsizetype> Offsets;

    void Line(const QByteArray &s)
    {
        Out += s;
        Out += '\n';
    }
    void Line(const char *s) { Line(QByteArray(s)); }
    // Records where the object starts, before its header is written. The cross-reference table
    // numbers objects by their place in Offsets, so Begin must be called with 1, 2, 3 and so on,
    // without gaps.
    void Begin(int obj)
    {
        Offsets.push_back(Out.size());
        Line(QByteArray::number(obj) + " 0 obj");
    }
};

}  // namespace

TImageToPDF::TImageToPDF(const QStringList &List, QString FileName) : BmpList(List), OutputFile(std::move(FileName)) {}

void TImageToPDF::CreatePDF()
{
    // Loading comes first, so an unreadable bitmap throws before the output file is opened.
    std::vector<TPage> pages;
    pages.reserve(BmpList.size());
    for (const QString &path : BmpList)
        pages.push_back(LoadRgb(path));
    const int n = int(pages.size());
    // Objects 1 and 2 are the catalog and the page tree, then each bitmap takes a page and an
    // image number, and the content stream comes last. Two bitmaps give pages 3 and 5, images 4
    // and 6, and contents 7.
    const int contents = 2 * n + 3;

    TPdfText t;
    t.Line("%PDF-1.2");
    t.Begin(1);
    for (const char *s :
         {"<<", "/Type /Catalog", "/Pages 2 0 R", "/OpenAction [3 0 R /XYZ -32768 -32768 1 ]", ">>", "endobj"})
        t.Line(s);
    t.Begin(2);
    t.Line("<<");
    t.Line("/Type /Pages");
    QByteArray kids = "/Kids [ ";
    for (int d = 0; d < n; ++d)
        kids += QByteArray::number(3 + 2 * d) + " 0 R ";
    t.Line(kids + "]");
    t.Line("/Count " + QByteArray::number(n));
    t.Line(">>");
    t.Line("endobj");
    for (int d = 0; d < n; ++d) {
        const TPage &p = pages[d];
        const QByteArray dn = QByteArray::number(d);
        t.Begin(3 + 2 * d);
        for (const char *s : {"<<", "/Type /Page", "/Parent 2 0 R", "/Resources", "<<"})
            t.Line(s);
        t.Line("/XObject << /Im" + dn + " " + QByteArray::number(4 + 2 * d) + " 0 R >>");
        t.Line("/ProcSet [ /PDF /ImageC ]");
        t.Line(">>");
        t.Line("/MediaBox [ 0 0 " + QByteArray::number(p.W) + " " + QByteArray::number(p.H) + " ]");
        t.Line("/Contents " + QByteArray::number(contents) + " 0 R");
        t.Line(">>");
        t.Line("endobj");
        t.Begin(4 + 2 * d);
        for (const char *s : {"<<", "/Type /XObject", "/Subtype /Image"})
            t.Line(s);
        t.Line("/Name /Im" + dn);
        t.Line("/Width " + QByteArray::number(p.W));
        t.Line("/Height " + QByteArray::number(p.H));
        t.Line("/BitsPerComponent 8");
        t.Line("/Filter []");
        t.Line("/ColorSpace /DeviceRGB");
        t.Line("/Length " + QByteArray::number(p.Rgb.size()) + " >>");
        t.Line("stream");
        t.Out += p.Rgb;
        t.Line("endstream");
        t.Line("endobj");
    }
    QByteArray content = "q\n";
    // An empty list has no pages[0] to take the size from.
    if (n > 0)
        content += QByteArray::number(pages[0].W) + " 0 0 " + QByteArray::number(pages[0].H) + " 0 0 cm\n";
    for (int d = 0; d < n; ++d)
        content += "/Im" + QByteArray::number(d) + " Do\n";
    content += "Q\n";
    t.Begin(contents);
    t.Line("<< /Length " + QByteArray::number(content.size()) + " >>");
    t.Line("stream");
    t.Out += content;
    t.Line("endstream");
    t.Line("endobj");

    const qsizetype xref = t.Out.size();
    t.Line("xref");
    t.Line("0 " + QByteArray::number(contents + 1));
    // Cross-reference entries must be exactly 20 bytes, counting the trailing space and the
    // newline. This is the entry for object 0, which is why the counts above and in the trailer
    // are contents + 1.
    t.Line("0000000000 65535 f ");
    for (const qsizetype off : t.Offsets)
        t.Line(QByteArray::number(off).rightJustified(10, '0') + " 00000 n ");
    for (const char *s : {"trailer", "<<"})
        t.Line(s);
    t.Line("/Size " + QByteArray::number(contents + 1));
    t.Line("/Root 1 0 R");
    t.Line(">>");
    t.Line("startxref");
    t.Line(QByteArray::number(xref));
    t.Out += "%%EOF";

    // Written whole or not at all: a replaced file is never half-written.
    QSaveFile f(OutputFile);
    // The tests run in order, so commit is reached only after a complete write; without it
    // QSaveFile drops its temporary file.
    if (!f.open(QIODevice::WriteOnly) || f.write(t.Out) != t.Out.size() || !f.commit())
        throw EFCreateError(QStringLiteral("Cannot create file %1: %2").arg(OutputFile, f.errorString()).toStdString());
}
