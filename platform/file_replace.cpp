/*
 * Finds the real file behind a path and replaces its contents by way of a temp file.
 * WriteReplacing sets the mode, writes, optionally syncs, closes and only then renames, so a
 * failure up to the rename leaves the target untouched. Its rename would replace a symbolic link
 * itself, so a path that may be a link goes through FinalTarget first.
 */
#include "platform/file_replace.h"

#include "platform/handles.h"

#include <QFile>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace scrivo {
namespace {

constexpr int kMaxLinkHops = 40;

QString ErrnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

// "/a/b" gives "/a", "/a" gives "/", and a bare "a" gives ".".
QByteArray FolderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

// Creates a fresh temp file beside dst; an invalid descriptor on failure.
TFd OpenTempBeside(const QByteArray &dst, QByteArray &tmp, QString &error)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        // The temp file shares dst's folder because rename cannot cross file systems.
        tmp = dst + ".tmp" + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        // O_EXCL refuses a name that already exists, so no other file is overwritten; that case
        // alone is retried under a new random name.
        TFd fd(::open(tmp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (fd)
            return fd;
        if (errno != EEXIST)
            break;
    }
    error = QStringLiteral("cannot create a file in %1: %2").arg(QFile::decodeName(FolderOf(dst)), ErrnoText());
    return TFd();
}

bool WriteFully(int fd, const QByteArray &data)
{
    for (qsizetype done = 0; done < data.size();) {
        const ssize_t n = ::write(fd, data.constData() + done, static_cast<size_t>(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes counts as failure, since retrying it could loop forever.
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

}  // namespace

bool FinalTarget(const QString &path, QByteArray &out, QString &error)
{
    QByteArray cur = QFile::encodeName(path);
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat st {};
        // A path that lstat cannot examine also ends the chain, which lets a new file be saved.
        // With 40 rounds, 39 links in a row still resolve and 40 do not.
        if (::lstat(cur.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            out = cur;
            return true;
        }
        char buf[PATH_MAX];
        const ssize_t n = ::readlink(cur.constData(), buf, sizeof buf);
        // readlink cuts a long target without notice, so a completely full buffer is treated as an
        // error.
        if (n <= 0 || n >= static_cast<ssize_t>(sizeof buf)) {
            error = QStringLiteral("cannot read the link %1").arg(QFile::decodeName(cur));
            return false;
        }
        QByteArray next(buf, n);
        // A relative target counts from the link's own folder: "/a/b" pointing to "c" becomes
        // "/a/c".
        if (!next.startsWith('/'))
            next = FolderOf(cur) + '/' + next;
        cur = next;
    }
    error = QStringLiteral("too many links from %1").arg(path);
    return false;
}

bool WriteReplacing(const QByteArray &dst, const QByteArray &data, bool sync, QString &error)
{
    struct stat old {};
    const bool existed = ::stat(dst.constData(), &old) == 0;
    QByteArray tmp;
    TFd fd = OpenTempBeside(dst, tmp, error);
    if (!fd)
        return false;
    // fchmod ignores the umask, so an existing file's permission bits carry over exactly; a new
    // file keeps 0666 less the umask.
    bool ok = (!existed || ::fchmod(fd.Get(), old.st_mode & 07777) == 0) && WriteFully(fd.Get(), data);
    if (ok && sync)
        ok = ::fsync(fd.Get()) == 0;
    // close stands before ok so that it runs after a failed write too; Release keeps fd's
    // destructor from closing the number again.
    ok = ::close(fd.Release()) == 0 && ok;  // a failed close fails the save
    if (!ok)
        error = QStringLiteral("cannot write %1: %2").arg(QFile::decodeName(tmp), ErrnoText());
    if (ok && ::rename(tmp.constData(), dst.constData()) != 0) {
        error = QStringLiteral("cannot replace %1: %2").arg(QFile::decodeName(dst), ErrnoText());
        ok = false;
    }
    if (!ok) {
        ::unlink(tmp.constData());
        return false;
    }
    // The rename is recorded in the folder, which needs its own fsync. dst is already replaced
    // here, so a failure does not change the result.
    if (sync) {
        const TFd dir(::open(FolderOf(dst).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (dir)
            ::fsync(dir.Get());
    }
    return true;
}

}  // namespace scrivo
