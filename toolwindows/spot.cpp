/*
 * Lays a grey veil with one movable hole over the board. A choice of shape or size in the popup
 * menu sets its field and goes through ResetSpot, which centres SpotR, and then ApplyHole, which
 * turns SpotR into the window mask. A drag skips the centring: it shifts SpotR from the position
 * noted at the press and calls ApplyHole directly.
 */
#include "toolwindows/spot.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QShowEvent>

#include "foundation/texts.h"
#include "toolwindows/overlay_common.h"

TfrmSpot *frmSpot = nullptr;

namespace {
const QColor clGray(128, 128, 128);
}

TfrmSpot::TfrmSpot() : TForm(QStringLiteral("TfrmSpot"), nullptr, Qt::Tool | Qt::FramelessWindowHint)
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    setFont(f);
    // Moves must arrive with no button held as well, since mouseMoveEvent calls the overlay helper
    // before it looks at bDown.
    setMouseTracking(true);
    // clang-format off
    btnProp = TPngImageButton::Make(this, {.Name = "btnProp", .Left = 8, .Top = 8, .Width = 25, .Height = 25});
    btnClose = TPngImageButton::Make(this, {.Name = "btnClose", .Left = 39, .Top = 8, .Width = 25, .Height = 25});
    btnProp1 = TPngImageButton::Make(this, {.Name = "btnProp1", .Left = 8, .Top = 8, .Width = 25, .Height = 25});
    btnClose1 = TPngImageButton::Make(this, {.Name = "btnClose1", .Left = 39, .Top = 8, .Width = 25, .Height = 25});
    // clang-format on
    for (TPngImageButton *b : {btnProp, btnProp1})
        scrivo::overlay::SetPropPictures(b);
    for (TPngImageButton *b : {btnClose, btnClose1})
        scrivo::overlay::SetClosePictures(b);
    // The second pair has the same coordinates as the first, so it starts hidden to keep them from
    // overlapping.
    btnProp1->hide();
    btnClose1->hide();
    Timer1 = new QTimer(this);
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, &TfrmSpot::Timer1Timer);
    BuildMenu();
    connect(btnProp, &TPngImageButton::clicked, this, [this] { scrivo::overlay::PopupUnder(mnuPopup, btnProp); });
    connect(btnProp1, &TPngImageButton::clicked, this, [this] { scrivo::overlay::PopupUnder(mnuPopup, btnProp1); });
    // close rather than hide, so that closeEvent runs and the overlay commands are enabled again.
    connect(btnClose, &TPngImageButton::clicked, this, &QWidget::close);
    connect(btnClose1, &TPngImageButton::clicked, this, &QWidget::close);
}

void TfrmSpot::BuildMenu()
{
    mnuPopup = scrivo::overlay::NewPopupMenu(this, &AlphaBlendValue, {&mnu0p, &mnu10p, &mnu20p, &mnu30p});
    mnuPopup->addSeparator();
    // Each group is exclusive, so shape and size are ticked independently. The initial ticks have
    // to agree with the starting values of bCircle and SpotSize.
    const auto radio = [this](QActionGroup *g, const char *name, const char *caption, bool ticked) {
        QAction *a = mnuPopup->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        a->setCheckable(true);
        a->setChecked(ticked);
        g->addAction(a);
        return a;
    };
    auto *shape = new QActionGroup(mnuPopup);
    mnuCircle = radio(shape, "mnuCircle", "Circle", true);
    mnuSquare = radio(shape, "mnuSquare", "Square", false);
    mnuPopup->addSeparator();
    auto *size = new QActionGroup(mnuPopup);
    mnuSmall = radio(size, "mnuSmall", "Small", false);
    mnuMid = radio(size, "mnuMid", "Normal", true);
    mnuLarge = radio(size, "mnuLarge", "Large", false);
    connect(mnuCircle, &QAction::triggered, this, [this] { SetShape(true); });
    connect(mnuSquare, &QAction::triggered, this, [this] { SetShape(false); });
    connect(mnuSmall, &QAction::triggered, this, [this] { SetSize(100); });
    connect(mnuMid, &QAction::triggered, this, [this] { SetSize(250); });
    connect(mnuLarge, &QAction::triggered, this, [this] { SetSize(400); });
}

