#pragma once
// The members of a saved zip archive, read back with libzip.
#include <QByteArray>
#include <QString>
#include <map>

namespace canvastest {

// Every member by name with its bytes; empty when the archive does not open.
std::map<QString, QByteArray> ArchiveMembers(const QString &path);

// The bytes of one member, empty when it is missing or cannot be read whole.
QByteArray ArchiveMember(const QString &path, const char *name);

}  // namespace canvastest
