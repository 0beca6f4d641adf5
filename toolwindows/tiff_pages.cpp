/*
 * Opens a multi-page TIFF through FreeImage and hands out its pages as opaque images. Open checks
 * the file type, walks the directory chain by hand, reads the size of each page from the headers
 * and only then opens the bitmap used for decoding. All these passes share one FILE, so OpenMulti
 * rewinds it first. d_ and count_ are set only when every check has passed; until then Page
 * returns a null image and an error.
 */
#include "toolwindows/tiff_pages.h"

#include <FreeImage.h>

#include <QFile>
#include <algorithm>
#include <climits>
#include <vector>

namespace {

unsigned ReadProc(void *buffer, unsigned size, unsigned count, fi_handle h)
{
    return unsigned(std::fread(buffer, size, count, static_cast<FILE *>(h)));
}
unsigned WriteProc(void *, unsigned, unsigned, fi_handle) { return 0; }  // read-only
int SeekProc(fi_handle h, long offset, int origin) { return std::fseek(static_cast<FILE *>(h), offset, origin); }
long TellProc(fi_handle h) { return std::ftell(static_cast<FILE *>(h)); }

struct TLibrary {
    TLibrary()
    {
        FreeImage_Initialise(FALSE);
        FreeImage_SetOutputMessage([](FREE_IMAGE_FORMAT, const char *) {});  // errors come back as results
    }
};

// The static is built on the first call only, so the library is set up once however many files are
// opened.
void EnsureLibrary() { static const TLibrary lib; }

// Counts the pages of the TIFF's directory chain without the image library,
// stopping at limit + 1, at a loop or at a bad offset: the library's own
// count walks any chain, however long. -1 when the header is not a TIFF.
int CountDirectories(FILE *f, int limit)
{
    unsigned char h[16] = {};
    std::rewind(f);
    if (std::fread(h, 1, 8, f) != 8)
        return -1;
    const bool little = h[0] == 'I' && h[1] == 'I';
    if (!little && !(h[0] == 'M' && h[1] == 'M'))
        return -1;
    // Assembles n bytes in the file's byte order: the bytes 01 02 give 0x0201 in an II file and
    // 0x0102 in an MM file.
    auto u = [little](const unsigned char *p, int n) {
        unsigned long long v = 0;
        for (int i = 0; i < n; ++i)
            v |= static_cast<unsigned long long>(p[little ? i : n - 1 - i]) << (8 * i);
        return v;
    };
    const unsigned long long magic = u(h + 2, 2);
    const bool big = magic == 43;
    if (magic != 42 && !big)
        return -1;
    if (big && std::fread(h + 8, 1, 8, f) != 8)
        return -1;
    // BigTIFF has a 16-byte header with the first offset at byte 8; the classic header holds it at
    // byte 4.
    unsigned long long offset = big ? u(h + 8, 8) : u(h + 4, 4);
    const int countBytes = big ? 8 : 2, entryBytes = big ? 20 : 12, linkBytes = big ? 8 : 4;
    std::vector<unsigned long long> seen;
    int n = 0;
    // May run to limit + 1, which is how the caller learns that there are too many pages.
    while (offset != 0 && n <= limit) {
        if (std::find(seen.begin(), seen.end(), offset) != seen.end())
            break;
        seen.push_back(offset);
        unsigned char c[8] = {};
        if (offset > static_cast<unsigned long long>(LONG_MAX) || std::fseek(f, long(offset), SEEK_SET) != 0
            || std::fread(c, 1, size_t(countBytes), f) != size_t(countBytes))
            break;
        ++n;
        const unsigned long long entries = u(c, countBytes);
        // The link to the next directory follows the entries: a classic one at offset 8 with 10
        // entries has it at 8 + 2 + 120 = 130. A huge count may wrap this unsigned sum, but the
        // test on entries then discards it.
        const unsigned long long next = offset + countBytes + entries * entryBytes;
        if (entries > 0xFFFFF || next > static_cast<unsigned long long>(LONG_MAX)
            || std::fseek(f, long(next), SEEK_SET) != 0 || std::fread(c, 1, size_t(linkBytes), f) != size_t(linkBytes))
            break;
        offset = u(c, linkBytes);
    }
    std::rewind(f);
    return n;
}

}  // namespace

struct TTiffPages::Impl {
    FILE *file = nullptr;
    FreeImageIO io{ReadProc, WriteProc, SeekProc, TellProc};
    FIMULTIBITMAP *multi = nullptr;

    FIMULTIBITMAP *OpenMulti(int flags)
    {
        std::rewind(file);
        return FreeImage_OpenMultiBitmapFromHandle(FIF_TIFF, &io, static_cast<fi_handle>(file), flags);
    }
    void CloseMulti()
    {
        if (multi)
            FreeImage_CloseMultiBitmap(multi, 0);
        multi = nullptr;
    }
    ~Impl()
    {
        // The bitmap reads through the FILE, so it has to be closed first.
        CloseMulti();
        if (file)
            std::fclose(file);
    }
};

TTiffPages::TTiffPages() = default;
TTiffPages::~TTiffPages() = default;

