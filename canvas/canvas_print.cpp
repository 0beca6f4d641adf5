// Printing pages of the board: one print job per page from the page cache.
#include <QProgressBar>
#include <algorithm>

#include "canvas/canvas.h"
#include "foundation/print_dialog.h"
#include "foundation/texts.h"
#include "foundation/types.h"
#include "platform/cursors.h"
#include "toolwindows/progress.h"

void TfrmCanvas::mnuPrintNoteClick()
{
    // The files printed below come from the page cache, so the current page is stored there first.
    MemBmpToCache(FCurrNote);
    const int count = int(NoteList.size());
    TfrmPrint dlg(BoardPrintTexts(), ApplyLanguageFont);
    dlg.SetPageCount(count);
    SetFormFloat();
    const bool ok = dlg.ShowModal() == 1;
    if (!ok) {
        // Leaving early has to undo SetFormFloat just as the end of the method does.
        UnSetFormFloat();
        return;
    }
    const QString queue = dlg.SelectedQueue();
    const auto [first, last] = dlg.Range(FCurrNote);
    QStringList files;
    // Page numbers count from 1 and are cut to the cached pages: a range of 5 to 9 with 7 cached
    // pages prints 5, 6 and 7.
    for (int i = std::max(first, 1); i <= last && i <= CacheNoteList.size(); ++i)
        files << CacheDir + CacheNoteList[i - 1];
    if (!queue.isEmpty() && !files.isEmpty()) {
        const scrivo::cursors::TBusyCursor busy;
        ShowProgress(LangText("Print", 601) + QStringLiteral(" - ") + queue);
        frmProgress->ProgressBar->setRange(0, int(files.size()));
        frmProgress->ProgressBar->setValue(0);
        const QString error = PrintImageFiles(queue, files, true, std::nullopt, QStringLiteral("Scrivo"), [](int done) {
            if (frmProgress)
                frmProgress->ProgressBar->setValue(done);
        });
        // The progress window is closed before an error is shown, and the callback above checks
        // that it still exists.
        CloseProgress();
        if (!error.isEmpty())
            DisplayMsg(error, 16, 0);
    }
    UnSetFormFloat();
}
