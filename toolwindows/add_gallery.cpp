/*
 * Builds a fixed-size dialog in code, checks what the user typed and ends the modal run with 1 for
 * OK or 2 for Cancel. The entries stay in the public edits edt1 and edt2; nothing is saved here.
 * An on-screen keyboard is tied to the dialog: its button or the pointer entering an edit starts
 * it, and the destructor ends it.
 */
#include "toolwindows/add_gallery.h"

#include <QEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "foundation/osk.h"
#include "foundation/sysutils.h"
#include "foundation/texts.h"

TfrmAddGallery::TfrmAddGallery(std::function<int(const QString &, int, int)> Msg)
    : TModalForm(QStringLiteral("TfrmAddGallery"),
                 Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      msg_(std::move(Msg))
{
    setObjectName(QStringLiteral("frmAddGallery"));
    setFixedSize(389, 123);
    auto *lbl1 = new QLabel(LangText("Add Gallery", 201), this);
    lbl1->setGeometry(8, 12, 130, 21);
    auto *lbl2 = new QLabel(LangText("Add Gallery", 202), this);
    lbl2->setGeometry(8, 44, 130, 21);
    edt1 = new QLineEdit(this);
    edt1->setObjectName(QStringLiteral("edt1"));
    edt1->setGeometry(140, 12, 210, 21);
    edt2 = new QLineEdit(this);
    edt2->setObjectName(QStringLiteral("edt2"));
    edt2->setGeometry(140, 44, 210, 21);
    btn1 = new QPushButton(QStringLiteral(".."), this);
    btn1->setObjectName(QStringLiteral("btn1"));
    btn1->setGeometry(354, 44, 27, 21);
    SpeedButton3 = new QToolButton(this);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    SpeedButton3->setGeometry(8, 84, 32, 28);
    SpeedButton3->setText(QStringLiteral("⌨"));
    btn2 = new QPushButton(LangText("Common", 1), this);
    btn2->setObjectName(QStringLiteral("btn2"));
    btn2->setGeometry(224, 88, 75, 25);
    btn3 = new QPushButton(LangText("Common", 2), this);
    btn3->setObjectName(QStringLiteral("btn3"));
    btn3->setGeometry(305, 88, 75, 25);
    setWindowTitle(LangText("Add Gallery", 200));
    ApplyLanguageFont(this);
    connect(btn1, &QPushButton::clicked, this, &TfrmAddGallery::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &TfrmAddGallery::btn2Click);
    connect(btn3, &QPushButton::clicked, this, [this] { EndModal(2); });
    connect(SpeedButton3, &QToolButton::clicked, this, [] { RunOsk(); });
    edt1->installEventFilter(this);
    edt2->installEventFilter(this);
}

// The keyboard goes down with the dialog, whichever way it was ended.
TfrmAddGallery::~TfrmAddGallery() { KillProcess(OskProgram); }

bool TfrmAddGallery::eventFilter(QObject *o, QEvent *e)
{
    // Enter is the mouse pointer coming over an edit, not the keyboard focus. It comes at each
    // pass, so the running check keeps a second keyboard from starting.
    if ((o == edt1 || o == edt2) && e->type() == QEvent::Enter && !IsProcessRunning(OskProgram))
        RunOsk();
    return TModalForm::eventFilter(o, e);
}

void TfrmAddGallery::btn1Click()
{
    // The picker starts at the folder typed so far and returns an empty string on Cancel, in which
    // case edt2 keeps its text.
    const QString dir = QFileDialog::getExistingDirectory(this, QStringLiteral("Select Directory"), edt2->text());
    if (!dir.isEmpty())
        edt2->setText(dir);
}

void TfrmAddGallery::btn2Click()
{
    const QString name = edt1->text();
    const QString folder = edt2->text();
    // Both failed checks return before EndModal, so the dialog stays open with the entries as
    // typed and the user can correct them.
    if (name.isEmpty() || folder.isEmpty()) {
        msg_(LangText("Messages", 110), 64, 0);
        return;
    }
    if (name.contains(QLatin1Char('|')) || name.contains(QLatin1Char(';')) || folder.contains(QLatin1Char(';'))) {
        msg_(LangText("Messages", 112), 64, 0);
        return;
    }
    EndModal(1);
}
