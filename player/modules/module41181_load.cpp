// Loading of 4.1.18 contents: the record files of the main user and the
// additional users, the note lists, and the drawings made before the
// recording burnt into their note images.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

#include "foundation/colors.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/trace.h"
#include "player/modules/load43.h"
#include "player/modules/module41181.h"
#include "player/modules/notelist41.h"
#include "player/modules/playback_state.h"
#include "player/modules/view_math.h"

namespace player {

namespace {

// Largest side of a blank note made from the header's canvas size.
constexpr int kMaxBlankNote = 8192;

// Kinds whose pre-recording events make a note image worth rewriting.
bool BurnsIntoNote(TDrawTool k)
{
    // Decides which images are rewritten, not what is painted; DrawPreRecordedNote41181 makes its
    // own choice of kinds.
    return (k >= ntImage && k <= ntEArrow) || (k >= ntEraseAll && k <= ntAreaEraser) || k == ntDelAll || k == ntDel;
}

}  // namespace

// The list members are references into the main user's entry of Users41. Users41 has to stay
// declared before them, since members are initialised in order of declaration.
TModule41181::TModule41181(TPlaybackHost &host)
    : TPlaybackModule(host),
      DrawObjList(Users41[0].DrawObjList),
      RecDetailList(Users41[0].RecDetailList),
      RecHeaderList(Users41[0].RecHeaderList),
      PointsList(Users41[0].PointsList),
      RecPointsList(Users41[0].RecPointsList)
{}

TModule41181::~TModule41181() = default;

uint8_t TModule41181::Version() const { return cv41181; }

bool TModule41181::Load(const QString &contentsPath, QString &error)
{
    // The record files and note lists are read from WorkDir instead.
    Q_UNUSED(contentsPath);
    return LoadContents41181(error);
}

void TModule41181::Step(int stream)
{
    if (stream == 0)
        PlayTick41181();
}

bool TModule41181::StepBusy(int stream) const { return stream == 0 && Busy41[0]; }

// Streams other than 0 report no events, even when lists of additional users are loaded.
bool TModule41181::StreamHasEvents(int stream) const { return stream == 0 && !RecHeaderList.empty(); }

QString TModule41181::FindFile41181(const QString &dir, const QString &name)
{
    if (!scrivo::paths::IsPlainName(name))
        return {};
    // dir must end with a separator, because the name is simply appended.
    QString exact = dir + name;
    // An exact match wins over entries that differ in case and saves listing the folder.
    if (QFileInfo(exact).isFile())
        return exact;
    const QStringList entries = QDir(dir).entryList(QDir::Files | QDir::Hidden);
    for (const QString &entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir + entry;
    // The loop above returns the entry as spelled on disk, so the path also opens on a
    // case-sensitive file system.
    return {};
}

QImage TModule41181::LoadNoteImage41181(const QString &path)
{
    // By content: a note image rewritten at load is a bitmap under its ".jpg" name.
    QImage img;
    QFile f(path);
    // An empty path, as FindFile41181 gives for a file not found, is valid input and leads to the
    // blank page.
    if (!path.isEmpty() && f.open(QIODevice::ReadOnly))
        img = QImage::fromData(f.readAll());
    if (!img.isNull())
        return img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A width of 0 becomes 1 and one of 10000 becomes 8192, so a bad header still yields a usable
    // image.
    const int w = std::clamp(int(ContentsHeader.CanvasWidth), 1, kMaxBlankNote);
    const int h = std::clamp(int(ContentsHeader.CanvasHeight), 1, kMaxBlankNote);
    QImage blank(w, h, QImage::Format_ARGB32_Premultiplied);
    blank.fill(PenColorToQColor(ContentsHeader.NoteColor, 255));
    return blank;
}

bool TModule41181::LoadContents41181(QString &error)
{
    // Comes first, so a load that fails does not leave the former contents in the lists.
    FreeContents41181();
    if (!LoadRecordFiles41(WorkDir, TRecordLayout41::v41181, Users41, error))
        return false;
    Host.LoadBookmark();
    QStringList lines;
    const QString notes = FindFile41181(WorkDir, QStringLiteral("Notes.inx"));
    if (notes.isEmpty() || !LoadTextLines43(notes, lines)) {
        error = QStringLiteral("Cannot open file \"%1\".").arg(WorkDir + QStringLiteral("Notes.inx"));
        return false;
    }
    NotesList = lines;
    const QString cache = FindFile41181(WorkDir, QStringLiteral("CacheNotes.inx"));
    // This list is optional: when it is absent or unreadable the load still succeeds, unlike with
    // Notes.inx.
    if (!cache.isEmpty() && LoadTextLines43(cache, lines))
        CacheNotesList = lines;
    // Needs the record lists already read, and must come before the note images are opened for
    // playback, which then find the burnt drawings in the work folder.
    PrepareNoteImages41181();
    RewindContents41181();
    Host.ShowMainWindow();
    Host.LoadMediaFile();
    return true;
}

void TModule41181::PrepareNoteImages41181()
{
    QStringList names;
    for (const TDrawObj &e : DrawObjList) {
        // A MediaPos of -1 marks an event made before the recording began.
        if (e.MediaPos != -1 || e.Deleted || !BurnsIntoNote(e.Kind))
            continue;
        const QString name = scrivo::cp::FromAnsi(e.BGName);
        // Each name is taken once; burning an image twice would paint its drawings over
        // themselves.
        if (!names.contains(name) && !FindFile41181(WorkDir, name).isEmpty())
            names.append(name);
    }
    for (const QString &name : names) {
        const QString path = FindFile41181(WorkDir, name);
        QImage note;
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            note = QImage::fromData(f.readAll());
        // Closed before the image is saved to the same path below.
        f.close();
        // One unreadable image is logged and passed over, and the remaining notes are still
        // prepared.
        if (note.isNull()) {
            scrivo::Trace("player", QStringLiteral("note image not loaded: %1").arg(name));
            continue;
        }
        note = note.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        DrawPreRecordedNote41181(note, name);
        // Written as bitmap data whatever the extension, keeping the name the lists refer to.
        if (!note.convertToFormat(QImage::Format_ARGB32).save(path, "BMP"))
            scrivo::Trace("player", QStringLiteral("note image not saved: %1").arg(name));
    }
}

void TModule41181::DrawPreRecordedNote41181(QImage &bitmap, const QString &name)
{
    Host.CreateSmoothObject();
    for (const TDrawObj &e : DrawObjList) {
        if (e.MediaPos != -1 || e.Deleted || scrivo::cp::FromAnsi(e.BGName) != name)
            continue;
        // Shapes are painted from the main event alone, while strokes need their recorded points
        // gathered first.
        if (e.Kind == ntImage || (e.Kind >= ntLine && e.Kind <= ntEArrow)) {
            PaintShape41181(bitmap, e);
        } else if (e.Kind == ntFree || e.Kind == ntBrush) {
            std::vector<const TPoints *> points;
            for (const TPoints &p : PointsList) {
                // Points belong to a stroke by ParentNum. Those with a time of their own were
                // drawn during the recording and are left out.
                if (p.ParentNum != e.EventID || p.MediaPos != -1)
                    continue;
                points.push_back(&p);
                // The first pen-up ends the stroke; further points with the same parent are
                // ignored.
                if (p.MouseAction == makUp)
                    break;
            }
            PaintStroke41181(bitmap, e, points);
        }
    }
}

void TModule41181::FreeContents41181()
{
    // Cleared in place, so the reference members bound in the constructor stay valid.
    for (TUserLists41 &u : Users41)
        u.Clear();
    RedrawList41181.clear();
    CurrentNoteFile41181.clear();
    PlayIndex41 = {};
    Busy41 = {};
    CurrentMediaPos = 0;
    ResetStrokes41181();
    failureReported_ = false;
    // A step that is handling messages compares this count afterwards and gives up when it has
    // changed. Loading frees first, so it ends such a step as well.
    ++Generation41181;
}

std::unique_ptr<TNoteListRunner> TModule41181::CreateNoteThumbnails(bool isListUpdate) const
{
    return std::make_unique<TDrawNoteList41>(Users41[0], isListUpdate);
}

}  // namespace player
