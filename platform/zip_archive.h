#pragma once
// ZIP archives of one flat folder: writing a folder's files into an archive
// that replaces its target in one rename, and extracting members by plain
// name only. Archives come from outside, so every member is checked before
// anything is written: a refused archive leaves no file behind.
//
// All calls block; run them off the main thread when the archive is large.
// The progress callback is called on the calling thread and must not touch
// widgets from another thread (post to the main thread instead).
#include <QString>

#include <cstdint>
#include <functional>

namespace scrivo::zip {

// What a progress call reports: TotalSize2Process announces the byte total
// of the batch, ProgressUpdate the bytes done since the last call,
// EndOfBatch the end of the batch (also after a failure).
enum class TZipProgressKind { TotalSize2Process, ProgressUpdate, EndOfBatch };
using TZipProgress = std::function<void(TZipProgressKind kind, int64_t bytes)>;

// Caps on what extraction accepts: the size of one member and the sum of
// the members of one archive, claimed in the archive's headers or found
// while reading.
struct TZipLimits {
    int64_t MaxMemberSize = int64_t(512) << 20;
    int64_t MaxArchiveSize = int64_t(2) << 30;
};

// Writes every regular file directly in folder (no sub-folders, no links)
// into a new archive, names at the archive's root, sorted by name. The
// archive is built in a temp file in the target's folder (links to the
// target are followed) and renamed over the target, keeping the old
// target's mode. False, with error set, when the folder holds no file or
// anything fails; the old target is then unchanged and no temp file is left.
bool ZipFolder(const QString &folder, const QString &targetPath, const TZipProgress &progress, QString &error);

// Extracts every member into destFolder, replacing files of the same names.
// The whole archive is refused, with error set and nothing written, when it
// cannot be read, or a member has a name that is not a plain file name
// (empty, ".", "..", with '/' or '\\'), appears twice, is a link or another
// non-regular file, is over a size cap, or its data is short, long or fails
// its CRC. Members are written to temp names and renamed only when all of
// them were read correctly.
bool ExtractAll(const QString &archive, const QString &destFolder, const TZipProgress &progress, QString &error,
                const TZipLimits &limits = {});

// Extracts the member called name (exact, case-sensitive) into destFolder.
// The checks of ExtractAll on names, kinds and sizes apply to every member
// of the archive, those on the data to this member; a missing member is an
// error too.
bool ExtractMember(const QString &archive, const QString &name, const QString &destFolder, QString &error,
                   const TZipLimits &limits = {});

}  // namespace scrivo::zip
