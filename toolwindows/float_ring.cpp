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

TPngImageButton *TFloatRing::AddButton(const TRingButton &spec)
{
    auto *b = new TPngImageButton(this);
    b->setObjectName(QString::fromLatin1(spec.Name));
    b->Tag = spec.Tag;
    if (spec.Picture) {
        const QString normal = QString::fromLatin1(spec.Picture);
        const QString down = spec.Pressed ? QString::fromLatin1(spec.Pressed) : normal + QStringLiteral("_down");
        b->LoadPictures(normal, down, down, spec.Disabled ? QString::fromLatin1(spec.Disabled) : QString());
    }
    const QSize sz = b->NormalPicture().isNull() ? QSize(27, 27) : b->NormalPicture().size();
    b->setGeometry(spec.Left, spec.Top, sz.width(), sz.height());
    buttons_.push_back(b);
    if (spec.HintKey) {
        hints_.push_back({b, spec.HintSection, spec.HintKey});
        b->SetHint(LangText(spec.HintSection, spec.HintKey));
    }
    return b;
}

void TFloatRing::LoadHint()
{
    for (const HintRef &h : hints_)
        h.Button->SetHint(LangText(h.Section, h.Key));
}
