/*
 * Passes a list of names on whole or not at all.
 */
#include "player/modules/cache_notes43.h"

#include <QFileInfo>

#include "platform/paths.h"

namespace player {

QStringList UsableCacheNotes(const QStringList &lines, const QString &cacheDir)
{
    // cacheDir must end in a slash, as the name is appended directly.
    for (const QString &name : lines)
        if (!scrivo::paths::IsPlainName(name) || !QFileInfo(cacheDir + name).isFile())
            return {};
    return lines;
}

}  // namespace player
