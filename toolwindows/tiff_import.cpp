/*
 * Turns a printed TIFF file into note pages on the board. ReceivePrintedFile checks the path that
 * came by message and previews the first page; btnImportClick opens the file again, turns and fits
 * each page, writes it to WorkDir and CacheDir and adds it to both note lists. Events are pumped
 * between pages, so importing_ holds off a second import, a cancel and a close, and a new path is
 * parked in pending_ until PrepareWaiting. Import and cancel both end by deleting the printed
 * file.
 */
#include "toolwindows/tiff_import.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>

#include "foundation/event43.h"
#include "foundation/messages_ids.h"
#include "foundation/sysutils.h"
#include "foundation/texts.h"
#include "foundation/types.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/trace.h"
#include "toolwindows/tiff_pages.h"

TfrmTiffImport *frmTiffImport = nullptr;

namespace {

constexpr int AnimationDots = 8;
constexpr int AnimationStepMs = 100;
// A fitted page is refused beyond this height (the board keeps 16-bit sizes).
constexpr int MaxFittedSide = 32767;

QString TempFile(const QString &name) { return QDir(TempDir).filePath(name); }

// The file a message named, resolved, when it is a plain file inside the
// virtual printer's folder; empty otherwise.
QString AcceptedPrintedFile(const QString &path)
{
    if (path.isEmpty())
        return {};
    const QFileInfo fi(path);
    if (!fi.exists() || !fi.isFile())
        return {};
    QString file = fi.canonicalFilePath();
    const QString folder = QFileInfo(scrivo::paths::VirtualPrinterImportDir()).canonicalFilePath();
    if (file.isEmpty() || folder.isEmpty() || !QFileInfo(file).isFile())
        return {};
    // The slash belongs to the test: for a folder /spool/in, /spool/in/a.tif passes and
    // /spool/input/a.tif does not. Files in subfolders pass too.
    if (!file.startsWith(folder + u'/'))
        return {};
    return file;
}

// Rounds to the nearest integer, halves to even.
long long RoundEven(double v) { return std::llrint(v); }

// A fresh 15-digit stamp for each file, later than the one before.
QString NextStamp(QDateTime &last)
{
    QDateTime now = QDateTime::currentDateTime();
    // The stamp becomes the file name, so two pages within one millisecond, or a clock set back,
    // would otherwise overwrite an earlier page. A last stamp of .005 and a clock at .005 give
    // .006.
    if (last.isValid() && now <= last)
        now = last.addMSecs(1);
    last = now;
    return DateTimeStamp(now);
}

}  // namespace

TBusyAnimation::TBusyAnimation(QWidget *parent) : QWidget(parent)
{
    timer_.setInterval(AnimationStepMs);
    connect(&timer_, &QTimer::timeout, this, [this] {
        frame_ = (frame_ + 1) % AnimationDots;
        update();
    });
}

void TBusyAnimation::Play() { timer_.start(); }

void TBusyAnimation::Stop() { timer_.stop(); }

void TBusyAnimation::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(width() / 2.0, height() / 2.0);
    // In the 60 x 60 box the ring's radius is 25; with dots of radius 4 the outermost pixel lies
    // at 29, just inside the edge. Each turn of the painter by 45 degrees places the next dot
    // clockwise.
    const double radius = std::min(width(), height()) / 2.0 - 5;
    for (int i = 0; i < AnimationDots; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(i == frame_ ? QColor(40, 90, 200) : QColor(190, 200, 220));
        p.drawEllipse(QPointF(0, -radius), 4, 4);
        p.rotate(360.0 / AnimationDots);
    }
}

