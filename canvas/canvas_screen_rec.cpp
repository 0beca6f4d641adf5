// Screen recordings: the whole screen and the default microphone into a
// video file, made by the recorder library; the board starts, pauses and ends
// it, shows the elapsed time and offers to play the video.
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>
#include <stdexcept>

#include "canvas/canvas.h"
#include "foundation/sysutils.h"
#include "foundation/texts.h"
#include "foundation/types.h"
#include "platform/trace.h"

namespace {

QString Msg(int key) { return LangText("Messages", key); }

}  // namespace

void TfrmCanvas::StartScreenRecording()
{
    if (AudioDeviceNames.isEmpty()) {
        DisplayMsg(Msg(141), 64, 0);
        return;
    }
    if (QGuiApplication::screens().size() > 1) {
        DisplayMsg(Msg(Info.UseDual ? 101 : 133), 64, 0);
        return;
    }
    if (Info.ConfirmRec && DisplayMsg(Msg(120), 32, 4) != 6)
        return;
    if (!IsWMEncoderInstalled()) {
        DisplayMsg(Msg(102), 64, 0);
        return;
    }
    if (!StartEnc)
        return;

    QString path;
    if (Info.AskRecName) {
        if (!ChooseRecordingFile(QStringLiteral("Microsoft video file (*.wmv)"), QStringLiteral("wmv"), QString(), path)
            || path.isEmpty())
            return;
    } else {
        QDir().mkpath(Info.RecFolder);
        path = QDir(Info.RecFolder).filePath(DateTimeStamp(QDateTime::currentDateTime()) + QStringLiteral(".wmv"));
    }
    // The file system's own bytes: any name the user picks records.
    ScreenRecFileName = QFile::encodeName(path).toStdString();
    bool started = false;
    try {
        if ((StartEnc(ScreenRecFileName.c_str(), 0) & 0xFF) == 0) {
            DisplayMsg(Msg(100), 64, 0);
            return;
        }
        started = true;
        SetRecState(rcScreenRecording);
        StartMediaClock();
        if (Info.AskRecName)
            ContentsFileName = path;
    } catch (const std::exception &e) {
        scrivo::Trace("rec", QStringLiteral("screen recording start: %1").arg(QString::fromUtf8(e.what())));
        // The library never records on while the board shows no recording.
        if (started && EndEnc)
            EndEnc();
        DisplayMsg(Msg(100), 64, 0);
        StopRecTimer();
        SetRecState(rcStop);
    }
}

void TfrmCanvas::StopScreenRecording()
{
    if (!EndEnc)
        return;
    EndEnc();
    StopRecTimer();
    SetRecState(rcStop);
    if (DisplayMsg(Msg(104), 64, 4) != 6)
        return;
    const QString path = QFileInfo(QFile::decodeName(QByteArray::fromStdString(ScreenRecFileName))).absoluteFilePath();
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        scrivo::Trace("rec", QStringLiteral("no program opened %1").arg(path));
        DisplayMsg(Msg(100), 64, 0);
    }
}

void TfrmCanvas::EndScreenRecordingOnClose()
{
    if (FRecState != rcScreenRecording && FRecState != rcPauseScreenRecording)
        return;
    if (EndEnc)
        EndEnc();
    StopRecTimer();
}
