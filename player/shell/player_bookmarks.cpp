/*
 * Moves bookmarks and the last play position between the work folder, memory and the contents
 * archive. LoadBookmark fills BookmarkList from the work folder; SaveBookmarks writes the list and
 * the tracker's position back to the archive and the folder. ShowViewTime reads the stored
 * position, limits it to the media's length, asks whether to resume there and then starts
 * playback.
 */
#include "player/shell/player_bookmarks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

#include <charconv>
#include <cmath>

#include "platform/codepage.h"
#include "platform/media/media_player.h"
#include "platform/trace.h"
#include "player/shell/bookmark_archive.h"
#include "player/shell/player_config.h"
#include "player/shell/player_main.h"
#include "player/shell/player_texts.h"
#include "player/shell/player_utils.h"
#include "player/shell/vostrel_tracker.h"

namespace player {

std::vector<TBookmark> BookmarkList;

// With one argument "A", "%s of %s" becomes "A of %s". Inserted text is not scanned again, so a
// "%s" inside an argument stays as it is.
QString FormatS(const QString &format, const QStringList &args)
{
    QString out;
    int next = 0;
    for (int i = 0; i < format.size(); ++i) {
        if (format[i] == QLatin1Char('%') && i + 1 < format.size() && format[i + 1] == QLatin1Char('s')
            && next < args.size()) {
            out += args[next++];
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

int NoteNumber(const QStringList &notes, const QString &noteName) { return notes.indexOf(noteName) + 1; }

double UsablePosition(double pos, double duration)
{
    // NaN needs its own test because every ordered comparison with it is false.
    if (std::isnan(pos) || pos < 0)
        return 0;
    if (duration > 0 && pos > duration)
        return duration;
    // Infinity gets this far only when the duration is unknown; with a duration of 100 it has
    // already become 100.
    return std::isinf(pos) ? 0 : pos;
}

double ReadViewTime(const QString &workDir)
{
    QFile f(workDir + QLatin1String(ViewTimeFileName));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return ParseViewTime(f.read(256).toStdString());
}

QString ViewTimeText(double pos)
{
    char buf[64];
    // to_chars ignores the locale, so the decimal sign is a point on every system, and the text
    // reads back as the same double.
    const auto r = std::to_chars(buf, buf + sizeof buf, pos);
    return r.ec == std::errc() ? QString::fromLatin1(buf, int(r.ptr - buf)) : QStringLiteral("0");
}

QString ResumeQuestion(double pos, const QString &format)
{
    // Written as a negation so that NaN is turned away too.
    if (!(pos > 0))
        return {};
    const QString t = MediaPosToTimeStr(pos);
    if (t == QLatin1String("0:00:00"))
        return {};
    return FormatS(format, {t, t});
}

}  // namespace player

using namespace player;

void TfrmPlayerMain::LoadBookmark()
{
    BookmarkList.clear();
    if (OpenedKind != 1)
        return;
    // Read into a local list first, so a failed load leaves BookmarkList empty instead of partly
    // filled.
    std::vector<TBookmark> list;
    if (LoadBookmarkFile(QFile::encodeName(WorkDir + QLatin1String(BookmarkFileName)).toStdString(), list))
        BookmarkList = std::move(list);
}

void TfrmPlayerMain::SaveBookmarks()
{
    // The archive the bookmarks were read from; tickets have none.
    const QString archive = BookmarkArchive;
    // Cleared before the checks, so a second call writes nothing until an archive is set again.
    BookmarkArchive.clear();
    if (archive.isEmpty() || !QFileInfo(archive).isFile() || !ArchiveIsWritable(archive))
        return;
    TBookmarkStorage s;
    for (const TBookmark &b : BookmarkList)
        s.SaveRec(ToRecord(b));
    const QByteArray marks(reinterpret_cast<const char *>(s.Bytes().data()), qsizetype(s.Bytes().size()));
    std::vector<TArchiveMember> members{{QLatin1String(BookmarkFileName), marks}};
    if (PlayerConfig.UsePlayPos && jtMediaTracker)
        members.emplace_back(QLatin1String(ViewTimeFileName), ViewTimeText(jtMediaTracker->Value()).toLatin1());
    // Copies in the work folder too, as the archive now holds them.
    if (!WorkDir.isEmpty() && QFileInfo(WorkDir).isDir())
        for (const TArchiveMember &m : members) {
            // A copy that can't be opened is skipped; the archive is still updated.
            QFile f(WorkDir + m.first);
            if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                f.write(m.second);
        }
    QString error;
    if (!ReplaceArchiveMembers(archive, members, error))
        scrivo::Trace("SaveBookmarks", error);
}

void TfrmPlayerMain::ShowViewTime()
{
    double pos = 0;
    if (OpenedKind == 1)
        pos = ReadViewTime(WorkDir);
    pos = UsablePosition(pos, MediaPlayer->Duration());
    const QString question = ResumeQuestion(pos, PlayerText("Messages", 102));
    if (!question.isEmpty() && PlayerConfig.UsePlayPos) {
        // Holds playback while the modal question is open.
        MediaPlayer->Pause();
        QMessageBox box(QMessageBox::Question, QStringLiteral("Scrivo Player"), question,
                        QMessageBox::Yes | QMessageBox::No, this);
        box.setObjectName(QStringLiteral("ResumeQuestion"));
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
        if (box.exec() == QMessageBox::Yes)
            JumpContents(pos, false);
    }
    // Reached after either answer and also without a question, so it ends the pause made for the
    // dialog.
    MediaPlayer->Play();
}