TfrmTiffImport::TfrmTiffImport()
    : TForm(QStringLiteral("TfrmTiffImport"), nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setFixedSize(420, 330);
    const auto name = [](QWidget *w, const char *n) { w->setObjectName(QLatin1String(n)); };
    lblInfo = new QLabel(this);
    name(lblInfo, "lblInfo");
    lblInfo->setGeometry(12, 12, 300, 20);
    Animate1 = new TBusyAnimation(this);
    name(Animate1, "Animate1");
    Animate1->setGeometry(180, 60, 60, 60);
    Image321 = new QLabel(this);
    name(Image321, "Image321");
    Image321->setGeometry(12, 40, 240, 180);
    Image321->setScaledContents(true);
    lblPageInfo = new QLabel(this);
    name(lblPageInfo, "lblPageInfo");
    lblPageInfo->setGeometry(264, 40, 144, 20);
    ProgressBar1 = new QProgressBar(this);
    name(ProgressBar1, "ProgressBar1");
    ProgressBar1->setGeometry(12, 230, 396, 18);
    ProgressBar1->setTextVisible(false);
    chkRotate = new QCheckBox(this);
    name(chkRotate, "chkRotate");
    chkRotate->setGeometry(12, 256, 396, 22);
    btnImport = new QPushButton(this);
    name(btnImport, "btnImport");
    btnImport->setGeometry(236, 290, 84, 28);
    btnCancel = new QPushButton(this);
    name(btnCancel, "btnCancel");
    btnCancel->setGeometry(324, 290, 84, 28);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmTiffImport::btnCancelClick);
    connect(btnImport, &QPushButton::clicked, this, &TfrmTiffImport::btnImportClick);
    connect(chkRotate, &QCheckBox::clicked, this, &TfrmTiffImport::chkRotateClick);
    // ShowPreview scales the picture in proportion itself; stretching by the label would distort
    // it.
    Image321->setScaledContents(false);
    Image321->setAlignment(Qt::AlignCenter);
    OnMessage(WM_COPYDATA, [this](TMessage &m) { WMCopyData(m); });
}

void TfrmTiffImport::WMCopyData(TMessage &m)
{
    const auto *cds = reinterpret_cast<const COPYDATASTRUCT *>(m.LParam);
    const std::optional<TReceivedPath> received = DecodeCopyDataPath(cds);
    if (!received || received->Kind != cdPrintedFile || received->Path.isEmpty())
        return;
    ReceivePrintedFile(received->Path);
}

