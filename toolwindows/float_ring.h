#pragma once
// Common body of the floating rings: a borderless square window with a
// background picture and picture buttons at fixed places.
#include <QLabel>
#include <vector>

#include "platform/form.h"
#include "toolwindows/png_button.h"

class TFloatRing : public TForm {
    Q_OBJECT
public:
    TFloatRing(const QString &className, int size, const char *background, bool topmost);

    QLabel *Image1 = nullptr;
    // Sets every button hint from the language texts.
    void LoadHint();
    const std::vector<TPngImageButton *> &Buttons() const { return buttons_; }

protected:
    // One button of a ring: its name, Tag, place, pictures and hint.
    struct TRingButton {
        const char *Name = nullptr;
        int Tag = 0;
        int Left = 0;
        int Top = 0;
        const char *Picture = nullptr;   // normal picture; null: none (the button stays hidden)
        const char *Disabled = nullptr;  // null: none
        const char *Pressed = nullptr;   // pressed and hover picture; null: Picture + "_down"
        const char *HintSection = "Hint";
        int HintKey = 0;  // 0: no hint
    };
    TPngImageButton *AddButton(const TRingButton &row);

private:
    struct HintRef {
        TPngImageButton *Button = nullptr;
        const char *Section = nullptr;
        int Key = 0;
    };
    std::vector<TPngImageButton *> buttons_;
    std::vector<HintRef> hints_;
};
