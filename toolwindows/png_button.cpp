/*
 * Paints a button from four pictures and turns mouse events into signals. The event handlers and
 * SetDown only change flags and ask for a repaint; the picture is then chosen from those flags at
 * paint time, so a new state needs no painting code of its own.
 */
#include "toolwindows/png_button.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

#include "platform/resources.h"

TPngImageButton::TPngImageButton(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_Hover); }

TPngImageButton *TPngImageButton::Make(QWidget *parent, const TPlace &place)
{
    auto *b = new TPngImageButton(parent);
    b->setObjectName(place.Name);
    b->setGeometry(place.Left, place.Top, place.Width, place.Height);
    b->Tag = place.Tag;
    return b;
}

void TPngImageButton::SetDown(bool d)
{
    if (down_ == d)
        return;
    down_ = d;
    update();
}

void TPngImageButton::LoadPictures(const QString &normal, const QString &hover, const QString &pressed,
                                   const QString &disabled)
{
    if (!normal.isEmpty())
        normal_ = scrivo::res::LoadPixmap(normal);
    if (!hover.isEmpty())
        hover_ = scrivo::res::LoadPixmap(hover);
    if (!pressed.isEmpty())
        pressed_ = scrivo::res::LoadPixmap(pressed);
    if (!disabled.isEmpty())
        disabled_ = scrivo::res::LoadPixmap(disabled);
    update();
}

void TPngImageButton::SetPictures(const QPixmap &normal, const QPixmap &hover, const QPixmap &pressed,
                                  const QPixmap &disabled)
{
    normal_ = normal;
    hover_ = hover;
    pressed_ = pressed;
    // Unlike the other three, a null disabled picture keeps the one set before.
    if (!disabled.isNull())
        disabled_ = disabled;
    update();
}

const QPixmap &TPngImageButton::CurrentPicture() const
{
    // Disabled comes before pressed, and pressed before hover. A missing picture falls through to
    // the next test: a button that is down and hovered but has no pressed picture shows the hover
    // one.
    if (!isEnabled())
        return disabled_.isNull() ? normal_ : disabled_;
    if ((down_ || pressing_) && !pressed_.isNull())
        return pressed_;
    if (hovered_ && !hover_.isNull())
        return hover_;
    return normal_;
}

void TPngImageButton::paintEvent(QPaintEvent *)
{
    const QPixmap &pm = CurrentPicture();
    if (pm.isNull())
        return;
    QPainter p(this);
    p.drawPixmap(0, 0, pm);
}

void TPngImageButton::enterEvent(QEnterEvent *)
{
    hovered_ = true;
    update();
}

void TPngImageButton::leaveEvent(QEvent *)
{
    hovered_ = false;
    update();
}

void TPngImageButton::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        pressing_ = true;
        update();
    }
    e->accept();  // every button's release comes back here (mouseUp)
}

void TPngImageButton::mouseReleaseEvent(QMouseEvent *e)
{
    // The flag is cleared before the signals go out, so a slot already finds the button released.
    const bool was = pressing_;
    pressing_ = false;
    update();
    // Dragging off the button before letting go cancels the press: neither signal is sent. A left
    // click over it sends clicked first, then mouseUp.
    const bool over = rect().contains(e->position().toPoint());
    if (was && e->button() == Qt::LeftButton && over)
        emit clicked(this);
    if (over)
        emit mouseUp(this, e->button());
    e->accept();
}

void TPngImageButton::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(e);
}
