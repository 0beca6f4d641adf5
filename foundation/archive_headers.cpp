/*
 * Converts the two archive headers to and from fixed-size byte blocks and classifies version
 * texts. Both record types go through the same pair of templates, which take the size from the
 * record type. The classifier splits the text first and converts a part to a number only when a
 * test asks for it, so a malformed part matters only if it is reached.
 */
#include "foundation/archive_headers.h"

#include <charconv>

namespace {

template <class R>
std::vector<uint8_t> Encode(const R &h)
{
    std::vector<uint8_t> out(size_t(R::RecordSize), 0);
    recio::EncodeRecord(h, out.data());
    return out;
}

template <class R>
std::optional<R> Decode(const uint8_t *data, size_t size)
{
    // DecodeRecord is given no size, so the length must be checked first. Bytes beyond RecordSize
    // are ignored.
    if (!data || size < size_t(R::RecordSize))
        return std::nullopt;
    return recio::DecodeRecord<R>(data);
}

// A decimal integer ("-" and digits), nothing else; nullopt otherwise.
std::optional<int> DecimalPart(const std::optional<std::string_view> &part)
{
    if (!part || part->empty())
        return std::nullopt;
    const std::string_view s = *part;
    int value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The number must use up the whole part: "22b", "+4" and a value too large for int are all
    // refused.
    if (ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return value;
}

// The four parts a, b, c and d; the missing ones are nullopt.
std::array<std::optional<std::string_view>, 4> SplitVersion(std::string_view v)
{
    // The parts are views into the caller's text, which must outlive them. "4.1.18" leaves the
    // fourth part unset, while "4.3.0.22.1" makes it "22.1", which DecimalPart refuses.
    std::array<std::optional<std::string_view>, 4> parts;
    for (size_t i = 0; i < 3; ++i) {
        const size_t dot = v.find('.');
        if (dot == std::string_view::npos) {
            parts[i] = v;
            return parts;
        }
        parts[i] = v.substr(0, dot);
        v.remove_prefix(dot + 1);
    }
    parts[3] = v;
    return parts;
}

}  // namespace

std::vector<uint8_t> EncodeProjectHeader(const TProjectHeader &h) { return Encode(h); }

std::vector<uint8_t> EncodeContentsHeader(const TContentsHeader &h)
{
    std::vector<uint8_t> out = Encode(h);
    out[160] = 0;  // readers tell this layout from an older one by this byte
    return out;
}

std::optional<TProjectHeader> DecodeProjectHeader(const uint8_t *data, size_t size)
{
    return Decode<TProjectHeader>(data, size);
}

std::optional<TContentsHeader> DecodeContentsHeader(const uint8_t *data, size_t size)
{
    return Decode<TContentsHeader>(data, size);
}

std::optional<int> ProjectVersionClass(const std::string &version)
{
    const auto parts = SplitVersion(version);
    const auto a = DecimalPart(parts[0]);
    if (!a)
        return std::nullopt;
    // The other parts are not looked at here, so "3.x" gives 0 and not nullopt.
    if (*a != 4)
        return 0;
    const auto b = DecimalPart(parts[1]);
    if (!b)
        return std::nullopt;
    int cls = 0;
    if (*b == 1) {
        const auto c = DecimalPart(parts[2]);
        if (!c)
            return std::nullopt;
        // The fourth part matters only after 18. The 0 stands in otherwise, so "4.1.17" passes the
        // test below and ends as class 0.
        const auto d = *c == 18 ? DecimalPart(parts[3]) : std::optional<int>(0);
        if (!d)
            return std::nullopt;
        if (*c == 18 && *d >= 1)
            cls = 1;
    }
    if (*b == 2)
        cls = 2;
    if (*b >= 3)
        cls = 3;
    if (*b == 3) {
        const auto d = DecimalPart(parts[3]);
        if (!d)
            return std::nullopt;
        if (*d <= 22)
            cls = 4;
    }
    return cls;
}
