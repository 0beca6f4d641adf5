// What the floating rings ask of the board: closing after an accepted update,
// and where the main ring starts.
#include <QProcess>

#include "canvas/canvas.h"
#include "foundation/capture.h"
#include "foundation/sysutils.h"
#include "platform/trace.h"

void TfrmCanvas::SaveRunningRecording()
{
    if (FRecState != rcRecording && FRecState != rcPauseRecording)
        return;
    if (FRecState == rcRecording)
        MediaPos = double(VideoCap->GetPosition()) * 0.0000001;
    StopRecTimer();
    AddRecordMaster(ekEndRec);
    if (!VideoCap->StopCapture())
        scrivo::Trace("rec", QStringLiteral("the media stream had failed: %1").arg(VideoCap->LastError()));
    ClosePreviewWindow();
    if (FBGScale != 1.0f)
        SetZoom(4);
    SetRecState(rcStop);
    // The program is closing: the contents file is kept, the player not offered.
    SaveDoc(ContentsFileName, 1);
}

void TfrmCanvas::CloseBoard()
{
    if (closing_ || archiveBusy_)
        return;
    if (UpdateAvailable && UpdateAccepted)
        QProcess::startDetached(UpdaterPath(), {QStringLiteral("1") + UpdateServerURL});
    closing_ = true;
    FormClose();
    close();
}

QPoint TfrmCanvas::FloatingStartPlace(QPoint stored, QSize ring, const QRect &virtualDesktop, int screenWidth)
{
    if (virtualDesktop.intersects(QRect(stored, ring)))
        return stored;
    return QPoint(screenWidth - 239, 27);
}
