/*
 * Replaces members of a contents archive by working on a copy in the same folder.
 * ReplaceArchiveMembers resolves links, checks permissions and names, copies the bytes to a temp
 * file, lets libzip change that copy and renames it over the target. The order matters: the
 * original is only read until the rename, so an earlier failure leaves it as it was. Two small
 * owner types discard the open zip and remove the temp file on the early returns.
 */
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
#include <memory>

#include "platform/file_replace.h"
#include "platform/handles.h"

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

// The part before the last slash, with two edge cases: "/a.zip" gives "/" and "a.zip" gives ".",
// since stat cannot take an empty path.
QByteArray FolderOf(const QByteArray &file)
{
    const int slash = file.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : file.left(slash);
}

// Must run straight after the failing call, before another one can change errno.
QString Errno(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

// Copies from the current offsets to the end of the file in steps of up to 64 KiB; a call
// interrupted by a signal is repeated.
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
        // write may take less than it is offered: with 65536 bytes read and 40000 written, the
        // next round offers the remaining 25536 from buf + 40000.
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
    // The folder counts as well, because the new archive is created in it and renamed there;
    // permission on the file alone would not allow that.
    return ModeWritable(target, st) && S_ISREG(st.st_mode) && ModeWritable(FolderOf(target), dst);
}

namespace {

// zip_discard drops the handle without writing its changes, so leaving AddMembers early does not
// touch the file.
struct TZipDiscard {
    void operator()(zip_t *z) const { zip_discard(z); }
};
using TZipHandle = std::unique_ptr<zip_t, TZipDiscard>;

// A temp file beside the archive, removed unless it was renamed into place.
class TTempBeside {
public:
    explicit TTempBeside(const QByteArray &target) : path_(target + ".XXXXXX")
    {
        // mkstemp overwrites the six X in path_ with the letters it chose, so path_ holds the real
        // name from here on.
        fd_.Reset(::mkstemp(path_.data()));
        made_ = fd_.Valid();
    }
    ~TTempBeside()
    {
        if (made_ && !done_)
            ::unlink(path_.constData());
    }
    TTempBeside(const TTempBeside &) = delete;
    TTempBeside &operator=(const TTempBeside &) = delete;
    bool Made() const { return made_; }
    int Fd() const { return fd_.Get(); }
    // Release gives the descriptor up, so it is closed once, here, where the result can still be
    // checked.
    bool Close() { return ::close(fd_.Release()) == 0; }
    const char *Path() const { return path_.constData(); }
    void Done() { done_ = true; }

private:
    QByteArray path_;
    scrivo::TFd fd_;
    // Kept apart from fd_, which is empty after Close while the file still has to be removed.
    bool made_ = false;
    bool done_ = false;
};

QString ZipText(zip_t *z) { return QString::fromLocal8Bit(zip_strerror(z)); }

QString OpenErrorText(int code)
{
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    QString text = QString::fromLocal8Bit(zip_error_strerror(&e));
    zip_error_fini(&e);
    return text;
}

// Adds the members to the archive at path (a private copy) and writes it.
bool AddMembers(const char *path, const std::vector<TArchiveMember> &members, QString &error)
{
    int code = 0;
    // ZIP_CHECKCONS makes libzip refuse an archive whose directory and entries disagree, before
    // anything is added to it.
    TZipHandle z(zip_open(path, ZIP_CHECKCONS, &code));
    if (!z) {
        error = OpenErrorText(code);
        return false;
    }
    for (const TArchiveMember &m : members) {
        // libzip reads the buffers at zip_close; members outlives it.
        zip_source_t *src = zip_source_buffer(z.get(), m.second.constData(), zip_uint64_t(m.second.size()), 0);
        if (!src) {
            error = ZipText(z.get());
            return false;
        }
        if (zip_file_add(z.get(), m.first.toUtf8().constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            // The archive takes over src only when zip_file_add succeeds; after a failure it must
            // be freed here.
            zip_source_free(src);
            error = ZipText(z.get());
            return false;
        }
    }
    // zip_close frees the handle only on success. After a failure z still owns it and discards it
    // on return.
    if (zip_close(z.get()) != 0) {
        error = ZipText(z.get());
        return false;
    }
    (void)z.release();  // closed
    return true;
}

}  // namespace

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
    TTempBeside temp(target);
    if (!temp.Made()) {
        error = Errno("temp file");
        return false;
    }
    const scrivo::TFd in(::open(target.constData(), O_RDONLY | O_CLOEXEC));
    // The copy is closed before libzip opens it by name, and a failing close counts as a failed
    // copy.
    if (!in || !CopyInto(in.Get(), temp.Fd()) || !temp.Close()) {
        error = Errno("copy");
        return false;
    }
    if (!AddMembers(temp.Path(), members, error))
        return false;
    // mkstemp creates files with mode 0600, so the old mode is put back before the rename: 0100644
    // & 07777 gives 0644. The rename swaps the name in one step, so a reader opens either the old
    // archive or the new one.
    if (::chmod(temp.Path(), st.st_mode & 07777) != 0 || ::rename(temp.Path(), target.constData()) != 0) {
        error = Errno("replace");
        return false;
    }
    // The temp name is gone after the rename, so the destructor must not unlink it.
    temp.Done();
    return true;
}

}  // namespace player
