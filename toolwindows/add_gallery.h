#pragma once
// The dialog that asks for the name and folder of a new user gallery. Modal;
// main thread.
#include <functional>

#include "platform/modal_form.h"

class QLineEdit;
class QPushButton;
class QToolButton;

class TfrmAddGallery : public TModalForm {
    Q_OBJECT
public:
    // Msg shows a message box (see TBoardAccess::DisplayMsg).
    explicit TfrmAddGallery(std::function<int(const QString &, int, int)> Msg);
    ~TfrmAddGallery() override;

    QLineEdit *edt1 = nullptr;  // the gallery's name
    QLineEdit *edt2 = nullptr;  // its folder
    QPushButton *btn1 = nullptr;
    QToolButton *SpeedButton3 = nullptr;
    QPushButton *btn2 = nullptr;
    QPushButton *btn3 = nullptr;

    // OK: both filled in and a name without "|" or ";" and a folder without
    // ";" (they separate the saved galleries) end the dialog with 1.
    void btn2Click();
    void btn1Click();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    std::function<int(const QString &, int, int)> msg_;
};
