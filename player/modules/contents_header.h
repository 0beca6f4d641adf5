#pragma once
// The player's form of the contents header (TContentsHeaderAnsi, 528 bytes,
// also the layout of older "VCN.dat" members) and its conversion from the
// current 851-byte header. Numbers little-endian, field by field; texts are
// short strings in the system code page with the length byte clamped to the
// capacity; gaps are kept as read.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/archive_headers.h"
#include "foundation/record_fields.h"

struct TContentsHeaderAnsi {
    static constexpr int RecordSize = 528;
    uint8_t MediaKind = 0;  // 1 audio, 2 video
    std::string Title;      // at most 50
    std::string Reserved1;  // at most 20, not used
    std::array<uint8_t, 7> Gap73{};
    double SaveTime = 0;
    double Reserved2 = 0;
    std::string Reserved3;  // at most 50, not used
    std::array<uint8_t, 5> Gap147{};
    double Duration = 0;
    std::string Version;  // "a.b.c.d", at most 20; empty in an 851-byte member
    std::array<uint8_t, 3> Gap181{};
    int32_t VideoWidth = 0;
    int32_t VideoHeight = 0;
    int32_t CanvasWidth = 0;  // the note bitmap's size
    int32_t CanvasHeight = 0;
    int32_t NoteColor = 0;  // 0x00BBGGRR
    std::string LogoFile;   // a member of the archive, at most 255
    int32_t LogoTrans = 0;  // opacity 0..255
    int32_t LogoPos = 0;    // 1..9
    int32_t StartNote = 0;  // 1-based
    int32_t FirstEventIndex = 0;
    std::array<uint8_t, 52> Reserved4{};

    template <class V, class... S>
    static constexpr void Fields(V &v, S &...r)
    {
        v(0, r.MediaKind...);
        v(1, recio::ShortString<50>(r.Title)...);
        v(52, recio::ShortString<20>(r.Reserved1)...);
        v(73, r.Gap73...);
        v(80, r.SaveTime...);
        v(88, r.Reserved2...);
        v(96, recio::ShortString<50>(r.Reserved3)...);
        v(147, r.Gap147...);
        v(152, r.Duration...);
        v(160, recio::ShortString<20>(r.Version)...);
        v(181, r.Gap181...);
        v(184, r.VideoWidth...);
        v(188, r.VideoHeight...);
        v(192, r.CanvasWidth...);
        v(196, r.CanvasHeight...);
        v(200, r.NoteColor...);
        v(204, recio::ShortString<255>(r.LogoFile)...);
        v(460, r.LogoTrans...);
        v(464, r.LogoPos...);
        v(468, r.StartNote...);
        v(472, r.FirstEventIndex...);
        v(476, r.Reserved4...);
    }
    bool operator==(const TContentsHeaderAnsi &) const = default;
};
static_assert(recio::FieldsFill<TContentsHeaderAnsi>());

std::vector<uint8_t> EncodeContentsHeaderAnsi(const TContentsHeaderAnsi &h);
// From the first 528 bytes; nullopt when there are fewer.
std::optional<TContentsHeaderAnsi> DecodeContentsHeaderAnsi(const uint8_t *data, size_t size);

// Overwrites the fields of dst that the 851-byte header has: each text up to
// its first NUL, in the system code page, cut to dst's capacity; numbers and
// the two doubles after the texts copied as they are. Gaps and Reserved4 of
// dst stay as they were (the first 528 bytes of the same member).
void ConvertContentsHeader(const TContentsHeader &src, TContentsHeaderAnsi &dst);

// The header of a "VCN.dat" member's bytes: the 528-byte form when its
// version text is not empty, else the 851-byte form converted. nullopt when
// the bytes are too short for the form they need.
std::optional<TContentsHeaderAnsi> ReadContentsHeaderBytes(const uint8_t *data, size_t size);