void TTiffPages::Close()
{
    d_.reset();
    count_ = 0;
}

bool TTiffPages::Open(const QString &path)
{
    Close();
    error_.clear();
    EnsureLibrary();
    // Held locally until the end, so each early return closes the file through ~Impl.
    auto d = std::make_unique<Impl>();
    d->file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!d->file) {
        error_ = QStringLiteral("The printed file cannot be read.");
        return false;
    }
    if (FreeImage_GetFileTypeFromHandle(&d->io, static_cast<fi_handle>(d->file), 0) != FIF_TIFF) {
        error_ = QStringLiteral("The printed file is not a TIFF picture.");
        return false;
    }
    const int chain = CountDirectories(d->file, MaxPages);
    // Both -1, no TIFF header, and 0, no readable directory, are reported as no page. The walk
    // stops early, so the message can name only the limit, not the real count.
    if (chain < 1 || chain > MaxPages) {
        error_ = chain < 1 ? QStringLiteral("The printed file has no page.")
                           : QStringLiteral("The printed file has more than %1 pages.").arg(MaxPages);
        return false;
    }
    // Headers only: sizes are known before any page is decoded.
    FIMULTIBITMAP *probe = d->OpenMulti(FIF_LOAD_NOPIXELS);
    if (!probe) {
        error_ = QStringLiteral("The printed file cannot be opened.");
        return false;
    }
    const int n = FreeImage_GetPageCount(probe);
    if (n < 1 || n > MaxPages) {
        FreeImage_CloseMultiBitmap(probe, 0);
        error_ = n < 1
            ? QStringLiteral("The printed file has no page.")
            : QStringLiteral("The printed file has %1 pages; at most %2 can be imported.").arg(n).arg(MaxPages);
        return false;
    }
    for (int i = 0; i < n; ++i) {
        FIBITMAP *page = FreeImage_LockPage(probe, i);
        const long long w = page ? FreeImage_GetWidth(page) : 0;
        const long long h = page ? FreeImage_GetHeight(page) : 0;
        if (page)
            FreeImage_UnlockPage(probe, page, FALSE);
        // The product is taken in long long: 70000 x 70000 is 4.9 billion and would not fit in 32
        // bits.
        if (w < 1 || h < 1 || w * h > MaxPagePixels) {
            FreeImage_CloseMultiBitmap(probe, 0);
            error_ = w < 1 || h < 1
                ? QStringLiteral("Page %1 of the printed file cannot be read.").arg(i + 1)
                : QStringLiteral("Page %1 of the printed file is too large (%2 x %3 pixels).").arg(i + 1).arg(w).arg(h);
            return false;
        }
    }
    FreeImage_CloseMultiBitmap(probe, 0);
    // The probe was opened without pixels, so decoding needs a second open with plain flags.
    d->multi = d->OpenMulti(0);
    if (!d->multi) {
        error_ = QStringLiteral("The printed file cannot be opened.");
        return false;
    }
    count_ = n;
    d_ = std::move(d);
    return true;
}

QImage TTiffPages::Page(int index)
{
    if (!d_ || index < 0 || index >= count_) {
        error_ = QStringLiteral("No such page.");
        return {};
    }
    FIBITMAP *page = FreeImage_LockPage(d_->multi, index);
    if (!page || !FreeImage_HasPixels(page)) {
        if (page)
            FreeImage_UnlockPage(d_->multi, page, FALSE);
        error_ = QStringLiteral("Page %1 of the printed file cannot be read.").arg(index + 1);
        return {};
    }
    // Other pixel types, such as 16-bit grey, are first scaled to 8 bits. For ordinary bitmaps
    // standard is the page itself, which belongs to the multi-page bitmap and must be unlocked,
    // not unloaded.
    FIBITMAP *standard = FreeImage_GetImageType(page) == FIT_BITMAP ? page
                                                                    : FreeImage_ConvertToStandardType(page, TRUE);
    FIBITMAP *bgra = standard ? FreeImage_ConvertTo32Bits(standard) : nullptr;
    if (standard && standard != page)
        FreeImage_Unload(standard);
    FreeImage_UnlockPage(d_->multi, page, FALSE);
    if (!bgra) {
        error_ = QStringLiteral("Page %1 of the printed file cannot be read.").arg(index + 1);
        return {};
    }
    const int w = int(FreeImage_GetWidth(bgra));
    const int h = int(FreeImage_GetHeight(bgra));
    QImage out(w, h, QImage::Format_ARGB32);
    // FreeImage stores the bottom row first and QImage the top row; the final TRUE asks for
    // top-down rows, without which the page would stand on its head.
    if (!out.isNull())
        FreeImage_ConvertToRawBits(out.bits(), bgra, int(out.bytesPerLine()), 32, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK,
                                   FI_RGBA_BLUE_MASK, TRUE);
    FreeImage_Unload(bgra);
    // Tested after the unload, so bgra is freed on this path too.
    if (out.isNull()) {
        error_ = QStringLiteral("Page %1 of the printed file is too large.").arg(index + 1);
        return {};
    }
    // Pages are opaque paper.
    return out.convertToFormat(QImage::Format_RGB32);
}
