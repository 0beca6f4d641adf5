#pragma once
// PDF files for the import tests, made in a folder of the build tree: the
// interpreter reads anything below /tmp even in its safe mode, which would
// hide a missing read permission.
#include <QByteArray>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <vector>

namespace pdffix {

// A fresh, empty folder beside the test program.
inline QString FreshDir(const QString &name)
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/pdf_fixtures/") + name;
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    return dir + u'/';
}

struct TPage {
    QSizeF Points;  // width and height in points
    QColor Fill;
};

// One page per entry, each filled with its colour.
inline bool WritePdf(const QString &path, const std::vector<TPage> &pages)
{
    QPdfWriter w(path);
    w.setResolution(72);
    w.setPageMargins(QMarginsF(0, 0, 0, 0));
    w.setPageSize(QPageSize(pages.front().Points, QPageSize::Point));
    QPainter p(&w);
    for (size_t i = 0; i < pages.size(); ++i) {
        if (i > 0) {
            w.setPageSize(QPageSize(pages[i].Points, QPageSize::Point));
            w.newPage();
        }
        p.fillRect(QRectF(QPointF(0, 0), pages[i].Points), pages[i].Fill);
    }
    return p.end();
}

// n pages of US letter, page i (1-based) filled with Shade(i).
inline QColor Shade(int i) { return QColor(20 * i, 255 - 20 * i, 100); }
inline bool WriteLetterPdf(const QString &path, int n)
{
    std::vector<TPage> pages;
    for (int i = 1; i <= n; ++i)
        pages.push_back({QSizeF(612, 792), Shade(i)});
    return WritePdf(path, pages);
}

// A PDF of the given objects (numbered from 1) with a correct cross-reference
// table; extraTrailer goes into the trailer dictionary.
inline QByteArray RawPdf(const QStringList &objects, const QString &extraTrailer = {})
{
    QByteArray out = "%PDF-1.4\n";
    std::vector<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets.push_back(out.size());
        out += QStringLiteral("%1 0 obj\n%2\nendobj\n").arg(i + 1).arg(objects[i]).toLatin1();
    }
    const qsizetype xref = out.size();
    out += QStringLiteral("xref\n0 %1\n0000000000 65535 f \n").arg(objects.size() + 1).toLatin1();
    for (qsizetype o : offsets)
        out += QStringLiteral("%1 00000 n \n").arg(o, 10, 10, QLatin1Char('0')).toLatin1();
    out += QStringLiteral("trailer\n<< /Size %1 /Root 1 0 R %2 >>\nstartxref\n%3\n%%EOF\n")
               .arg(objects.size() + 1)
               .arg(extraTrailer)
               .arg(xref)
               .toLatin1();
    return out;
}

// A page tree whose leaves are one page met a million times.
inline QByteArray MillionPagesPdf()
{
    const auto kids = [](int ref) {
        QStringList k;
        for (int i = 0; i < 100; ++i)
            k << QStringLiteral("%1 0 R").arg(ref);
        return k.join(u' ');
    };
    return RawPdf({QStringLiteral("<< /Type /Catalog /Pages 2 0 R >>"),
                   QStringLiteral("<< /Type /Pages /Kids [%1] /Count 1000000 >>").arg(kids(3)),
                   QStringLiteral("<< /Type /Pages /Parent 2 0 R /Kids [%1] /Count 10000 >>").arg(kids(4)),
                   QStringLiteral("<< /Type /Pages /Parent 3 0 R /Kids [%1] /Count 100 >>").arg(kids(5)),
                   QStringLiteral("<< /Type /Page /Parent 4 0 R /MediaBox [0 0 612 792] >>")});
}

// Encrypted with a user password that is not empty.
inline QByteArray LockedPdf()
{
    return RawPdf({QStringLiteral("<< /Type /Catalog /Pages 2 0 R >>"),
                   QStringLiteral("<< /Type /Pages /Kids [3 0 R] /Count 1 >>"),
                   QStringLiteral("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"),
                   QStringLiteral("<< /Filter /Standard /V 1 /R 2 /O <%1> /U <%2> /P -4 >>")
                       .arg(QString(64, u'1'), QString(64, u'2'))},
                  QStringLiteral("/Encrypt 4 0 R /ID [<0123456789abcdef0123456789abcdef> "
                                 "<0123456789abcdef0123456789abcdef>]"));
}

inline bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

}  // namespace pdffix
