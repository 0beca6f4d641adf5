// Opening contents files and download tickets: the choice by extension,
// tickets, the version test, closing the previous contents, extraction and
// the hand-over to the playback module and the media player.
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QThread>
#include <QUrl>

#include <atomic>

#include "foundation/sysutils.h"
#include "foundation/types.h"
#include "platform/codepage.h"
#include "platform/media/media_player.h"
#include "platform/paths.h"
#include "platform/trace.h"
#include "platform/zip_archive.h"
#include "player/modules/playback_module.h"
#include "player/modules/playback_state.h"
#include "player/shell/contents_version.h"
#include "player/shell/note_list.h"
#include "player/shell/player_bookmarks.h"
#include "player/shell/player_host.h"
#include "player/shell/player_main.h"
#include "player/shell/player_progress.h"
#include "player/shell/player_texts.h"
#include "player/shell/player_utils.h"
#include "player/shell/ticket_download.h"

namespace {

constexpr qint64 HeaderReadCap = 4096;  // the header member is 851 bytes
// The limit applies to each side of the canvas by itself and is inclusive: 16384 passes and 16385
// is refused, and so are zero and negative sizes.
constexpr int MaxCanvasSide = 16384;    // larger note sizes are refused

// Gives at most cap bytes. Only a failed open yields nullopt; an empty or short file yields a
// shorter array, so callers hand the size on to the parsers.
std::optional<QByteArray> ReadHead(const QString &path, qint64 cap)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.read(cap);
}

QString NotReadable(const QString &path, const QString &why)
{
    // Both values go into one arg call, so a file name that itself contains "%2" is not taken for
    // the second placeholder.
    return QStringLiteral("%1\n\n%2").arg(QFileInfo(path).fileName(), why);
}

}  // namespace

