/*
 * Turns a command, a number and a text into the fixed-size upload packet and back, with explicit
 * little-endian access so that the bytes do not depend on the host.
 */
#include "toolwindows/upload_packet.h"

#include <QtEndian>

namespace scrivo::upload {

QByteArray EncodePacket(uint8_t command, int32_t value, const QString &text)
{
    QByteArray bytes(PacketSize, '\0');
    bytes[0] = char(command);
    qToLittleEndian<int32_t>(value, bytes.data() + 1);
    // A text of 300 units is cut to 254; if the last of these is a high surrogate, its partner is
    // lost, so 253 are sent.
    qsizetype units = std::min<qsizetype>(text.size(), MaxSentUnits);
    if (units > 0 && units < text.size() && text.at(units - 1).isHighSurrogate())
        --units;
    char *out = bytes.data() + TextOffset;
    for (qsizetype i = 0; i < units; ++i)
        qToLittleEndian<uint16_t>(text.at(i).unicode(), out + 2 * i);
    return bytes;
}

TUploadPacket DecodePacket(const char *data)
{
    TUploadPacket p;
    p.Command = uint8_t(data[0]);
    p.Value = qFromLittleEndian<int32_t>(data + 1);
    const char *in = data + TextOffset;
    for (int i = 0; i < TextUnits; ++i) {
        const auto unit = qFromLittleEndian<uint16_t>(in + 2 * i);
        if (unit == 0)
            break;
        p.Text.append(QChar(unit));
    }
    return p;
}

}  // namespace scrivo::upload
