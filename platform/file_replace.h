#pragma once
// Saving a whole file in place: the new contents go to a temp file beside the
// final target and are renamed over it, so a reader never sees half a file and
// a failed save leaves the old one as it was.
#include <QByteArray>
#include <QString>

namespace scrivo {

// Follows a chain of symbolic links from path to where it ends (which need not
// exist yet). False, with error set, for an unreadable link or a loop.
bool FinalTarget(const QString &path, QByteArray &out, QString &error);

// Replaces the file dst (no links followed) with data, keeping its mode; with
// sync the data and the rename reach the disk before it returns. False, with
// error set, when nothing was replaced; no temp file is left behind.
bool WriteReplacing(const QByteArray &dst, const QByteArray &data, bool sync, QString &error);

}  // namespace scrivo
