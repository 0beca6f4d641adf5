/*
 * Asks where, under which name, in which format and for which pages to save, and ends with result
 * 1 only once the targets have been checked. btnOkClick does that work: it refuses bad names,
 * offers to create a missing folder, lists the files the choices would produce and asks about
 * those that exist. Each refusal leaves the dialog open for another try. Apart from a missing
 * folder, nothing is created on disk here.
 */
#include "toolwindows/sel_slide_save.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "foundation/osk.h"
#include "foundation/texts.h"
#include "platform/paths.h"
#include "toolwindows/board_access.h"

namespace {

constexpr int MbOk = 0;
constexpr int MbYesNo = 4;
constexpr int MtError = 16;
constexpr int MtQuestion = 32;
constexpr int MtInformation = 64;
// Msg's answer is compared with this value alone, so anything else counts as a no.
constexpr int IdYes = 6;

QString SaveText(int key) { return LangText("Save Note", key); }

}  // namespace

TfrmSelSlideSave::TfrmSelSlideSave()
    : TModalForm(QStringLiteral("TfrmSelSlideSave"), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmSelSlideSave"));
    lblFolder = Place(new QLabel(this), "lblFolder", 12, 14, 60, 20);
    edtFolderName = Place(new QLineEdit(this), "edtFolderName", 76, 12, 260, 24);
    btnFolder = Place(new QPushButton(QStringLiteral("..."), this), "btnFolder", 340, 12, 30, 24);
    SpeedButton3 = Place(new QPushButton(QStringLiteral("\u2328"), this), "SpeedButton3", 374, 12, 30, 24);
    lblFileName = Place(new QLabel(this), "lblFileName", 12, 46, 60, 20);
    edtFileName = Place(new QLineEdit(QStringLiteral("noname"), this), "edtFileName", 76, 44, 260, 24);
    gbSelFileType = Place(new QGroupBox(this), "gbSelFileType", 12, 78, 392, 50);
    rbJpg = Place(new QRadioButton(gbSelFileType), "rbJpg", 12, 22, 80, 20);
    rbPng = Place(new QRadioButton(gbSelFileType), "rbPng", 104, 22, 80, 20);
    rbBmp = Place(new QRadioButton(gbSelFileType), "rbBmp", 196, 22, 80, 20);
    rbPdf = Place(new QRadioButton(gbSelFileType), "rbPdf", 288, 22, 80, 20);
    rbJpg->setChecked(true);
    // Radio buttons exclude each other only within one parent; the separate group box keeps the
    // page choice independent of the file type.
    gbSelSlide = Place(new QGroupBox(this), "gbSelSlide", 12, 134, 392, 50);
    gbCurrSlide = Place(new QRadioButton(gbSelSlide), "gbCurrSlide", 12, 22, 180, 20);
    gbEntireSlide = Place(new QRadioButton(gbSelSlide), "gbEntireSlide", 196, 22, 180, 20);
    gbCurrSlide->setChecked(true);
    btnOk = Place(new QPushButton(this), "btnOk", 248, 194, 75, 25);
    btnCancel = Place(new QPushButton(this), "btnCancel", 329, 194, 75, 25);
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &TfrmSelSlideSave::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { EndModal(2); });
    connect(btnFolder, &QPushButton::clicked, this, &TfrmSelSlideSave::btnFolderClick);
    connect(SpeedButton3, &QPushButton::clicked, this, [] { RunOsk(); });
    // Only the name refuses the "." key: folders often hold dots.
    edtFileName->installEventFilter(this);
    setFixedSize(416, 230);
    FormCreate();
}

void TfrmSelSlideSave::FormCreate()
{
    ApplyLanguageFont(this);
    setWindowTitle(SaveText(700));
    lblFolder->setText(SaveText(701));
    lblFileName->setText(SaveText(702));
    gbSelFileType->setTitle(SaveText(703));
    rbBmp->setText(SaveText(704));
    rbPng->setText(SaveText(705));
    rbJpg->setText(SaveText(706));
    rbPdf->setText(SaveText(710));
    gbSelSlide->setTitle(SaveText(707));
    gbCurrSlide->setText(SaveText(708));
    gbEntireSlide->setText(SaveText(709));
    btnOk->setText(LangText("Common", 1));
    btnCancel->setText(LangText("Common", 2));
    edtFolderName->setText(scrivo::paths::ProgramDir());
}

