#pragma once
// Download tickets (".vcx"): a small fixed-size record naming a contents file
// to download and the address of its media. Two layouts, told apart by the
// file's size: 1025 bytes (four short strings of 255 holding scrambled
// hexadecimal text, at 0, 256, 512 and 768; a used flag at 1024) and 2041
// bytes (four UTF-16 texts of 255 units at 0, 510, 1020 and 1530, each up to
// its first NUL; a used flag at 2040). Any other size is not a ticket.
// Pure functions over bytes; safe on any input.
#include <QByteArray>
#include <QString>

#include <optional>

struct TTicket {
    QString Title;
    QString MediaURL;
    QString ContentsURL;
    QString ContentsName;  // reduced to its bare file name
};

enum class TTicketRead {
    Ok,
    Used,        // the used flag is set: not to be opened
    NotATicket,  // neither layout's size
    BadField,    // a scrambled field is not hexadecimal text
};

inline constexpr int ScrambledTicketSize = 1025;
inline constexpr int WideTicketSize = 2041;

// Reads a ticket's bytes into ticket (left empty unless Ok).
TTicketRead ParseTicket(const QByteArray &bytes, TTicket &ticket);

// The last part of a name after any drive, folder or parent-folder part
// ('/' and '\\' both separate); may be empty, "." or "..".
QString BareFileName(const QString &name);

// Bytes of a hexadecimal text (either case), one per pair; an odd last
// character is ignored. nullopt when a pair is not hexadecimal.
std::optional<QByteArray> HexTextToBytes(const QByteArray &hexText);
// Unscrambles a ticket field: each byte is XORed with the high byte of a
// running 16-bit key that then takes in the scrambled byte. The ticket
// writer uses the same start key and constants.
inline constexpr quint16 TicketFieldKey = 0x5C3A;
inline constexpr quint16 TicketFieldC1 = 0x3B1D;
inline constexpr quint16 TicketFieldC2 = 0x7E95;
std::optional<QByteArray> UnscrambleTicketField(const QByteArray &hexText, quint16 key);

