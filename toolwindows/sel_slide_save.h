#pragma once
// The save-pages dialog: folder, file name, picture format or PDF, current
// page or all pages; checks the folder and asks before replacing files.
// Modal; main thread.
#include <functional>

#include "platform/modal_form.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TfrmSelSlideSave : public TModalForm {
    Q_OBJECT
public:
    TfrmSelSlideSave();

    QLabel *lblFolder = nullptr;
    QLineEdit *edtFolderName = nullptr;
    QPushButton *btnFolder = nullptr;
    QLabel *lblFileName = nullptr;
    QLineEdit *edtFileName = nullptr;
    QGroupBox *gbSelFileType = nullptr;
    QRadioButton *rbJpg = nullptr;
    QRadioButton *rbPng = nullptr;
    QRadioButton *rbBmp = nullptr;
    QRadioButton *rbPdf = nullptr;
    QGroupBox *gbSelSlide = nullptr;
    QRadioButton *gbCurrSlide = nullptr;
    QRadioButton *gbEntireSlide = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *SpeedButton3 = nullptr;

    // Pages of the document, for the overwrite check of "all pages".
    int PageCount = 1;
    // The message box (see TBoardAccess::DisplayMsg); the board's when empty.
    std::function<int(const QString &, int, int)> DisplayMsg;

    // ".bmp", ".png", ".jpg" or ".pdf" by the chosen format.
    QString Ext() const;
    // Name of page n (from 1) of an all-pages picture export: base + "001" + ext.
    static QString PageFileName(const QString &base, int n, const QString &ext);

    void btnOkClick();
    void btnFolderClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();
    int Msg(int key, int dlgType, int buttons);
};
