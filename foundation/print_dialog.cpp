/*
 * Builds the modal print dialog and prints lists of image files. The dialog reads the printer
 * queues once, in its constructor; SetPageCount then gives the page limits, and SelectedQueue and
 * Range translate the state of the controls into a queue name and page numbers. PrintImageFiles
 * shares no state with the dialog: it takes a queue name and files, opens one or more jobs and
 * places each image with FitOnPage.
 */
#include "foundation/print_dialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <algorithm>
#include <cmath>
#include <memory>

#include "foundation/texts.h"

// NoPrinter is not looked up and keeps the default text of TPrintTexts.
TPrintTexts PrintTextsFrom(const std::function<QString(const char *, int)> &text)
{
    TPrintTexts t;
    t.Caption = text("Print", 600);
    t.Group = text("Print", 601);
    t.Printer = text("Print", 602);
    t.CurPage = text("Print", 603);
    t.EntirePage = text("Print", 604);
    t.SelPage = text("Print", 605);
    t.Ok = text("Common", 1);
    t.Cancel = text("Common", 2);
    return t;
}

TPrintTexts BoardPrintTexts() { return PrintTextsFrom(LangText); }

TfrmPrint::TfrmPrint(const TPrintTexts &texts, const std::function<void(QWidget *)> &applyFont)
    : TModalForm(QStringLiteral("TfrmPrint"),
                 Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmPrint"));
    // Runs before the controls below exist, so it can set the font only on the dialog; the
    // controls get theirs through Qt's inheritance from the parent.
    if (applyFont)
        applyFont(this);
    setWindowTitle(texts.Caption);
    setFixedSize(330, 214);
    gbSelPrint = new QGroupBox(texts.Group, this);
    gbSelPrint->setGeometry(8, 8, 314, 160);
    lblPrint = new QLabel(texts.Printer, gbSelPrint);
    lblPrint->setGeometry(12, 24, 60, 21);
    cbPrinters = new QComboBox(gbSelPrint);
    cbPrinters->setObjectName(QStringLiteral("cbPrinters"));
    cbPrinters->setGeometry(76, 22, 226, 23);
    lblNoPrinter = new QLabel(texts.NoPrinter, gbSelPrint);
    lblNoPrinter->setObjectName(QStringLiteral("lblNoPrinter"));
    lblNoPrinter->setGeometry(76, 48, 226, 18);
    rbCurPage = new QRadioButton(texts.CurPage, gbSelPrint);
    rbCurPage->setGeometry(12, 70, 290, 21);
    rbEntirePage = new QRadioButton(texts.EntirePage, gbSelPrint);
    rbEntirePage->setGeometry(12, 94, 290, 21);
    rbSelPage = new QRadioButton(texts.SelPage, gbSelPrint);
    rbSelPage->setGeometry(12, 118, 130, 21);
    udFirstPage = new QSpinBox(gbSelPrint);
    udFirstPage->setGeometry(146, 118, 64, 23);
    auto *tilde = new QLabel(QStringLiteral("~"), gbSelPrint);
    tilde->setGeometry(216, 118, 12, 21);
    udLastPage = new QSpinBox(gbSelPrint);
    udLastPage->setGeometry(232, 118, 64, 23);
    for (QSpinBox *ud : {udFirstPage, udLastPage}) {
        // Until SetPageCount is called the dialog acts as if there were one page.
        ud->setRange(1, 1);
        ud->setValue(1);
    }
    btnOk = new QPushButton(texts.Ok, this);
    btnOk->setGeometry(160, 180, 75, 25);
    btnCancel = new QPushButton(texts.Cancel, this);
    btnCancel->setGeometry(245, 180, 75, 25);

    Queues = ListPrinterQueues();
    const QString current = GetCurrentPrinterName();
    // Items are added in the order of Queues, because SelectedQueue uses the combo box index to
    // look up the queue. Sorting or filtering only one of the two would select the wrong printer.
    for (const TPrinterQueue &q : Queues)
        cbPrinters->addItem(q.PrinterName());
    if (!Queues.empty()) {
        // A negative result means the current printer is not in the list; the first entry is then
        // chosen.
        const int k = FindPrinterQueue(Queues, current);
        cbPrinters->setCurrentIndex(k >= 0 ? k : 0);
    }
    // Without a printer there is nothing to choose: say so, and no OK.
    lblNoPrinter->setVisible(Queues.empty());
    btnOk->setEnabled(!Queues.empty());

    rbCurPage->setChecked(true);
    // setChecked does not emit clicked, so the handler is called directly to disable the page
    // counters at the start.
    rbCurPageClick();
    connect(rbCurPage, &QRadioButton::clicked, this, &TfrmPrint::rbCurPageClick);
    connect(rbEntirePage, &QRadioButton::clicked, this, &TfrmPrint::rbCurPageClick);
    connect(rbSelPage, &QRadioButton::clicked, this, &TfrmPrint::rbSelPageClick);
    connect(btnOk, &QPushButton::clicked, this, &TfrmPrint::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmPrint::btnCancelClick);
}

