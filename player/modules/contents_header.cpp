/*
 * Reads and writes the 528-byte contents header and fills it from the wide one. Reading tries the
 * short layout first and uses its version text to decide whether the bytes must be decoded again
 * as the wide layout and converted.
 */
#include "player/modules/contents_header.h"

#include <QString>

#include "platform/codepage.h"

std::vector<uint8_t> EncodeContentsHeaderAnsi(const TContentsHeaderAnsi &h)
{
    // Starts zeroed, so bytes the encoder leaves alone are 0.
    std::vector<uint8_t> out(size_t(TContentsHeaderAnsi::RecordSize), 0);
    recio::EncodeRecord(h, out.data());
    return out;
}

std::optional<TContentsHeaderAnsi> DecodeContentsHeaderAnsi(const uint8_t *data, size_t size)
{
    if (!data || size < size_t(TContentsHeaderAnsi::RecordSize))
        return std::nullopt;
    return recio::DecodeRecord<TContentsHeaderAnsi>(data);
}

namespace {
// The capacity counts bytes after conversion, not characters: 30 characters of two bytes each make
// 60 bytes, and a capacity of 50 keeps the first 25.
template <size_t N>
std::string AnsiText(const std::array<char16_t, N> &field, size_t capacity)
{
    const std::u16string wide = WideText(field);
    std::string text = scrivo::cp::ToAnsi(QString::fromUtf16(wide.data(), qsizetype(wide.size())));
    if (text.size() > capacity)
        text.resize(capacity);
    return text;
}
}  // namespace

void ConvertContentsHeader(const TContentsHeader &src, TContentsHeaderAnsi &dst)
{
    dst.MediaKind = src.MediaKind;
    dst.Title = AnsiText(src.Title, 50);
    dst.Reserved1 = AnsiText(src.Reserved1, 20);
    dst.SaveTime = src.SaveTime;
    dst.Reserved2 = src.Reserved2;
    dst.Reserved3 = AnsiText(src.Reserved3, 50);
    dst.Duration = src.Duration;
    dst.Version = AnsiText(src.Version, 20);
    dst.VideoWidth = src.VideoWidth;
    dst.VideoHeight = src.VideoHeight;
    dst.CanvasWidth = src.BoardWidth;
    dst.CanvasHeight = src.BoardHeight;
    dst.NoteColor = src.NoteColor;
    dst.LogoFile = AnsiText(src.LogoFile, 255);
    dst.LogoTrans = src.LogoTrans;
    dst.LogoPos = src.LogoPos;
    dst.StartNote = src.StartNote;
    dst.FirstEventIndex = src.FirstEventIndex;
}

std::optional<TContentsHeaderAnsi> ReadContentsHeaderBytes(const uint8_t *data, size_t size)
{
    std::optional<TContentsHeaderAnsi> h = DecodeContentsHeaderAnsi(data, size);
    // Also returns the nullopt of too short input.
    if (!h || !h->Version.empty())
        return h;
    // 600 bytes with an empty version are enough for the first decoding but not for this one, so
    // the result is nullopt.
    const std::optional<TContentsHeader> wide = DecodeContentsHeader(data, size);
    if (!wide)
        return std::nullopt;
    ConvertContentsHeader(*wide, *h);
    return h;
}
