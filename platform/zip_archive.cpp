/*
 * Packs a folder's files into an archive and unpacks archives, with libzip doing the format work.
 * Writing lists the files, lets libzip build a temp archive, syncs it and renames it over the
 * target. Reading goes through one routine that opens the archive, checks its entire directory,
 * copies the chosen members to temp files and only then renames them. Failures travel as a false
 * result plus an error text, while small owner types close handles and delete temp files on early
 * returns. Both directions announce a byte total first, then increments, then the end of the
 * batch.
 */
#include "platform/zip_archive.h"

#include "platform/file_replace.h"
#include "platform/handles.h"
#include "platform/trace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace scrivo::zip {
namespace {

// Discarding drops the archive without writing it, so an early return while building leaves
// nothing committed.
struct TZipDiscard {
    void operator()(zip_t *z) const { zip_discard(z); }
};
using TZipHandle = std::unique_ptr<zip_t, TZipDiscard>;

struct TZipFileClose {
    void operator()(zip_file_t *f) const { zip_fclose(f); }
};
using TZipFileHandle = std::unique_ptr<zip_file_t, TZipFileClose>;

QString ErrnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }
QString ZipText(zip_t *z) { return QString::fromLocal8Bit(zip_error_strerror(zip_get_error(z))); }
QString Name(const std::string &bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); }

// An empty std::function throws when called, and ExtractMember passes one, so progress calls go
// through this test.
void Report(const TZipProgress &progress, TZipProgressKind kind, int64_t bytes)
{
    if (progress)
        progress(kind, bytes);
}

// Ends the batch on every way out of a zip or extraction.
struct TBatchEnd {
    // A reference, not a copy: the callback must outlive this object. Declared first in its
    // function, it is destroyed last, so the end is reported after the other locals have cleaned
    // up.
    const TZipProgress &Progress;
    ~TBatchEnd() { Report(Progress, TZipProgressKind::EndOfBatch, 0); }
};

// A random 64-bit number in base 36: at most 13 digits and lower-case letters, so it can stand in
// a file name.
QByteArray RandomSuffix() { return QByteArray::number(QRandomGenerator::global()->generate64(), 36); }

// ---- writing ----

struct TFolderFile {
    QByteArray Path;
    QByteArray Name;
    int64_t Size = 0;
};

// Appends to files and restarts total from zero. Paths and names are kept as encoded bytes, the
// form libzip and the system calls take. Empty files count as files, so a folder of only those
// succeeds with a total of 0.
bool ListFolderFiles(const QString &folder, std::vector<TFolderFile> &files, int64_t &total, QString &error)
{
    const QDir dir(folder);
    if (!dir.exists()) {
        error = QStringLiteral("The folder %1 does not exist.").arg(folder);
        return false;
    }
    total = 0;
    const QFileInfoList list = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo &fi : list) {
        files.push_back({QFile::encodeName(fi.absoluteFilePath()), QFile::encodeName(fi.fileName()), fi.size()});
        total += fi.size();
    }
    if (files.empty()) {
        error = QStringLiteral("The folder %1 holds no file to archive.").arg(folder);
        return false;
    }
    return true;
}

// Turns libzip's fractions into byte increments. Reported is the sum handed out so far and only
// grows.
struct TZipState {
    const TZipProgress *Progress = nullptr;
    int64_t Total = 0;
    int64_t Reported = 0;
    void Advance(double fraction)
    {
        // With Total 1000, a fraction of 0.25 gives 250 and reports 250; a following 0.2504 rounds
        // to 250 again and reports nothing.
        const int64_t done = std::llround(fraction * double(Total));
        if (done > Reported) {
            Report(*Progress, TZipProgressKind::ProgressUpdate, done - Reported);
            Reported = done;
        }
    }
};

void ZipProgressCallback(zip_t *, double fraction, void *state) { static_cast<TZipState *>(state)->Advance(fraction); }

