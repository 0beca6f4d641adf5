// Lesson recording: the record, stop and preview buttons, the checks before
// a microphone or camera recording, the contents file's name, the starts and
// the stop (which saves the contents archive), and the recording state with
// its button faces. The media clock is canvas_clock.cpp.
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUrl>
#include <stdexcept>

#include "canvas/canvas.h"
#include "foundation/capture.h"
#include "foundation/messages_ids.h"
#include "foundation/sysutils.h"
#include "foundation/texts.h"
#include "foundation/types.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/trace.h"
#include "toolwindows/float_main.h"
#include "toolwindows/float_pen.h"
#include "toolwindows/float_rec.h"
#include "toolwindows/form_factory.h"
#include "toolwindows/preview_video.h"
#include "toolwindows/sel_rec_type.h"

namespace {

// KeepRecordedMedia looks for these same two names in SaveDir, so a change here has to be made
// there too.
const QString AudioFileName = QStringLiteral("$Audio.wma");
const QString VideoFileName = QStringLiteral("$Video.wmv");

QString Msg(int key) { return LangText("Messages", key); }

}  // namespace

// Both toolbars share one set of handlers. This should run once: a second run would connect each
// button twice, and one click would then pause and resume at once.
void TfrmCanvas::ConnectRecording()
{
    for (TPngImageButton *b : {btnRec, btnRecLR})
        connect(b, &TPngImageButton::clicked, this, &TfrmCanvas::btnRecClick);
    for (TPngImageButton *b : {btnStop, btnStopLR})
        connect(b, &TPngImageButton::clicked, this, &TfrmCanvas::btnStopClick);
    for (TPngImageButton *b : {btnViewVideo, btnViewVideoLR})
        connect(b, &TPngImageButton::clicked, this, &TfrmCanvas::btnViewVideoClick);
    connect(tmrRec, &QTimer::timeout, this, &TfrmCanvas::tmrRecTimer);
    OnMessage(WM_MEDIA_TICK, [this](TMessage &m) { WMMediaTick(m); });
    OnMessage(WM_GRAPH_NOTIFY, [this](TMessage &m) { RecordingFailed(m); });
}

// Qt drops these connections when the ring's buttons are destroyed, so a newly created ring needs
// this call again.
void TfrmCanvas::ConnectRecordRing()
{
    if (!frmFloatRec)
        return;
    connect(frmFloatRec->btnRec, &TPngImageButton::clicked, this, &TfrmCanvas::btnRecClick);
    connect(frmFloatRec->btnStop, &TPngImageButton::clicked, this, &TfrmCanvas::btnStopClick);
    connect(frmFloatRec->btnViewVideo, &TPngImageButton::clicked, this, &TfrmCanvas::btnViewVideoClick);
}

QString TfrmCanvas::AudioProfilePath()
{
    return scrivo::paths::DataDir() + QStringLiteral("Audio Profiles/") + Info.AudioProfile;
}

QString TfrmCanvas::VideoProfilePath()
{
    return scrivo::paths::DataDir() + QStringLiteral("Video Profiles/") + Info.VideoProfile;
}

// --- buttons ---

void TfrmCanvas::btnRecClick(QObject *)
{
    if (IsAnyTouchDrawing())
        return;
    // While something is being recorded the button toggles between pause and resume; in other
    // states it starts the kind of recording chosen in the settings.
    switch (FRecState) {
    case rcRecording:
        if (VideoCap->PauseCapture() == S_OK)
            SetRecState(rcPauseRecording);
        // SetRecState with the paused state asks a question and acts on the answer before it
        // returns, so by now the recording may already be running again or stopped. Code that
        // relies on the paused state cannot be put here.
        return;
    case rcPauseRecording:
        if (VideoCap->ResumeCapture() == S_OK)
            SetRecState(rcRecording);
        return;
    case rcScreenRecording:
        // The encoder hooks may be unset; the state changes either way.
        if (PauseEnc)
            PauseEnc();
        SetRecState(rcPauseScreenRecording);
        return;
    case rcPauseScreenRecording:
        if (ResumeEnc)
            ResumeEnc();
        SetRecState(rcScreenRecording);
        return;
    default: break;
    }
    switch (Info.ContentsType) {
    case 0: RequestVideoRecording(); break;
    case 1: RequestAudioRecording(); break;
    case 2: StartScreenRecording(); break;
    case 3: AskRecordingType(); break;
    default: break;
    }
}

