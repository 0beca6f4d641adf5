#pragma once
// Where the programs find their data and keep the user's files.
#include <QString>

namespace scrivo::paths {
// Folder of the running executable, with a final '/'.
QString ProgramDir();
// Read-only program data: <prefix>/share/scrivo (or the build tree's copy), final '/'.
QString DataDir();
// The program's own shared libraries (the screen recorder): <prefix>/lib/scrivo,
// which the build tree mirrors, final '/'.
QString LibraryDir();
QString LanguageDir();  // DataDir() + "Language/"
// The user's documents folder (XDG documents, else ~/Documents), final '/'.
QString DocumentsDir();
// The user's writable data folder for this program (server lists, updater copies), final '/'.
QString UserDataDir();
// Where the virtual printer leaves the printed pages of this user:
// UserDataDir's base (XDG data home) + "TarvikVPrinter/Imported", final '/'.
QString VirtualPrinterImportDir();
// Private per-user base for work folders: 0700, owned by this user, checked
// each time (a folder of another owner or a link is refused and a fresh one
// made); final '/'. Empty when no safe folder can be had.
QString PrivateTempBase();
// Private per-user folder for the local message sockets and the named mutex
// (0700), final '/': $XDG_RUNTIME_DIR/scrivo when that folder is safe, else
// $TMPDIR/scrivo-<uid>-run (TMPDIR defaults to /tmp). Empty when that place is
// a link, not a folder, or not owned by this user.
QString RuntimeDir();
// Where RuntimeDir() is (or would be), without a final '/'.
QString RuntimeDirPlace();
// True when path lies inside base (after resolving "." and ".."; links are not followed).
bool IsInside(const QString &path, const QString &base);
// A plain file name: not empty, no separators, not "." or "..", no NUL.
bool IsPlainName(const QString &name);
}
