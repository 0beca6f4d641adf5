/*
 * Draws the small plate buttons of the overlay windows and builds their pop-up menu, whose
 * transparency items write the chosen alpha to the caller's field and to the window in one go. The
 * other functions reach the rest of the program through the global board and ring pointers, and
 * test each for null first, so they can run while those windows don't exist. No state is kept here
 * between calls.
 */
#include "toolwindows/overlay_common.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include "toolwindows/board_access.h"
#include "toolwindows/float_color.h"
#include "toolwindows/float_eraser.h"
#include "toolwindows/float_figure.h"
#include "toolwindows/float_main.h"
#include "toolwindows/float_note.h"
#include "toolwindows/float_pen.h"
#include "toolwindows/float_rec.h"
#include "toolwindows/float_zoom.h"
#include "toolwindows/png_button.h"

namespace scrivo::overlay {

namespace {

enum class TGlyph { Prop, Close };

// A 25 x 25 picture: a rounded plate with a menu or a cross on it.
QPixmap ButtonPicture(TGlyph glyph, const QColor &plate)
{
    // The half-pixel offset centres the 1-pixel outline on whole pixels: the plate runs from 0.5
    // to 24.5, so its border fills columns 0 and 24 exactly.
    QPixmap pm(25, 25);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(plate);
    p.drawRoundedRect(QRectF(0.5, 0.5, 24, 24), 4, 4);
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
    if (glyph == TGlyph::Close) {
        p.drawLine(QPointF(8, 8), QPointF(17, 17));
        p.drawLine(QPointF(17, 8), QPointF(8, 17));
    } else {
        for (const qreal y : {8.0, 12.5, 17.0})
            p.drawLine(QPointF(7, y), QPointF(18, y));
    }
    return pm;
}

void SetPictures(TPngImageButton *b, TGlyph glyph, const QColor &plate)
{
    b->SetPictures(ButtonPicture(glyph, plate), ButtonPicture(glyph, plate.lighter(130)),
                   ButtonPicture(glyph, plate.darker(140)), ButtonPicture(glyph, QColor(150, 150, 150)));
}

}  // namespace

// Out-of-range values are clamped first, and the division is done in floating point: 200 gives
// about 0.78, 300 gives 1.0.
void SetWindowAlpha(QWidget *window, int alpha) { window->setWindowOpacity(qBound(0, alpha, 255) / 255.0); }

std::array<QAction *, 4> AddTransparencyItems(QMenu *menu, QWidget *window, int *alphaField)
{
    static const char *const names[] = {"mnu0p", "mnu10p", "mnu20p", "mnu30p"};
    static const char *const captions[] = {"0%", "10%", "20%", "30%"};
    // An action group is exclusive by default, so ticking one item unticks the rest; as a child of
    // the menu it goes with it.
    auto *group = new QActionGroup(menu);
    std::array<QAction *, 4> items{};
    for (size_t i = 0; i < items.size(); ++i) {
        QAction *a = menu->addAction(QString::fromLatin1(captions[i]));
        a->setObjectName(QString::fromLatin1(names[i]));
        a->setCheckable(true);
        // Ticking by code doesn't emit triggered, so the alpha field and the window keep their
        // values until the user picks an item.
        a->setChecked(i == 0);
        group->addAction(a);
        const int alpha = TransparencyAlpha[i];
        // The window is the context object, so the connection ends with it; alphaField must stay
        // valid as long as an item can be chosen.
        QObject::connect(a, &QAction::triggered, window, [window, alphaField, alpha] {
            *alphaField = alpha;
            SetWindowAlpha(window, alpha);
        });
        items[i] = a;
    }
    return items;
}

QMenu *NewPopupMenu(QWidget *window, int *alphaField, const std::array<QAction **, 4> &items)
{
    auto *menu = new QMenu(window);
    menu->setObjectName(QStringLiteral("mnuPopup"));
    const std::array<QAction *, 4> alpha = AddTransparencyItems(menu, window, alphaField);
    // Every entry is written through, so none of the four pointers may be null.
    for (size_t i = 0; i < items.size(); ++i)
        *items[i] = alpha[i];
    return menu;
}

void SetPropPictures(TPngImageButton *b) { SetPictures(b, TGlyph::Prop, QColor(47, 123, 217)); }
void SetClosePictures(TPngImageButton *b) { SetPictures(b, TGlyph::Close, QColor(217, 50, 43)); }

void PopupUnder(QMenu *menu, const TPngImageButton *button)
{
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

void CloseSubRingsWhenFloating()
{
    if (!Board || Board->ToolPosition() != fpFloating)
        return;
    const std::array<QWidget *, 7> rings{frmFloatColor, frmFloatPen,    frmFloatNote, frmFloatEraser,
                                         frmFloatRec,   frmFloatFigure, frmFloatZoom};
    for (QWidget *r : rings)
        if (r && r->isVisible())
            r->close();
}

void EnableOverlayCommandsAgain()
{
    // The board and the main ring are handled separately, so either may be missing without leaving
    // the other's commands disabled.
    if (Board)
        Board->EnableOverlayCommands(true);
    if (frmFloatMain) {
        if (frmFloatMain->mnuSpotlight)
            frmFloatMain->mnuSpotlight->setEnabled(true);
        if (frmFloatMain->mnuWarpScreen)
            frmFloatMain->mnuWarpScreen->setEnabled(true);
    }
}

}  // namespace scrivo::overlay
