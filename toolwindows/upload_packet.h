#pragma once
// The upload protocol's packet: 515 bytes, the same layout both ways.
//   offset 0, 1 byte:    Command, unsigned
//   offset 1, 4 bytes:   Value, signed, little-endian
//   offset 5, 510 bytes: Text, 255 UTF-16LE units, NUL-terminated and
//                        NUL-padded; a received text ends at the first NUL or
//                        after 255 units
// Fields inside Text are joined by ";" without escaping. Pure functions.
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace scrivo::upload {

constexpr int PacketSize = 515;
constexpr int TextOffset = 5;
constexpr int TextUnits = 255;
constexpr int MaxSentUnits = 254;  // a NUL always follows a sent text

enum TUploadCommand : uint8_t {
    ucLogin = 3,
    ucLoginAccepted = 4,
    ucLoginRefused = 5,
    ucCategories = 6,
    ucCategoryItem = 7,
    ucUpload = 8,
    ucFileData = 10,
    ucUploadDone = 11,
};

struct TUploadPacket {
    uint8_t Command = 0;
    int32_t Value = 0;
    QString Text;
};

// The 515 bytes of a packet: zero-filled, then the fields. Text is cut to
// its first 254 units (one fewer when that would split a surrogate pair).
QByteArray EncodePacket(uint8_t command, int32_t value, const QString &text);
// Reads one packet from exactly PacketSize bytes at data.
TUploadPacket DecodePacket(const char *data);

}  // namespace scrivo::upload
