#include "platform/codepage.h"

#include <QByteArray>

#include <iconv.h>

#include "platform/handles.h"

#include <algorithm>
#include <cerrno>

namespace scrivo::cp {
namespace {

constexpr const char *kCodePage = "WINDOWS-1252";

// One conversion handle per thread and direction.
class Converter {
public:
    Converter(const char *to, const char *from) : cd_(::iconv_open(to, from)) {}
    bool ok() const { return cd_.Valid(); }
    iconv_t get()
    {
        ::iconv(cd_.Get(), nullptr, nullptr, nullptr, nullptr);  // reset shift state
        return cd_.Get();
    }

private:
    TIconv cd_;
};

// The five byte values windows-1252 leaves unassigned stand for the C1
// control of the same number, as the system's conversion does.
bool IsUnassigned(unsigned v) { return v == 0x81 || v == 0x8D || v == 0x8F || v == 0x90 || v == 0x9D; }

int Utf8Length(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 1;
}

// Runs the whole input through the converter. At a sequence it cannot
// convert, onBad(src, srcLeft, out) appends a stand-in and returns how many
// input bytes it used; the conversion goes on after them.
template <class OnBad>
std::string Convert(Converter &conv, const char *data, size_t size, OnBad onBad)
{
    std::string out;
    out.reserve(size * 2);
    std::string in(data, size);  // iconv takes a non-const source
    char *src = in.data();
    size_t srcLeft = in.size();
    iconv_t cd = conv.get();
    char buf[512];
    while (srcLeft > 0) {
        char *dst = buf;
        size_t dstLeft = sizeof buf;
        const size_t r = ::iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buf, static_cast<size_t>(dst - buf));
        if (r != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG)
            continue;
        const size_t used = std::min(onBad(src, srcLeft, out), srcLeft);
        src += used;
        srcLeft -= used;
        cd = conv.get();
    }
    return out;
}

}  // namespace

std::string ToAnsi(const QString &s)
{
    if (s.isEmpty())
        return {};
    thread_local Converter conv(kCodePage, "UTF-8");
    if (!conv.ok()) {
        std::string out;
        for (QChar c : s)
            out.push_back(c.unicode() < 0x80 ? static_cast<char>(c.unicode()) : '?');
        return out;
    }
    const QByteArray in = s.toUtf8();
    // Unmappable or broken sequence: one '?' for the character.
    return Convert(conv, in.data(), static_cast<size_t>(in.size()),
                   [](const char *src, size_t srcLeft, std::string &out) {
                       const unsigned char lead = static_cast<unsigned char>(*src);
                       const size_t len = std::min(static_cast<size_t>(Utf8Length(lead)), srcLeft);
                       if (len == 2) {
                           const unsigned cp = ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(src[1]) & 0x3Fu);
                           out.push_back(IsUnassigned(cp) ? static_cast<char>(cp) : '?');
                       } else {
                           out.push_back('?');
                       }
                       return len;
                   });
}

QString FromAnsi(std::string_view bytes)
{
    if (bytes.empty())
        return {};
    thread_local Converter conv("UTF-8", kCodePage);
    if (!conv.ok())
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // An unassigned byte: the C1 control of that number.
    const std::string out = Convert(conv, bytes.data(), bytes.size(), [](const char *src, size_t, std::string &o) {
        const unsigned char b = static_cast<unsigned char>(*src);
        o.push_back(static_cast<char>(0xC0 | (b >> 6)));
        o.push_back(static_cast<char>(0x80 | (b & 0x3F)));
        return size_t(1);
    });
    return QString::fromUtf8(out.data(), static_cast<qsizetype>(out.size()));
}

}  // namespace scrivo::cp
