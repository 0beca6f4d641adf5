#pragma once
// The screen curtain: a grey rectangle that hides part of the screen, sized
// from its four edges and never smaller than 71 x 71. The window manager sizes
// it from the top, left and right edges when it can; otherwise, and always for
// the bottom edge, the window follows the pointer itself. Main thread.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPoint>
#include <QRect>

#include "platform/form.h"
#include "toolwindows/png_button.h"

class TfrmWarp : public TForm {
    Q_OBJECT
public:
    TfrmWarp();

    TPngImageButton *btnProp = nullptr;
    TPngImageButton *btnClose = nullptr;
    TPngImageButton *btnProp1 = nullptr;
    TPngImageButton *btnClose1 = nullptr;
    // The edges, 13 pixels thick: top, bottom, left, right.
    QLabel *Image1 = nullptr;
    QLabel *Image2 = nullptr;
    QLabel *Image3 = nullptr;
    QLabel *Image4 = nullptr;

    QMenu *mnuPopup = nullptr;
    QAction *mnu0p = nullptr;
    QAction *mnu10p = nullptr;
    QAction *mnu20p = nullptr;
    QAction *mnu30p = nullptr;

    bool down = false;          // the bottom edge is being dragged
    int AlphaBlendValue = 255;  // the window's alpha (transparency menu)

    static constexpr int EdgeThickness = 13;

protected:
    void resizeEvent(QResizeEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void LayoutEdges();
    // Keeps the buttons at the right, the size at least 71 x 71 and a strip
    // of the window on the screen (above the docked bottom tool bar).
    void FormResize();
    // Top, left or right edge: the window manager's sizing, or our own when
    // it cannot.
    void StartEdgeSizing(Qt::Edge edge, const QPoint &globalPos);

    // Sizing by hand from one edge: the edge, the pointer and the bounds at
    // its start.
    Qt::Edges handSizing_;
    QPoint sizingStart_;
    QRect sizingBounds_;
};

extern TfrmWarp *frmWarp;
