#include "player/shell/bookmark_archive.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/file_replace.h"

namespace player {

namespace {

// Write permission by the mode bits and by the system (a root user ignores
// the bits, a read-only mount does not).
bool ModeWritable(const QByteArray &path, struct stat &st)
{
    if (::stat(path.constData(), &st) != 0)
        return false;
    return (st.st_mode & 0222) != 0 && ::access(path.constData(), W_OK) == 0;
}

QByteArray FolderOf(const QByteArray &file)
{
    const int slash = file.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : file.left(slash);
}

QString Errno(const char *what) { return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno))); }

bool CopyInto(int from, int to)
{
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(from, buf, sizeof buf);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(to, buf + done, size_t(n - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            done += w;
        }
    }
}

bool ValidMemberName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

}  // namespace

bool ArchiveIsWritable(const QString &path)
{
    QByteArray target;
    QString error;
    if (path.isEmpty() || !scrivo::FinalTarget(QFile::encodeName(path), target, error))
        return false;
    struct stat st {};
    struct stat dst {};
    return ModeWritable(target, st) && S_ISREG(st.st_mode) && ModeWritable(FolderOf(target), dst);
}

bool ReplaceArchiveMembers(const QString &path, const std::vector<TArchiveMember> &members, QString &error)
{
    QByteArray target;
    if (!scrivo::FinalTarget(QFile::encodeName(path), target, error))
        return false;
    if (!ArchiveIsWritable(path)) {
        error = QStringLiteral("The archive or its folder is read-only.");
        return false;
    }
    for (const TArchiveMember &m : members)
        if (!ValidMemberName(m.first)) {
            error = QStringLiteral("Not a plain member name: %1").arg(m.first);
            return false;
        }
    struct stat st {};
    if (::stat(target.constData(), &st) != 0) {
        error = Errno("stat");
        return false;
    }

    // The copy beside the archive.
    QByteArray temp = target + ".XXXXXX";
    const int out = ::mkstemp(temp.data());
    if (out < 0) {
        error = Errno("temp file");
        return false;
    }
    auto fail = [&](const QString &why) {
        ::unlink(temp.constData());
        error = why;
        return false;
    };
    const int in = ::open(target.constData(), O_RDONLY | O_CLOEXEC);
    const bool copied = in >= 0 && CopyInto(in, out);
    const QString copyError = Errno("copy");
    if (in >= 0)
        ::close(in);
    if (::close(out) != 0 || !copied)
        return fail(copyError);

    int zerr = 0;
    zip_t *z = zip_open(temp.constData(), ZIP_CHECKCONS, &zerr);
    if (!z) {
        zip_error_t e;
        zip_error_init_with_code(&e, zerr);
        const QString why = QString::fromLocal8Bit(zip_error_strerror(&e));
        zip_error_fini(&e);
        return fail(why);
    }
    for (const TArchiveMember &m : members) {
        // libzip reads the buffers at zip_close: they live in members until then.
        zip_source_t *src = zip_source_buffer(z, m.second.constData(), zip_uint64_t(m.second.size()), 0);
        if (!src || zip_file_add(z, m.first.toUtf8().constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            if (src)
                zip_source_free(src);
            const QString why = QString::fromLocal8Bit(zip_strerror(z));
            zip_discard(z);
            return fail(why);
        }
    }
    if (zip_close(z) != 0) {
        const QString why = QString::fromLocal8Bit(zip_strerror(z));
        zip_discard(z);
        return fail(why);
    }
    if (::chmod(temp.constData(), st.st_mode & 07777) != 0)
        return fail(Errno("chmod"));
    if (::rename(temp.constData(), target.constData()) != 0)
        return fail(Errno("rename"));
    return true;
}

}  // namespace player
