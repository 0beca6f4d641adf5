/*
 * Decodes a download ticket from raw bytes into four texts. ParseTicket picks the layout by size,
 * and that size check is what keeps the fixed offsets in the field readers within the data.
 * Scrambled fields go from hexadecimal text to bytes, through the running key and then to Unicode,
 * while wide fields are read directly.
 */
#include "player/shell/ticket_file.h"

#include <cctype>

#include "platform/codepage.h"

namespace {

constexpr int FieldCount = 4;
constexpr int ScrambledFieldSize = 256;
constexpr int WideFieldUnits = 255;

// A slot is a length byte followed by its characters: field 1 with length 10 reads bytes 257 to
// 266. ok is cleared on failure and not set otherwise, so one bad field stays noted through the
// caller's loop.
QString ScrambledField(const QByteArray &bytes, int index, bool &ok)
{
    const int off = index * ScrambledFieldSize;
    const int len = std::min(int(quint8(bytes[off])), ScrambledFieldSize - 1);
    const std::optional<QByteArray> plain = UnscrambleTicketField(bytes.mid(off + 1, len), TicketFieldKey);
    if (!plain) {
        ok = false;
        return {};
    }
    return scrivo::cp::FromAnsi(std::string_view(plain->constData(), size_t(plain->size())));
}

QString WideField(const QByteArray &bytes, int index)
{
    const int off = index * WideFieldUnits * 2;
    QString text;
    for (int i = 0; i < WideFieldUnits; ++i) {
        // Units are little-endian: bytes 41 00 in hexadecimal give the letter A.
        const auto unit = char16_t(quint8(bytes[off + 2 * i]) | quint8(bytes[off + 2 * i + 1]) << 8);
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    return text;
}

}  // namespace

TTicketRead ParseTicket(const QByteArray &bytes, TTicket &ticket)
{
    ticket = {};
    const bool scrambled = bytes.size() == ScrambledTicketSize;
    if (!scrambled && bytes.size() != WideTicketSize)
        return TTicketRead::NotATicket;
    // The used flag is the last byte in both layouts, right after the fields.
    if (bytes.back() != 0)
        return TTicketRead::Used;
    QString fields[FieldCount];
    bool ok = true;
    for (int i = 0; i < FieldCount; ++i)
        fields[i] = scrambled ? ScrambledField(bytes, i, ok) : WideField(bytes, i);
    if (!ok)
        return TTicketRead::BadField;
    ticket = {fields[0], fields[1], fields[2], BareFileName(fields[3])};
    return TTicketRead::Ok;
}

// Without a separator cut is -1, so the whole name is kept. Both C:\dir\a.txt and C:a.txt give
// a.txt.
QString BareFileName(const QString &name)
{
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    QString bare = name.mid(cut + 1);
    // A drive part ("C:name") without a separator.
    if (bare.size() >= 2 && bare[1] == QLatin1Char(':') && bare[0].isLetter())
        bare = bare.mid(2);
    return bare;
}

std::optional<QByteArray> HexTextToBytes(const QByteArray &hexText)
{
    QByteArray out(hexText.size() / 2, '\0');
    for (qsizetype i = 0; i < out.size(); ++i) {
        bool ok = false;
        const uint v = hexText.mid(2 * i, 2).toUInt(&ok, 16);
        // toUInt ignores surrounding space and would accept " 5", so both characters are checked
        // as digits too.
        if (!ok || !std::isxdigit(static_cast<unsigned char>(hexText[2 * i]))
            || !std::isxdigit(static_cast<unsigned char>(hexText[2 * i + 1])))
            return std::nullopt;
        out[i] = static_cast<char>(v);
    }
    return out;
}

std::optional<QByteArray> UnscrambleTicketField(const QByteArray &hexText, quint16 key)
{
    std::optional<QByteArray> bytes = HexTextToBytes(hexText);
    if (!bytes)
        return std::nullopt;
    quint16 k = key;
    for (char &ch : *bytes) {
        // The scrambled byte is saved because ch is overwritten before the key takes it in. With
        // key 0x1234, byte 0x53 becomes 0x53 ^ 0x12 = 0x41 and the next key is 0xB4E0, cut to 16
        // bits.
        const auto c = static_cast<quint8>(ch);
        ch = static_cast<char>(c ^ (k >> 8));
        k = static_cast<quint16>((c + k) * TicketFieldC1 + TicketFieldC2);
    }
    return bytes;
}
