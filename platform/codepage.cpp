#include "platform/codepage.h"

#include <QByteArray>

#include <iconv.h>

#include <cerrno>

namespace scrivo::cp {
namespace {

constexpr const char *kCodePage = "WINDOWS-1252";

// One conversion handle per thread and direction.
class Converter {
public:
    Converter(const char *to, const char *from) : cd_(::iconv_open(to, from)) {}
    ~Converter()
    {
        if (ok())
            ::iconv_close(cd_);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get()
    {
        ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // reset shift state
        return cd_;
    }

private:
    iconv_t cd_;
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

} // namespace

std::string ToAnsi(const QString &s)
{
    std::string out;
    if (s.isEmpty())
        return out;
    thread_local Converter conv(kCodePage, "UTF-8");
    QByteArray in = s.toUtf8();
    out.reserve(static_cast<size_t>(s.size()));
    if (!conv.ok()) {
        for (QChar c : s)
            out.push_back(c.unicode() < 0x80 ? static_cast<char>(c.unicode()) : '?');
        return out;
    }
    iconv_t cd = conv.get();
    char *src = in.data();
    size_t srcLeft = static_cast<size_t>(in.size());
    char buf[256];
    while (srcLeft > 0) {
        char *dst = buf;
        size_t dstLeft = sizeof buf;
        const size_t r = ::iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buf, static_cast<size_t>(dst - buf));
        if (r != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG)
            continue;
        // Unmappable or broken sequence: one '?' for the character.
        const unsigned char lead = static_cast<unsigned char>(*src);
        size_t len = static_cast<size_t>(Utf8Length(lead));
        if (len > srcLeft)
            len = srcLeft;
        if (len == 2) {
            const unsigned cp = ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(src[1]) & 0x3Fu);
            out.push_back(IsUnassigned(cp) ? static_cast<char>(cp) : '?');
        } else {
            out.push_back('?');
        }
        src += len;
        srcLeft -= len;
        cd = conv.get();
    }
    return out;
}

QString FromAnsi(std::string_view bytes)
{
    if (bytes.empty())
        return {};
    thread_local Converter conv("UTF-8", kCodePage);
    if (!conv.ok())
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QByteArray out;
    out.reserve(static_cast<qsizetype>(bytes.size() * 2));
    iconv_t cd = conv.get();
    QByteArray in(bytes.data(), static_cast<qsizetype>(bytes.size()));
    char *src = in.data();
    size_t srcLeft = static_cast<size_t>(in.size());
    char buf[512];
    while (srcLeft > 0) {
        char *dst = buf;
        size_t dstLeft = sizeof buf;
        const size_t r = ::iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buf, dst - buf);
        if (r != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG)
            continue;
        // An unassigned byte: the C1 control of that number.
        const unsigned char b = static_cast<unsigned char>(*src);
        out.append(QString(QChar(static_cast<char16_t>(b))).toUtf8());
        ++src;
        --srcLeft;
        cd = conv.get();
    }
    return QString::fromUtf8(out);
}

} // namespace scrivo::cp
