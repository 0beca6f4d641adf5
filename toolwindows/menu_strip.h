#pragma once
// The drop-down button strip of a docked tool bar: a column of 40 x 36
// picture buttons, one per choice of the kind set through MenuKind.
#include <QLabel>
#include <QString>
#include <array>

#include "platform/form.h"
#include "toolwindows/png_button.h"

// The kinds of strip, the values of MenuKind.
enum TMenuKind : int {
    mkNone = 0,
    mkPaper = 1,
    mkColor = 2,
    mkFigure = 3,
    mkEraser = 4,
    mkZoom = 5,
    mkSelect = 6,
    mkWinMode = 7,     // desktop mode
    mkUserColor1 = 8,  // .. mkUserColor4: pen colours of users 1..4
    mkUserColor4 = 11,
    mkUserPenWidth1 = 12,  // .. mkUserPenWidth4
    mkUserPenWidth4 = 15,
    mkUserFigure1 = 16,  // .. mkUserFigure4
    mkUserFigure4 = 19,
    mkUserEraser1 = 20,  // .. mkUserEraser4
    mkUserEraser4 = 23,
    mkPenWidth = 24,
};

class TMenuStrip : public TForm {
    Q_OBJECT
public:
    // userStrip: the strips of multi-user pens 2..4 (no hints, no kind 24).
    TMenuStrip(const QString &className, bool userStrip);

    QLabel *img1 = nullptr;
    std::array<TPngImageButton *, 16> Btns{};
    int BtnCount = 0;
    std::array<QString, 17> Hints;

    int MenuKind() const { return FMenuKind; }
    void SetMenuKind(int kind);

    // Button count of a kind (recording state decides kind 7); 0 for an unknown kind.
    static int KindButtonCount(int kind, bool screenRecording, bool userStrip);

    // A pen-down at a screen point: the button there acts as if clicked.
    // False, and the strip stays open, when the point is on no button.
    bool ClickAt(const QPoint &screen);

protected:
    bool event(QEvent *e) override;

private:
    void BuildButton(int slot, int tag, int index);
    void ButtonClick(TPngImageButton *sender);
    int FMenuKind = mkNone;
    bool userStrip_ = false;
};
