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
    // picture null: none (the button stays hidden). normal picture; pressed (and hover) = given name or normal + "_down";
    // disabled only when named. hintSection null: no hint.
    TPngImageButton *AddButton(const QString &objectName, int tag, int left, int top, const char *picture,
                               const char *hintSection, int hintKey, const char *disabled = nullptr,
                               const char *pressed = nullptr);

private:
    struct HintRef {
        TPngImageButton *Button;
        const char *Section;
        int Key;
    };
    std::vector<TPngImageButton *> buttons_;
    std::vector<HintRef> hints_;
};
