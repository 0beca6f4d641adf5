/*
 * Keeps numbered cursors in one map that is created on first use. Every access to the map holds
 * the mutex, including the clean-up that runs when the application object is destroyed.
 */
#include "platform/cursors.h"

#include <QCoreApplication>

#include <map>
#include <mutex>

namespace scrivo::cursors {
namespace {
std::mutex g_mutex;
// Emptied when the application object goes, while the GUI the cursors
// belong to still exists.
std::map<int, QCursor> &Table()
{
    static std::map<int, QCursor> table;
    // A static initialiser runs once, so the clean-up is hooked in a single time however often
    // Table is called.
    static const bool hooked = [] {
        qAddPostRoutine([] {
            std::lock_guard lock(g_mutex);
            table.clear();
        });
        return true;
    }();
    (void)hooked;
    return table;
}
}  // namespace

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
    // Held until the returned copy is made, so a Register on another thread cannot change the
    // entry midway.
    std::lock_guard lock(g_mutex);
    const auto it = Table().find(index);
    return it == Table().end() ? QCursor(Qt::ArrowCursor) : it->second;
}

}  // namespace scrivo::cursors
