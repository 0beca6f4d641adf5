/*
 * Gives the floating rings their window and their buttons. The constructor sets the fixed size,
 * shows the background and cuts the window to its outline; a derived constructor then calls
 * AddButton for each button. AddButton records the buttons and their hint keys, which LoadHint
 * walks later to set the hints again from the language texts.
 */
#include "toolwindows/float_ring.h"

#include <QBitmap>

#include "foundation/texts.h"
#include "platform/resources.h"

TFloatRing::TFloatRing(const QString &className, int size, const char *background, bool topmost)
    : TForm(className, nullptr,
            Qt::Tool | Qt::FramelessWindowHint | (topmost ? Qt::WindowStaysOnTopHint : Qt::WindowFlags()))
{
    setFixedSize(size, size);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, size, size);
    const QPixmap bg = scrivo::res::LoadPixmap(QString::fromLatin1(background));
    Image1->setPixmap(bg);
    // The window takes the outline of its picture.
    if (!bg.isNull() && bg.hasAlphaChannel())
        setMask(bg.mask());
    ApplyLanguageFont(this);
}

TPngImageButton *TFloatRing::AddButton(const TRingButton &row)
{
    auto *b = new TPngImageButton(this);
    b->setObjectName(QString::fromLatin1(row.Name));
    b->Tag = row.Tag;
    if (row.Picture) {
        const QString normal = QString::fromLatin1(row.Picture);
        // With no Pressed name, "f_s_note" gives "f_s_note_down". The result serves as both the
        // pressed and the hover picture.
        const QString down = row.Pressed ? QString::fromLatin1(row.Pressed) : normal + QStringLiteral("_down");
        b->LoadPictures(normal, down, down, row.Disabled ? QString::fromLatin1(row.Disabled) : QString());
    }
    // Without a loaded normal picture the button still gets a size, 27 x 27.
    const QSize sz = b->NormalPicture().isNull() ? QSize(27, 27) : b->NormalPicture().size();
    b->setGeometry(row.Left, row.Top, sz.width(), sz.height());
    buttons_.push_back(b);
    if (row.HintKey) {
        // Only the pointer to the section name is kept, so it must outlive the ring, as a string
        // literal does.
        hints_.push_back({b, row.HintSection, row.HintKey});
        b->SetHint(LangText(row.HintSection, row.HintKey));
    }
    return b;
}

void TFloatRing::LoadHint()
{
    for (const HintRef &h : hints_)
        h.Button->SetHint(LangText(h.Section, h.Key));
}
