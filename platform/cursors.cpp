#include "platform/cursors.h"

#include <map>
#include <mutex>

namespace scrivo::cursors {
namespace {
std::mutex g_mutex;
std::map<int, QCursor> &Table()
{
    // Never destroyed: at exit the GUI the cursors belong to may be gone.
    static auto *table = new std::map<int, QCursor>;
    return *table;
}
} // namespace

QCursor FromPixmap(const QPixmap &picture)
{
    if (picture.isNull())
        return QCursor(Qt::ArrowCursor);
    return QCursor(picture, picture.width() / 2, picture.height() / 2);
}

void Register(int index, const QCursor &cursor)
{
    std::lock_guard lock(g_mutex);
    Table()[index] = cursor;
}

bool IsRegistered(int index)
{
    std::lock_guard lock(g_mutex);
    return Table().count(index) != 0;
}

QCursor Get(int index)
{
    std::lock_guard lock(g_mutex);
    const auto it = Table().find(index);
    return it == Table().end() ? QCursor(Qt::ArrowCursor) : it->second;
}

} // namespace scrivo::cursors