void TfrmPrint::SetPageCount(int count)
{
    const int n = std::max(count, 1);
    udFirstPage->setRange(1, n);
    udFirstPage->setValue(1);
    udLastPage->setRange(1, n);
    udLastPage->setValue(n);
}

QString TfrmPrint::SelectedQueue() const
{
    const int k = cbPrinters->currentIndex();
    // The index is -1 when the combo box is empty.
    if (k < 0 || size_t(k) >= Queues.size())
        return {};
    return Queues[size_t(k)].Queue;
}

// The page count is read back from the maximum of udLastPage, so all pages are returned whatever
// value that counter shows. With 5 pages and current 3 the choices give {1, 5} or {3, 3}. A chosen
// range is returned as entered, so 4 and 2 give {4, 2}.
std::pair<int, int> TfrmPrint::Range(int current) const
{
    if (rbSelPage->isChecked())
        return {udFirstPage->value(), udLastPage->value()};
    if (rbEntirePage->isChecked())
        return {1, udLastPage->maximum()};
    return {current, current};
}

// Serves both the current page and all pages, as neither needs the counters; their values are kept
// while disabled.
void TfrmPrint::rbCurPageClick()
{
    for (QSpinBox *ud : {udFirstPage, udLastPage})
        ud->setEnabled(false);
}

void TfrmPrint::rbSelPageClick()
{
    for (QSpinBox *ud : {udFirstPage, udLastPage})
        ud->setEnabled(true);
}

// An 800 x 600 image on a 1000 x 1500 area has scales 1.25 and 2.5; the smaller gives 1000 x 750,
// placed at (0, 375). Smaller images are enlarged too. An empty size on either side gives a null
// rectangle, which also avoids dividing by zero.
QRect FitOnPage(QSize imageSize, QSize pageSize)
{
    if (imageSize.isEmpty() || pageSize.isEmpty())
        return {};
    const double sx = double(pageSize.width()) / imageSize.width();
    const double sy = double(pageSize.height()) / imageSize.height();
    const double s = std::min(sx, sy);
    const int w = std::min(pageSize.width(), int(std::lround(imageSize.width() * s)));
    const int h = std::min(pageSize.height(), int(std::lround(imageSize.height() * s)));
    return {(pageSize.width() - w) / 2, (pageSize.height() - h) / 2, w, h};
}

namespace {

// One job on the queue; the painter is begun on printer.
bool BeginJob(QPrinter &printer, QPainter &painter, const QPrinterInfo &info, bool landscape, const QString &docName)
{
    printer.setPrinterName(info.printerName());
    QPageSize paper = info.defaultPageSize();
    // A queue without a usable default paper size falls back to A4.
    if (!paper.isValid())
        paper = QPageSize(QPageSize::A4);
    printer.setPageSize(paper);
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setColorMode(QPrinter::Color);
    printer.setDocName(docName);
    // Begins the job, so the settings above have to be made first.
    return painter.begin(&printer);
}

}  // namespace

QString PrintImageFiles(const QString &queue, const QStringList &files, bool jobPerPage, std::optional<bool> landscape,
                        const QString &docName, const std::function<void(int)> &progress)
{
    if (files.isEmpty())
        return {};
    // Checked before any file is opened, so an unknown queue starts no job.
    const QPrinterInfo info = QPrinterInfo::printerInfo(queue);
    if (info.isNull())
        return QStringLiteral("The printer \"%1\" is not available.").arg(queue);
    // Declared before painter so that it is destroyed after it; the painter must not outlive the
    // device it draws on.
    std::unique_ptr<QPrinter> printer;
    QPainter painter;
    QString error;
    for (qsizetype i = 0; i < files.size(); ++i) {
        // Loaded before a job is begun or a page added, so an unreadable file leaves no blank page
        // behind.
        const QImage image(files[i]);
        if (image.isNull()) {
            error = QStringLiteral("Cannot open the page image \"%1\".").arg(files[i]);
            break;
        }
        const bool wide = landscape.value_or(image.height() < image.width());
        if (!printer || jobPerPage) {
            // The painter has to let go of the old printer before the assignment below destroys
            // it.
            if (painter.isActive())
                painter.end();
            printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
            if (!BeginJob(*printer, painter, info, wide, docName)) {
                error = QStringLiteral("The printer \"%1\" cannot print.").arg(queue);
                break;
            }
        } else if (!printer->newPage()) {
            // Reached from the second image of a shared job on; begin() already supplies the first
            // page.
            error = QStringLiteral("The printer \"%1\" cannot print.").arg(queue);
            break;
        }
        // The painter's origin is the printable area's corner.
        const QRect area = printer->pageLayout().paintRectPixels(printer->resolution());
        // Set again for each image, because begin() resets the painter's state.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(FitOnPage(image.size(), area.size()), image);
        if (progress)
            progress(int(i) + 1);
        // Lets the window repaint between pages; other event handlers can run here while the job
        // is still open.
        QCoreApplication::processEvents();
    }
    // Also ends the job after a failed file, so pages already drawn are completed. An earlier
    // error is kept in preference to a failure of end().
    if (painter.isActive() && !painter.end() && error.isEmpty())
        error = QStringLiteral("The printer \"%1\" cannot print.").arg(queue);
    return error;
}
