#pragma once
// The player's folders and small shared routines: the per-contents work
// folder and the two note-image caches below TempDir, the list of work
// folders still to be deleted (WorkFolder.dat), time texts, ticket-field
// unscrambling and the note cache.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

#include "player/modules/playback_state.h"  // TPlayerFolders, WorkDir ...
#include "player/shell/ticket_file.h"       // UnscrambleTicketField

// How the main window shows notes and video.
enum TViewMode { vmNone, vmNormal, vmSwap, vmEntireVideo, vmEntireNote, vmOriginNoteSize };

inline constexpr char WorkFolderListName[] = "WorkFolder.dat";
inline constexpr char PlayerCacheName[] = "$tmp_LumeoPlayer4Cache";
inline constexpr char PlayerCache2Name[] = "$tmp_LumeoPlayer4Cache2";
inline constexpr char WorkFolderErrorText[] = "Cannot Create Work Folder!";
inline constexpr char CacheFolderErrorText[] = "Cannot Create Cache Folder!";

// The lasting-data folder of the player in the user's data folder, made when
// missing; final '/'. Empty when it cannot be made.
QString PlayerAppDataDir();

// True for "$" followed by a braced upper-case GUID, the name of a work
// folder this player makes.
bool IsWorkFolderName(const QString &line);

// Deletes the old WorkDir, makes a fresh "$<GUID>" folder and lists it in
// WorkFolder.dat, then makes both cache folders afresh. TempDir must be set.
// Throws EWorkAreaError (foundation/sysutils.h) with the folder's message,
// or with the list's path when the list cannot be written.
void CreateWorkFolders();

// Deletes each folder listed in WorkFolder.dat that is a work folder of this
// player's form directly inside TempDir; every other line is dropped
// unused. Then saves the list empty. A missing list does nothing.
void CleanOldWorkFolders();

// The lines of WorkFolder.dat (empty when missing); saving writes CR LF
// through a temp file. False when the list cannot be written.
QStringList LoadWorkFolderList();
bool SaveWorkFolderList(const QStringList &lines);

// "h:mm:ss" of a media position in seconds; the hours wrap at a day and the
// seconds are truncated.
QString MediaPosToTimeStr(double seconds);

// Deletes every file directly in CacheDir2; sub-folders stay.
void ClearNoteCache();

// The system version name the volume code chooses by; this system always
// takes the modern path.
int GetPlayerWindowsVersion();
QString GetPlayerWindowsVersionName();
