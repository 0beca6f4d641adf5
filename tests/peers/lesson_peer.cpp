// Records a lesson on a real board for the player's tests, as a teacher
// would: sound from the test tone, three strokes drawn with the mouse while
// the recording runs, then stop.
//   lesson_peer <folder>
// The strokes go across rows 200, 300 and 400 of the board, started at 0.5 s,
// 1.5 s and 2.5 s into the recording, their points 15 ms apart; the
// recording stops at 3.5 s. Prints "BOARD <width> <height>", one
// "STROKE <row> <seconds at pen-down>" per stroke and "FILE <contents file>";
// exits with 0 once the contents file is saved. Needs an X display.
#include <QApplication>
#include <QDir>

#include <cstdio>

#include "tests/common/lesson_recording.h"

namespace {

void Say(const QString &line)
{
    std::fputs((line + u'\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

int Fail(const QString &why)
{
    Say(QStringLiteral("ERROR ") + why);
    canvastest::DestroyForms();
    return 1;
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (app.arguments().size() != 2)
        return 2;
    const QString folder = app.arguments()[1];
    TfrmCanvas *c = lessontest::StartRecordingBoard(folder);
    lessontest::TBoxAnswerer answers([](const QString &) { return std::pair{lessontest::Button::No, 0}; });
    emit c->btnRec->clicked(c->btnRec);
    if (c->RecState() != rcRecording)
        return Fail(QStringLiteral("not recording: ") + answers.Texts.join(u'|'));
    Say(QStringLiteral("BOARD %1 %2").arg(c->width()).arg(c->height()));
    struct TStroke {
        int Row;
        double At;
    };
    for (const TStroke s : {TStroke{200, 0.5}, TStroke{300, 1.5}, TStroke{400, 2.5}}) {
        if (!lessontest::WaitForPosition(s.At))
            return Fail(QStringLiteral("the recording stands still"));
        const double at = lessontest::Stroke(c, s.Row, 0.015);
        Say(QStringLiteral("STROKE %1 %2").arg(s.Row).arg(at, 0, 'f', 4));
    }
    if (!lessontest::WaitForPosition(3.5))
        return Fail(QStringLiteral("the recording stands still"));
    emit c->btnStop->clicked(c->btnStop);
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.vcn")}, QDir::Files);
    if (c->RecState() != rcStop || files.size() != 1)
        return Fail(QStringLiteral("no contents file: ") + answers.Texts.join(u'|'));
    Say(QStringLiteral("FILE ") + QDir(folder).filePath(files[0]));
    canvastest::DestroyForms();
    return 0;
}
