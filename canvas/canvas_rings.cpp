// What the floating rings ask of the board: closing after an accepted update,
// and where the main ring starts.
#include "canvas/canvas.h"

void TfrmCanvas::SaveRunningRecording()
{
    // The program is closing: the contents file is kept, the player not offered.
    if (FRecState == rcRecording || FRecState == rcPauseRecording)
        EndRecordingSaved();
}

void TfrmCanvas::CloseBoard()
{
    if (closing_ || archiveBusy_)
        return;
    StartAcceptedUpdate();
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