void TfrmSelSlideSave::showEvent(QShowEvent *event)
{
    // The name is focused and selected at every showing, so typing replaces it at once.
    TModalForm::showEvent(event);
    edtFileName->setFocus();
    edtFileName->selectAll();
}

bool TfrmSelSlideSave::eventFilter(QObject *watched, QEvent *event)
{
    // Swallows the typed key only. Pasted text doesn't pass through here, so btnOkClick must still
    // test the name.
    if (watched == edtFileName && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->text() == QStringLiteral("."))
        return true;
    return TModalForm::eventFilter(watched, event);
}

QString TfrmSelSlideSave::Ext() const
{
    if (rbBmp->isChecked())
        return QStringLiteral(".bmp");
    if (rbPng->isChecked())
        return QStringLiteral(".png");
    if (rbJpg->isChecked())
        return QStringLiteral(".jpg");
    // PDF is what remains when none of the three picture types is ticked.
    return QStringLiteral(".pdf");
}

QString TfrmSelSlideSave::PageFileName(const QString &base, int n, const QString &ext)
{
    // Pads the number to three digits so that names sort in page order: base "note", page 7 and
    // ".png" give "note007.png". Page 1000 keeps all four digits.
    return base + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')) + ext;
}

int TfrmSelSlideSave::Msg(int key, int dlgType, int buttons)
{
    const QString text = LangText("Messages", key);
    // A DisplayMsg set on the dialog takes precedence over the board's. With neither, 0 is
    // returned, which is not IdYes, so questions are answered with no.
    if (DisplayMsg)
        return DisplayMsg(text, dlgType, buttons);
    return Board ? Board->DisplayMsg(text, dlgType, buttons) : 0;
}

void TfrmSelSlideSave::btnFolderClick()
{
    QString dir = QFileDialog::getExistingDirectory(this, QStringLiteral("Select Directory"), edtFolderName->text());
    // An empty result means the folder dialog was cancelled; the old folder stays.
    if (dir.isEmpty())
        return;
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    edtFolderName->setText(dir);
}

void TfrmSelSlideSave::btnOkClick()
{
    const QString name = edtFileName->text();
    if (name.isEmpty() || edtFolderName->text().isEmpty()) {
        Msg(110, MtInformation, MbOk);
        edtFileName->setFocus();
        return;
    }
    // A plain file name: no folder part, and not "." or ".." (pasted).
    if (name.contains(QLatin1Char('/')) || name == QStringLiteral(".") || name == QStringLiteral("..")) {
        Msg(112, MtInformation, MbOk);
        edtFileName->setFocus();
        return;
    }
    QString folder = edtFolderName->text();
    // Drops one trailing slash, as btnFolderClick adds one, but leaves the root "/" whole.
    if (folder.endsWith(QLatin1Char('/')) && folder.size() > 1)
        folder.chop(1);
    edtFolderName->setText(folder);
    // Also true when a plain file has this name; mkpath then fails and the error message follows.
    if (!QFileInfo(folder).isDir()) {
        if (Msg(111, MtQuestion, MbYesNo) != IdYes)
            return;
        if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
            Msg(112, MtError, MbOk);
            return;
        }
    }
    // The root already ends in a slash, so adding another would give "//name".
    const QString base = (folder == QStringLiteral("/") ? folder : folder + QLatin1Char('/')) + name;
    const QString ext = Ext();
    QStringList targets;
    // The current page and a PDF of all pages each make one file; pictures of all pages make one
    // per page, so three pages named "note" as PNG give note001.png to note003.png.
    if (gbCurrSlide->isChecked())
        targets << base + ext;
    else if (rbPdf->isChecked())
        targets << base + QStringLiteral(".pdf");
    else
        for (int i = 1; i <= PageCount; ++i)
            targets << PageFileName(base, i, ext);
    // Asks once for each file that exists; a single refusal returns to the dialog before anything
    // is saved.
    for (const QString &t : targets)
        if (QFileInfo::exists(t) && Msg(105, MtQuestion, MbYesNo) != IdYes)
            return;
    EndModal(1);
}