void TfrmCanvas::AskRecordingType()
{
    if (AudioDeviceNames.isEmpty()) {
        DisplayMsg(Msg(141), 64, 0);
        return;
    }
    // Decides which choice is preselected: video when a camera and its profile file are present,
    // otherwise audio.
    const bool videoPossible = !VideoDeviceNames.isEmpty() && QFileInfo::exists(VideoProfilePath());
    if (Info.VideoDevice >= 0 && !CheckDVProfile())
        return;
    SetFormFloat();
    {
        TfrmSelRecType dlg;
        dlg.SelectChoice(dlg.rbAudio);
        if (videoPossible)
            dlg.SelectChoice(dlg.rbVideo);
        const int result = dlg.ShowModal();
        // Ends the dialog's test before a recording is started from the choice.
        dlg.StopTest();
        if (result == 1) {
            // These numbers differ from Info.ContentsType, where 0 is video, 1 is audio and 2 is
            // the screen.
            switch (dlg.Sel) {
            case 1: RequestAudioRecording(); break;
            case 2: RequestVideoRecording(); break;
            case 3: StartScreenRecording(); break;
            default: break;
            }
        }
        dlg.StopTest();
    }
    UnSetFormFloat();
}

void TfrmCanvas::btnStopClick(QObject *)
{
    if (IsAnyTouchDrawing())
        return;
    if (frmFloatRec)
        frmFloatRec->close();
    // A paused recording is stopped the same way as a running one. In other states the click does
    // no more than close the ring.
    if (FRecState == rcRecording || FRecState == rcPauseRecording)
        StopRecording();
    else if (FRecState == rcScreenRecording || FRecState == rcPauseScreenRecording)
        StopScreenRecording();
}

void TfrmCanvas::btnViewVideoClick(QObject *)
{
    if (IsAnyTouchDrawing() || !frmPreviewVideo)
        return;
    frmPreviewVideo->setVisible(!frmPreviewVideo->isVisible());
}

// --- checks and the file name ---

void TfrmCanvas::RequestAudioRecording()
{
    if (AudioDeviceNames.isEmpty()) {
        DisplayMsg(Msg(141), 64, 0);
        return;
    }
    if (!QFileInfo::exists(AudioProfilePath())) {
        DisplayMsg(Msg(171), 64, 0);
        return;
    }
    // Asked after the device and profile checks, so the user is not asked to confirm a recording
    // that cannot start. Any answer but 6 gives up.
    if (Info.ConfirmRec && DisplayMsg(Msg(138), 32, 4) != 6)
        return;
    AskContentsFile(1);
}

void TfrmCanvas::RequestVideoRecording()
{
    // Takes the first thing missing, so one message is shown at a time: with neither microphone
    // nor camera it is 141.
    const int missing = AudioDeviceNames.isEmpty() ? 141
        : VideoDeviceNames.isEmpty()               ? 142
        : !QFileInfo::exists(VideoProfilePath())   ? 171
                                                   : 0;
    if (missing != 0) {
        DisplayMsg(Msg(missing), 64, 0);
        return;
    }
    if (Info.VideoDevice >= 0 && !CheckDVProfile())
        return;
    if (Info.ConfirmRec && DisplayMsg(Msg(140), 32, 4) != 6)
        return;
    AskContentsFile(2);
}

// Tests the folder by really creating a file in it, after making the folder if needed. The probe
// is a QTemporaryFile, which removes itself when the method returns.
bool TfrmCanvas::RecordFolderWritable(const QString &Filename)
{
    const QString folder = QFileInfo(Filename).absolutePath();
    QTemporaryFile probe(folder + QStringLiteral("/.scrivo-rec-XXXXXX"));
    if (QDir().mkpath(folder) && probe.open())
        return true;
    DisplayMsg(QStringLiteral("The recording folder %1 cannot be written. Choose another folder in the settings.")
                   .arg(QDir::toNativeSeparators(folder)),
               16, 0);
    return false;
}

