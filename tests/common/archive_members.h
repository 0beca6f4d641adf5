#pragma once
// The members of a saved zip archive, read back with libzip.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>

namespace testzip {

// Every member by name with its bytes; empty when the archive does not open.
std::map<QString, QByteArray> ArchiveMembers(const QString &path);

// The size and CRC of every member by name.
struct MemberStat {
    uint64_t Size = 0;
    uint32_t Crc = 0;
    bool operator==(const MemberStat &) const = default;
};
std::map<QString, MemberStat> ArchiveStats(const QString &path);

// The bytes of one member, empty when it is missing or cannot be read whole.
QByteArray ArchiveMember(const QString &path, const char *name);

}  // namespace testzip
