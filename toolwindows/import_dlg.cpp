/*
 * Has Ghostscript count a document's pages, lets the user narrow the range, and rasterises the
 * chosen pages to one bitmap each. GetPageCount must run first: it stores DocName and opens the
 * range that btnOkClick reads back from the two spin boxes. On OK the converter runs twice, first
 * for the largest page area, from which RenderDpi picks a resolution, then to write the files.
 * Success ends the dialog with 1 and the paths in ImportList; cancelling or a failed job ends it
 * with 2.
 */
#include "toolwindows/import_dlg.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>

#include "foundation/sysutils.h"
#include "foundation/texts.h"
#include "platform/cursors.h"
#include "platform/form.h"
#include "platform/trace.h"

QString TfrmImportDlg::ConverterProgram = QStringLiteral("gs");

namespace {

// Counts the pages. The path reaches PostScript only through the variable
// File, so no character of it can end the string or run as code.
constexpr char PageCountScript[] = "File (r) file runpdfbegin pdfpagecount = quit";
// The largest page of First..Last in square points (0 for a page without a
// usable MediaBox).
constexpr char PageAreaScript[] =
    "File (r) file runpdfbegin 0 First 1 Last { { pdfgetpage /MediaBox pget "
    "{ aload pop 3 -1 roll sub abs 3 1 roll sub abs mul } { 0 } ifelse } stopped { 0 } if "
    "2 copy lt { exch } if pop } for round cvi = quit";

using scrivo::cursors::TBusyCursor;

// Ghostscript takes what follows -c as PostScript, so the script stays last and further
// definitions go before -c. -dSAFER restricts file access, hence the explicit read permission for
// this one file.
QStringList QueryArguments(const QString &fileName, const char *script)
{
    return {QStringLiteral("-dNODISPLAY"),
            QStringLiteral("-q"),
            QStringLiteral("-dSAFER"),
            QStringLiteral("--permit-file-read=") + fileName,
            QStringLiteral("-sFile=") + fileName,
            QStringLiteral("-c"),
            QString::fromLatin1(script)};
}

void ShowError(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Scrivo"), text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("ImportErrorBox"));
    box.exec();
}

}  // namespace

TfrmImportDlg::TfrmImportDlg()
    : TModalForm(QStringLiteral("TfrmImportDlg"), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmImportDlg"));
    setFixedSize(360, 150);
    lblSelDoc = Place(new QLabel(this), "lblSelDoc", 12, 12, 150, 18);
    lblSelected = Place(new QLabel(this), "lblSelected", 165, 12, 185, 18);
    lblTotalPage = Place(new QLabel(this), "lblTotalPage", 12, 36, 150, 18);
    lblTotal = Place(new QLabel(this), "lblTotal", 165, 36, 185, 18);
    lblSelPage = Place(new QLabel(this), "lblSelPage", 12, 62, 150, 18);
    edtFrom = Place(new QLineEdit(this), "edtFrom", 165, 60, 50, 22);
    UpDown1 = Place(new QSpinBox(this), "UpDown1", 215, 60, 18, 22);
    lblTilde = Place(new QLabel(QStringLiteral("~"), this), "lblTilde", 240, 62, 12, 18);
    edtTo = Place(new QLineEdit(this), "edtTo", 255, 60, 50, 22);
    UpDown2 = Place(new QSpinBox(this), "UpDown2", 305, 60, 18, 22);
    ProgressBar = Place(new QProgressBar(this), "ProgressBar", 12, 90, 336, 16);
    btnOk = Place(new QPushButton(this), "btnOk", 192, 116, 75, 25);
    btnCancel = Place(new QPushButton(this), "btnCancel", 273, 116, 75, 25);

    setWindowTitle(LangText("Import", 1400));
    lblSelDoc->setText(LangText("Import", 1401) + QStringLiteral(": "));
    lblTotalPage->setText(LangText("Import", 1402) + QStringLiteral(": "));
    lblSelPage->setText(LangText("Import", 1403) + QStringLiteral(": "));
    btnOk->setText(LangText("Common", 1));
    btnCancel->setText(LangText("Common", 2));
    ProgressBar->hide();

    // Only the arrows are meant to show beside the edits, so the boxes are 18 pixels wide with
    // transparent digits. The range 0..0 holds them still until SetRange.
    for (QSpinBox *ud : {UpDown1, UpDown2}) {
        ud->setRange(0, 0);
        ud->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
        ud->setStyleSheet(QStringLiteral("QSpinBox { color: transparent; }"));
        connect(ud, &QSpinBox::valueChanged, this, [this, ud](int v) { UpDownChanged(ud, v); });
    }
    for (QLineEdit *e : {edtFrom, edtTo}) {
        e->setText(QStringLiteral("0"));
        e->installEventFilter(this);
    }
    // Typed text drives the spin box here, and UpDownChanged writes a changed value back to the
    // edit. Text that is no number counts as 0, which the box clamps to its range.
    connect(edtFrom, &QLineEdit::textChanged, this, [this](const QString &t) { UpDown1->setValue(t.toInt()); });
    connect(edtTo, &QLineEdit::textChanged, this, [this](const QString &t) { UpDown2->setValue(t.toInt()); });
    OnMessage(WM_STEP_PROGRESS, [this](TMessage &m) {
        // Page numbers of the document, not of the range: past the bar's end it stays full.
        ProgressBar->setValue(std::min(int(m.LParam), ProgressBar->maximum()));
        emit PageReported(int(m.LParam));
    });
    connect(btnOk, &QPushButton::clicked, this, &TfrmImportDlg::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmImportDlg::btnCancelClick);
}