// Returns whether the dialog was accepted, not whether there is a file to write. If the user
// accepts but then refuses to overwrite, the result is true and Chosen is empty, so callers have
// to check both.
bool TfrmCanvas::ChooseRecordingFile(const QString &Filter, const QString &Suffix, const QString &Proposed,
                                     QString &Chosen)
{
    Chosen.clear();
    SetFormFloat();
    QFileDialog dlgSave(this, QString(), Info.RecFolder, Filter);
    dlgSave.setObjectName(QStringLiteral("dlgSave"));
    dlgSave.setAcceptMode(QFileDialog::AcceptSave);
    dlgSave.setDefaultSuffix(Suffix);
    // The dialog's own overwrite question is turned off because message 105 asks it below.
    dlgSave.setOption(QFileDialog::DontConfirmOverwrite);
    if (!Proposed.isEmpty())
        dlgSave.selectFile(Proposed);
    const bool accepted = dlgSave.exec() == QDialog::Accepted && !dlgSave.selectedFiles().isEmpty();
    if (accepted) {
        const QString path = QFileInfo(dlgSave.selectedFiles().constFirst()).absoluteFilePath();
        if (!QFileInfo::exists(path) || DisplayMsg(Msg(105), 32, 4) == 6)
            Chosen = path;
    }
    UnSetFormFloat();
    return accepted;
}

void TfrmCanvas::AskContentsFile(int MediaKind)
{
    const QString stamp = DateTimeStamp(QDateTime::currentDateTime()) + QStringLiteral(".vcn");
    QString chosen;
    if (Info.AskRecName) {
        // A cancelled dialog sets the stopped state, which changes nothing if the board is already
        // stopped. A refused overwrite passes this test and ends at the empty check below.
        if (!ChooseRecordingFile(QStringLiteral("Scrivo contetns file (*.vcn)"), QStringLiteral("vcn"), stamp, chosen))
            SetRecState(rcStop);
    } else {
        chosen = QDir(Info.RecFolder).filePath(stamp);
    }
    if (chosen.isEmpty() || !RecordFolderWritable(chosen))
        return;
    // Set only once the folder has passed the write test; EndRecordingSaved later saves to this
    // name.
    ContentsFileName = chosen;
    if (MediaKind == 1)
        StartAudioRecording();
    else
        StartVideoRecording();
}

// --- starts and the stop ---

void TfrmCanvas::PrepareRecording(int MediaKind)
{
    if (FBGScale != 1.0f)
        SetZoom(4);
    MemBmpToCache(FCurrNote);
    ContentsHeader = TContentsHeader{};
    ContentsHeader.MediaKind = uint8_t(MediaKind);
    MediaPos = 0;
    // Everything already on the board gets the time -1, which sets it apart from events of the new
    // recording, whose clock starts at 0.
    for (int slot = 0; slot < SlotCount; ++slot) {
        const auto s = size_t(slot);
        for (TEventMaster *em : EMList[s])
            em->MediaPos = -1;
        for (TFreePenPoints *p : FreePtsList[s])
            p->MediaPos = -1;
        for (TErasePoints *p : ErasePtsList[s])
            p->MediaPos = -1;
        for (TModifyEvent *m : ModifyEventList[s])
            m->MediaPos = -1;
    }
    SelEMList.Clear();
    CopyList.Clear();
    SetBGScale(1.0f);
    SelEMList.Clear();
    RecordStartNote = FCurrNote;
    // Taken before the start marker is added: with 12 events in slot 0 it is 11, and with none it
    // is -1.
    RecordFirstEventIndex = EMList[0].Count() - 1;
}

// Adds a marker event to slot 0, stamped with the current MediaPos, page, scale and scroll
// position. MediaPos therefore has to be right before the call.
void TfrmCanvas::AddRecordMaster(TEventKind Kind)
{
    const QString page = FCurrNote >= 1 && FCurrNote <= NoteList.size() ? NoteList[FCurrNote - 1] : QString();
    NewEventMaster(0, Kind, MediaPos, scrivo::cp::ToAnsi(page), FBGScale, uint16_t(VScrollPos()),
                   uint16_t(HScrollPos()));
}

