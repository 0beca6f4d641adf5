/*
 * Adds a print button to the player's bar and turns a click into one print job of note images. The
 * click lets the playback module prepare, shows the print dialog, maps the chosen pages through
 * NotesList to files in CacheDir, and hands them to PrintImageFiles while a progress window
 * follows. A cancelled dialog, no queue or no files ends it without a job.
 */
#include "player/shell/player_print.h"

#include <QFileInfo>
#include <QProgressBar>
#include <QToolButton>
#include <algorithm>

#include "platform/cursors.h"
#include "player/modules/playback_module.h"
#include "player/modules/playback_state.h"
#include "player/shell/player_host.h"
#include "player/shell/player_main.h"
#include "player/shell/player_progress.h"
#include "player/shell/player_texts.h"

TPrintTexts PlayerPrintTexts() { return PrintTextsFrom(PlayerText); }

void TfrmPlayerMain::CreatePrintControls()
{
    auto *b = new QToolButton(pnlBar);
    b->setObjectName(QStringLiteral("btnPrint"));
    b->setText(QStringLiteral("\u2399"));
    // The button goes two pixels right of the settings button, or of btnEntireVideo while there is
    // none, so CreateSettingsControls has to run first or both land in the same place.
    QAbstractButton *left = btnConfig ? btnConfig : btnEntireVideo;
    b->setGeometry(left->geometry().translated(left->width() + 2, 0));
    b->setEnabled(false);
    connect(b, &QAbstractButton::clicked, this, &TfrmPlayerMain::btnPrintClick);
    btnPrint = b;
}

void TfrmPlayerMain::btnPrintClick()
{
    if (Module)
        Module->PreparePrint();
    const int count = int(player::NotesList.size());
    TfrmPrint dlg(PlayerPrintTexts(), player::ApplyLanguageFont);
    dlg.SetPageCount(count);
    if (dlg.ShowModal() != 1)
        return;
    const QString queue = dlg.SelectedQueue();
    const auto [first, last] = dlg.Range(Host ? Host->CurrNote() + 1 : 1);
    QStringList files;
    // Pages count from 1 and the list from 0; a range of 0 to 3 with two notes gives entries 0 and
    // 1.
    for (int n = std::max(first, 1); n <= last && n <= count; ++n)
        files << player::CacheDir + player::NotesList[n - 1];
    if (queue.isEmpty() || files.isEmpty())
        return;
    // The contents' page shape decides for every note.
    const bool landscape = player::NoteBmp.height() < player::NoteBmp.width();
    const scrivo::cursors::TBusyCursor busy;
    TfrmProgress progress(this);
    progress.setWindowTitle(PlayerText("Progress", 1100));
    progress.lblStatus->setText(PlayerText("Print", 601) + QStringLiteral(" - ") + queue);
    progress.ProgressBar->setRange(0, int(files.size()));
    progress.ProgressBar->setValue(0);
    progress.show();
    const QString error = PrintImageFiles(queue, files, false, landscape, QFileInfo(ContentsPath).fileName(),
                                          [&progress](int done) { progress.ProgressBar->setValue(done); });
    progress.close();
    if (!error.isEmpty())
        ShowPlayerMessage(error);
}