void TfrmSpot::showEvent(QShowEvent *e)
{
    TForm::showEvent(e);
    // A spontaneous show comes from the window system, for instance after minimising, and must not
    // discard the chosen shape and size.
    if (!e->spontaneous())
        FormShow();
}

void TfrmSpot::FormShow()
{
    ApplyLanguageFont(this);
    const std::array<std::pair<QAction *, int>, 9> captions{{{mnu0p, 1205},
                                                             {mnu10p, 1206},
                                                             {mnu20p, 1207},
                                                             {mnu30p, 1208},
                                                             {mnuCircle, 1200},
                                                             {mnuSquare, 1201},
                                                             {mnuSmall, 1202},
                                                             {mnuMid, 1203},
                                                             {mnuLarge, 1204}}};
    for (const auto &[item, key] : captions)
        item->setText(LangText("Spot", key));
    // Shape and size start anew at every show; the transparency stays.
    mnuCircle->setChecked(true);
    mnuMid->setChecked(true);
    // setChecked does not emit triggered, the signal the entries are connected to, so the fields
    // are set by hand.
    bCircle = true;
    ResetSpot();
    SpotSize = 250;
    ResetSpot();
}

void TfrmSpot::SetShape(bool circle)
{
    bCircle = circle;
    ResetSpot();
}

void TfrmSpot::SetSize(int size)
{
    SpotSize = size;
    ResetSpot();
}

void TfrmSpot::ResetSpot()
{
    // A 1920 x 1080 window and a size of 250 give left 835 and top 415. A hole larger than the
    // window gets negative values.
    const int left = (width() - SpotSize) / 2, top = (height() - SpotSize) / 2;
    SpotR = QRect(left, top, SpotSize, SpotSize);
    R1 = SpotR;
    ApplyHole();
    update();
}

void TfrmSpot::ApplyHole()
{
    const QRegion hole = bCircle ? QRegion(SpotR, QRegion::Ellipse) : QRegion(SpotR);
    setMask(QRegion(rect()).subtracted(hole));
}

void TfrmSpot::Timer1Timer()
{
    Timer1->stop();
    ResetSpot();
}

void TfrmSpot::resizeEvent(QResizeEvent *e)
{
    TForm::resizeEvent(e);
    // The mask is built from rect(), so the old one would clip a grown window. The hole keeps its
    // place until ResetSpot.
    ApplyHole();
}

void TfrmSpot::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), clGray);
    p.setPen(Qt::white);
    p.setBrush(Qt::white);
    // The one-pixel pen adds a pixel to width and height, so a 250 hole is drawn with 249 to cover
    // exactly SpotR.
    if (bCircle)
        p.drawEllipse(SpotR.adjusted(0, 0, -1, -1));
    else
        p.drawRect(SpotR.adjusted(0, 0, -1, -1));
}

void TfrmSpot::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    bDown = true;
    OldX = int(e->position().x());
    OldY = int(e->position().y());
    // Moves are measured from this start, not from the last move: R1 at (835, 415), pressed at
    // (300, 200) and now at (340, 190), gives (875, 405).
    R1 = SpotR;
}

void TfrmSpot::mouseMoveEvent(QMouseEvent *e)
{
    scrivo::overlay::CloseSubRingsWhenFloating();
    if (!bDown)
        return;
    SpotR = R1.translated(int(e->position().x()) - OldX, int(e->position().y()) - OldY);
    ApplyHole();
    update();
}

void TfrmSpot::mouseReleaseEvent(QMouseEvent *)
{
    bDown = false;
    for (TPngImageButton *b : {btnProp, btnClose, btnProp1, btnClose1})
        b->update();
}

void TfrmSpot::closeEvent(QCloseEvent *e)
{
    TForm::closeEvent(e);
    Timer1->stop();
    bDown = false;
    scrivo::overlay::EnableOverlayCommandsAgain();
}