// Pictures that are compressed already are stored as they are; everything
// else is deflated at the fastest level (the large record and XML members
// shrink almost as much as at the default level, several times faster).
zip_int32_t CompressionOf(const QByteArray &name)
{
    // Lower-casing makes the test ignore case: "Photo.JPG" is stored, "notes.xml" is deflated.
    const QByteArray lower = name.toLower();
    for (const char *ext : {".jpg", ".jpeg", ".png", ".gif", ".wma", ".wmv"})
        if (lower.endsWith(ext))
            return ZIP_CM_STORE;
    return ZIP_CM_DEFLATE;
}

// Only registers the files: libzip reads and compresses them in zip_close, so they must still
// exist then.
bool AddFiles(zip_t *z, const std::vector<TFolderFile> &files, QString &error)
{
    for (const TFolderFile &f : files) {
        zip_source_t *src = zip_source_file(z, f.Path.constData(), 0, -1);
        const zip_int64_t index = src ? zip_file_add(z, f.Name.constData(), src, ZIP_FL_ENC_GUESS) : -1;
        if (index < 0) {
            // The archive owns the source only once zip_file_add succeeds; before that a failed
            // add leaves it to be freed here.
            if (src)
                zip_source_free(src);
            error = QStringLiteral("Cannot add %1 to the archive: %2").arg(QFile::decodeName(f.Name), ZipText(z));
            return false;
        }
        const zip_int32_t method = CompressionOf(f.Name);
        if (zip_set_file_compression(z, zip_uint64_t(index), method, method == ZIP_CM_DEFLATE ? 1 : 0) < 0) {
            error = QStringLiteral("Cannot add %1 to the archive: %2").arg(QFile::decodeName(f.Name), ZipText(z));
            return false;
        }
    }
    return true;
}

// Builds the archive at tmp (which must not exist yet).
bool WriteArchive(const QByteArray &tmp, const std::vector<TFolderFile> &files, TZipState &state, QString &error)
{
    // Without a zip_t there is no error object to ask, so the text is built from the code zip_open
    // returned.
    int code = 0;
    TZipHandle z(zip_open(tmp.constData(), ZIP_CREATE | ZIP_EXCL, &code));
    if (!z) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, code);
        error = QStringLiteral("Cannot create %1: %2").arg(QFile::decodeName(tmp), zip_error_strerror(&ze));
        zip_error_fini(&ze);
        return false;
    }
    if (!AddFiles(z.get(), files, error))
        return false;
    // The step of 0.001 keeps libzip to roughly a thousand calls however large the archive is.
    // state is passed by pointer and must live until zip_close returns.
    zip_register_progress_callback_with_state(z.get(), 0.001, ZipProgressCallback, nullptr, &state);
    // The real work happens here. On success zip_close frees the zip_t, so the handle must release
    // it or the deleter would discard freed memory; on failure the zip_t is still valid, which is
    // why its error can be read.
    if (zip_close(z.get()) != 0) {
        error = QStringLiteral("Cannot write the archive %1: %2").arg(QFile::decodeName(tmp), ZipText(z.get()));
        return false;  // z discards, removing libzip's own temp file
    }
    (void)z.release();
    // Reports whatever rounding left over, so the increments add up to Total.
    state.Advance(1.0);
    return true;
}

// fsync works on the file, not on the descriptor that wrote it, so a fresh read-only one will do
// after libzip has closed its own.
bool SyncFile(const QByteArray &path)
{
    const TFd fd(::open(path.constData(), O_RDONLY | O_CLOEXEC));
    return fd && ::fsync(fd.Get()) == 0;
}

// "/a/b.zip" gives "/a", "/b.zip" gives "/", and a bare "b.zip" gives ".".
QByteArray FolderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

}  // namespace

