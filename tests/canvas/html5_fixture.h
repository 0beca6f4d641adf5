#pragma once
// A lesson of two pages recorded into the model of a running board and saved
// by the program as a contents archive, for the tests of its HTML5 replay.
//
// Slot 0, board pixels (the details' page size is the board's):
//   0.0 s  start of recording on page A (picture: plain PageAColour)
//   0.5 s  opaque red stroke, 5 px, (100,100) -> (300,100), points 0.5 .. 0.9 s
//   1.0 s  translucent blue stroke, 9 px, (100,300) -> (400,300), points 1.0 .. 1.4 s
//   1.5 s  rectangle, green 3 px, OriginRF (600,100,200,120)
//   2.0 s  picture (PictureName, 64 x 48 of PictureColour) at (900,400,64,48)
//   2.5 s  eraser track, 20 px, (200,60) -> (200,140): cuts the red stroke
//   3.0 s  edit snapshot (ekDel): the rectangle moved to (600,500,200,120)
//   3.5 s  page change to page B (picture: plain PageBColour)
//   4.0 s  opaque green stroke, 5 px, (100,600) -> (400,600) on page B
//   5.0 s  page change back to page A
//   5.5 s  end of recording
#include <QColor>
#include <QString>

class TfrmCanvas;

namespace html5test {

struct TLessonOptions {
    QString PictureName = QStringLiteral("pic.png");
    QString Title = QStringLiteral("Two pages");
};

struct TLesson {
    QString Archive;  // the saved .vcn
    QString PageA;    // page picture member names (".jpg")
    QString PageB;
    QString Picture;  // the inserted picture's member name
};

inline const QColor PageAColour{250, 250, 235};
inline const QColor PageBColour{200, 225, 255};
inline const QColor PictureColour{0, 139, 139};

// Clears the board's document, records the lesson above into the model and
// saves it with SaveDoc(Path, 1). The board must be shown (canvas_fixture.h).
// Returns false when the save failed.
bool SaveLesson(TfrmCanvas *Board, const QString &Path, TLesson &Out, const TLessonOptions &Options = {});

}  // namespace html5test
