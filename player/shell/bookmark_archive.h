#pragma once
// Writing a few small members into an existing contents archive without
// risking it: the archive is copied beside itself, the copy changed and
// renamed over the original (links followed, mode kept). On any failure the
// archive stays byte-identical and no temp file is left.
#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

namespace player {

using TArchiveMember = std::pair<QString, QByteArray>;  // plain name at the root, data

// True when path names a regular file (after links) that its mode lets be
// written, in a folder that may be written too.
bool ArchiveIsWritable(const QString &path);

// Adds each member at the archive's root, replacing a member of that name;
// every other member is kept as stored. False, with error set, when nothing
// was changed.
bool ReplaceArchiveMembers(const QString &path, const std::vector<TArchiveMember> &members, QString &error);

}  // namespace player
