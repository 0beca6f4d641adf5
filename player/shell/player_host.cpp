/*
 * Passes calls made on the host to the part that does the work: drawing to Views, media and window
 * calls to the main form, and some to free functions. The current note's number is kept here in
 * currNote_.
 */
#include "player/shell/player_host.h"

#include <QCoreApplication>

#include "platform/codepage.h"
#include "platform/media/media_player.h"
#include "player/modules/playback_state.h"
#include "player/shell/player_main.h"
#include "player/shell/player_utils.h"

// Drawing surfaces: the views.
void TPlayerHost::ResizeMemBmp(int W, int H, uint32_t NoteBColor) { Views.ResizeMemBmp(W, H, NoteBColor); }
void TPlayerHost::CreateSmoothObject() { Views.CreateSmoothObject(); }

// Ignores its argument, and does nothing while pbBigSize is still empty.
void TPlayerHost::ResizeCanvasBmp(bool)
{
    if (!pbBigSize.isEmpty())
        Views.ResizeCanvasBmp(pbBigSize, tsBigNotesHeight);
}

void TPlayerHost::RefreshRect(const QRect &R) { Views.RefreshRect(R); }
void TPlayerHost::InvalidateDrawingRect() { Views.InvalidateDrawingRect(0, Views.ScrollPos, frm_.size()); }

void TPlayerHost::DrawLogo(QImage &bmp)
{
    // The header holds the logo's file name in ANSI, so it is converted before use.
    const TContentsHeaderAnsi &h = player::ContentsHeader;
    ::DrawLogo(bmp, player::WorkDir, scrivo::cp::FromAnsi(h.LogoFile), h.LogoPos, h.LogoTrans);
}

QImage *TPlayerHost::NoteScreen() { return Views.NoteScreen(); }
void TPlayerHost::ScreenChanged(const QRect &r) { Views.ScreenChanged(r); }
void TPlayerHost::AutoScroll(int viewY) { Views.AutoScroll(viewY); }

// Note selection: filled in with the note list.
int TPlayerHost::CurrNote() const { return currNote_; }
void TPlayerHost::SetCurrNote(int Value) { currNote_ = Value; }
void TPlayerHost::SetNoteIndex() {}
void TPlayerHost::FocusNotes() {}

// Without a module Text keeps what the caller put in it.
void TPlayerHost::GetNoteTime(int NoteIndex, QString &Text)
{
    if (frm_.Module)
        frm_.Module->GetNoteTime(NoteIndex, Text);
}

void TPlayerHost::LoadMediaFile() { frm_.LoadMediaFile(); }

double TPlayerHost::MediaPosition() const { return frm_.MediaPlayer ? frm_.MediaPlayer->CurrentPosition() : 0; }

void TPlayerHost::ShowMainWindow() { frm_.show(); }

// Handlers run inside this call, so state may have changed when it returns.
void TPlayerHost::ProcessMessages() { QCoreApplication::processEvents(); }

QString TPlayerHost::MediaPosToTimeStr(double seconds) const { return ::MediaPosToTimeStr(seconds); }

bool TPlayerHost::SaveBitmap32ToJpeg(const QImage &bmp, const QString &path) { return bmp.save(path, "JPG"); }

// The leading :: picks the free function; without it the method would call itself without end.
void TPlayerHost::ClearNoteCache() { ::ClearNoteCache(); }
