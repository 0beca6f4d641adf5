/*
 * Reads zip archives back through libzip, opened read-only and closed again before returning. One
 * function walks the entries by index and collects them in a map, the other looks up a single
 * name. Both give an empty result when the archive does not open.
 */
#include "tests/canvas/archive_members.h"

#include <QFile>
#include <zip.h>

namespace canvastest {

std::map<QString, QByteArray> ArchiveMembers(const QString &path)
{
    std::map<QString, QByteArray> out;
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!z)
        return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        QByteArray data(qsizetype(st.size), 0);
        if (zip_file_t *f = zip_fopen_index(z, zip_uint64_t(i), 0)) {
            zip_fread(f, data.data(), st.size);
            zip_fclose(f);
        }
        out[QString::fromUtf8(st.name)] = data;
    }
    zip_close(z);
    return out;
}

QByteArray ArchiveMember(const QString &path, const char *name)
{
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!z)
        return {};
    QByteArray out;
    zip_stat_t st;
    if (zip_stat(z, name, 0, &st) == 0) {
        if (zip_file_t *f = zip_fopen(z, name, 0)) {
            out.resize(qsizetype(st.size));
            // zip_fread returns the number of bytes read, or -1 on failure; anything but the full
            // size empties the buffer, so partial data is not returned.
            if (zip_fread(f, out.data(), st.size) != zip_int64_t(st.size))
                out.clear();
            zip_fclose(f);
        }
    }
    zip_close(z);
    return out;
}

}  // namespace canvastest
