#pragma once
// The print dialog of both programs: a printer, and the current page, all
// pages or a range. Modal; main thread. The texts come from the program.
#include <QImage>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "foundation/printer_helpers.h"
#include "platform/modal_form.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

struct TPrintTexts {
    QString Caption, Group, Printer, CurPage, EntirePage, SelPage, Ok, Cancel;
    QString NoPrinter = QStringLiteral("No printer is installed.");
};

// The dialog's texts from a program's language table (section, key).
TPrintTexts PrintTextsFrom(const std::function<QString(const char *, int)> &text);
// The board's texts, from its language table.
TPrintTexts BoardPrintTexts();

class TfrmPrint : public TModalForm {
    Q_OBJECT
public:
    // applyFont sets the program's language font on the dialog (may be empty).
    explicit TfrmPrint(const TPrintTexts &texts, const std::function<void(QWidget *)> &applyFont = {});

    QGroupBox *gbSelPrint = nullptr;
    QLabel *lblPrint = nullptr;
    QComboBox *cbPrinters = nullptr;
    QLabel *lblNoPrinter = nullptr;  // shown when there is no printer
    QRadioButton *rbCurPage = nullptr;
    QRadioButton *rbEntirePage = nullptr;
    QRadioButton *rbSelPage = nullptr;
    QSpinBox *udFirstPage = nullptr;  // first page of the range, with its edit
    QSpinBox *udLastPage = nullptr;   // last page of the range
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

    // The queues in cbPrinters' order.
    std::vector<TPrinterQueue> Queues;

    // Both counters 1..count; first at 1, last at count.
    void SetPageCount(int count);
    // CUPS queue of the chosen printer; empty when there is none.
    QString SelectedQueue() const;
    // First and last page (1-based) of the choice; current is the current page.
    // first > last means nothing is to be printed.
    std::pair<int, int> Range(int current) const;

    void rbCurPageClick();
    void rbSelPageClick();
    void btnOkClick() { EndModal(1); }
    void btnCancelClick() { EndModal(2); }
};

// Where an image of imageSize goes on a printable area of pageSize: the
// smaller of the two scales, aspect kept, centred.
QRect FitOnPage(QSize imageSize, QSize pageSize);

// Prints the image files on a queue, fitted into the printable area. One job
// per image when jobPerPage, else one job of all pages. landscape: the
// orientation of every page; unset: each page by its image's shape. An empty
// list prints nothing. Returns an error text; empty on success. A file that
// does not load ends the job printed so far and is an error.
QString PrintImageFiles(const QString &queue, const QStringList &files, bool jobPerPage, std::optional<bool> landscape,
                        const QString &docName, const std::function<void(int)> &progress = {});