void TfrmCanvas::StartAudioRecording()
{
    PrepareRecording(1);
    // PrepareRecording has just set MediaPos to 0, so the start marker carries the time 0.
    AddRecordMaster(ekStartRec);
    VideoCap->SetAudioDeviceIndex(Info.AudioDevice);
    VideoCap->RecType = rtAudioOnly;
    VideoCap->Profile = AudioProfilePath();
    VideoCap->FileName = SaveDir + AudioFileName;
    ChangePenKind(1);
    QString error;
    // Two failures share the tail below: a capture that does not start, and a clock that throws
    // after it did. In the second case the capture is already running and has to be stopped.
    if (VideoCap->StartCapture()) {
        try {
            StartMediaClock();
            SetRecState(rcRecording);
            return;
        } catch (const std::runtime_error &e) {
            error = QString::fromUtf8(e.what());
            VideoCap->StopCapture();
        }
    } else {
        error = VideoCap->LastError();
    }
    scrivo::Trace("rec", QStringLiteral("audio start failed: %1").arg(error));
    DisplayMsg(Msg(139), 64, 0);
    StopRecTimer();
    SetRecState(rcStop);
}

void TfrmCanvas::StartVideoRecording()
{
    PrepareRecording(2);
    AddRecordMaster(ekStartRec);
    QString error;
    // A capture that returns false is turned into an exception, so that it shares one clean-up
    // with the calls that throw.
    try {
        VideoCap->SetVideoDeviceIndex(Info.VideoDevice);
        int w = 0, h = 0;
        GetProfileVideoSize(VideoProfilePath(), w, h);
        ContentsHeader.VideoWidth = w;
        ContentsHeader.VideoHeight = h;
        if (!frmPreviewVideo)
            CreateForm(frmPreviewVideo);
        frmPreviewVideo->Source = VideoCap.get();
        VideoCap->LockRatio = false;
        // The capture gets the window to show its picture in before it starts, which is why the
        // window is created first.
        VideoCap->VideoWindowHandle = frmPreviewVideo->Handle();
        if (VideoCap->IsDV()) {
            frmPreviewVideo->resize(360, 240);
            VideoCap->DVCapMode = Info.UseDVAudio ? cmInterleaved : cmOnlyVideo;
        } else {
            // Small pictures keep their size and others get 320 x 240: a profile of 176 x 144
            // gives 176 x 144, while 640 x 480 or an unknown size gives 320 x 240.
            frmPreviewVideo->resize(w >= 320 || w <= 0 || h <= 0 ? QSize(320, 240) : QSize(w, h));
        }
        VideoCap->SetAudioDeviceIndex(Info.AudioDevice);
        VideoCap->UseVideoGrab = false;
        VideoCap->Profile = VideoProfilePath();
        VideoCap->FileName = SaveDir + VideoFileName;
        VideoCap->PreviewSize = 0;
        VideoCap->RecType = rtBoss;
        ChangePenKind(1);
        if (!VideoCap->StartCapture())
            throw std::runtime_error(VideoCap->LastError().toStdString());
        StartMediaClock();
        // Follows the resize above, because the position depends on the window's size, and
        // precedes show so that the window does not jump.
        PlacePreviewWindow();
        frmPreviewVideo->show();
        for (TPngImageButton *b : {btnViewVideo, btnViewVideoLR})
            b->show();
        if (frmFloatRec)
            frmFloatRec->btnViewVideo->show();
        SetRecState(rcRecording);
        return;
    } catch (const std::runtime_error &e) {
        error = QString::fromUtf8(e.what());
    }
    // Nothing half-started stays behind: the capture, the clock and the window go.
    scrivo::Trace("rec", QStringLiteral("camera start failed: %1").arg(error));
    StopRecTimer();
    VideoCap->StopCapture();
    ClosePreviewWindow();
    // The state is not reset here, since setting it to recording is the last step of a start that
    // succeeds.
    DisplayMsg(Msg(137), 64, 0);
}

// Puts the preview in a corner of the board: VideoPos 0 is top left, 1 bottom left, 2 top right
// and 3 bottom right. A toolbar shifts it only when it lies on that edge. On a 1000 x 700 board
// with a 60 high bottom toolbar, a 320 x 240 window at position 3 goes to x 680 and y 460 - 60 =
// 400.
void TfrmCanvas::PlacePreviewWindow()
{
    if (!frmPreviewVideo || Info.VideoPos < 0 || Info.VideoPos > 3)
        return;
    const int W = width(), H = height();
    const int pw = frmPreviewVideo->width(), ph = frmPreviewVideo->height();
    const int TB = pnlTopBottom ? pnlTopBottom->height() : 0;
    const int LR = pnlLeftRight ? pnlLeftRight->width() : 0;
    const bool right = Info.VideoPos >= 2, bottom = Info.VideoPos == 1 || Info.VideoPos == 3;
    int x = right ? W - pw : 0;
    int y = bottom ? H - ph : 0;
    switch (FToolPosition) {
    case fpBottom: y -= bottom ? TB : 0; break;
    case fpTop: y += bottom ? 0 : TB; break;
    case fpLeft: x += right ? 0 : LR; break;
    case fpRight: x -= right ? LR : 0; break;
    case fpFloating: break;
    default: return;  // the window keeps its place
    }
    frmPreviewVideo->move(mapToGlobal(QPoint(x, y)));
}

