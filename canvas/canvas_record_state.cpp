// The recording state and what shows it: button faces, hints, the pause
// question and the file menus; and the recorded media kept after a failed
// contents save.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "canvas/canvas.h"
#include "foundation/texts.h"
#include "foundation/types.h"
#include "platform/trace.h"
#include "toolwindows/float_main.h"
#include "toolwindows/float_pen.h"
#include "toolwindows/float_rec.h"

// Each change of state goes through here so that buttons, hints and menus follow it. Setting the
// current state again does nothing, so callers may set rcStop without checking first.
void TfrmCanvas::SetRecState(TRecState s)
{
    if (s == FRecState)
        return;
    // Stored before the buttons change, because the paused case calls btnRecClick or btnStopClick
    // from within, and both choose their action by FRecState.
    FRecState = s;
    scrivo::Trace("rec", QStringLiteral("state %1").arg(int(s)));
    switch (s) {
    case rcRecording:
        SetRecButtonsRecording();
        EnableFileMenus(false);
        break;
    case rcPauseRecording:
    // The file menus are left as they are, so those disabled when a media recording started stay
    // disabled during the pause.
    case rcPauseScreenRecording: SetRecButtonsPaused(); break;
    case rcScreenRecording:
        SetRecButtonsRecording();
        if (frmFloatPen)
            frmFloatPen->btnSwapModeInteligent->hide();
        for (TPngImageButton *b : {btnSwapMode, btnSwapModeLR}) {
            SetButtonImages(b, QStringLiteral("WinMode"), QStringLiteral("WinMode_Over"), QString(),
                            QStringLiteral("WinMode_Down"));
            b->Tag = 1;
        }
        RefreshButtonHints();
        break;
    case rcStop:
        SetRecButtonsStopped();
        EnableFileMenus(true);
        if (frmFloatPen)
            frmFloatPen->btnSwapModeInteligent->show();
        break;
    default: break;
    }
}

namespace {

// The floating ring exists only at times, so it is checked here while the two toolbar buttons are
// used directly.
void SetRecHints(TfrmCanvas &c, int key)
{
    const QString hint = LangText("Hint", key);
    c.btnRec->SetHint(hint);
    c.btnRecLR->SetHint(hint);
    if (frmFloatRec)
        frmFloatRec->btnRec->SetHint(hint);
}

void SetFloatingRec(const char *normal, const char *pressed)
{
    if (frmFloatRec)
        frmFloatRec->btnRec->LoadPictures(QString::fromLatin1(normal), QString::fromLatin1(normal),
                                          QString::fromLatin1(pressed));
}

}  // namespace

void TfrmCanvas::SetRecButtonsRecording()
{
    for (TPngImageButton *b : {btnRec, btnRecLR})
        SetButtonImages(b, QStringLiteral("Pause"), QStringLiteral("Pause_Over"), QString(),
                        QStringLiteral("Pause_Down"));
    SetFloatingRec("f_s_pause", "f_s_pause_Down");
    btnStop->setEnabled(true);
    btnStopLR->setEnabled(true);
    if (frmFloatRec)
        frmFloatRec->btnStop->setEnabled(true);
    SetRecHints(*this, 939);
}

// Shows the paused faces and then asks whether to go on. The answer 6 resumes through btnRecClick
// and any other stops through btnStopClick, so a further SetRecState normally runs inside this
// call.
void TfrmCanvas::SetRecButtonsPaused()
{
    for (TPngImageButton *b : {btnRec, btnRecLR})
        SetButtonImages(b, QStringLiteral("Rec"), QStringLiteral("Rec_Over"), QString(), QStringLiteral("Rec_Down"));
    SetFloatingRec("f_s_rec", "f_s_rec_down");
    SetRecHints(*this, 938);
    // The pause lasts as long as this question is open.
    const QString question = LangText("Messages", 168) + QStringLiteral("\r\n\r\n") + LangText("Messages", 169);
    if (DisplayMsg(question, 32, 4) == 6)
        btnRecClick(nullptr);
    else
        btnStopClick(nullptr);
}

void TfrmCanvas::SetRecButtonsStopped()
{
    for (TPngImageButton *b : {btnRec, btnRecLR}) {
        SetButtonImages(b, QStringLiteral("Rec"), QStringLiteral("Rec_Over"), QStringLiteral("Rec_Disable"),
                        QStringLiteral("Rec_Down"));
        b->setEnabled(true);
    }
    SetFloatingRec("f_s_rec", "f_s_rec_down");
    // Nothing is left to stop, so the stop buttons stay disabled until SetRecButtonsRecording
    // enables them.
    btnStop->setEnabled(false);
    btnStopLR->setEnabled(false);
    if (frmFloatRec) {
        frmFloatRec->btnStop->setEnabled(false);
        frmFloatRec->btnRec->setEnabled(true);
    }
    SetRecHints(*this, 938);
}

void TfrmCanvas::EnableFileMenus(bool Value)
{
    // One function serves the board's menu and that of the floating window, as both are
    // TMainMenuItems; actions that were not created are skipped.
    const auto apply = [Value](TMainMenuItems &m) {
        for (QAction *a : {m.mnuNew, m.mnuOpen, m.mnuSave, m.mnuSaveas, m.mnuSaveNote, m.mnuPrintNote, m.mnuTools,
                           m.mnuPosition, m.mnuConfig, m.mnuSendFile})
            if (a)
                a->setEnabled(Value);
    };
    apply(*this);
    if (frmFloatMain)
        apply(*frmFloatMain);
}

// Moves the recorded sound or video out of SaveDir to a lasting name and returns its path. The
// result is empty when there is no media file or neither folder could take it.
QString TfrmCanvas::KeepRecordedMedia(const QString &Filename)
{
    const QFileInfo target(Filename);
    for (const QString &name : {QStringLiteral("$Audio.wma"), QStringLiteral("$Video.wmv")}) {
        const QString media = SaveDir + name;
        if (!QFileInfo::exists(media))
            continue;
        // The contents file's name with the media's suffix: "lesson.vcn" and "$Audio.wma" give
        // "lesson.wma".
        const QString kept = target.completeBaseName() + QLatin1Char('.') + QFileInfo(name).suffix();
        // The folder of the contents file comes first and the settings folder second, in case the
        // first is the one that cannot be written.
        for (const QString &folder : {target.absolutePath(), SettingsFolder()}) {
            QDir().mkpath(folder);
            QString path = QDir(folder).filePath(kept);
            // An existing file is not overwritten; the next folder is tried instead. If the rename
            // fails, a copy is tried, which leaves the media in SaveDir as well.
            if (!QFileInfo::exists(path) && QFile::rename(media, path))
                return path;
            if (!QFileInfo::exists(path) && QFile::copy(media, path))
                return path;
        }
    }
    return {};
}
