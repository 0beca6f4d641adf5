/*
 * Reads zip archives back through libzip and closes them again before returning. Two of the
 * functions share a template walk that hands a callback the open archive, a member's index and its
 * statistics, from which the callback fills a map keyed by name. The third looks one name up
 * directly. An archive that does not open gives an empty result.
 */
#include "tests/common/archive_members.h"

#include <QFile>
#include <zip.h>

namespace testzip {

namespace {

// Runs f on each member's index and statistics, in the directory's order.
template <class F>
void ForEachMember(const QString &path, F f)
{
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!z)
        return;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        // st.name points into the open archive, so f has to copy it before zip_close.
        if (zip_stat_index(z, zip_uint64_t(i), 0, &st) == 0)
            f(z, zip_uint64_t(i), st);
    }
    zip_close(z);
}

}  // namespace

std::map<QString, QByteArray> ArchiveMembers(const QString &path)
{
    std::map<QString, QByteArray> out;
    ForEachMember(path, [&out](zip_t *z, zip_uint64_t i, const zip_stat_t &st) {
        QByteArray data(qsizetype(st.size), 0);
        if (zip_file_t *f = zip_fopen_index(z, i, 0)) {
            zip_fread(f, data.data(), st.size);
            zip_fclose(f);
        }
        out[QString::fromUtf8(st.name)] = data;
    });
    return out;
}

std::map<QString, MemberStat> ArchiveStats(const QString &path)
{
    std::map<QString, MemberStat> out;
    ForEachMember(path, [&out](zip_t *, zip_uint64_t, const zip_stat_t &st) {
        out[QString::fromUtf8(st.name)] = {st.size, st.crc};
    });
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
            // zip_fread returns the count read or -1, so a partial read ends as an empty result
            // too.
            if (zip_fread(f, out.data(), st.size) != zip_int64_t(st.size))
                out.clear();
            zip_fclose(f);
        }
    }
    zip_close(z);
    return out;
}

}  // namespace testzip
