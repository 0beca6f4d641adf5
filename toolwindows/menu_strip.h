#pragma once
// The drop-down button strip of a docked tool bar: a column of 40 x 36
// picture buttons, one per choice of the kind set through MenuKind.
#include <QLabel>
#include <QString>
#include <array>

#include "platform/form.h"
#include "toolwindows/png_button.h"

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

protected:
    bool event(QEvent *e) override;

private:
    void BuildButton(int slot, int tag, int index);
    void ButtonClick(TPngImageButton *sender);
    int FMenuKind = 0;
    bool userStrip_;
};
