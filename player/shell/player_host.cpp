#include "player/shell/player_host.h"

#include <QCoreApplication>

#include "platform/media/media_player.h"
#include "player/shell/player_main.h"
#include "player/shell/player_utils.h"

// Drawing surfaces and note selection: filled in with the views.
void TPlayerHost::ResizeMemBmp(int, int, uint32_t) {}
void TPlayerHost::CreateSmoothObject() {}
void TPlayerHost::ResizeCanvasBmp(bool) {}
void TPlayerHost::RefreshRect(const QRect &) {}
void TPlayerHost::InvalidateDrawingRect() {}
void TPlayerHost::DrawLogo(QImage &) {}
int TPlayerHost::CurrNote() const { return currNote_; }
void TPlayerHost::SetCurrNote(int Value) { currNote_ = Value; }
void TPlayerHost::SetNoteIndex() {}
void TPlayerHost::FocusNotes() {}
void TPlayerHost::LoadBookmark() {}
void TPlayerHost::btnStopClick() {}
void TPlayerHost::SetTrackerValue(double) {}

void TPlayerHost::GetNoteTime(int NoteIndex, QString &Text)
{
    if (frm_.Module)
        frm_.Module->GetNoteTime(NoteIndex, Text);
}

void TPlayerHost::LoadMediaFile() { frm_.LoadMediaFile(); }

double TPlayerHost::MediaPosition() const { return frm_.MediaPlayer ? frm_.MediaPlayer->CurrentPosition() : 0; }

void TPlayerHost::ShowMainWindow() { frm_.show(); }

void TPlayerHost::ProcessMessages() { QCoreApplication::processEvents(); }

QString TPlayerHost::MediaPosToTimeStr(double seconds) const { return ::MediaPosToTimeStr(seconds); }

bool TPlayerHost::SaveBitmap32ToJpeg(const QImage &bmp, const QString &path) { return bmp.save(path, "JPG"); }

void TPlayerHost::ClearNoteCache() { ::ClearNoteCache(); }
