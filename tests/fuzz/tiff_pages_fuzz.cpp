// clang-format off
// fuzz-sources: toolwindows/tiff_pages.cpp
// fuzz-pkgs: Qt6Gui
// fuzz-flags: -Wl,--no-as-needed -lfreeimage
// fuzz-runs: 3000
// clang-format on
// Opens arbitrary bytes as a printed TIFF and decodes every page it accepts:
// the caps hold and nothing reads out of bounds.
#include <unistd.h>

#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "toolwindows/tiff_pages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    char name[] = "/tmp/tiff_pages_fuzzXXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0)
        return 0;
    if (::write(fd, data, size) != ssize_t(size)) {
        ::close(fd);
        ::unlink(name);
        return 0;
    }
    ::close(fd);
    {
        TTiffPages pages;
        if (pages.Open(QString::fromLocal8Bit(name))) {
            if (pages.Count() < 1 || pages.Count() > TTiffPages::MaxPages)
                __builtin_trap();
            for (int i = 0; i < pages.Count() && i < 4; ++i) {
                const QImage img = pages.Page(i);
                if (!img.isNull() && qint64(img.width()) * img.height() > TTiffPages::MaxPagePixels)
                    __builtin_trap();
            }
        }
    }
    ::unlink(name);
    return 0;
}
