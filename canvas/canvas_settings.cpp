// The settings command: the dialog filled from the settings, shown modally,
// and what its OK changes applied to the board at once (page look, tool-bar
// position). Everything else reaches Config.ini when the board closes.
#include <QApplication>
#include <QGuiApplication>
#include <QProgressBar>
#include <QScreen>
#include <exception>

#include "canvas/canvas.h"
#include "canvas/settings_exchange.h"
#include "foundation/sysutils.h"
#include "foundation/texts.h"
#include "platform/cursors.h"
#include "platform/trace.h"
#include "toolwindows/config_dialog.h"
#include "toolwindows/form_factory.h"
#include "toolwindows/progress.h"

namespace {

// More pages than this rebuild under a progress window.
constexpr int PagesWithoutProgress = 5;

// The floating ring below modal windows while this lives.
class TFormFloatScope {
public:
    // The destructor undoes the call on every way out of RunConfigDialog: cancel, OK or an
    // exception.
    explicit TFormFloatScope(TfrmCanvas &c) : c_(c) { c_.SetFormFloat(); }
    ~TFormFloatScope() { c_.UnSetFormFloat(); }
    // A copy would call UnSetFormFloat a second time.
    TFormFloatScope(const TFormFloatScope &) = delete;
    TFormFloatScope &operator=(const TFormFloatScope &) = delete;

private:
    TfrmCanvas &c_;
};

}  // namespace

void TfrmCanvas::mnuConfigClick()
{
    // The message appears after RunConfigDialog has returned, when its busy cursor and float scope
    // have already ended.
    const QString error = RunConfigDialog();
    if (!error.isEmpty()) {
        scrivo::Trace("settings", error);
        DisplayMsg(error, 16, 0);
    }
}

QString TfrmCanvas::RunConfigDialog()
{
    if (FBGScale != 1.0f)
        SetZoom(4);
    MemBmpToCache(FCurrNote);
    const TFormFloatScope floating(*this);
    if (Info.UpdateServerIndex == -1)
        Info.UpdateServerIndex = 0;
    // These values fill the dialog and are also the baseline against which CopyBackConfigValues
    // gets the edited ones.
    const TConfigValues shown = scrivo::settings::ConfigValuesFromInfo(
        Info, LanguageID, scrivo::settings::ReadServerAliases(ServerListPath()), VideoDeviceNames, AudioDeviceNames,
        QGuiApplication::screens().size() > 1);
    const auto dialog = std::make_unique<TfrmConfig>();
    dialog->SetValues(shown);
    // Any result but 1 leaves without applying the dialog's values; the empty string means no
    // error.
    if (dialog->ShowModal() != 1)
        return {};
    const scrivo::cursors::TBusyCursor hourglass;
    try {
        ApplyConfigValues(shown, dialog->Values());
        LoadCurrNote();
        if (dialog->Tag == 1)
            StartUpdateCheck();
    } catch (const std::exception &e) {
        // Changes made before the exception stay in force; only the remaining steps are skipped.
        return QString::fromUtf8(e.what());
    }
    return {};
}

void TfrmCanvas::ApplyConfigValues(const TConfigValues &Shown, const TConfigValues &Edited)
{
    // Info is handed over for the new values first; the effects then tell which parts of the board
    // must follow.
    const scrivo::settings::TConfigEffects fx = scrivo::settings::CopyBackConfigValues(Shown, Edited, Info);
    if (fx.ColourChanged)
        ModifyNoteColor();
    if (fx.PageSettingsChanged) {
        // The pages are recoloured before the cache is rebuilt, so that it is built from the new
        // look.
        RecolourPlainPages();
        RebuildPageCacheShown();
    }
    // fpNone asks for no move, and the present position is not set again.
    if (fx.ToolPosition != fpNone && fx.ToolPosition != FToolPosition)
        SetToolPosition(fx.ToolPosition);
}

void TfrmCanvas::RebuildPageCacheShown()
{
    const int pages = int(NoteList.size());
    if (pages < 1)
        return;
    // Five pages rebuild without a window, six with one.
    if (pages <= PagesWithoutProgress) {
        RebuildPageCache();
        return;
    }
    // The destructor closes the progress window even if the rebuild throws.
    struct TProgressScope {
        TfrmCanvas &c;
        ~TProgressScope() { c.CloseProgress(); }
    } const progress{*this};
    // An existing form is used again, so its label, range and value are reset below.
    if (!frmProgress)
        CreateForm(frmProgress);
    frmProgress->setWindowTitle(LangText("Progress", 1100));
    frmProgress->lblStatus->clear();
    frmProgress->ProgressBar->setRange(0, pages);
    frmProgress->ProgressBar->setValue(0);
    frmProgress->show();
    // Lets the window appear while holding back clicks and keys, so no other command starts before
    // the rebuild.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    RebuildPageCache([](int done) {
        if (frmProgress) {
            frmProgress->ProgressBar->setValue(done);
            // repaint draws at once, without waiting for the event loop, which does not run during
            // the rebuild.
            frmProgress->repaint();
        }
    });
}
