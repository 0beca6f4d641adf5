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

TPngImageButton *TFloatRing::AddButton(const QString &objectName, int tag, int left, int top, const char *picture,
                                       const char *hintSection, int hintKey, const char *disabled,
                                       const char *pressed)
{
    auto *b = new TPngImageButton(this);
    b->setObjectName(objectName);
    b->Tag = tag;
    if (picture) {
        const QString normal = QString::fromLatin1(picture);
        const QString down = pressed ? QString::fromLatin1(pressed) : normal + QStringLiteral("_down");
        b->LoadPictures(normal, down, down, disabled ? QString::fromLatin1(disabled) : QString());
    }
    const QSize sz = b->NormalPicture().isNull() ? QSize(27, 27) : b->NormalPicture().size();
    b->setGeometry(left, top, sz.width(), sz.height());
    buttons_.push_back(b);
    if (hintSection) {
        hints_.push_back({b, hintSection, hintKey});
        b->SetHint(LangText(hintSection, hintKey));
    }
    return b;
}

void TFloatRing::LoadHint()
{
    for (const HintRef &h : hints_)
        h.Button->SetHint(LangText(h.Section, h.Key));
}
