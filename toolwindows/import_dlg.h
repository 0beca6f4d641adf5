#pragma once
// The PDF import dialog: asks for a page range and rasterises those pages
// into bitmap files with the Ghostscript interpreter ("gs", found on the
// PATH), run with an argument list. Each conversion writes into a fresh
// private folder below TempDir; the canvas loads the pages and deletes it.
// Modal; main thread.
#include <QStringList>
#include <memory>
#include <stdexcept>

#include "foundation/types.h"
#include "platform/modal_form.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTemporaryDir;

// A document the import refuses, with the text for the user.
struct EImportError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class TfrmImportDlg : public TModalForm {
    Q_OBJECT
public:
    TfrmImportDlg();
    ~TfrmImportDlg() override;

    // Program the pages are rendered with; tests may point it elsewhere.
    static QString ConverterProgram;
    // Most pages a document may have; a larger one is refused.
    static constexpr int MaxPages = 999;
    // A page larger than this at 300 dpi is rendered at a lower resolution.
    static constexpr double MaxPagePixels = 100e6;
    // Below this resolution a page counts as too large to import.
    static constexpr int MinDpi = 10;
    static constexpr int Dpi = 300;

    QString DocName;
    std::unique_ptr<QStringList> ImportList;  // the produced bitmaps, in page order
    TImportType ImportType = itNone;

    QLabel *lblSelDoc = nullptr;
    QLabel *lblSelected = nullptr;
    QLabel *lblTotalPage = nullptr;
    QLabel *lblTotal = nullptr;
    QLabel *lblSelPage = nullptr;
    QLineEdit *edtFrom = nullptr;
    QSpinBox *UpDown1 = nullptr;
    QLabel *lblTilde = nullptr;
    QLineEdit *edtTo = nullptr;
    QSpinBox *UpDown2 = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

    // Stores DocName, counts the pages and sets the range. Throws EOSError
    // when the converter cannot be started and EImportError for a document
    // that cannot be read or has more than MaxPages pages.
    void GetPageCount(const QString &FileName);
    void btnOkClick();
    void btnCancelClick();
    // The resolution for pages whose largest is maxArea square points; 0 when
    // even MinDpi would exceed MaxPagePixels.
    static int RenderDpi(double maxArea);

signals:
    // A page number the converter reported (WM_STEP_PROGRESS).
    void PageReported(int page);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetRange(int n);
    void UpDownChanged(QSpinBox *Sender, int value);
    void Fail(const QString &message);
    std::unique_ptr<QTemporaryDir> workDir_;
    bool checksAttached_ = true;
    int lastFrom_ = 0;
    int lastTo_ = 0;
};
