#pragma once
// The navigator: a small stay-on-top window shown while the board is zoomed.
// It holds a thumbnail of the whole page in grey with the part the board's
// scroll box shows in colour inside a black frame; dragging in the thumbnail
// scrolls the board (recorded as scroll events while a lesson is recorded).
// Main thread only.
#include <QImage>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include "foundation/types.h"
#include "platform/form.h"

// What the navigator reads and writes of the board; the board implements it.
class TNaviBoard {
public:
    virtual ~TNaviBoard() = default;
    virtual QSize ScrollBoxSize() const = 0;  // the scroll box's width and height
    virtual QPoint ScrollPos() const = 0;     // horizontal and vertical position
    virtual QSize ScrollRange() const = 0;    // horizontal and vertical range
    virtual void SetScrollPos(QPoint Pos) = 0;
    virtual QSize PageSize() const = 0;  // the board bitmap's size
    virtual float Scale() const = 0;     // the board's zoom factor
    virtual TRecState RecState() const = 0;
    virtual int CurrNote() const = 0;  // from 1
    // The whole page scaled to Size; a null image when it cannot be made.
    virtual QImage PageThumbnail(QSize Size) = 0;
    virtual void RemoveCurrPaper() = 0;
    virtual void WriteCurrPaper() = 0;
};

class TNaviImage;

class TfrmNavi : public TForm {
    Q_OBJECT
public:
    TfrmNavi();

    // The board this window shows; set by the board right after creation.
    TNaviBoard *Board = nullptr;
    int Tag = 0;
    TNaviImage *imgNavigator = nullptr;
    QTimer *Timer1 = nullptr;

    // Writing the page rectangle rebuilds both thumbnails from the page. False
    // (the window unchanged but for FSourRect) when the thumbnail cannot be made.
    bool SetSourRect(const QRect &R);
    QRect SourRect() const { return FSourRect; }
    // The thumbnail with the frame at the board's current scroll position.
    void DrawNaviAtScrollPos();

    QImage SourBmp;    // the colour thumbnail
    QImage GrayedBmp;  // the grey thumbnail
    int ZoomWidper = 0, ZoomHeiper = 0;
    int ZoomWidth = 0, ZoomHeight = 0;
    QRect ZoomCurrR;  // the view frame in thumbnail pixels
    // What the image shows now (thumbnail with frame).
    const QImage &Picture() const { return picture_; }

    // The image's mouse, image pixels.
    void imgNavigatorMouseDown(Qt::MouseButton Button, bool Touch, int X, int Y);
    void imgNavigatorMouseMove(Qt::MouseButtons Buttons, bool Touch, int X, int Y);
    void imgNavigatorMouseUp();

protected:
    void closeEvent(QCloseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    void Timer1Timer();
    void PlaceFrame(int X, int Y);
    void PaintFrame();
    static QSize WorkingScreen();

    QRect FSourRect;
    QImage picture_;
};

// The image of the navigator: shows the window's Picture and reports the mouse.
class TNaviImage : public QWidget {
    Q_OBJECT
public:
    explicit TNaviImage(TfrmNavi *navi);

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
    TfrmNavi *navi_ = nullptr;
};

extern TfrmNavi *frmNavi;

namespace scrivo::navi {
// Each pixel's three channels become (R + 3 G + B) >> 3; the result is opaque RGB32.
QImage GreyImage(const QImage &Img);
}  // namespace scrivo::navi
