// The settings dialog's commands: the checks of OK, the system volumes, the
// update request, file and folder pickers, the colour rows, the home page
// and the page preview.
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QUrl>

#include "foundation/sysutils.h"
#include "foundation/texts.h"
#include "foundation/types.h"
#include "toolwindows/board_access.h"
#include "toolwindows/config_dialog.h"
#include "toolwindows/note_preview.h"

namespace {

// ShowMessage hands these codes unchanged to Board->DisplayMsg and translates them itself for its
// own QMessageBox, so callers use one set of numbers for both routes.
constexpr int MsgError = 16, MsgQuestion = 32, MsgInformation = 64;
constexpr int ButtonsOk = 0, ButtonsYesNo = 4;
constexpr int AnswerYes = 6;

const QString PictureFilter = QStringLiteral("Pictures (*.bmp *.jpg *.jpeg *.png *.gif);;All files (*)");

// The table colours hold red in the low byte, then green, then blue: 0x804020 gives red 32, green
// 64, blue 128. Handing the number straight to QColor would swap red and blue.
QColor BoardColor(uint32_t c) { return QColor(int(c & 0xff), int(c >> 8 & 0xff), int(c >> 16 & 0xff)); }

}  // namespace

// The fallback box returns 6 for Yes, 7 for No and 1 for OK instead of Qt's own button values, so
// a caller can compare with AnswerYes whichever box was shown.
int TfrmConfig::ShowMessage(const QString &text, int dlgType, int buttonType)
{
    if (Board)
        return Board->DisplayMsg(text, dlgType, buttonType);
    QMessageBox box(this);  // no board (a test of the dialog alone)
    box.setText(text);
    box.setIcon(dlgType == MsgError      ? QMessageBox::Critical
                : dlgType == MsgQuestion ? QMessageBox::Question
                                         : QMessageBox::Information);
    box.setStandardButtons(buttonType == ButtonsYesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
    const int r = box.exec();
    return r == QMessageBox::Yes ? AnswerYes : r == QMessageBox::No ? 7 : 1;
}

void TfrmConfig::ReadVolumes()
{
    // The range must be set before the value: a QSlider starts with a maximum of 99, so a volume
    // of 100 set first would be cut to 99.
    for (QSlider *s : {tbSound, tbMic})
        s->setRange(0, 100);
    try {
        tbSound->setValue(GetSpeakerVolume());
    } catch (const EVolumeError &) {
        // After a failed read the slider position says nothing about the device. Disabling the
        // slider also makes tbSoundChange skip it, so OK does not write that position back. The
        // microphone has its own try block and is still read.
        tbSound->setEnabled(false);
        ShowMessage(LangText("Messages", 147), MsgError, ButtonsOk);
    }
    try {
        tbMic->setValue(GetMicVolume());
    } catch (const EVolumeError &) {
        tbMic->setEnabled(false);
        ShowMessage(LangText("Messages", 148), MsgError, ButtonsOk);
    }
}

// Sends the slider's 0..100 as a level of 0.0..1.0, so 35 becomes 0.35. The division has to be in
// float: with integers everything below 100 would become 0.
void TfrmConfig::tbSoundChange()
{
    if (SpeakerEndpointVolume && tbSound->isEnabled())
        SpeakerEndpointVolume->SetMasterLevel(float(tbSound->value()) / 100.0f);
}

void TfrmConfig::tbMicChange()
{
    if (MicEndpointVolume && tbMic->isEnabled())
        MicEndpointVolume->SetMasterLevel(float(tbMic->value()) / 100.0f);
}

// Once both pointers are reset, the null checks in tbSoundChange and tbMicChange turn those calls
// into no-ops.
void TfrmConfig::FormDestroy()
{
    SpeakerEndpointVolume.reset();
    MicEndpointVolume.reset();
}

bool TfrmConfig::FailCheck(int messageKey, QWidget *tab, QLineEdit *edit)
{
    ShowMessage(LangText("Messages", messageKey), MsgInformation, ButtonsOk);
    // The page is switched before the focus is set, so that the edit is on the visible tab when it
    // receives the caret.
    PageControl1->setCurrentWidget(tab);
    edit->setFocus(Qt::OtherFocusReason);
    return false;
}

// The checks stop at the first failure, so one click gives at most one message. Both folders must
// be filled in and exist; a picture name may be empty, but one that is given must be an existing
// file.
void TfrmConfig::btnOkClick()
{
    const auto isDir = [](const QLineEdit *e) { return !e->text().isEmpty() && QFileInfo(e->text()).isDir(); };
    const auto missingFile = [](const QLineEdit *e) {
        return !e->text().isEmpty() && !QFileInfo(e->text()).isFile();
    };
    if (!isDir(edtDocFolder))
        return void(FailCheck(108, tsFolder, edtDocFolder));
    if (!isDir(edtRecFolder))
        return void(FailCheck(109, tsRecord, edtRecFolder));
    if (missingFile(edtBGFile))
        return void(FailCheck(130, tsNote, edtBGFile));
    if (missingFile(edtLogoFile))
        return void(FailCheck(132, tsNote, edtLogoFile));
    // Reached only after all four checks have passed, so a refused OK returns before these two
    // calls write a volume.
    tbSoundChange();
    tbMicChange();
    EndModal(1);
}

void TfrmConfig::btnUpdateClick()
{
    if (ShowMessage(LangText("Messages", 158), MsgQuestion, ButtonsYesNo) != AnswerYes)
        return;
    btnOkClick();
    Tag = 1;
}

// The on-screen keyboard has no starter yet; the edits and the button call here.
void TfrmConfig::btnVKClick() {}

void TfrmConfig::edtDocFolderEnter() { btnVKClick(); }

void TfrmConfig::SpeedButton1Click()
{
    const QString d = QFileDialog::getExistingDirectory(this, QStringLiteral("Select Directory"), edtDocFolder->text());
    // A cancelled picker returns an empty string, and the edit then keeps its old folder.
    if (!d.isEmpty())
        edtDocFolder->setText(QDir::toNativeSeparators(d));
}

void TfrmConfig::SpeedButton2Click()
{
    const QString d = QFileDialog::getExistingDirectory(this, QStringLiteral("Select Directory"), edtRecFolder->text());
    if (!d.isEmpty())
        edtRecFolder->setText(QDir::toNativeSeparators(d));
}

void TfrmConfig::btnLogoClick()
{
    const QString f = QFileDialog::getOpenFileName(this, QString(), edtLogoFile->text(), PictureFilter);
    if (!f.isEmpty())
        edtLogoFile->setText(f);
}

void TfrmConfig::btnBGFileClick()
{
    const QString f = QFileDialog::getOpenFileName(this, QString(), edtBGFile->text(), PictureFilter);
    if (!f.isEmpty())
        edtBGFile->setText(f);
}

void TfrmConfig::btnDelBGFileClick() { edtBGFile->clear(); }

void TfrmConfig::btnDelLogoFileClick() { edtLogoFile->clear(); }

void TfrmConfig::Label1Click()
{
    const QUrl url(HomePage, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty())
        QDesktopServices::openUrl(url);
}

void TfrmConfig::cbNoteColorDrawItem(QPainter &p, const QRect &rect, int index, bool selected) const
{
    // The index is used on both NoteColorTable and ColorNames below, so a row outside the table,
    // such as -1 for no selection, must leave here.
    if (index < 0 || index >= ColorTableSize)
        return;
    p.fillRect(rect, selected ? QColor(Qt::white) : palette().color(QPalette::Base));
    const bool rtl = LanguageID == 1025 || LanguageID == 1065;
    // Corners inclusive; one pixel inside the row's top and bottom.
    const QRect swatch = rtl ? QRect(QPoint(rect.left() + 1, rect.top() + 1), QPoint(89, rect.bottom() - 1))
                             : QRect(QPoint(rect.left() + 90, rect.top() + 1), QPoint(rect.right(), rect.bottom() - 1));
    // A row too narrow for the swatch gives an invalid rectangle, and only the name is drawn.
    // Otherwise the black fill stays visible as a one-pixel frame around the colour.
    if (swatch.isValid()) {
        p.fillRect(swatch, Qt::black);
        p.fillRect(swatch.adjusted(1, 1, -1, -1), BoardColor(NoteColorTable[size_t(index)]));
    }
    const int textLeft = rect.left() + (rtl ? 100 : 2);
    const int textRight = rtl ? rect.right() : rect.left() + 88;
    p.setPen(Qt::black);
    p.setBackgroundMode(Qt::TransparentMode);
    p.drawText(QRect(QPoint(textLeft, rect.top()), QPoint(textRight, rect.bottom())), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromUtf8(ColorNames[size_t(index)]));
}

void TfrmConfig::btnNotePreviewClick()
{
    TfrmPreview preview;
    preview.BGTrans = tbBGTrans->value();
    preview.LogoTrans = tbLogoTrans->value();
    // The preview can be opened before OK has checked the names, so a picture that is not an
    // existing file is passed as empty.
    preview.BGFile = QFileInfo(edtBGFile->text()).isFile() ? edtBGFile->text() : QString();
    preview.LogoFile = QFileInfo(edtLogoFile->text()).isFile() ? edtLogoFile->text() : QString();
    const int color = cbNoteColor->currentIndex();
    // With no colour selected the index is -1, which would read outside the table; row 0 is used
    // instead.
    preview.BColor = NoteColorTable[size_t(color >= 0 && color < ColorTableSize ? color : 0)];
    preview.LogoPos = 0;
    for (const QToolButton *b : btnLogoPos)
        if (b->isChecked()) {
            preview.LogoPos = b->property("Tag").toInt();
            break;
        }
    // The canvas takes the board window's size. Without a board, or when its handle belongs to no
    // form, the primary screen's size is used.
    if (const QWidget *board = Board ? TForm::FromHandle(Board->Handle()) : nullptr)
        preview.CanvasSize = board->size();
    else if (const QScreen *s = QGuiApplication::primaryScreen())
        preview.CanvasSize = s->geometry().size();
    preview.ShowModal();
}
