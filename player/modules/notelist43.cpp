// The 4.3 note-thumbnail thread (see notelist43.h).
#include "player/modules/notelist43.h"

#include <QFile>
#include <QHash>
#include <QImage>
#include <QSaveFile>

#include <exception>

#include "platform/paths.h"
#include "platform/trace.h"
#include "player/modules/draw43.h"
#include "player/modules/load43.h"
#include "player/modules/playback_state.h"

namespace player {

namespace {

constexpr int kThumbJpegQuality = 90;

// The objects a thumbnail shows: pictures, pen and brush strokes, lines,
// rectangles, ellipses and arrows.
bool ShownOnThumbnail(TEventKind k) { return k >= ekImage && k <= ekEArrow; }

bool SaveJpeg(const QImage &img, const QString &path)
{
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && img.convertToFormat(QImage::Format_RGB32).save(&f, "JPG", kThumbJpegQuality)
        && f.commit();
}

}  // namespace

// What the worker reads: copies made on the main thread, so that playback
// and a release of the module never race with it.
struct TDrawNoteList::TSource {
    TIdleHost Host;  // its own module never calls the window
    TModule43 M{Host};
    // Per note: its objects in touch and list order.
    std::vector<std::vector<const TEventMaster *>> Events;
};

TDrawNoteList::TDrawNoteList(const TModule43 &m, bool isListUpdate, QObject *parent)
    : TNoteListRunner(isListUpdate, parent), source_(std::make_unique<TSource>())
{
    TSource &s = *source_;
    s.Events.resize(size_t(Notes.size()));
    if (!isListUpdate)
        return;
    s.M.Touches43 = m.Touches43;
    s.M.StrDataList43 = m.StrDataList43;
    QHash<QString, QList<int>> noteIndex;
    for (int i = 0; i < Notes.size(); ++i)
        noteIndex[Notes.at(i)].append(i);
    for (const TTouchLists43 &touch : s.M.Touches43)
        for (const TEventMaster &EM : touch.EMList43) {
            if (!ShownOnThumbnail(EM.Kind))
                continue;
            const auto hit = noteIndex.constFind(NoteNameOf43(EM) + QStringLiteral(".jpg"));
            if (hit != noteIndex.constEnd())
                for (const int i : *hit)
                    s.Events[size_t(i)].push_back(&EM);
        }
}

std::unique_ptr<TNoteListRunner> TModule43::CreateNoteThumbnails(bool isListUpdate) const
{
    return std::make_unique<TDrawNoteList>(*this, isListUpdate);
}

// The worker must end before the copies it reads go.
TDrawNoteList::~TDrawNoteList() { Stop(); }

bool TDrawNoteList::DrawNote(int i)
{
    const TSource &s = *source_;
    const std::vector<const TEventMaster *> &events = s.Events[size_t(i)];
    const QString name = Notes.at(i);
    if (!scrivo::paths::IsPlainName(name))
        return false;
    QImage B(WorkDir + name);
    if (B.isNull()) {
        scrivo::Trace("TDrawNoteList", QStringLiteral("note image not loaded: %1").arg(name));
        return false;
    }
    B = B.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (const TEventMaster *EM : events) {
        if (isInterruptionRequested())
            return false;
        DrawEventOnThumbnail(*EM, B);
    }
    const QString target = CacheDir + name;
    if (!SaveJpeg(B, target)) {
        QFile::remove(target);
        QFile::copy(WorkDir + name, target);
    }
    return true;
}

void TDrawNoteList::DrawEventOnThumbnail(const TEventMaster &EM, QImage &B)
{
    const TEventDetail *ED = FindEventDetail43(source_->M.Touches43, EM);
    if (!ED || ED->Deleted)
        return;
    // The detail's own final geometry in place of a modification's.
    TModifyEvent final;
    final.DetailID = ED->EventID;
    final.Kind = EM.Kind;
    final.BoundRF = ED->BoundRF;
    final.msP = ED->msP;
    final.meP = ED->meP;
    final.StrData = EM.StrData;
    final.Angle = ED->Angle;
    final.TouchIndex = EM.TouchIndex;
    try {
        RenderModifiedOnto43(source_->M, B, EM.Kind, *ED, final, EM);
    } catch (const std::exception &e) {
        scrivo::Trace("TDrawNoteList", QStringLiteral("object left out: %1").arg(QString::fromUtf8(e.what())));
    }
}

}  // namespace player
