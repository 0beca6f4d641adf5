#pragma once
// The window that receives the pages printed to the virtual printer. The
// board creates it when a print job starts and sets it waiting; the import
// of the printed file is done by the window itself.
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "platform/form.h"

// A busy indicator: a ring of dots whose bright dot moves on while it plays.
class TBusyAnimation : public QWidget {
    Q_OBJECT
public:
    explicit TBusyAnimation(QWidget *parent = nullptr);
    void Play();
    void Stop();
    bool Active() const { return timer_.isActive(); }
    int Frame() const { return frame_; }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QTimer timer_;
    int frame_ = 0;
};

// What the import needs of the board; the board fills these in when it makes
// the window. Unset entries do nothing.
struct TTiffImportBoard {
    std::function<QSize()> BoardSize;            // the board window's size
    std::function<void()> BeforeImport;          // back to 100 %, the current page into the cache
    std::function<void(QImage &)> DrawLogo;      // the logo drawn onto a new page
    std::function<void(int)> ShowPage;           // CurrNote := n (from 1) and the page shown
    std::function<void(const QString &)> Error;  // the application's error box
};

class TfrmTiffImport : public TForm {
    Q_OBJECT
public:
    TfrmTiffImport();

    // The printed file received last (its resolved path); empty before.
    QString TiffName;
    TTiffImportBoard BoardHooks;

    QProgressBar *ProgressBar1 = nullptr;
    QCheckBox *chkRotate = nullptr;
    QLabel *lblPageInfo = nullptr;
    QLabel *Image321 = nullptr;  // the imported page, shown small
    QPushButton *btnImport = nullptr;
    QPushButton *btnCancel = nullptr;
    QLabel *lblInfo = nullptr;
    TBusyAnimation *Animate1 = nullptr;

    // Waiting for the printed file: bar, page label and picture hidden, rotate
    // unchecked, both buttons disabled, the animation running; captions from
    // the interface texts.
    void PrepareWaiting();
    // The hourglass over the whole program until the window closes or goes.
    void HoldHourglass();
    ~TfrmTiffImport() override;

    // WM_COPYDATA of kind cdPrintedFile: a file that lies, links resolved, in
    // the virtual printer's folder is opened and its first page shown. Other
    // paths are passed over (the window keeps waiting). During an import the
    // path waits until the next PrepareWaiting.
    void ReceivePrintedFile(const QString &path);
    bool Importing() const { return importing_; }
    void chkRotateClick();
    void btnImportClick();
    void btnCancelClick();

    // A page of w x h fitted to a board of W x H (see the body for the rules);
    // a null image when the result would be too large.
    static QImage FitPage(const QImage &page, QSize board, bool imagePending);

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void ReleaseHourglass();
    void ShowPreview(const QImage &img);
    void WMCopyData(TMessage &m);
    bool hourglass_ = false;
    bool importing_ = false;
    QString pending_;  // a printed file that arrived during an import
};

extern TfrmTiffImport *frmTiffImport;