// Defined here because the header only forward-declares QTemporaryDir, and destroying workDir_
// needs the full type.
TfrmImportDlg::~TfrmImportDlg() = default;

bool TfrmImportDlg::eventFilter(QObject *watched, QEvent *event)
{
    // The range edits take the digits and nothing else, backspace included.
    if ((watched == edtFrom || watched == edtTo) && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString t = key->text();
        const bool digit = t.size() == 1 && t[0] >= u'0' && t[0] <= u'9';
        const bool navigation = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab
            || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape;
        return !digit && !navigation;
    }
    return TModalForm::eventFilter(watched, event);
}

void TfrmImportDlg::UpDownChanged(QSpinBox *Sender, int value)
{
    // The last accepted value, restored when a change would put From above To: with both at 5,
    // stepping From to 6 is refused and the box returns to 5.
    int &last = Sender == UpDown1 ? lastFrom_ : lastTo_;
    if (checksAttached_) {
        const bool allowed = Sender == UpDown1 ? value <= UpDown2->value() : value >= UpDown1->value();
        if (!allowed) {
            const QSignalBlocker block(Sender);
            Sender->setValue(last);
            return;
        }
    }
    last = value;
    QLineEdit *edit = Sender == UpDown1 ? edtFrom : edtTo;
    // Comparing numbers leaves a typed 05 alone when the box reaches 5. The blocked signals keep
    // the new text from travelling back to the spin box.
    if (edit->text().toInt() != value) {
        const QSignalBlocker block(edit);
        edit->setText(QString::number(value));
    }
}

void TfrmImportDlg::SetRange(int n)
{
    // The From/To check is off while the limits move, because the steps can pass through pairs it
    // would refuse: with From at 8, a document of 3 pages first pulls To down to 3.
    checksAttached_ = false;
    UpDown2->setMaximum(n);
    UpDown2->setValue(n);
    UpDown1->setMaximum(n);
    UpDown1->setMinimum(1);
    UpDown1->setValue(1);
    checksAttached_ = true;
    lblSelected->setText(QFileInfo(DocName).fileName());
    lblTotal->setText(QString::number(n));
}

void TfrmImportDlg::GetPageCount(const QString &FileName)
{
    DocName = FileName;
    const QString path = QFileInfo(FileName).absoluteFilePath();
    int count = 0;
    int code = 0;
    try {
        code = RunConsoleTool(Handle(), ConverterProgram, QueryArguments(path, PageCountScript), count, 0);
    } catch (const EConvertError &) {
        throw EImportError(QStringLiteral("\"%1\" cannot be read as a PDF document.")
                               .arg(QFileInfo(FileName).fileName())
                               .toStdString());
    }
    // The range stays as it was. In a new dialog that is 0..0, and OK then ends with 2 and no
    // message, as From is below 1.
    if (code != 0 || count <= 0)
        return;
    if (count > MaxPages) {
        throw EImportError(QStringLiteral("\"%1\" has %2 pages; at most %3 pages can be imported.")
                               .arg(QFileInfo(FileName).fileName())
                               .arg(count)
                               .arg(MaxPages)
                               .toStdString());
    }
    SetRange(count);
}

int TfrmImportDlg::RenderDpi(double maxArea)
{
    // There are 72 points to the inch. An A4 page of 595 x 842 is about 96.6 square inches, 8.7
    // million pixels at 300 dpi, and keeps Dpi. A page of 7200 x 7200 is 10000 square inches, 900
    // million pixels, and gets sqrt(100e6 / 10000) = 100 dpi. An area of 0 returns Dpi before the
    // division below.
    const double inches2 = maxArea / (72.0 * 72.0);
    if (inches2 * Dpi * Dpi <= MaxPagePixels)
        return Dpi;
    const int dpi = int(std::floor(std::sqrt(MaxPagePixels / inches2)));
    return dpi >= MinDpi ? dpi : 0;
}

