/*
 * Turns the version text of a contents header into a version byte. The text is split at its full
 * stops first, then single parts are converted on demand while the rules are tested. A part that
 * no rule asks for may therefore hold anything, while an unreadable part that is asked for fails
 * the whole text.
 */
#include "player/shell/contents_version.h"

#include <array>
#include <charconv>
#include <string_view>

#include "player/modules/contents_header.h"

namespace {

// a, b, c before the first three full stops, d the rest.
std::array<std::string_view, 4> SplitParts(std::string_view v)
{
    // With "4.2" part 0 is 4, parts 1 and 2 stay empty and part 3 gets the 2, so asking for part 1
    // fails.
    std::array<std::string_view, 4> parts;
    for (size_t i = 0; i < 3; ++i) {
        const size_t dot = v.find('.');
        if (dot == std::string_view::npos)
            continue;  // this part stays empty; the text waits for the next
        parts[i] = v.substr(0, dot);
        v.remove_prefix(dot + 1);
    }
    parts[3] = v;
    return parts;
}

// The parts are views into text_, which must therefore be declared, and so built, before parts_.
class TParts {
public:
    explicit TParts(const std::string &text) : text_(text), parts_(SplitParts(text_)) {}
    // Part i as a decimal integer; false (and Bad set) when it is not one.
    bool Get(size_t i, int &value)
    {
        const std::string_view s = parts_[i];
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
        // from_chars stops at the first character that is no digit, so "18a" is caught by the end
        // check; a number too large for int is caught by ec.
        if (s.empty() || ec != std::errc() || end != s.data() + s.size()) {
            Bad = true;
            return false;
        }
        return true;
    }
    bool Bad = false;

private:
    std::string text_;
    std::array<std::string_view, 4> parts_;
};

}  // namespace

std::optional<uint8_t> ContentsVersionOfText(const std::string &version, QString &error)
{
    TParts p(version);
    int a = 0, b = 0, c = 0, d = 0;
    uint8_t result = 0;
    // Each && guards the next Get: "4.1.5.x" gives 0 and "4.3.x" gives 3, neither reading the x,
    // while "4.1.18.x" needs it and fails.
    if (p.Get(0, a) && a == 4 && p.Get(1, b)) {
        if (b == 1 && p.Get(2, c) && (c == 18 || c == 17) && p.Get(3, d)) {
            if (c == 18 && d >= 1)
                result = 1;
            if (c == 17 && d >= 10 && d <= 11)
                result = 2;
        }
        if (b >= 2)
            result = 1;
        // Must follow the test for 2, whose result it replaces.
        if (b >= 3)
            result = 3;
    }
    if (p.Bad) {
        error = QStringLiteral("The contents file's version \"%1\" cannot be read.").arg(QString::fromLatin1(version));
        return std::nullopt;
    }
    return result;
}

std::optional<uint8_t> ContentsVersionOfHeader(const uint8_t *data, size_t size, QString &error)
{
    const std::optional<TContentsHeaderAnsi> h = ReadContentsHeaderBytes(data, size);
    if (!h) {
        error = QStringLiteral("The contents file's header is damaged.");
        return std::nullopt;
    }
    return ContentsVersionOfText(h->Version, error);
}
