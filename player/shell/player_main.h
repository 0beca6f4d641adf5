#pragma once
// The player's main window: its creation (settings, language, leftover work
// folders), first show, close (settings saved, the board told) and
// destruction (this run's folders deleted), and what a second start of the
// program forwards to it.
#include <QRect>
#include <QString>

#include "platform/form.h"

class QMenu;
class QTimer;

class TfrmPlayerMain : public TForm {
    Q_OBJECT
public:
    explicit TfrmPlayerMain(QWidget *parent = nullptr);
    ~TfrmPlayerMain() override;

    void FormCreate();
    void FormShow();
    void FormClose();
    void FormDestroy();
    // Opens a contents file or a download ticket.
    void OpenPlayerFile(const QString &fileName);

    bool FirstShow = true;
    bool Closing = false;
    QString PendingPath;  // from a second start
    QRect NormalBounds;

    QWidget *pnlMediaPlayer = nullptr;
    QMenu *pmMain = nullptr;
    QTimer *tmpOpenContents = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    void WMCopyData(TMessage &m);
    void WMOpenPendingFile(TMessage &m);
    void tmpOpenContentsTimer();
    void BuildMenu();
    void PlaceOnScreen();
};

extern TfrmPlayerMain *frmPlayerMain;