void TfrmPlayerMain::ShowPlayerMessage(const QString &text)
{
    scrivo::Trace("message", text);
    // show() returns at once, so callers clean up and return while the box is still open. It
    // therefore lives on the heap and deletes itself when closed.
    auto *box = new QMessageBox(QMessageBox::Information, QStringLiteral("Scrivo Player"), text, QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("PlayerMessageBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box->show();
}

void TfrmPlayerMain::OpenPlayerFile(const QString &fileName)
{
    scrivo::Trace("OpenPlayerFile", fileName);
    // Only the part after the last dot counts: "Talk.v2.vcn" gives "VCN".
    const QString ext = QFileInfo(fileName).suffix().toUpper();
    const uint8_t oldKind = OpenedKind;
    const QString oldPath = ContentsPath;
    if (ext == QLatin1String("VCN")) {
        // The kind must be set before OpenContents, because LoadMediaFile reads it while the
        // module loads to choose between a file of WorkDir and the ticket's address.
        OpenedKind = 1;
        ContentsPath.clear();
        if (!OpenContents(fileName)) {
            OpenedKind = oldKind;
            ContentsPath = oldPath;
            return;
        }
        ContentsPath = fileName;
        // Set only after OpenContents has succeeded: on the way, FreeContents saves the previous
        // contents' bookmarks, and BookmarkArchive must still name that earlier file.
        BookmarkArchive = fileName;
        FillBookmarkList();
        UpdateCaption();
        AddRecentFile();
    } else if (ext == QLatin1String("VCX")) {
        QString contentsFile;
        ReadTicketFile(fileName, contentsFile);
        // An empty name means the ticket was refused or the download failed. ReadTicketFile has
        // dealt with any message, and nothing of the open contents has been closed yet.
        if (contentsFile.isEmpty())
            return;
        OpenedKind = 2;
        ContentsPath.clear();
        TicketPath = fileName;
        if (!OpenContents(contentsFile)) {
            OpenedKind = oldKind;
            ContentsPath = oldPath;
            return;
        }
        // For a ticket this is the path of the ticket, which ReadTicketFile has already deleted,
        // and not the downloaded file. Unlike the branch above, this one adds no recent file and
        // leaves BookmarkArchive alone.
        ContentsPath = fileName;
        FillBookmarkList();
        UpdateCaption();
    }
}

void TfrmPlayerMain::ReadTicketFile(const QString &Path, QString &ContentsFile)
{
    // One byte more than the largest ticket is read, so that an oversized file shows up as too
    // long instead of looking like an exact fit.
    const std::optional<QByteArray> bytes = ReadHead(Path, WideTicketSize + 1);
    if (!bytes) {
        ShowPlayerMessage(NotReadable(Path, QStringLiteral("The ticket cannot be read.")));
        return;
    }
    // This comes before parsing, so a malformed or used ticket is deleted too; from here on its
    // data exists only in bytes.
    QFile::remove(Path);  // a ticket is used once
    TTicket t;
    switch (ParseTicket(*bytes, t)) {
    case TTicketRead::Ok: break;
    case TTicketRead::Used: scrivo::Trace("ticket", QStringLiteral("used already")); return;
    case TTicketRead::NotATicket:
    case TTicketRead::BadField:
        ShowPlayerMessage(NotReadable(Path, QStringLiteral("This is not a valid download ticket.")));
        return;
    }
    // Kept beyond this call: LoadMediaFile takes MediaURL from it and UpdateCaption takes Title.
    Ticket = t;
    // A ticket lacking one of these three fields ends quietly, with ContentsFile left as the
    // caller passed it.
    if (t.MediaURL.isEmpty() || t.ContentsURL.isEmpty() || t.ContentsName.isEmpty())
        return;
    const QUrl contentsUrl(t.ContentsURL, QUrl::TolerantMode);
    // The name is appended to TempDir as it stands, so it must not carry a path. The media address
    // is checked here as well, before any download starts, although it is needed only once the
    // contents load.
    if (!scrivo::paths::IsPlainName(t.ContentsName) || !IsWebAddress(contentsUrl)
        || !IsWebAddress(QUrl(t.MediaURL, QUrl::TolerantMode))) {
        ShowPlayerMessage(
            NotReadable(Path, QStringLiteral("The ticket names an address or file that is not allowed.")));
        return;
    }
    InitTempDir();
    const QString target = TempDir + t.ContentsName;
    frmProgress->setWindowTitle(PlayerText("Progress", 1100));
    frmProgress->lblStatus->setText(t.ContentsName);
    frmProgress->show();
    QString error;
    const bool ok = DownloadFile(contentsUrl, target, frmProgress, error, DownloadLimits);
    frmProgress->hide();
    if (!ok) {
        ShowPlayerMessage(NotReadable(t.ContentsName, QStringLiteral("The download failed: %1").arg(error)));
        return;
    }
    // Assigned on full success only; the caller tests nothing else.
    ContentsFile = target;
}

std::optional<uint8_t> TfrmPlayerMain::DetectContentsVersion(const QString &Path, QString &error)
{
    // The header goes to TempDir because WorkDir still holds the extracted files of the contents
    // that is open while the new file is being tested.
    InitTempDir();
    if (TempDir.isEmpty()) {
        error = QStringLiteral("There is no safe temporary folder.");
        return std::nullopt;
    }
    if (!scrivo::zip::ExtractMember(Path, QLatin1String(ContentsHeaderName), TempDir, error))
        return std::nullopt;
    const std::optional<QByteArray> head = ReadHead(TempDir + QLatin1String(ContentsHeaderName), HeaderReadCap);
    if (!head) {
        error = QStringLiteral("The contents file's header cannot be read.");
        return std::nullopt;
    }
    return ContentsVersionOfHeader(reinterpret_cast<const uint8_t *>(head->constData()), size_t(head->size()), error);
}

// Tests come first and changes after. Until the version is known and a trial module could be made,
// nothing of the open contents is touched. The trial module is dropped at once;
// ExtractAndLoadContents makes the real one after the old one is released.
bool TfrmPlayerMain::OpenContents(const QString &Path)
{
    QString error;
    const std::optional<uint8_t> version = DetectContentsVersion(Path, error);
    scrivo::Trace("OpenContents", QStringLiteral("version %1").arg(version ? int(*version) : -1));
    if (!version) {
        ShowPlayerMessage(NotReadable(Path, error));
        return false;
    }
    // The previous contents keeps playing unless this one can be replayed.
    if (*version == cvNone || !player::CreatePlaybackModule(*version, *Host)) {
        ShowPlayerMessage(PlayerText("Messages", 100));
        return false;
    }
    // Opening is true only during Stop and Close, which lets handlers triggered by these two calls
    // tell a change of contents from an ordinary stop.
    Opening = true;
    MediaPlayer->Stop();
    MediaPlayer->Close();
    Opening = false;
    if (!player::ViewBmp.isNull())
        player::ViewBmp.fill(0);
    const bool ok = ExtractAndLoadContents(Path, *version);
    update();
    return ok;
}

// Extraction runs on a worker thread while a local event loop keeps the windows painted and
// responsive. The call still returns only when the worker has ended, so the worker may use this
// function's locals by reference.
bool TfrmPlayerMain::ExtractWithProgress(const QString &Path, QString &error)
{
    auto *win = new TfrmProgress(this);
    win->setAttribute(Qt::WA_DeleteOnClose);
    win->ProgressBar->hide();
    const QString caption = PlayerText("Progress", 1100);
    win->setWindowTitle(caption);
    win->lblStatus->setText(PlayerText("Progress", 1104) + QStringLiteral(" - ") + QFileInfo(Path).fileName());
    QCoreApplication::processEvents();
    win->show();
    std::atomic<int64_t> total = 0, done = 0;
    const auto progress = [&, win](scrivo::zip::TZipProgressKind kind, int64_t bytes) {
        if (kind == scrivo::zip::TZipProgressKind::TotalSize2Process)
            total = bytes;
        // Updates that arrive before a total above zero are dropped, which also rules out a
        // division by zero below.
        if (kind != scrivo::zip::TZipProgressKind::ProgressUpdate || total <= 0)
            return;
        // Each update carries the bytes since the last one, so they are summed. With a total of
        // 200000, two updates of 50000 give 25 and then 50.
        const int pct = int((done += bytes) * 100 / total);
        // The callback runs on the worker thread, but widgets may be touched only on the main
        // thread, so the title change is queued to win.
        QMetaObject::invokeMethod(
            win, [win, caption, pct] { win->setWindowTitle(QStringLiteral("%1 (%2%)").arg(caption).arg(pct)); },
            Qt::QueuedConnection);
    };
    bool ok = false;
    const QString dest = player::WorkDir;
    std::unique_ptr<QThread> worker(
        QThread::create([&] { ok = scrivo::zip::ExtractAll(Path, dest, progress, error); }));
    QEventLoop loop;
    // The signal comes from the worker thread and reaches the loop as a queued event. A worker
    // that finishes before exec() starts therefore still ends the loop.
    connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    // finished is emitted shortly before the thread really ends; after wait(), ok and error can be
    // read. The processEvents call then delivers title changes still queued, before the window
    // closes.
    worker->wait();
    QCoreApplication::processEvents();
    win->close();
    return ok;
}

bool TfrmPlayerMain::ExtractAndLoadContents(const QString &Path, uint8_t version)
{
    // Must come first: it releases the old module and its lists, then has the work folders made
    // that the extraction writes to.
    CloseContents();
    QString error;
    // WorkDir is empty when CloseContents could not make the folders. No extraction is tried then,
    // error stays empty and the fallback text is used.
    if (player::WorkDir.isEmpty() || !ExtractWithProgress(Path, error)) {
        ShowPlayerMessage(NotReadable(Path, error.isEmpty() ? QStringLiteral("No work folder.") : error));
        return false;
    }
    const std::optional<QByteArray> head = ReadHead(player::WorkDir + QLatin1String(ContentsHeaderName), HeaderReadCap);
    const std::optional<TContentsHeaderAnsi> h = head
        ? ReadContentsHeaderBytes(reinterpret_cast<const uint8_t *>(head->constData()), size_t(head->size()))
        : std::nullopt;
    if (!h || h->CanvasWidth <= 0 || h->CanvasHeight <= 0 || h->CanvasWidth > MaxCanvasSide
        || h->CanvasHeight > MaxCanvasSide) {
        ShowPlayerMessage(NotReadable(Path, QStringLiteral("The contents file's header is damaged.")));
        return false;
    }
    // Header and version must be in place before Load, since LoadMediaFile, which the loaders
    // call, picks audio or video by ContentsHeader.MediaKind.
    player::ContentsHeader = *h;
    player::ContentsVersion = version;
    Module = player::CreatePlaybackModule(version, *Host);
    scrivo::Trace("ExtractAndLoadContents", QStringLiteral("module %1").arg(int(Module->Version())));
    // A failed load may have filled some lists already; FreeContents empties them and drops the
    // module.
    if (!Module->Load(Path, error)) {
        ShowPlayerMessage(NotReadable(Path, error));
        FreeContents();
        return false;
    }
    StartNoteThumbnails();
    return true;
}

void TfrmPlayerMain::StartNoteThumbnails()
{
    if (Module)
        NoteList->StartNoteThumbnails(*Module);
}

void TfrmPlayerMain::CloseContents()
{
    FreeContents();
    MediaPlayer->Close();
    InitTempDir();
    try {
        CreateWorkFolders();
    } catch (const EWorkAreaError &e) {
        // The empty WorkDir is the sign of failure that ExtractAndLoadContents tests.
        player::WorkDir.clear();
        ShowPlayerMessage(QString::fromUtf8(e.what()));
    }
}

// The order matters: bookmarks are saved while BookmarkList is still filled, and timers stop
// before the module they drive is released.
void TfrmPlayerMain::FreeContents()
{
    SaveBookmarks();
    player::BookmarkList.clear();
    StopMediaTimers();
    NoteList->Clear();  // the thumbnail thread ends before the lists go
    if (Module)
        Module->Release();
    // Freeing a module whose step is still running would destroy the object under its own method.
    // It is parked in RetiredModules instead, and the reset below then finds Module empty.
    if (StepDepth > 0 && Module)
        RetiredModules.push_back(std::move(Module));  // a step of it is on the stack
    Module.reset();
    player::ContentsVersion = cvNone;
    player::NotesList.clear();
    player::CacheNotesList.clear();
}

// Kind 1 shows the header's title, or the file name when that is empty, so ContentsPath must be
// set before the call. Kind 2 shows the ticket's title; any other kind leaves the caption alone.
void TfrmPlayerMain::UpdateCaption()
{
    const QString title = scrivo::cp::FromAnsi(player::ContentsHeader.Title);
    if (OpenedKind == 1 && !title.isEmpty())
        setWindowTitle(QStringLiteral("Scrivo Player - [ %1 ]").arg(title));
    else if (OpenedKind == 1)
        setWindowTitle(QStringLiteral("Scrivo Player  - [ %1 ]").arg(QFileInfo(ContentsPath).fileName()));
    else if (OpenedKind == 2)
        setWindowTitle(QStringLiteral("Scrivo Player - [ %1 ]").arg(Ticket.Title));
}

void TfrmPlayerMain::LoadMediaFile()
{
    QString url;
    if (OpenedKind == 2) {
        if (IsWebAddress(QUrl(Ticket.MediaURL, QUrl::TolerantMode)))
            url = Ticket.MediaURL;
    } else if (player::ContentsHeader.MediaKind == 1 || player::ContentsHeader.MediaKind == 2) {
        static const char *const audio[] = {"$Audio.wma", "$Audio.mp3"};
        static const char *const video[] = {"$Video.wmv", "$Video.mp4"};
        // The first existing file wins, so with both "$Video.wmv" and "$Video.mp4" in WorkDir the
        // first is played. If neither exists, url stays empty and SetURL is not called.
        for (const char *name : player::ContentsHeader.MediaKind == 2 ? video : audio) {
            if (QFileInfo::exists(player::WorkDir + QLatin1String(name))) {
                url = player::WorkDir + QLatin1String(name);
                break;
            }
        }
    }
    scrivo::Trace("LoadMediaFile", url);
    pnlBuffering->hide();
    if (!url.isEmpty())
        MediaPlayer->SetURL(url);
    SetViewMode(vmNormal);
}
