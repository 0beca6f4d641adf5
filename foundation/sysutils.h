#pragma once
// Operating-system helpers of the main program (and the player): the work
// folders of a document, folder deletion, time stamps, version texts,
// processes, audio volumes, cursors and pictures, and the console-tool runner.
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <stdexcept>

#include "platform/messages.h"
#include "platform/process.h"
#include "platform/volume.h"

class QLabel;

// A work folder cannot be made; what() is the message to show.
struct EWorkAreaError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// Output of a console tool that is not the number expected.
struct EConvertError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// A program cannot be started.
struct EOSError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// No sound device (or sound server) answers.
struct EVolumeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Progress of a console tool: lParam is the page number it reports.
constexpr UINT WM_STEP_PROGRESS = 0x0487;

// Work folders below TempDir.
inline constexpr char WorkFolderName[] = "$tmp_Lumeo4";
inline constexpr char SaveFolderName[] = "$tmp_Lumeo4_save";
inline constexpr char CacheFolderName[] = "$tmp_CacheNote";
inline constexpr char WorkAreaErrorText[] = "Cannot Create Work Area!";
inline constexpr char CacheAreaErrorText[] = "Cannot Create Cache Area!";

// TempDir := the user's private temporary folder (0700, owner-checked), with
// a final '/'; empty when no safe folder can be had. Never fails.
void InitTempDir();
// Deletes and makes anew WorkDir, SaveDir and CacheDir below TempDir, in that
// order, and sets the three globals (each with a final '/'). Throws
// EWorkAreaError with the folder's message when one cannot be made.
void CreateWorkAreas();
// Deletes TempDir + folderName with its content when it exists and makes it
// again; returns its path with a final '/'. Throws EWorkAreaError(message).
QString RecreateWorkFolder(const QString &folderName, const char *message);
// Deletes the folder with everything in it. Links are removed as links and
// never followed; only paths inside TempDir's private base are accepted.
// A final '/' is ignored. False when refused, missing or not wholly deleted.
bool DeleteFolderTree(const QString &folder);
// Deletes every non-folder entry directly in the folder; sub-folders stay.
// A missing folder, a folder that is a link, and undeletable files are
// passed over silently.
void DeleteFolderFiles(const QString &folder);
// "YYMMDDHHNNSSZZZ": 15 digits.
QString DateTimeStamp(const QDateTime &time);

// The program's version "%d.%d.%d.%d" for an empty name or the program's own
// file; empty for any other file (files carry no version resource here).
QString GetFileVersionText(const QString &fileName = {});
// Windows version codes 0..15 and their names; this system always answers
// with the newest one known, 15 "Win8", so callers take their modern path
// (sound-server volumes rather than mixer lines).
int GetWindowsVersion();
QString GetWindowsVersionName();
QString WindowsVersionName(int code);  // "Unknown" for codes outside 1..15
// The installed updater, in the user's data folder.
QString UpdaterPath();
// The update servers' list ("url;alias" lines, CR LF, system code page), in
// the user's data folder beside the updater.
QString ServerListPath();
// The lines of the server list at fileName (CR LF, LF or CR breaks; at most
// 1 MiB read); nullopt when the file cannot be opened.
std::optional<QStringList> ReadServerListLines(const QString &fileName);
// The last version file fetched over an authenticated connection; its
// [Update] UpdaterSHA256 vouches for a waiting updater copy.
QString KeptVersionFilePath();
// An address update traffic may use: https (certificates checked by the
// caller's client), or http to a loopback host (127.0.0.1, ::1, localhost).
// Leading blanks are ignored.
bool IsAuthenticatedUpdateUrl(const QString &url);
// A copy waiting in UserDataDir + "temp/AutoUpdate" replaces the installed
// updater (mode 0700) only when it is our own regular file whose SHA-256
// equals the kept version file's UpdaterSHA256; otherwise it is deleted
// unrun. A failed write leaves the installed updater as it was.
void InstallFetchedUpdater();
// Starts the installed updater with the one argument mode + serverUrl ("1"
// for the board, "2" for the player), only when it is a regular file of ours
// that no other user can write. False when refused or not started.
bool StartUpdater(const QString &serverUrl, QChar mode = QLatin1Char('1'));

// The player program is present beside this program, or its desktop entry
// (ScrivoPlayer.desktop) is installed in the XDG data folders.
bool IsPlayerInstalled();
// The media elements the screen recorder library records with are installed.
bool IsWMEncoderInstalled();

// Volume of the default playback / recording device in percent (level x 100,
// halves to even). The device's endpoint is kept in SpeakerEndpointVolume /
// MicEndpointVolume for later changes. Throws EVolumeError when there is no
// such device or no sound server answers within its time-out.
extern std::shared_ptr<scrivo::volume::Endpoint> SpeakerEndpointVolume, MicEndpointVolume;
int GetSpeakerVolume();
int GetMicVolume();

// Writes the bitmap as a baseline JPEG (quality 90, 4:2:0) through a temporary
// file; false when it cannot be encoded or written (an older file stays).
bool SaveBitmapAsJpeg(const QImage &bitmap, const QString &fileName);

// Processes. Listing and the running test look at every process; ending one
// is limited to programs this process started (scrivo::process::Start).
using TProcessEntry = scrivo::process::ProcessEntry;
void ListProcesses(QList<TProcessEntry> &list);
bool IsProcessRunning(const QString &exeName);
bool KillProcess(const QString &exeName);

// Numbers of the custom screen cursors (scrivo::cursors::Get).
constexpr int crDotPen = 1, crRotate = 2, crEraser1 = 3, crEraser2 = 4, crEraser3 = 5;
// Registers the cursors "CR_DotPEN", "CR_Rotate", "CR_ERASER1" .. "CR_ERASER3"
// from the program's pictures as screen cursors 1 .. 5.
void LoadCustomCursors();
// Shows the program's picture of that name in the image control.
void LoadPngResource(QLabel *image, const QString &resourceName);
// The top-level window titled "Sarno2", or 0.
HWND FindSiblingPointerWindow();

// Runs program with its arguments (no shell; standard output and error
// merged) and reads its output line by line while letting pending events
// run. Mode 0: every non-blank line is a decimal number, stored in value
// (EConvertError otherwise). Mode 1: "Processing pages 1 through N." stores N
// in value; a line "Page N" sends WM_STEP_PROGRESS (lParam N) to wnd. Other
// modes ignore the output. After the output ends the program gets 5000 ms to
// exit; returns its exit code, -1 when it ended by a signal or had to be
// ended, 1 when no pipe can be made. Throws EOSError when the program cannot
// be started.
int RunConsoleTool(HWND wnd, const QString &program, const QStringList &arguments, int &value, int mode);

// Media files and profiles.
// Width := right and height := bottom of the source rectangle of the
// profile's (last) video stream; without one, or for a file that cannot be
// read as a profile, both stay as they were.
void GetProfileVideoSize(const QString &profileFileName, int &width, int &height);
// The message number that forbids a camera and profile pair: 166 for a DV
// camera whose profile name lacks "DV" (exact case), 167 for another camera
// with such a profile, 0 when they go together.
int DVProfileProblem(bool isDV, const QString &profileName);
// Binds a temporary capture object to Info.VideoDevice and checks it against
// Info.VideoProfile; a mismatch shows its message as an error box and gives false.
bool CheckDVProfile();
// Duration (100-ns units) of "$Audio.wma" (kind 1) or "$Video.wmv" (kind 2)
// in SaveDir, else in WorkDir, as the capture object reads it; 0 for any other kind or a file
// that cannot be read.
double GetRecordedDuration(HWND owner, int kind);
