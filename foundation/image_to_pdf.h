#pragma once
// Bitmap files to a PDF 1.2 document: one page per bitmap, each an
// uncompressed 8-bit RGB image at one point per pixel.
#include <QString>
#include <QStringList>
#include <stdexcept>

// A bitmap file that is missing or not a BMP.
struct EImageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// The output file could not be written.
struct EFCreateError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class TImageToPDF {
public:
    // List is kept by reference; the caller owns it.
    TImageToPDF(const QStringList &List, QString FileName);

    // Writes OutputFile; throws EImageError or EFCreateError, leaving an
    // existing OutputFile untouched.
    void CreatePDF();

    const QStringList &BmpList;
    QString OutputFile;
};
