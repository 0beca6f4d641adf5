#pragma once
// A stand-in board for the settings dialog's tests: its message box is a real
// modal QMessageBox, and its window has the size a test gives. A box answerer
// presses the buttons of the boxes that open while it lives.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include "platform/form.h"
#include "tests/toolwindows/idle_board.h"

namespace configtest {

class TFakeBoard : public TIdleBoard {
public:
    TFakeBoard() : window_(QStringLiteral("TfrmCanvasTest")) { window_.resize(1920, 1080); }
    TRecState State = rcNone;
    QList<int> DlgTypes;  // of every DisplayMsg, in order

    HWND Handle() const override { return window_.Handle(); }
    TRecState RecState() const override { return State; }
    int DisplayMsg(const QString &Msg, int DlgType, int ButtonType) override
    {
        DlgTypes << DlgType;
        QMessageBox box;
        box.setText(Msg);
        box.setStandardButtons(ButtonType == 4 ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
        switch (box.exec()) {
        case QMessageBox::Yes: return 6;
        case QMessageBox::No: return 7;
        default: return 1;
        }
    }

private:
    TForm window_;
};

// Presses a button of every message box that opens while it lives: the next
// of Answers (Ok once they run out), keeping the texts it saw. Its timer ends
// with it, so it never fires into a later test.
class TBoxAnswerer {
public:
    explicit TBoxAnswerer(QList<QMessageBox::StandardButton> answers = {}) : Answers(std::move(answers))
    {
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            Texts << box->text();
            const QMessageBox::StandardButton answer = Answers.isEmpty() ? QMessageBox::Ok : Answers.takeFirst();
            if (QAbstractButton *b = box->button(answer))
                b->click();
            else
                box->reject();
        });
        timer_.start(30);
    }
    QList<QMessageBox::StandardButton> Answers;
    QStringList Texts;

private:
    QTimer timer_;
};

// Takes the addresses QDesktopServices would open (a URL handler).
class TUrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> Opened;
public slots:
    void Open(const QUrl &url) { Opened << url; }
};

}  // namespace configtest