void TfrmTiffImport::ShowPreview(const QImage &img)
{
    if (img.isNull()) {
        Image321->clear();
        return;
    }
    // The box is 240 x 180, so a page of 2480 x 3508 is shown as 127 x 180. Small pictures are
    // enlarged the same way.
    Image321->setPixmap(
        QPixmap::fromImage(img.scaled(Image321->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TfrmTiffImport::ReceivePrintedFile(const QString &path)
{
    if (importing_) {
        // There is one slot, so a later path replaces one parked before it.
        pending_ = path;
        return;
    }
    const QString file = AcceptedPrintedFile(path);
    if (file.isEmpty()) {
        scrivo::Trace("tiff import", QStringLiteral("passed over: %1").arg(path));
        return;
    }
    TiffName = file;
    QString problem;
    {
        TTiffPages pages;
        if (pages.Open(file)) {
            const QImage first = pages.Page(0);
            if (!first.isNull()) {
                // chkRotateClick reads this unturned copy back, as the TIFF itself is closed by
                // then.
                first.save(TempFile(QStringLiteral("LumeoImport.bmp")), "BMP");
                ShowPreview(first);
            } else {
                problem = pages.Error();
                ShowPreview({});
            }
            lblPageInfo->setText(QStringLiteral("Page %1 of %2").arg(1).arg(pages.Count()));
        } else {
            problem = pages.Error();
            ShowPreview({});
            lblPageInfo->setText(QString());
        }
    }  // the file is closed here on every path
    Animate1->Stop();
    Animate1->hide();
    Image321->show();
    lblPageInfo->show();
    // Reached after a failed open as well: Cancel then removes the file, and Import reports the
    // error and removes it too.
    chkRotate->setEnabled(true);
    btnImport->setEnabled(true);
    btnCancel->setEnabled(true);
    lblInfo->setText(problem.isEmpty() ? LangText("TiffImport", 2003) : problem);
    ReleaseHourglass();
}

void TfrmTiffImport::chkRotateClick()
{
    // Starts from the unturned page each time, so repeated clicks never add up turns and unticking
    // brings the original back.
    QImage img(TempFile(QStringLiteral("LumeoImport.bmp")));
    if (chkRotate->isChecked() && !img.isNull()) {
        img = img.transformed(QTransform().rotate(90));
        const QString rotated = TempFile(QStringLiteral("Page%1_90Rotate%2").arg(0).arg(QStringLiteral(".bmp")));
        img.save(rotated, "BMP");
        img = QImage(rotated);
    }
    ShowPreview(img);
}

// Scales the page by one of three rules and returns it on white. The examples below use a board of
// 1920 x 1080. Sizes are computed as long long and double, and checked before they are narrowed to
// int.
QImage TfrmTiffImport::FitPage(const QImage &page, QSize board, bool imagePending)
{
    const long long W = board.width(), H = board.height();
    const long long w = page.width(), h = page.height();
    if (W < 1 || H < 1 || w < 1 || h < 1)
        return {};
    long long bw = W, bh = H;
    QRect target;
    // Landscape keeps the board's size. A 2000 x 1500 page becomes 1440 wide and starts at x =
    // 240; a 3508 x 1500 page would need 2526, so it is squeezed into the full 1920 x 1080 and
    // loses its proportions.
    if (!imagePending && w > h) {
        const long long ws = RoundEven(double(w) * double(H) / double(h));
        target = ws < W ? QRect(int((W - ws) / 2), 0, int(ws), int(H)) : QRect(0, 0, int(W), int(H));
    } else if (!imagePending) {
        // Portrait and square pages fill the width and let the picture grow downwards: 2480 x 3508
        // gives 1920 x 2716.
        bh = RoundEven(double(h) * double(W) / double(w));
        if (bh < 1 || bh > MaxFittedSide)
            return {};
        target = QRect(0, 0, int(W), int(bh));
    } else {
        // A pending image print always keeps the board's height. A 2480 x 3508 page becomes 764
        // wide, centred at x = 578; a 3508 x 1500 page widens the picture itself to 2526 x 1080.
        const long long ws = RoundEven(double(w) * double(H) / double(h));
        if (ws < 1 || ws > MaxFittedSide)
            return {};
        if (ws < W) {
            target = QRect(int((W - ws) / 2), 0, int(ws), int(H));
        } else {
            bw = ws;
            target = QRect(0, 0, int(ws), int(H));
        }
    }
    QImage out(int(bw), int(bh), QImage::Format_ARGB32);
    if (out.isNull())
        return {};
    // A new QImage holds undefined pixels, and the margins beside a centred page are not drawn
    // over.
    out.fill(Qt::white);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, page);
    p.end();
    return out;
}

void TfrmTiffImport::btnImportClick()
{
    if (importing_)
        return;
    importing_ = true;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QString failure;
    int added = 0;
    const int before = int(NoteList.size());
    const bool rotate = chkRotate->isChecked();
    {
        TTiffPages pages;
        const bool opened = !TiffName.isEmpty() && pages.Open(TiffName);
        const int n = opened ? pages.Count() : 0;
        lblPageInfo->setText(QStringLiteral("Page %1 of %2").arg(1).arg(n));
        // A range of 0 to 0 would turn the bar into a busy indicator, hence at least 1.
        ProgressBar1->setRange(0, std::max(n, 1));
        ProgressBar1->setValue(0);
        ProgressBar1->show();
        lblInfo->setText(LangText("TiffImport", 2006));
        chkRotate->setEnabled(false);
        btnImport->setEnabled(false);
        btnCancel->setEnabled(false);
        Image321->show();
        if (!opened && !TiffName.isEmpty())
            failure = pages.Error();
        // Runs before the size is taken, because it sets the board back to 100 % and the pages are
        // fitted to the size found afterwards.
        if (n > 0 && BoardHooks.BeforeImport)
            BoardHooks.BeforeImport();
        const QSize board = BoardHooks.BoardSize ? BoardHooks.BoardSize() : size();
        QDateTime last;
        for (int p = 0; p < n; ++p) {
            QImage raw = pages.Page(p);
            // A bad page ends the loop, but pages already listed stay and are shown.
            if (raw.isNull()) {
                failure = pages.Error();
                break;
            }
            const QString name = NextStamp(last) + QStringLiteral(".bmp");
            raw.save(TempFile(name), "BMP");
            if (rotate)
                raw = raw.transformed(QTransform().rotate(90));
            QImage fitted = FitPage(raw, board, ImagePrintPending);
            // Frees the full-size page before the fitted one is written, so that both are not held
            // longer than needed.
            raw = QImage();
            if (fitted.isNull()) {
                failure = QStringLiteral("Page %1 of the printed file is too large for the board.").arg(p + 1);
                break;
            }
            // Must be saved before DrawLogo, which paints into the same image: WorkDir gets the
            // plain page, CacheDir the one with the logo.
            if (!fitted.save(WorkDir + name, "BMP")) {
                failure = QStringLiteral("Cannot write the page file %1.").arg(WorkDir + name);
                break;
            }
            if (BoardHooks.DrawLogo)
                BoardHooks.DrawLogo(fitted);
            if (!fitted.save(CacheDir + name, "BMP")) {
                // Without its cache copy the page is not listed, so the first file must not stay
                // behind.
                QFile::remove(WorkDir + name);
                failure = QStringLiteral("Cannot write the page file %1.").arg(CacheDir + name);
                break;
            }
            // Both lists are extended together, and only once both files exist.
            CacheNoteList.append(name);
            NoteList.append(name);
            ++added;
            // One event stands for the whole import; it names the first new page, the one shown at
            // the end.
            if (p == 0)
                NewEventMaster(0, ekNoteChange, MediaPos, scrivo::cp::ToAnsi(name), 1.0f, 0, 0);
            ProgressBar1->setValue(p + 1);
            lblPageInfo->setText(QStringLiteral("Page %1 of %2").arg(p + 1).arg(n));
            // Lets the bar repaint, but also lets clicks and messages in, which is why importing_
            // is tested elsewhere.
            QCoreApplication::processEvents();
        }
    }  // the file is closed here on every path
    // Pages count from 1: with 3 notes before the import, the first new one is page 4. Zero means
    // nothing was added.
    if (BoardHooks.ShowPage)
        BoardHooks.ShowPage(added > 0 ? before + 1 : 0);
    ImagePrintPending = false;
    if (!TiffName.isEmpty())
        QFile::remove(TiffName);
    // Has to be cleared before close(), since closeEvent refuses while it is set.
    importing_ = false;
    QGuiApplication::restoreOverrideCursor();
    close();
    // Reported last, when this stay-on-top window is closed and cannot cover the error box.
    if (!failure.isEmpty()) {
        scrivo::Trace("tiff import", failure);
        if (BoardHooks.Error)
            BoardHooks.Error(failure);
    }
}

void TfrmTiffImport::btnCancelClick()
{
    if (importing_)
        return;
    if (!TiffName.isEmpty())
        QFile::remove(TiffName);
    close();
}

void TfrmTiffImport::PrepareWaiting()
{
    ProgressBar1->hide();
    // setChecked does not emit clicked, so chkRotateClick does not run here.
    chkRotate->setChecked(false);
    lblPageInfo->hide();
    Image321->hide();
    btnImport->setEnabled(false);
    btnCancel->setEnabled(false);
    Animate1->show();
    Animate1->Play();
    ApplyLanguageFont(this);
    setWindowTitle(LangText("TiffImport", 2000));
    lblInfo->setText(LangText("TiffImport", 2001));
    chkRotate->setText(LangText("TiffImport", 2004));
    btnImport->setText(LangText("TiffImport", 2005));
    btnCancel->setText(LangText("Common", 2));
    TiffName.clear();
    // Deferred until the caller has finished setting up the window. The lambda carries its own
    // copy of the path, so pending_ can be emptied at once.
    if (!pending_.isEmpty()) {
        // A printed file that came during the last import: taken now.
        QTimer::singleShot(0, this, [this, path = pending_] { ReceivePrintedFile(path); });
        pending_.clear();
    }
}

TfrmTiffImport::~TfrmTiffImport() { ReleaseHourglass(); }

// Override cursors form a stack for the whole application. hourglass_ keeps at most one entry from
// here on it, so that a single restore undoes it; the import pushes and pops its own.
void TfrmTiffImport::HoldHourglass()
{
    if (hourglass_)
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    hourglass_ = true;
}

void TfrmTiffImport::ReleaseHourglass()
{
    if (!hourglass_)
        return;
    QGuiApplication::restoreOverrideCursor();
    hourglass_ = false;
}

void TfrmTiffImport::closeEvent(QCloseEvent *e)
{
    if (importing_) {
        e->ignore();
        return;
    }
    TForm::closeEvent(e);
    // If the base class refuses the close, the window stays and goes on waiting with its animation
    // and hourglass.
    if (!e->isAccepted())
        return;
    Animate1->Stop();
    ReleaseHourglass();
}
