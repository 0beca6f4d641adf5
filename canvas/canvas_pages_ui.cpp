// The page list and the clip-art browser, opened from the board: what they
// need of the board, and the board's steps around them.
#include <QGuiApplication>
#include <QPushButton>

#include "canvas/canvas.h"
#include "platform/trace.h"
#include "toolwindows/float_main.h"
#include "toolwindows/float_note.h"
#include "toolwindows/form_factory.h"
#include "toolwindows/gallery.h"
#include "toolwindows/note_list.h"
#include "toolwindows/window_utils.h"

// Hands the page list the board's operations as callbacks, so the dialog needs no access to the
// canvas itself. They capture this, so the host must not be used after the canvas is gone.
TNoteListHost TfrmCanvas::NoteListHost()
{
    return {
        .RecState = [this] { return FRecState; },
        .SetCurrNote = [this](int n) { SetCurrNote(n); },
        .LoadCurrNote = [this] { LoadCurrNote(); },
        .PrepareNew = [this](const QString &f) { PrepareNew(f); },
        .Modified =
            [this] {
                DocState.Modified = true;
                EnableSaveItem(true);
            },
        .DisplayMsg = [this](const QString &m, int t, int b) { return DisplayMsg(m, t, b); },
    };
}

void TfrmCanvas::btnPaperListClick(QObject * /*Sender*/)
{
    if (IsAnyTouchDrawing())
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    SetFormFloat();
    EndSlotStrokes();
    // The list shows the cached page images, so the current page has to be stored first or its
    // latest drawing would be missing there.
    MemBmpToCache(FCurrNote);
    TfrmNoteList dlg(NoteListHost());
    QGuiApplication::restoreOverrideCursor();
    if (dlg.lv1->count() != NoteList.size()) {
        // A cached page image could not be read: the list does not open.
        UnSetFormFloat();
        return;
    }
    // Pages cannot be deleted from the list while a recording is running.
    dlg.btnDel->setVisible(FRecState != rcRecording);
    dlg.ShowModal();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // LoadCurrNote switches the tool to ekFree, so the tool in use is remembered here and set
    // again after it.
    const TEventKind tool = FEventKind;
    LoadCurrNote();
    SetEventKind(tool);
    // Page buttons and the move-all tool for the page now current.
    SetCurrNote(std::clamp(FCurrNote, NoteList.isEmpty() ? 0 : 1, int(NoteList.size())));
    // Comes after the page number has been clamped to the list, which the dialog may have changed.
    // If no page is left the number is 0 and nothing is recorded.
    AddNoteChangeEvent();
    UnSetFormFloat();
    QGuiApplication::restoreOverrideCursor();
}

TGalleryHost TfrmCanvas::GalleryHost()
{
    return {
        .RecState = [this] { return FRecState; },
        .BoardSize = [this] { return size(); },
        .PlaceClipArt = [this](const QString &f, int X, int Y) { return PlaceClipArt(f, X, Y); },
        .ChangeBackground = [this](const QString &f) { return ChangeBackground(f); },
        .DisplayMsg = [this](const QString &m, int t, int b) { return DisplayMsg(m, t, b); },
        .Closed =
            [this] {
                if (FToolPosition != fpFloating)
                    return;
                if (frmFloatNote)
                    frmFloatNote->close();
                if (frmFloatMain)
                    SetTopmost(frmFloatMain, true);
            },
    };
}

// Places the picture by simulating a left press with the image tool at X, Y. Whether it worked is
// told by the length of slot 0's list, which must have changed.
bool TfrmCanvas::PlaceClipArt(const QString &Filename, int X, int Y)
{
    const int before = EMList[0].Count();
    SetEventKind(ekImage);
    strClipArt = Filename;
    pbMouseDown(Qt::LeftButton, {.Buttons = Qt::LeftButton}, X, Y);
    // No release follows the simulated press, so the drawing state is cleared by hand; otherwise
    // the board would seem to be in the middle of a stroke.
    TouchDrawing[0] = false;
    bMouseDrawing = false;
    SetEventKind(ekSelect);
    if (EMList[0].Count() == before)
        return false;
    // The new object is the last entry of slot 0, and it is selected so that it can be adjusted at
    // once.
    AddToSelection(MemBMP.width(), MemBMP.height(), EMList[0][EMList[0].Count() - 1]);
    UpdateCanvas(true, true);
    return true;
}

void TfrmCanvas::OpenClipart()
{
    // The window is created and centred once and then reused, so later openings do not centre it
    // again. The host and the list are renewed each time.
    if (!frmGallery) {
        CreateForm(frmGallery);
        // Centred on the board.
        frmGallery->move(geometry().center() - frmGallery->rect().center());
    }
    frmGallery->Host = GalleryHost();
    frmGallery->UpdateList();
    frmGallery->show();
    frmGallery->raise();
    frmGallery->activateWindow();
}

void TfrmCanvas::PutGalleryAway()
{
    if (!frmGallery || !frmGallery->isVisible())
        return;
    // Set only when a visible gallery is really closed, so a gallery that was already hidden
    // leaves the flag alone.
    GalleryWasOpen = true;
    frmGallery->close();
}
