/*
 * Paints a small sample page from the public fields and shows it in a label. The constructor only
 * builds the controls and starts a single-shot timer; DrawImage runs when it fires, so the caller
 * has to set the fields before then. LogoRect does the placing without using any object state.
 */
#include "toolwindows/note_preview.h"

#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include "foundation/texts.h"
#include "foundation/types.h"
#include "platform/rounding.h"

namespace {
constexpr int PanelWidth = 396;
constexpr int PanelHeight = 297;
}  // namespace

TfrmPreview::TfrmPreview()
    : TModalForm(QStringLiteral("TfrmPreview"), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmPreview"));
    setFixedSize(PanelWidth + 16, PanelHeight + 52);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(8, 8, PanelWidth, PanelHeight);
    btnOk = new QPushButton(this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setGeometry(PanelWidth + 8 - 75, PanelHeight + 17, 75, 25);
    connect(btnOk, &QPushButton::clicked, this, &TfrmPreview::btnOkClick);
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &TfrmPreview::DrawImage);
    // Needs btnOk and Timer1, so it runs after both exist.
    FormCreate();
}

TfrmPreview::~TfrmPreview() = default;

void TfrmPreview::FormCreate()
{
    ApplyLanguageFont(this);
    setWindowTitle(LangText("NotePreview", 1600));
    btnOk->setText(LangText("Common", 1));
    Timer1->start();
}

QRect TfrmPreview::LogoRect(QSize pictureSize, int W, int H, QSize canvasSize, int pos)
{
    // A canvas side of 0 would divide by zero.
    const double cw = std::max(canvasSize.width(), 1);
    const double ch = std::max(canvasSize.height(), 1);
    // For a 192 x 108 logo on a 1920 x 1080 canvas and a 396 x 297 preview, w = 40, h = 30, mx = 2
    // and my = 3; position 9 then gives x = 396 - 40 - 3 = 353 and y = 297 - 30 - 2 = 265.
    const int w = scrivo::RoundHalfEven(double(pictureSize.width()) * W / cw);
    const int h = scrivo::RoundHalfEven(double(pictureSize.height()) * H / ch);
    const int mx = scrivo::RoundHalfEven(10.0 * W / cw);
    const int my = scrivo::RoundHalfEven(10.0 * H / ch);
    if (pos < 1 || pos > 9)
        return {0, 0, w, h};
    // Positions run row by row from the top left: 1 to 3 on top, 5 in the centre, 9 at the bottom
    // right.
    const int col = (pos - 1) % 3, row = (pos - 1) / 3;
    // The horizontal margin is the vertical one and vice versa, as the board does.
    const int x = col == 0 ? my : col == 1 ? (W - w) / 2 : W - w - my;
    const int y = row == 0 ? mx : row == 1 ? (H - h) / 2 : H - h - mx;
    return {x, y, w, h};
}

void TfrmPreview::DrawImage()
{
    const int W = PanelWidth, H = PanelHeight;
    QImage bmp(W, H, QImage::Format_ARGB32_Premultiplied);
    // Red sits in the lowest byte, so 0x0000FF is red, not blue.
    bmp.fill(QColor(int(BColor & 0xff), int(BColor >> 8 & 0xff), int(BColor >> 16 & 0xff)));
    QPainter p(&bmp);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(70);
    p.setFont(font);
    p.setPen(QColor(255, 0, 0, 200));
    // The text goes first so that the background picture lies over it and BGTrans shows how much
    // still comes through.
    p.drawText(QRect(10, 100, W - 20, H - 20), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("Background"));

    if (!BGFile.isEmpty()) {
        const QImage bg(BGFile);
        if (!bg.isNull()) {
            p.setOpacity(std::clamp(BGTrans, 0, 255) / 255.0);
            p.drawImage(QRect(10, 10, W - 20, H - 20), bg);
        }
    }
    if (!LogoFile.isEmpty()) {
        const QImage logo(LogoFile);
        if (!logo.isNull()) {
            // setOpacity replaces the background's value, so the two do not multiply.
            p.setOpacity(std::clamp(LogoTrans, 0, 255) / 255.0);
            p.drawImage(LogoRect(logo.size(), W, H, CanvasSize, LogoPos), logo);
        }
    }
    // Painting must end before the image is shared with Bitmap and saved.
    p.end();
    Bitmap = bmp;

    if (!TempDir.isEmpty()) {
        const QString file = TempDir + QStringLiteral("_Preview.bmp");
        // Read back through QImage: QPixmap's file cache would show an older
        // preview saved within the same second.
        const QImage saved = bmp.convertToFormat(QImage::Format_RGB32).save(file, "BMP") ? QImage(file) : QImage();
        if (!saved.isNull()) {
            Image1->setPixmap(QPixmap::fromImage(saved));
            return;
        }
    }
    // Reached without a TempDir, or when saving or reading back failed: the drawing is shown
    // straight from memory.
    Image1->setPixmap(QPixmap::fromImage(bmp));
}

void TfrmPreview::btnOkClick() { EndModal(1); }

