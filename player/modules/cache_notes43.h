#pragma once
// The thumbnails a contents brings (CacheNotes.inx): usable only when every
// line names a file of CacheDir.
#include <QString>
#include <QStringList>

namespace player {

// lines as thumbnails: every line a plain name of a regular file (links
// followed) in cacheDir, else none at all (the thumbnails are then drawn
// afresh).
QStringList UsableCacheNotes(const QStringList &lines, const QString &cacheDir);

}  // namespace player
