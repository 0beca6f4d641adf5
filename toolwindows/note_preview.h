#pragma once
// The page preview of the settings dialog: a miniature page in the chosen
// colour with the background picture and the logo placed as the board would
// place them. Drawn once, 100 ms after creation; the picture is also saved as
// "_Preview.bmp" in TempDir. Modal; main thread.
#include <QImage>
#include <QSize>
#include <QString>
#include <cstdint>

#include "platform/modal_form.h"

class QLabel;
class QPushButton;
class QTimer;

class TfrmPreview : public TModalForm {
    Q_OBJECT
public:
    TfrmPreview();
    ~TfrmPreview() override;

    // Set before showing. Empty file names draw no picture.
    QString BGFile;
    QString LogoFile;
    uint32_t BColor = 0xFFFFFF;  // board colour 0x00BBGGRR
    int BGTrans = 255;           // 0..255
    int LogoTrans = 255;         // 0..255
    int LogoPos = 9;             // 1..9; any other value places the logo at 0, 0
    QSize CanvasSize{1920, 1080};  // the board window the logo is scaled against

    QLabel *Image1 = nullptr;  // the preview panel, 396 x 297
    QPushButton *btnOk = nullptr;
    QTimer *Timer1 = nullptr;
    QImage Bitmap;  // the last drawing

    // Where a logo of pictureSize goes on a W x H preview of a board of
    // canvasSize for position pos (rounding halves to even).
    static QRect LogoRect(QSize pictureSize, int W, int H, QSize canvasSize, int pos);

    void FormCreate();
    void DrawImage();
    void btnOkClick();
};