bool ZipFolder(const QString &folder, const QString &targetPath, const TZipProgress &progress, QString &error)
{
    const TBatchEnd end{progress};
    QByteArray dst;
    std::vector<TFolderFile> files;
    TZipState state{&progress};
    // ListFolderFiles fills state.Total, which must be known before the first progress call
    // computes with it.
    if (!FinalTarget(targetPath, dst, error) || !ListFolderFiles(folder, files, state.Total, error))
        return false;
    Report(progress, TZipProgressKind::TotalSize2Process, state.Total);
    // The temp file sits next to the target because rename is only atomic within one file system.
    const QByteArray tmp = dst + ".tmp" + RandomSuffix();
    bool ok = WriteArchive(tmp, files, state, error);
    // The data must be on disk before the rename; otherwise a crash could leave the target's name
    // on an incomplete file.
    if (ok && !SyncFile(tmp)) {
        error = QStringLiteral("Cannot write the archive %1: %2").arg(QFile::decodeName(tmp), ErrnoText());
        ok = false;
    }
    // The mode is set while the file still has its temp name, so the new archive never appears
    // under the target's name with another mode. A missing target is no error: the temp file then
    // keeps the mode it was created with.
    struct stat old {};
    if (ok && ::stat(dst.constData(), &old) == 0)
        ::chmod(tmp.constData(), old.st_mode & 07777);
    if (ok && ::rename(tmp.constData(), dst.constData()) != 0) {
        error = QStringLiteral("Cannot replace %1: %2").arg(QFile::decodeName(dst), ErrnoText());
        ok = false;
    }
    // One exit for all failures from WriteArchive on. The file may not exist at this point, in
    // which case unlink does nothing.
    if (!ok) {
        ::unlink(tmp.constData());
        Trace("zip", error);
        return false;
    }
    // Syncing the folder makes the rename itself durable. The new archive is already in place, so
    // the outcome doesn't change the result.
    const TFd dir(::open(FolderOf(dst).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir)
        ::fsync(dir.Get());
    Trace("zip", QStringLiteral("wrote %1 (%2 files)").arg(QFile::decodeName(dst)).arg(files.size()));
    return true;
}

// ---- reading ----

namespace {

struct TMember {
    zip_uint64_t Index = 0;
    std::string Name;
    int64_t Size = 0;
};

// ZIP_CHECKCONS makes libzip apply stricter consistency checks and refuse an archive that fails
// them. On success z owns the archive.
bool OpenArchive(const QString &archive, TZipHandle &z, QString &error)
{
    int code = 0;
    z.reset(zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (z)
        return true;
    zip_error_t ze;
    zip_error_init_with_code(&ze, code);
    error = QStringLiteral("The archive %1 cannot be read: %2").arg(archive, zip_error_strerror(&ze));
    zip_error_fini(&ze);
    return false;
}

// Both separators are refused whatever the platform: "a/b" and "a\\b" fail, while "..a" passes
// because only the exact names "." and ".." are special.
bool IsPlainMemberName(const std::string &n)
{
    return !n.empty() && n != "." && n != ".." && n.find_first_of("/\\") == std::string::npos;
}

// A member stored with a file type other than a regular file (links above all).
bool IsSpecialFile(zip_t *z, zip_uint64_t i)
{
    zip_uint8_t opsys = 0;
    zip_uint32_t attr = 0;
    if (zip_file_get_external_attributes(z, i, 0, &opsys, &attr) != 0 || opsys != ZIP_OPSYS_UNIX)
        return false;
    // The high 16 bits hold the Unix mode. 0xA1FF0000 gives 0xA1FF, octal 120777, whose type is a
    // link; 0x81A40000 gives octal 100644, a regular file. A type of 0 means none was recorded and
    // passes. Directories count as special too.
    const mode_t type = (attr >> 16) & S_IFMT;
    return type != 0 && type != S_IFREG;
}

// Why member i cannot be extracted; empty when it can.
QString MemberProblem(zip_t *z, zip_uint64_t i, const zip_stat_t &st, const TZipLimits &limits)
{
    // st.name and st.size may only be read when their valid bits are set, so this test comes
    // first.
    if (!(st.valid & ZIP_STAT_NAME) || !(st.valid & ZIP_STAT_SIZE))
        return QStringLiteral("member %1 has no name or size").arg(i);
    const QString name = Name(st.name);
    if (!IsPlainMemberName(st.name))
        return QStringLiteral("the member name \"%1\" is not a plain file name").arg(name);
    if (IsSpecialFile(z, i))
        return QStringLiteral("the member \"%1\" is a link or special file").arg(name);
    // Compared as unsigned, so a claimed size beyond the int64_t range is refused here, before the
    // callers convert it to a signed value.
    if (st.size > zip_uint64_t(limits.MaxMemberSize))
        return QStringLiteral("the member \"%1\" is larger than %2 bytes").arg(name).arg(limits.MaxMemberSize);
    return {};
}

// Checks every member; the members to extract (all, or the one named) go to out.
bool CheckMembers(zip_t *z, const QString &archive, const TZipLimits &limits, const std::string *only,
                  std::vector<TMember> &out, QString &error)
{
    // All members are checked even when only one is wanted. The first problem ends the loop; out
    // may then hold earlier members, so it is meaningful only when this returns true.
    const zip_int64_t count = zip_get_num_entries(z, 0);
    std::set<std::string> seen;
    int64_t total = 0;
    QString problem;
    for (zip_int64_t i = 0; i < count && problem.isEmpty(); ++i) {
        zip_stat_t st;
        // Raw names are the bytes as stored, without conversion, so they compare directly with the
        // encoded name in only and duplicates are found byte for byte.
        if (zip_stat_index(z, zip_uint64_t(i), ZIP_FL_ENC_RAW, &st) != 0) {
            problem = ZipText(z);
            break;
        }
        problem = MemberProblem(z, zip_uint64_t(i), st, limits);
        if (problem.isEmpty() && !seen.insert(st.name).second)
            problem = QStringLiteral("the member \"%1\" appears twice").arg(Name(st.name));
        if (problem.isEmpty())
            total += int64_t(st.size);  // each at most MaxMemberSize: no overflow
        // Checked after each addition, so total exceeds the cap by at most one member. With the
        // default caps, four members of 512 MiB make exactly 2 GiB and pass; one more byte is
        // refused.
        if (problem.isEmpty() && total > limits.MaxArchiveSize)
            problem = QStringLiteral("its members are larger than %1 bytes together").arg(limits.MaxArchiveSize);
        if (problem.isEmpty() && (!only || *only == st.name))
            out.push_back({zip_uint64_t(i), st.name, int64_t(st.size)});
    }
    // An archive without members is an error only when a particular one was asked for.
    if (problem.isEmpty() && only && out.empty())
        problem = QStringLiteral("it has no member \"%1\"").arg(Name(*only));
    if (problem.isEmpty())
        return true;
    error = QStringLiteral("The archive %1 cannot be opened: %2.").arg(archive, problem);
    return false;
}

// write may take fewer bytes than offered: if 40000 of 65536 are taken, the next round starts at
// offset 40000 with 25536 left. An interrupted call is repeated.
bool WriteAll(int fd, const char *data, size_t size)
{
    for (size_t done = 0; done < size;) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// Copies one member into the open file fd; checks its length and CRC.
QString CopyMember(zip_t *z, const TMember &m, int fd, const TZipProgress &progress)
{
    TZipFileHandle f(zip_fopen_index(z, m.Index, 0));
    if (!f)
        return ZipText(z);
    std::vector<char> buf(size_t(1) << 16);
    int64_t written = 0;
    for (;;) {
        // libzip compares the CRC when it reaches the end of the data and reports a mismatch as a
        // read error, so the loop has to read on until it gets 0.
        const zip_int64_t n = zip_fread(f.get(), buf.data(), buf.size());
        if (n < 0)
            return QString::fromLocal8Bit(zip_file_strerror(f.get()));
        if (n == 0)
            break;
        written += n;
        // Tested before writing, so no more than the size checked against the caps reaches the
        // disk.
        if (written > m.Size)
            return QStringLiteral("more data than its header says");
        if (!WriteAll(fd, buf.data(), size_t(n)))
            return ErrnoText();
        Report(progress, TZipProgressKind::ProgressUpdate, n);
    }
    return written == m.Size ? QString() : QStringLiteral("its data is cut short");
}

// Temp files in the destination, removed unless handed over by rename.
struct TPendingFiles {
    // Borrowed: the descriptor must stay open until the destructor has run.
    int Dir = -1;
    std::vector<std::pair<std::string, std::string>> Files;  // temp name, final name
    ~TPendingFiles()
    {
        for (const auto &f : Files)
            ::unlinkat(Dir, f.first.c_str(), 0);
    }
};

bool ExtractOne(zip_t *z, const TMember &m, TPendingFiles &pending, const TZipProgress &progress, QString &error)
{
    std::string tmp;
    TFd fd;
    // O_EXCL makes openat fail when the name is taken, so an existing file is never opened;
    // another random name is then tried, up to 20 times.
    for (int attempt = 0; attempt < 20 && !fd; ++attempt) {
        tmp = ".extract-" + RandomSuffix().toStdString();
        fd.Reset(::openat(pending.Dir, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    }
    if (!fd) {
        error = QStringLiteral("Cannot create a file for \"%1\": %2").arg(Name(m.Name), ErrnoText());
        return false;
    }
    // Registered before any data is copied, so a member that fails halfway is removed with the
    // others.
    pending.Files.emplace_back(tmp, m.Name);
    QString problem = CopyMember(z, m, fd.Get(), progress);
    // close can report a delayed write error, so its result counts, but an earlier problem keeps
    // precedence. Release gives up ownership first, so fd doesn't close the descriptor a second
    // time.
    if (::close(fd.Release()) != 0 && problem.isEmpty())
        problem = ErrnoText();
    if (problem.isEmpty())
        return true;
    error = QStringLiteral("The member \"%1\" cannot be extracted: %2").arg(Name(m.Name), problem);
    return false;
}

bool ExtractMembers(zip_t *z, const std::vector<TMember> &members, const QString &destFolder,
                    const TZipProgress &progress, QString &error)
{
    // Creating, renaming and deleting all go through this one descriptor, so they stay in the same
    // folder even if its path changes meanwhile.
    const TFd dir(::open(QFile::encodeName(destFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir) {
        error = QStringLiteral("Cannot open the folder %1: %2").arg(destFolder, ErrnoText());
        return false;
    }
    int64_t total = 0;
    for (const TMember &m : members)
        total += m.Size;
    Report(progress, TZipProgressKind::TotalSize2Process, total);
    // Declared after dir, so it is destroyed first and can still use the descriptor to delete
    // leftovers.
    TPendingFiles pending{dir.Get(), {}};
    for (const TMember &m : members)
        if (!ExtractOne(z, m, pending, progress, error))
            return false;
    // Starts only when every member has been copied. An entry is popped after its rename, so the
    // destructor deletes just the temp files not yet renamed. tmp and name refer into the last
    // entry and are invalid after the pop.
    while (!pending.Files.empty()) {
        const auto &[tmp, name] = pending.Files.back();
        if (::renameat(dir.Get(), tmp.c_str(), dir.Get(), name.c_str()) != 0) {
            error = QStringLiteral("Cannot write \"%1\" in %2: %3").arg(Name(name), destFolder, ErrnoText());
            return false;
        }
        pending.Files.pop_back();
    }
    return true;
}

// The shared path of both public calls; a null only means all members. The && chain keeps the
// order: nothing is written until the whole directory has passed its checks.
bool Extract(const QString &archive, const std::string *only, const QString &destFolder, const TZipProgress &progress,
             QString &error, const TZipLimits &limits)
{
    const TBatchEnd end{progress};
    TZipHandle z;
    std::vector<TMember> members;
    const bool ok = OpenArchive(archive, z, error) && CheckMembers(z.get(), archive, limits, only, members, error)
        && ExtractMembers(z.get(), members, destFolder, progress, error);
    Trace("zip", ok ? QStringLiteral("extracted %1 members of %2").arg(members.size()).arg(archive) : error);
    return ok;
}

}  // namespace

bool ExtractAll(const QString &archive, const QString &destFolder, const TZipProgress &progress, QString &error,
                const TZipLimits &limits)
{
    return Extract(archive, nullptr, destFolder, progress, error, limits);
}

bool ExtractMember(const QString &archive, const QString &name, const QString &destFolder, QString &error,
                   const TZipLimits &limits)
{
    // Encoded the same way as file names on disk, to match the raw member names byte for byte.
    const std::string only = QFile::encodeName(name).toStdString();
    return Extract(archive, &only, destFolder, TZipProgress(), error, limits);
}

}  // namespace scrivo::zip
