/*
 * Finds the compiled-in PNG pictures by lower-case name and loads them. The lookups share one
 * index, built on first use by TheIndex, which calls InitResources before listing the folder
 * because unregistered resources would not show up in it.
 */
#include "platform/resources.h"

#include "platform/trace.h"

#include <QDir>
#include <QHash>

#include <mutex>

// Registers the pictures compiled into scrivo_resources; referencing them
// also keeps that object in the link.
static void InitPictures() { Q_INIT_RESOURCE(scrivo_pictures); }

namespace scrivo::res {
namespace {

const QString kRoot = QStringLiteral(":/pictures/");

struct Index {
    QHash<QString, QString> paths;  // lower-case name -> resource path
    QStringList names;
};

const Index &TheIndex()
{
    // Built once, even when several threads ask first, and constant afterwards, so reading it
    // needs no lock.
    static const Index index = [] {
        InitResources();
        Index ix;
        const QStringList files = QDir(kRoot).entryList(QStringList{QStringLiteral("*.png")}, QDir::Files, QDir::Name);
        for (const QString &f : files) {
            // Cuts ".png" and lowers the case: "Pen.png" is found as "pen", while its path keeps
            // the file's own spelling, since resource paths are case-sensitive.
            const QString name = f.chopped(4).toLower();
            ix.paths.insert(name, kRoot + f);
            ix.names << name;
        }
        return ix;
    }();
    return index;
}

QString PathOf(const QString &name) { return TheIndex().paths.value(name.toLower()); }

}  // namespace

void InitResources()
{
    static std::once_flag once;
    std::call_once(once, [] { InitPictures(); });
}

QImage LoadPng(const QString &name)
{
    const QString path = PathOf(name);
    QImage img;
    if (path.isEmpty() || !img.load(path, "PNG"))
        Trace("resources", "no picture " + name);
    return img;
}

QPixmap LoadPixmap(const QString &name) { return QPixmap::fromImage(LoadPng(name)); }

bool HasPicture(const QString &name) { return !PathOf(name).isEmpty(); }

QStringList PictureNames() { return TheIndex().names; }

}  // namespace scrivo::res
