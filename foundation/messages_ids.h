#pragma once
// Window messages of the board window and the WM_COPYDATA path payload shared
// by the main program, the player and the print notifiers.
#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

#include "platform/messages.h"

constexpr UINT WM_MEDIA_TICK = 0x0464;
constexpr UINT WM_PLAYER_CLOSED = 0x0467;
constexpr UINT WM_UNUSED_046B = 0x046B;  // accepted and ignored by the board
constexpr UINT WM_UPDATE_ACCEPTED = 0x046E;
constexpr UINT WM_SERVERLIST_READY = 0x0471;
constexpr UINT WM_DEVICE_PEN1 = 0x0473;
constexpr UINT WM_DEVICE_PEN2 = 0x0474;
constexpr UINT WM_DEVICE_PEN3 = 0x0475;
constexpr UINT WM_DEVICE_PEN4 = 0x0476;
constexpr UINT WM_DEVICE_PEN5 = 0x0477;
constexpr UINT WM_DEVICE_PEN6 = 0x0478;
constexpr UINT WM_DEVICE_PEN7 = 0x0479;
constexpr UINT WM_DEVICE_PEN8 = 0x047A;
constexpr UINT WM_DEVICE_PEN9 = 0x047B;
constexpr UINT WM_DEVICE_PEN0 = 0x047E;
constexpr UINT WM_DEVICE_BUSY_ON = 0x047F;
constexpr UINT WM_DEVICE_BUSY_ON_ALT = 0x0481;
constexpr UINT WM_DEVICE_GESTURE_POINT = 0x0482;
constexpr UINT WM_DEVICE_BUSY_OFF = 0x0483;
constexpr UINT WM_DEVICE_BUSY_OFF_ALT = 0x0485;
constexpr UINT WM_BOARD_WINDOW = 0x07E8;
constexpr UINT WM_DESKMODE_CLOSED = 0x07EA;

// The device pen message of a pointer slot 0..9 (0 when out of range).
constexpr UINT DevicePenMessage(int slot)
{
    return slot == 0 ? WM_DEVICE_PEN0 : (slot >= 1 && slot <= 9 ? WM_DEVICE_PEN1 + UINT(slot - 1) : 0);
}

// Kinds of a WM_COPYDATA path (dwData).
enum TCopyDataKind : uint32_t { cdPlayerOpenFile = 0, cdOpenFile = 1, cdPrintedFile = 2, cdPrintStarted = 3 };

// 512 bytes: a UTF-16LE path of at most 255 characters and a NUL, zero-filled.
struct TCopyDataPath {
    static constexpr int Size = 512;
    static constexpr int MaxChars = 255;
    std::array<uint8_t, Size> Bytes{};

    // The path cut to 255 UTF-16 units (a surrogate pair is never split).
    static TCopyDataPath Encode(const QString &path)
    {
        TCopyDataPath b;
        int n = static_cast<int>(path.size());
        if (n > MaxChars) {
            n = MaxChars;
            if (path.at(n - 1).isHighSurrogate())
                --n;
        }
        for (int i = 0; i < n; ++i) {
            const char16_t c = path.at(i).unicode();
            b.Bytes[2 * size_t(i)] = uint8_t(c & 0xFF);
            b.Bytes[2 * size_t(i) + 1] = uint8_t(c >> 8);
        }
        return b;
    }

    // Reads up to the first NUL, at most 255 characters and never beyond len bytes.
    static QString Decode(const void *data, size_t len)
    {
        if (!data)
            return {};
        const auto *p = static_cast<const uint8_t *>(data);
        const size_t units = std::min<size_t>(len / 2, MaxChars);
        QString s;
        s.reserve(static_cast<qsizetype>(units));
        for (size_t i = 0; i < units; ++i) {
            const char16_t c = char16_t(p[2 * i] | (p[2 * i + 1] << 8));
            if (c == 0)
                break;
            s.append(QChar(c));
        }
        return s;
    }

    // A COPYDATASTRUCT of the given kind that points at this buffer.
    COPYDATASTRUCT Message(TCopyDataKind kind) const
    {
        COPYDATASTRUCT cds;
        cds.dwData = kind;
        cds.cbData = Size;
        cds.lpData = Bytes.data();
        return cds;
    }
};

// A received path payload: the kind and the path, or nothing when the payload
// is not exactly one TCopyDataPath buffer.
struct TReceivedPath {
    uint32_t Kind = 0;
    QString Path;
};
inline std::optional<TReceivedPath> DecodeCopyDataPath(const COPYDATASTRUCT *cds)
{
    if (!cds || cds->cbData != TCopyDataPath::Size || !cds->lpData)
        return std::nullopt;
    return TReceivedPath{static_cast<uint32_t>(cds->dwData), TCopyDataPath::Decode(cds->lpData, cds->cbData)};
}
