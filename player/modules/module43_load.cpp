// The loading routines of the 4.3 module: the per-touch record files, the
// picture and note lists, pictures placed before the recording burnt into
// their note images, and the play ranges (the reading itself: load43.cpp).
#include <QFileInfo>
#include <QImage>

#include "platform/paths.h"
#include "player/modules/draw43.h"
#include "player/modules/load43.h"
#include "player/modules/playback_state.h"

namespace player {

namespace {

// Kinds whose pre-recording events make a note worth rebuilding.
bool BurnsIntoNote(TEventKind k)
{
    return (k >= ekImage && k <= ekEArrow) || k == ekEraseAll || k == ekSelEraser || k == ekAreaEraser || k == ekDelAll
        || k == ekDel || k == ekFreeEraser;
}

}  // namespace

void TModule43::ReadTouchFiles43() { player::ReadTouchFiles43(WorkDir, Touches43); }

bool TModule43::ReadNoteLists43(QString &error)
{
    for (const char *name : {"StrData.dat", "Notes.inx"}) {
        QStringList lines;
        if (!LoadTextLines43(WorkDir + QLatin1String(name), lines)) {
            error = QStringLiteral("Cannot open file \"%1\".").arg(WorkDir + QLatin1String(name));
            return false;
        }
        (name[0] == 'S' ? StrDataList43 : NotesList) = lines;
    }
    QStringList cache;
    if (LoadTextLines43(WorkDir + QStringLiteral("CacheNotes.inx"), cache))
        CacheNotesList = cache;
    return true;
}

bool TModule43::PrepareNoteImages43(QString &error)
{
    QStringList names;  // notes of touch 0 with pre-recording events, JPEG present
    for (const TEventMaster &EM : Touches43[0].EMList43) {
        const TEventDetail *ED = FindEventDetail43(Touches43, EM);
        const QString name = NoteNameOf43(EM);
        if (!ED || EM.MediaPos != -1 || ED->Deleted || !BurnsIntoNote(EM.Kind) || names.contains(name))
            continue;
        const QString file = name + QStringLiteral(".jpg");
        if (scrivo::paths::IsPlainName(file) && QFileInfo::exists(WorkDir + file))
            names.append(name);
    }
    for (const QString &name : names) {
        const QString path = WorkDir + name + QStringLiteral(".jpg");
        QImage note(path);
        if (note.isNull()) {
            error = QStringLiteral("Cannot load note image \"%1\".").arg(path);
            return false;
        }
        note = note.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (const TEventMaster &EM : Touches43[0].EMList43) {
            if (EM.Kind == ekImage && EM.MediaPos < 0 && NoteNameOf43(EM) == name)
                DrawEventWhole43(*this, note, EM, false);
        }
        if (!Host.SaveBitmap32ToJpeg(note, path)) {
            error = QStringLiteral("Cannot save note image \"%1\".").arg(path);
            return false;
        }
    }
    return true;
}

void TModule43::LoadPlayRange43() { ReadPlayRanges43(WorkDir, PlayRanges, TotalPlayTime); }

}  // namespace player