void TfrmCanvas::ClosePreviewWindow()
{
    // Cleared before the window is destroyed, so that the capture does not keep the handle of a
    // window that is gone.
    if (VideoCap)
        VideoCap->VideoWindowHandle = 0;
    if (!frmPreviewVideo)
        return;
    DestroyForm(frmPreviewVideo);
    for (TPngImageButton *b : {btnViewVideo, btnViewVideoLR})
        b->hide();
    if (frmFloatRec)
        frmFloatRec->btnViewVideo->hide();
}

bool TfrmCanvas::EndRecordingSaved()
{
    // The capture counts in units of 100 ns, so 25000000 becomes 2.5 s. A paused recording keeps
    // the MediaPos it has.
    if (FRecState == rcRecording)
        MediaPos = double(VideoCap->GetPosition()) * 0.0000001;  // the last moment, not the last tick
    StopRecTimer();
    // Has to follow the update of MediaPos, whose value becomes the end marker's time.
    AddRecordMaster(ekEndRec);
    // A failed stream is only traced: the lesson is still saved below.
    if (!VideoCap->StopCapture())
        scrivo::Trace("rec", QStringLiteral("the media stream had failed: %1").arg(VideoCap->LastError()));
    ClosePreviewWindow();
    if (FBGScale != 1.0f)
        SetZoom(4);
    SetRecState(rcStop);
    // Saved last, after the capture has been stopped and the end marker is in the list.
    return SaveDoc(ContentsFileName, 1);
}

void TfrmCanvas::StopRecording()
{
    // When saving fails, the user is not offered playback.
    if (!EndRecordingSaved())
        return;
    SetFormFloat();
    if (IsPlayerInstalled() && DisplayMsg(Msg(104), 32, 4) == 6) {
        // The board is moved far off to the left instead of being hidden. The floating toolbar
        // follows, and its old position is kept in SavedFloatingLeft.
        move(-20000, y());
        if (FToolPosition == fpFloating && frmFloatMain) {
            SavedFloatingLeft = frmFloatMain->x();
            frmFloatMain->move(-20000, frmFloatMain->y());
        }
        // The desktop's opener starts the program the contents type belongs to.
        const QString path = QFileInfo(ContentsFileName).absoluteFilePath();
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
            scrivo::Trace("rec", QStringLiteral("no program opened %1").arg(path));
            TMessage back{WM_PLAYER_CLOSED};
            WMPlayerClosed(back);  // no player will bring the board back
            DisplayMsg(QStringLiteral("No program could open \"%1\".").arg(path), 16, 0);
        }
    }
    UnSetFormFloat();
}

// Drops a running or paused recording: unlike EndRecordingSaved it adds no end marker and saves no
// contents file.
void TfrmCanvas::IgnoreVCNRecording()
{
    if (FRecState != rcRecording && FRecState != rcPauseRecording)
        return;
    VideoCap->StopCapture();
    StopRecTimer();
    ClosePreviewWindow();
    // Nothing records any more, whether the close goes on or is cancelled.
    SetRecState(rcStop);
}

// A recording whose stream failed while it ran: it is ended and reported,
// the drawing stays, and no contents archive is made.
void TfrmCanvas::RecordingFailed(TMessage &)
{
    // A failure message that arrives after the recording has ended is ignored.
    if (FRecState != rcRecording && FRecState != rcPauseRecording)
        return;
    // Read before StopCapture, so that the text traced is the one from the failure itself.
    const QString why = VideoCap->LastError();
    StopRecTimer();
    VideoCap->StopCapture();
    ClosePreviewWindow();
    SetRecState(rcStop);
    scrivo::Trace("rec", QStringLiteral("recording failed: %1").arg(why));
    DisplayMsg(Msg(139), 64, 0);
}
