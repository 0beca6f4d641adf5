// Loading, rewinding and releasing of the 4.1.17.10 module, and the note
// picture shown.
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "foundation/colors.h"
#include "foundation/smooth_pen.h"
#include "platform/paths.h"
#include "platform/rounding.h"
#include "platform/trace.h"
#include "player/modules/load43.h"
#include "player/modules/module411710.h"
#include "player/modules/notelist41.h"
#include "player/modules/playback_state.h"

namespace player {

namespace {

// Keeps both sides within 1 to 8192 whatever the header says: 0 becomes 1 and 20000 becomes 8192.
QSize CanvasSize()
{
    return {std::clamp(ContentsHeader.CanvasWidth, 1, kMaxCanvas411710),
            std::clamp(ContentsHeader.CanvasHeight, 1, kMaxCanvas411710)};
}

// NoteBmp blank in the note colour (the canvas size when it has none).
void BlankNote()
{
    if (NoteBmp.isNull())
        NoteBmp = QImage(CanvasSize(), QImage::Format_ARGB32_Premultiplied);
    // Also needed for an image just made above, because QImage leaves new pixels uninitialised.
    NoteBmp.fill(PenColorToQColor(uint32_t(ContentsHeader.NoteColor), 255));
}

QImage LoadPicture(const QString &path)
{
    // Pictures are brought to the same pixel format as the blank note; a file that cannot be read
    // stays a null image, which callers test for.
    QImage img(path);
    return img.isNull() ? img : img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

// Defined here and not in the header, where TSmoothPen is only declared: unique_ptr needs the
// complete type to destroy the tablet pens.
TStroke411710::TStroke411710() = default;
TStroke411710::~TStroke411710() = default;

// Puts each member back to its starting value, with new splines so that no smoothing carries over
// into the next stroke. A member added to the struct has to be reset here too.
void TStroke411710::Reset()
{
    StrokeActive = false;
    DetailID = 0;
    NoteMax = NoteMin = ViewMax = ViewMin = {};
    NoteSpline = TSpline(TSplineForm::Player);
    ViewSpline = TSpline(TSplineForm::Player);
    NoteLast = ViewLast = {};
    LightPath.clear();
    LightViewPath.clear();
    GPDownPos = {};
    BrushWidth = 0;
    NoteTablet.reset();
    ViewTablet.reset();
}

QString WorkFile411710(const QString &name)
{
    if (!scrivo::paths::IsPlainName(name)) {
        scrivo::Trace("player", QStringLiteral("file name refused: %1").arg(name));
        return {};
    }
    if (QFileInfo::exists(WorkDir + name))
        return WorkDir + name;
    // Lets a name recorded as Note1.BMP find note1.bmp where file names are case-sensitive. The
    // first match in the listing wins.
    const QStringList entries = QDir(WorkDir).entryList(QDir::Files);
    for (const QString &e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return WorkDir + e;
    return WorkDir + name;
}

uint8_t TModule411710::Version() const { return cv411710; }

bool TModule411710::Load(const QString &contentsPath, QString &error)
{
    Q_UNUSED(contentsPath);
    return LoadContents411710(error);
}

void TModule411710::Step(int stream)
{
    if (stream == 0)
        PlayTick411710();
}

void TModule411710::Seek(bool isFromNoteList, double pos)
{
    Q_UNUSED(isFromNoteList);
    JumpContents411710(pos);
}

bool TModule411710::LoadContents411710(QString &error)
{
    // The point index below is built by appending, so the old one has to be gone before a new
    // load.
    Release();
    if (!LoadRecordFiles41(WorkDir, TRecordLayout41::v411710, Users41, error))
        return false;
    // A time that is not a number is due at once.
    const auto sane = [](double &t) {
        // Comparisons with NaN are false, so ResetDrawnFlags would otherwise pass over such an
        // entry at every position.
        if (std::isnan(t))
            t = 0;
    };
    for (TDrawObj &M : Lists().DrawObjList)
        sane(M.MediaPos);
    for (TRecDetailObj &D : Lists().RecDetailList)
        sane(D.MediaPos);
    for (TRecHeaderObj &H : Lists().RecHeaderList)
        sane(H.MediaPos);
    for (TRecPoints &P : Lists().RecPointsList)
        sane(P.MediaPos);
    // Groups point positions by their detail: parents 7, 9, 7 give 7 the list {0, 2} and 9 the
    // list {1}. These are indices into RecPointsList, so the list must not be reordered or
    // shortened while they are in use.
    const auto &points = Lists().RecPointsList;
    for (size_t i = 0; i < points.size(); ++i)
        pointIndex_[points[i].DetailParentNum].push_back(i);
    Host.LoadBookmark();
    QStringList notes;
    const QString notesPath = WorkFile411710(QStringLiteral("Notes.inx"));
    if (!LoadTextLines43(notesPath, notes)) {
        error = QStringLiteral("Cannot open file \"%1\".").arg(notesPath);
        return false;
    }
    NotesList = notes;
    // The lists must be loaded by now for the vote, and NotesList set, because the rewind looks up
    // the first note's picture in it.
    DecideNoteBase41();
    RewindContents411710();
    Host.ShowMainWindow();
    Host.LoadMediaFile();
    return true;
}

void TModule411710::DecideNoteBase41()
{
    // Votes of the drawing events: their NoteIndex equals the 1-based number
    // of the note in force, or its 0-based position.
    int32_t inForce = ContentsHeader.StartNote;
    // With note 3 in force, an event with NoteIndex 3 votes for counting from 1, one with 2 for
    // counting from 0, and other values do not vote. NoteOf41 then gives 2 in both cases, the
    // position of that note in NotesList.
    int64_t oneBased = 0, zeroBased = 0;
    for (const TDrawObj &M : Lists().DrawObjList) {
        if (M.Kind == ntNoteChange) {
            inForce = M.NoteIndex;
            continue;
        }
        if (M.NoteIndex == inForce)
            ++oneBased;
        else if (int64_t(M.NoteIndex) == int64_t(inForce) - 1)
            ++zeroBased;
    }
    // A tie, including a recording without votes, counts from 0.
    NoteBase41 = oneBased > zeroBased ? 1 : 0;
}

// Keeps the module's number and the host's equal; setting CurrNote41 alone would let them drift
// apart.
void TModule411710::SetCurrNote41(int note)
{
    CurrNote41 = note;
    Host.SetCurrNote(note);
}

void TModule411710::RewindContents411710()
{
    // Must come before ReloadNote411710, which takes the cached zoomed picture for any other
    // factor.
    ZoomFactor = 1;
    ResetStroke411710();
    // StartNote counts from 1, so 1 becomes position 0. The subtraction is done in 64 bits because
    // the smallest 32-bit value would overflow; 0 and below end at -1, which shows a blank note.
    SetCurrNote41(int(std::clamp<int64_t>(int64_t(ContentsHeader.StartNote) - 1, -1, INT32_MAX)));
    const QSize canvas = CanvasSize();
    Host.ResizeMemBmp(canvas.width(), canvas.height(), uint32_t(ContentsHeader.NoteColor));
    ReloadNote411710();
    PlayIndex41 = 0;
}

// At factor 1 the picture replaces NoteBmp and brings its own size. When zoomed, NoteBmp keeps its
// size and the picture is stretched to fill it. A note number outside the lists, or a picture that
// does not load, gives a blank note.
void TModule411710::ReloadNote411710()
{
    const bool onNote = CurrNote41 >= 0 && CurrNote41 < NotesList.size();
    if (ZoomFactor == 1) {
        QImage img;
        if (onNote) {
            const QString path = WorkFile411710(NotesList.at(CurrNote41));
            if (!path.isEmpty())
                img = LoadPicture(path);
        }
        if (img.isNull()) {
            if (onNote)
                scrivo::Trace("player", QStringLiteral("note image missing: %1").arg(NotesList.at(CurrNote41)));
            BlankNote();
        } else {
            NoteBmp = std::move(img);
        }
    } else {
        // The zoomed note: its cached picture (the page while the cache has
        // no line for it) stretched over NoteBmp.
        QString name;
        if (CurrNote41 >= 0 && CurrNote41 < CacheNotesList.size())
            name = CacheNotesList.at(CurrNote41);
        else if (onNote)
            name = NotesList.at(CurrNote41);
        const QString path = name.isEmpty() ? QString() : WorkFile411710(name);
        const QImage img = path.isEmpty() ? QImage() : LoadPicture(path);
        // Blanked before drawing, so translucent parts show the note colour and not the previous
        // note.
        BlankNote();
        if (!img.isNull()) {
            QPainter p(&NoteBmp);
            p.drawImage(NoteBmp.rect(), img);
        }
    }
    Host.FocusNotes();
    Host.CreateSmoothObject();
}

// Reopens all that lies at pos or later, so playback can draw it again; with pos 10 an entry at
// 9.9 keeps its flags. Details lose their Deleted mark too, while points only have Drawed.
void TModule411710::ResetDrawnFlags(double pos)
{
    for (TRecDetailObj &D : Lists().RecDetailList)
        if (D.MediaPos >= pos) {
            D.Deleted = false;
            D.Drawed = false;
        }
    for (TRecPoints &P : Lists().RecPointsList)
        if (P.MediaPos >= pos)
            P.Drawed = false;
}

void TModule411710::Release()
{
    FreeDrawObjList();
    FreePointsList();
    FreeRecHeaderList();
    FreeRecDetailList();
    FreeRecPointsList();
    // The calls above empty the first user's lists only; this clears those of each user.
    for (TUserLists41 &u : Users41)
        u.Clear();
    PlayIndex41 = 0;
    Busy41 = false;
    CurrentMediaPos = 0;
    NoteBase41 = 0;
    // Has to go together with RecPointsList, into which it points by index.
    pointIndex_.clear();
    ResetStroke411710();
}

std::unique_ptr<TNoteListRunner> TModule411710::CreateNoteThumbnails(bool isListUpdate) const
{
    return std::make_unique<TDrawNoteList41>(Lists(), isListUpdate);
}

const std::vector<size_t> &TModule411710::PointsOfDetail41(int32_t DetailID) const
{
    // Static, so that a detail without points can still be answered with a reference that outlives
    // the call. References to found lists last only until Release clears the index.
    static const std::vector<size_t> none;
    const auto it = pointIndex_.find(DetailID);
    return it == pointIndex_.end() ? none : it->second;
}

}  // namespace player
