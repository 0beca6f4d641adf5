#pragma once
// The two header members of project and contents archives: "VPJ.dat"
// (TProjectHeader, 1368 bytes) and "VCN.dat" (TContentsHeader, 851 bytes),
// the program's version text written into them, and the version gate's
// classification of a project's version. Shared with the player.
//
// Numbers are little-endian, encoded field by field at their offsets. Short
// strings are 8-bit text in the system code page (platform/codepage.h) with
// a length byte clamped to the capacity; wide texts are UTF-16 code units,
// NUL-ended when shorter than their field. Reserved fields and padding are
// kept as bytes so a decoded header encodes back the same.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/record_fields.h"

// The program's file version "%d.%d.%d.%d", set by the build; the same text
// for both programs. It must fit the project header's 10-character field.
inline constexpr std::string_view ProgramVersion = SCRIVO_VERSION;
static_assert(ProgramVersion.size() <= 10, "the version must fit TProjectHeader::Version");

inline constexpr char ProjectHeaderName[] = "VPJ.dat";
inline constexpr char ContentsHeaderName[] = "VCN.dat";

struct TProjectHeader {
    static constexpr int RecordSize = 1368;
    uint8_t Reserved0 = 0;
    std::string Reserved1, Reserved2;
    std::array<uint8_t, 7> Pad513{};
    double Reserved3 = 0;
    double ModifyDate = 0;  // days since 1899-12-30, local time
    std::array<uint8_t, 8> Reserved4{};
    std::string Reserved5;
    int32_t Reserved6 = 0;
    std::string Version;  // at most 10 characters
    uint8_t Pad815 = 0;
    int32_t Reserved7 = 0, Reserved8 = 0;
    uint16_t Reserved9 = 0;
    std::array<uint8_t, 2> Pad826{};
    int32_t NoteCount = 0;
    std::string LogoFile;  // file name only, at most 255 bytes
    int32_t LogoPos = 0;
    int32_t LogoTrans = 0;
    std::string BGFile;  // file name only, at most 255 bytes
    int32_t BGTrans = 0;
    int32_t BoardWidth = 0;
    int32_t BoardHeight = 0;
    bool DualMonitor = false;
    std::array<uint8_t, 3> Pad1365{};

    template <class V, class... S>
    static constexpr void Fields(V &v, S &...r)
    {
        v(0, r.Reserved0...);
        v(1, recio::ShortString<255>(r.Reserved1)...);
        v(257, recio::ShortString<255>(r.Reserved2)...);
        v(513, r.Pad513...);
        v(520, r.Reserved3...);
        v(528, r.ModifyDate...);
        v(536, r.Reserved4...);
        v(544, recio::ShortString<255>(r.Reserved5)...);
        v(800, r.Reserved6...);
        v(804, recio::ShortString<10>(r.Version)...);
        v(815, r.Pad815...);
        v(816, r.Reserved7...);
        v(820, r.Reserved8...);
        v(824, r.Reserved9...);
        v(826, r.Pad826...);
        v(828, r.NoteCount...);
        v(832, recio::ShortString<255>(r.LogoFile)...);
        v(1088, r.LogoPos...);
        v(1092, r.LogoTrans...);
        v(1096, recio::ShortString<255>(r.BGFile)...);
        v(1352, r.BGTrans...);
        v(1356, r.BoardWidth...);
        v(1360, r.BoardHeight...);
        v(1364, r.DualMonitor...);
        v(1365, r.Pad1365...);
    }
    bool operator==(const TProjectHeader &) const = default;
};
static_assert(recio::FieldsFill<TProjectHeader>());

// Packed, no padding.
struct TContentsHeader {
    static constexpr int RecordSize = 851;
    uint8_t MediaKind = 0;  // 1 audio, 2 camera
    std::array<char16_t, 50> Title{};
    std::array<char16_t, 20> Reserved1{};
    double SaveTime = 0;  // days since 1899-12-30, local time
    double Reserved2 = 0;
    std::array<char16_t, 50> Reserved3{};  // its byte 3 (offset 160) is always written 0
    double Duration = 0;                   // 100 ns units
    std::array<char16_t, 20> Version{};    // at most 19 characters and a NUL
    int32_t VideoWidth = 0;
    int32_t VideoHeight = 0;
    int32_t BoardWidth = 0;
    int32_t BoardHeight = 0;
    int32_t NoteColor = 0;
    std::array<char16_t, 255> LogoFile{};
    int32_t LogoTrans = 0;
    int32_t LogoPos = 0;
    int32_t StartNote = 0;
    int32_t FirstEventIndex = 0;

    template <class V, class... S>
    static constexpr void Fields(V &v, S &...r)
    {
        v(0, r.MediaKind...);
        v(1, r.Title...);
        v(101, r.Reserved1...);
        v(141, r.SaveTime...);
        v(149, r.Reserved2...);
        v(157, r.Reserved3...);
        v(257, r.Duration...);
        v(265, r.Version...);
        v(305, r.VideoWidth...);
        v(309, r.VideoHeight...);
        v(313, r.BoardWidth...);
        v(317, r.BoardHeight...);
        v(321, r.NoteColor...);
        v(325, r.LogoFile...);
        v(835, r.LogoTrans...);
        v(839, r.LogoPos...);
        v(843, r.StartNote...);
        v(847, r.FirstEventIndex...);
    }
    bool operator==(const TContentsHeader &) const = default;
};
static_assert(recio::FieldsFill<TContentsHeader>());

// All RecordSize bytes of a header.
std::vector<uint8_t> EncodeProjectHeader(const TProjectHeader &h);
std::vector<uint8_t> EncodeContentsHeader(const TContentsHeader &h);
// Reads a header from the first RecordSize bytes; nullopt when there are fewer.
std::optional<TProjectHeader> DecodeProjectHeader(const uint8_t *data, size_t size);
std::optional<TContentsHeader> DecodeContentsHeader(const uint8_t *data, size_t size);

// A wide text field: the text up to its first NUL, and storing a text cut to
// maxChars characters (at most the field's size) with the rest zero.
template <size_t N>
std::u16string WideText(const std::array<char16_t, N> &field)
{
    size_t n = 0;
    while (n < N && field[n] != 0)
        ++n;
    return std::u16string(field.data(), n);
}
template <size_t N>
void SetWideText(std::array<char16_t, N> &field, std::u16string_view text, size_t maxChars = N)
{
    field.fill(0);
    const size_t n = std::min({text.size(), maxChars, N});
    for (size_t i = 0; i < n; ++i)
        field[i] = text[i];
}

// The version gate's class of a project version "a.b.c.d" (cut at the first
// three points, d the rest), tests made in this order, a later match
// replacing an earlier one:
//   1  a = 4, b = 1, c = 18, d >= 1   older format, to be upgraded
//   2  a = 4, b = 2                   older format, to be upgraded
//   3  a = 4, b >= 3                  current format
//   4  a = 4, b = 3, d <= 22          current format, 36-byte event masters
//   0  anything else                  not openable
// A part is read as a decimal integer only where a test needs it; nullopt
// when such a part is missing or not a decimal integer.
std::optional<int> ProjectVersionClass(const std::string &version);