// Ends a job with result 2; an empty message closes without a box. The list is emptied because the
// files it names go with the folder.
void TfrmImportDlg::Fail(const QString &message)
{
    if (!message.isEmpty())
        ShowError(this, message);
    if (ImportList)
        ImportList->clear();
    workDir_.reset();  // removes the job's folder with whatever it holds
    EndModal(2);
}

void TfrmImportDlg::btnOkClick()
{
    const int From = UpDown1->value();
    const int To = UpDown2->value();
    if (From > To) {
        ShowError(this, QStringLiteral("Incorrect range"));
        return;
    }
    const TBusyCursor busy;
    // Neither button is enabled again, since each return below has ended the dialog.
    btnOk->setEnabled(false);
    btnCancel->setEnabled(false);
    ImportList = std::make_unique<QStringList>();
    if (From < 1) {
        Fail({});
        return;
    }
    const QString path = QFileInfo(DocName).absoluteFilePath();

    // The largest page of the range decides the resolution.
    int area = 0;
    try {
        QStringList args = QueryArguments(path, PageAreaScript);
        // Position size - 2 is just before -c, so First and Last are defined when the script runs.
        // The list grows from 7 to 8 entries, which puts them at 5 and 6.
        args.insert(args.size() - 2, QStringLiteral("-dFirst=%1").arg(From));
        args.insert(args.size() - 2, QStringLiteral("-dLast=%1").arg(To));
        if (RunConsoleTool(Handle(), ConverterProgram, args, area, 0) != 0)
            area = -1;
    } catch (const std::exception &e) {
        scrivo::Trace("import", QString::fromLocal8Bit(e.what()));
        area = -1;
    }
    // An area of 0 is no failure: it means no usable MediaBox, and RenderDpi answers it with the
    // full Dpi.
    if (area < 0) {
        Fail(QStringLiteral("The pages of \"%1\" cannot be read.").arg(QFileInfo(DocName).fileName()));
        return;
    }
    const int dpi = RenderDpi(area);
    if (dpi == 0) {
        Fail(QStringLiteral("A page of \"%1\" is too large to import.").arg(QFileInfo(DocName).fileName()));
        return;
    }

    workDir_ = std::make_unique<QTemporaryDir>(TempDir + QStringLiteral("import_XXXXXX"));
    // With an empty TempDir the folder was made in the current directory; Fail removes it again.
    if (TempDir.isEmpty() || !workDir_->isValid()) {
        Fail(QStringLiteral("No work folder can be made for the import."));
        return;
    }
    const QString folder = workDir_->path() + u'/';
    ProgressBar->setRange(0, To - From + 1);
    ProgressBar->setValue(0);
    ProgressBar->show();
    QString outFolder = folder;
    // Ghostscript reads the output name as a printf pattern, so a percent sign in the path must be
    // doubled. The plain folder is kept for finding the files afterwards.
    outFolder.replace(u'%', QStringLiteral("%%"));
    const QStringList args{QStringLiteral("-dBATCH"),
                           QStringLiteral("-dNOPAUSE"),
                           QStringLiteral("-dSAFER"),
                           QStringLiteral("-sDEVICE=bmp16m"),
                           QStringLiteral("-r%1x%1").arg(dpi),
                           QStringLiteral("-dFirstPage=%1").arg(From),
                           QStringLiteral("-dLastPage=%1").arg(To),
                           QStringLiteral("-sOutputFile=") + outFolder + QStringLiteral("%03d.bmp"),
                           path};
    int pages = 0;
    int code = -1;
    try {
        code = RunConsoleTool(Handle(), ConverterProgram, args, pages, 1);
    } catch (const std::exception &e) {
        scrivo::Trace("import", QString::fromLocal8Bit(e.what()));
    }
    if (code != 0) {
        Fail({});
        return;
    }
    // Output files count from 1 whatever the first page: pages 5..7 give 001.bmp to 003.bmp. Three
    // digits are enough for MaxPages. One missing file fails the whole job, even after exit code
    // 0.
    for (int i = 1; i <= To - From + 1; ++i) {
        const QString file = folder + QStringLiteral("%1.bmp").arg(i, 3, 10, QLatin1Char('0'));
        if (!QFileInfo(file).isFile()) {
            Fail({});
            return;
        }
        ImportList->append(file);
    }
    // Otherwise destroying workDir_ would delete the bitmaps with the dialog. Set last, so that
    // the failures above still remove the folder.
    workDir_->setAutoRemove(false);  // the canvas deletes it after loading the pages
    EndModal(1);
}

void TfrmImportDlg::btnCancelClick() { EndModal(2); }
