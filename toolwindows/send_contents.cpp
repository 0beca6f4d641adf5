/*
 * Builds a dialog that logs in to a server over a TCP socket and uploads one contents file,
 * keeping its controls in step with the connection. The login button starts a connect watched by
 * connectTimer_; once connected, a TSendFile takes over the socket traffic and its signals fill
 * the subject list and drive the progress display. ShowNotConnected, ShowConnected,
 * TCPClientWorkBegin and Handle_WM_SENDFILE_DONE switch between the states, while btnLoginTag,
 * btnCloseTag and bSending record which one holds. When the connection ends, the dialog returns to
 * ShowNotConnected, so a new login can follow.
 */
#include "toolwindows/send_contents.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTcpSocket>
#include <QTimer>
#include <cmath>

#include "foundation/osk.h"
#include "foundation/sysutils.h"
#include "foundation/texts.h"
#include "foundation/types.h"
#include "platform/form.h"
#include "platform/trace.h"
#include "toolwindows/upload_packet.h"

using namespace scrivo::upload;

namespace {

constexpr int IconError = 16;
constexpr int IconInformation = 64;
constexpr int IconQuestion = 32;

QString UploadText(int key) { return LangText("Upload", key); }
QString Msg(int key) { return LangText("Messages", key); }

// Texts of the checks before a request (no language text exists for them).
const QString NoCategoryText = QStringLiteral("Choose a subject first.");
const QString TooLargeText = QStringLiteral("The file is too large to send: it must be smaller than 2 GB.");
const QString SeparatorText = QStringLiteral("Name and description may not contain \";\".");
const QString CutOffText = QStringLiteral("The connection ended before the transfer was complete.");

// Only the first "%s" of the template is replaced; nothing else is read as a
// format.
QString Welcome(const QString &displayName)
{
    QString t = UploadText(2218);
    const qsizetype at = t.indexOf(QLatin1String("%s"));
    if (at >= 0)
        t.replace(at, 2, displayName);
    return t;
}

// The fill has to come before clear(), which leaves no characters to overwrite.
void Wipe(QString &s)
{
    s.fill(QChar(0));
    s.clear();
}

}  // namespace

// In milliseconds, so ten seconds. btnLoginClick reads it at the start of a connect, so a new
// value counts from the next login on.
int TfrmSendContents::ConnectTimeoutMs = 10000;

TfrmSendContents::TfrmSendContents()
    : TModalForm(QStringLiteral("TfrmSendContents"),
                 Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmSendContents"));
    setFixedSize(424, 372);
    gbLoginInfo = Place(new QGroupBox(this), "gbLoginInfo", 8, 8, 408, 110);
    lblUserID = Place(new QLabel(gbLoginInfo), "lblUserID", 12, 24, 90, 20);
    edtUserID = Place(new QLineEdit(gbLoginInfo), "edtUserID", 108, 22, 180, 22);
    lblPassword = Place(new QLabel(gbLoginInfo), "lblPassword", 12, 52, 90, 20);
    edtPW = Place(new QLineEdit(gbLoginInfo), "edtPW", 108, 50, 180, 22);
    edtPW->setEchoMode(QLineEdit::Password);
    chkSaveID = Place(new QCheckBox(gbLoginInfo), "chkSaveID", 108, 80, 180, 20);
    btnLogin = Place(new QPushButton(gbLoginInfo), "btnLogin", 296, 22, 100, 50);
    SpeedButton3 = Place(new QPushButton(gbLoginInfo), "SpeedButton3", 296, 78, 100, 24);
    SpeedButton3->setText(QStringLiteral("\u2328"));

    gbContentsInfo = Place(new QGroupBox(this), "gbContentsInfo", 8, 124, 408, 160);
    lblFileName = Place(new QLabel(gbContentsInfo), "lblFileName", 12, 24, 90, 20);
    edtFileName = Place(new QLineEdit(gbContentsInfo), "edtFileName", 108, 22, 250, 22);
    edtFileName->setReadOnly(true);
    btnFile = Place(new QPushButton(gbContentsInfo), "btnFile", 362, 22, 34, 22);
    btnFile->setText(QStringLiteral("..."));
    lblCategory = Place(new QLabel(gbContentsInfo), "lblCategory", 12, 52, 90, 20);
    cbCategory = Place(new QComboBox(gbContentsInfo), "cbCategory", 108, 50, 288, 22);
    lblTitle = Place(new QLabel(gbContentsInfo), "lblTitle", 12, 80, 90, 20);
    edtTitle = Place(new QLineEdit(gbContentsInfo), "edtTitle", 108, 78, 288, 22);
    lblDesc = Place(new QLabel(gbContentsInfo), "lblDesc", 12, 108, 90, 20);
    edtDesc = Place(new QLineEdit(gbContentsInfo), "edtDesc", 108, 106, 288, 22);
    for (QLineEdit *e : {edtTitle, edtDesc})
        e->setMaxLength(100);
    btnTrans = Place(new QPushButton(gbContentsInfo), "btnTrans", 246, 132, 150, 24);

    ProgressBar = Place(new QProgressBar(this), "ProgressBar", 8, 292, 300, 22);
    ProgressBar->setRange(0, 100);
    btnClose = Place(new QPushButton(this), "btnClose", 316, 290, 100, 26);
    StatusBar1 = Place(new QStatusBar(this), "StatusBar1", 0, 346, 424, 26);
    StatusBar1->setSizeGripEnabled(false);
    const int widths[3] = {100, 150, 50};
    for (int i = 0; i < 3; ++i) {
        Panels[i] = new QLabel(StatusBar1);
        Panels[i]->setObjectName(QStringLiteral("Panel%1").arg(i));
        Panels[i]->setTextFormat(Qt::PlainText);
        Panels[i]->setMinimumWidth(widths[i]);
        StatusBar1->addPermanentWidget(Panels[i], i == 0 ? 0 : 1);
    }

    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connectTimer_ = new QTimer(this);
    connectTimer_->setSingleShot(true);
    TCPClient = new QTcpSocket(this);
    TCPClient->setObjectName(QStringLiteral("TCPClient"));

    connect(btnLogin, &QPushButton::clicked, this, &TfrmSendContents::btnLoginClick);
    connect(btnTrans, &QPushButton::clicked, this, &TfrmSendContents::btnTransClick);
    connect(btnFile, &QPushButton::clicked, this, &TfrmSendContents::btnFileClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmSendContents::btnCloseClick);
    connect(SpeedButton3, &QPushButton::clicked, this, &TfrmSendContents::SpeedButton3Click);
    // setFocus() without an argument reports Qt::OtherFocusReason, so Return in the ID field moves
    // on to the password without eventFilter starting the on-screen keyboard.
    connect(edtUserID, &QLineEdit::returnPressed, edtPW, [this] { edtPW->setFocus(); });
    connect(edtPW, &QLineEdit::returnPressed, this, &TfrmSendContents::btnLoginClick);
    for (QLineEdit *e : {edtUserID, edtPW})
        e->installEventFilter(this);
    connect(Timer1, &QTimer::timeout, this, &TfrmSendContents::Timer1Timer);
    connect(connectTimer_, &QTimer::timeout, this, &TfrmSendContents::ConnectTimedOut);
    connect(TCPClient, &QTcpSocket::connected, this, &TfrmSendContents::TCPClientConnected);
    connect(TCPClient, &QTcpSocket::disconnected, this, &TfrmSendContents::TCPClientDisconnected);
    connect(TCPClient, &QTcpSocket::errorOccurred, this, &TfrmSendContents::TCPClientError);
    // Comes last because it fills and disables the widgets created above.
    FormCreate();
}

TfrmSendContents::~TfrmSendContents()
{
    // The signals are cut first: abort() on an open connection emits disconnected at once, and
    // TCPClientDisconnected would then work on a dialog that is being destroyed.
    TCPClient->disconnect(this);
    TCPClient->abort();
}

void TfrmSendContents::FormCreate()
{
    ApplyLanguageFont(this);
    setWindowTitle(UploadText(2200));
    gbLoginInfo->setTitle(UploadText(2201));
    lblUserID->setText(UploadText(2202));
    lblPassword->setText(UploadText(2203));
    chkSaveID->setText(UploadText(2217));
    gbContentsInfo->setTitle(UploadText(2206));
    lblFileName->setText(UploadText(2207));
    lblCategory->setText(UploadText(2208));
    lblTitle->setText(UploadText(2209));
    lblDesc->setText(UploadText(2210));
    btnTrans->setText(UploadText(2211));
    ProgressBar->hide();
    // The preset file is taken only when its extension is VCN in upper or lower case, as in
    // "a.vcn"; otherwise the field starts empty.
    if (!ContentsFileName.isEmpty() && QFileInfo(ContentsFileName).suffix().toUpper() == QLatin1String("VCN"))
        edtFileName->setText(ContentsFileName);
    if (Info.SaveID) {
        chkSaveID->setChecked(true);
        edtUserID->setText(Info.SavedID);
    }
    // Also sets the captions of btnLogin and btnClose, which is why they are not set above.
    ShowNotConnected();
}

void TfrmSendContents::EnableEdit(QWidget *w, bool enable) { w->setEnabled(enable); }

void TfrmSendContents::EnableContents(bool enable)
{
    for (QWidget *w : std::initializer_list<QWidget *>{edtFileName, btnFile, cbCategory, edtTitle, edtDesc, btnTrans})
        EnableEdit(w, enable);
}

// Brings the dialog back to its logged-out state, however the connection ended. The tags are reset
// together with the captions because the click handlers decide by the tags, and bSending is
// cleared because closeEvent refuses to close while it is true. The ID, the password and the
// subject list keep their contents.
void TfrmSendContents::ShowNotConnected()
{
    for (QWidget *w : std::initializer_list<QWidget *>{edtUserID, edtPW, btnLogin})
        EnableEdit(w, true);
    btnLogin->setText(UploadText(2204));
    btnLoginTag = 0;
    EnableContents(false);
    btnClose->setText(LangText("Common", 4));
    btnCloseTag = 0;
    Panels[0]->setText(UploadText(2213));
    Panels[1]->clear();
    Panels[2]->clear();
    Timer1->stop();
    ProgressBar->hide();
    bSending = false;
    setWindowTitle(UploadText(2200));
}

// TCPClientConnected passes false, so the ID and password stay locked for the whole session while
// btnLogin turns into the logout button.
void TfrmSendContents::ShowConnected(bool loginEditsEnabled)
{
    EnableEdit(edtUserID, loginEditsEnabled);
    EnableEdit(edtPW, loginEditsEnabled);
    EnableEdit(btnLogin, true);
    btnLogin->setText(UploadText(2205));
    btnLoginTag = 1;
    EnableContents(true);
    btnClose->setText(LangText("Common", 4));
    btnCloseTag = 0;
    Panels[0]->setText(UploadText(2212));
}

// Runs the box modally and returns the button chosen. Timers and socket signals are still served
// meanwhile, so the connection may have changed by the time this returns. An icon value other than
// error or question shows the information icon.
int TfrmSendContents::ShowBox(const QString &text, int icon, bool yesNo)
{
    QMessageBox box(this);
    box.setWindowTitle(windowTitle());
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setIcon(icon == IconError          ? QMessageBox::Critical
                    : icon == IconQuestion ? QMessageBox::Question
                                           : QMessageBox::Information);
    box.setStandardButtons(yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
    return box.exec();
}

// Socket handlers report through this instead of ShowBox, so they return before the box opens and
// TSendFile is not held up in the middle of a signal. With the dialog as context, the box is
// dropped if the dialog is destroyed first.
void TfrmSendContents::PostBox(const QString &text, int icon)
{
    QTimer::singleShot(0, this, [this, text, icon] { ShowBox(text, icon); });
}

void TfrmSendContents::btnLoginClick()
{
    if (btnLoginTag == 1) {
        Disconnect();
        return;
    }
    if (connecting_)
        return;
    // The port must lie in 1 to 65535 because of the quint16 cast below: 65616, for example, would
    // wrap round to 80.
    if (Info.ServerIP.trimmed().isEmpty() || Info.ServerPort <= 0 || Info.ServerPort > 65535) {
        ShowBox(Msg(160), IconError);
        return;
    }
    if (edtUserID->text().isEmpty() || edtPW->text().isEmpty()) {
        ShowBox(Msg(164), IconError);
        return;
    }
    // Has to be set before connectToHost: TCPClientError and ConnectTimedOut do nothing while it
    // is false, and the fields locked here would stay locked after a failed connect.
    connecting_ = true;
    for (QWidget *w : std::initializer_list<QWidget *>{edtUserID, edtPW, btnLogin})
        EnableEdit(w, false);
    scrivo::Trace("upload", QStringLiteral("connecting to port %1").arg(Info.ServerPort));
    connectTimer_->start(ConnectTimeoutMs);
    TCPClient->connectToHost(Info.ServerIP.trimmed(), quint16(Info.ServerPort), QIODevice::ReadWrite,
                             QAbstractSocket::IPv4Protocol);
}

void TfrmSendContents::TCPClientConnected()
{
    connectTimer_->stop();
    connecting_ = false;
    ShowConnected(false);
    // The signals are connected before the login packet goes out, so an answer cannot arrive
    // without a handler. TCPClientDisconnected releases the object, and the next connect makes a
    // new one.
    sendFile_ = new TSendFile(TCPClient, this);
    connect(sendFile_, &TSendFile::LoginAccepted, this, &TfrmSendContents::LoginAccepted);
    connect(sendFile_, &TSendFile::LoginRefused, this, &TfrmSendContents::Handle_WM_LOGIN_FAILURE);
    connect(sendFile_, &TSendFile::CategoriesReset, this, [this] {
        CategoryIDs.clear();
        cbCategory->clear();
        cbCategory->setCurrentIndex(-1);
    });
    connect(sendFile_, &TSendFile::CategoryItem, this, [this](const QString &id, const QString &name) {
        // QComboBox selects the first item added to an empty list by itself. Putting the old index
        // back, -1 at first, leaves the subject unchosen until the user picks one, and
        // btnTransClick checks for that.
        const int selected = cbCategory->currentIndex();
        // CategoryIDs and the box grow together, so an index in the box is also the index of its
        // ID.
        CategoryIDs << id;
        cbCategory->addItem(name);
        cbCategory->setCurrentIndex(selected);
    });
    connect(sendFile_, &TSendFile::WorkBegin, this, &TfrmSendContents::TCPClientWorkBegin);
    connect(sendFile_, &TSendFile::Work, this, &TfrmSendContents::TCPClientWork);
    connect(sendFile_, &TSendFile::WorkEnd, this, &TfrmSendContents::TCPClientWorkEnd);
    connect(sendFile_, &TSendFile::UploadDone, this, &TfrmSendContents::Handle_WM_SENDFILE_DONE);
    // The login text has the form "id;password" and travels in a single packet.
    QString login = edtUserID->text() + QLatin1Char(';');
    QString password = edtPW->text();
    login += password;
    sendFile_->SendPacket(ucLogin, 0, login);
    Wipe(password);
    Wipe(login);
}

void TfrmSendContents::TCPClientError()
{
    if (!connecting_)
        return;  // a connected socket reports its end through disconnected
    scrivo::Trace("upload", QStringLiteral("connect failed: ") + TCPClient->errorString());
    ConnectTimedOut();
}

// The shared end of a failed connect, reached from connectTimer_ or from TCPClientError. Whichever
// comes first clears connecting_, so the other returns early and the message appears once.
void TfrmSendContents::ConnectTimedOut()
{
    if (!connecting_)
        return;
    connecting_ = false;
    connectTimer_->stop();
    TCPClient->abort();
    ShowNotConnected();
    PostBox(Msg(161), IconError);
}

void TfrmSendContents::TCPClientDisconnected()
{
    // Must be read before sendFile_ is released. The message is meant for a transfer that was cut
    // off: Busy() is false in an idle session, and userDisconnect_ marks an end that this dialog
    // asked for.
    const bool cutOff = sendFile_ && sendFile_->Busy() && !userDisconnect_;
    if (sendFile_) {
        sendFile_->disconnect(this);
        // Not deleted directly, because this can run inside a TSendFile method: Fail() calls
        // abort(), which emits disconnected at once and then returns into the object.
        sendFile_->deleteLater();
        sendFile_ = nullptr;
    }
    ShowNotConnected();
    if (cutOff)
        PostBox(Msg(165), IconError);
}

// Ends a session or a pending connect without the cut-off message. connecting_ is cleared before
// abort(), so an error reported on the way is not taken for a failed connect.
void TfrmSendContents::Disconnect()
{
    userDisconnect_ = true;
    if (connecting_) {
        connecting_ = false;
        connectTimer_->stop();
    }
    TCPClient->abort();
    // On an established connection abort() has already run TCPClientDisconnected, which leaves all
    // three conditions false. A connect broken off half-way still has btnLogin disabled, and this
    // call unlocks the fields.
    if (sendFile_ || btnLoginTag == 1 || !btnLogin->isEnabled())
        TCPClientDisconnected();
    userDisconnect_ = false;
}

void TfrmSendContents::LoginAccepted(const QString &displayName)
{
    // Subjects left from an earlier login must not be selectable; TSendFile asks for the new list
    // as soon as this handler returns.
    CategoryIDs.clear();
    cbCategory->clear();
    setWindowTitle(UploadText(2200) + QStringLiteral(" - ") + Welcome(displayName));
}

void TfrmSendContents::Handle_WM_LOGIN_FAILURE()
{
    // The connection is dropped after a refusal, so another attempt starts with a fresh connect.
    Disconnect();
    PostBox(Msg(163), IconError);
}

void TfrmSendContents::btnTransClick()
{
    PrevWorkCount = 0;
    if (!sendFile_ || bSending || TCPClient->state() != QAbstractSocket::ConnectedState)
        return;
    const int index = cbCategory->currentIndex();
    if (index < 0 || index >= CategoryIDs.size()) {
        ShowBox(NoCategoryText, IconError);
        return;
    }
    const QString path = edtFileName->text();
    // A file of 2147483647 bytes passes and one of 2147483648 does not. StartFile tests the size
    // again, since the file can change before the server answers.
    if (QFileInfo(path).size() > TSendFile::MaxFileSize) {
        ShowBox(TooLargeText, IconError);
        return;
    }
    const QString title = edtTitle->text();
    // An empty description falls back to the title.
    const QString desc = edtDesc->text().isEmpty() ? title : edtDesc->text();
    if (title.contains(QLatin1Char(';')) || desc.contains(QLatin1Char(';'))) {
        ShowBox(SeparatorText, IconError);
        return;
    }
    // For a file a.vcn, subject ID 12, title "Intro" and no description this gives
    // "a.vcn;12;Intro;Intro". A semicolon in the title or description would add a field, hence the
    // check above.
    const QString text = QFileInfo(path).fileName() + QLatin1Char(';') + CategoryIDs.at(index) + QLatin1Char(';')
        + title + QLatin1Char(';') + desc;
    sendFile_->RequestUpload(path, text);
}

void TfrmSendContents::btnFileClick()
{
    const QString name = QFileDialog::getOpenFileName(this, QString(), QFileInfo(edtFileName->text()).path(),
                                                      QStringLiteral("Lumeo Contents File (*.vcn)"));
    // Cancelling the dialog returns an empty name, which leaves the earlier choice in place.
    if (!name.isEmpty())
        edtFileName->setText(name);
}

void TfrmSendContents::TCPClientWorkBegin(qint64 maximum)
{
    // The cast loses nothing, because StartFile refuses files above MaxFileSize before it emits
    // WorkBegin.
    MaxValue = int(maximum);
    PrevWorkCount = 0;
    SendCount = 0;
    ProgressBar->setValue(0);
    ProgressBar->show();
    Panels[1]->clear();
    Panels[2]->clear();
    Timer1->start();
    for (QWidget *w : std::initializer_list<QWidget *>{edtUserID, edtPW, btnLogin})
        EnableEdit(w, false);
    EnableContents(false);
    btnClose->setText(LangText("Common", 2));
    // From here until the transfer ends, btnClose cancels instead of just closing.
    btnCloseTag = 1;
    Panels[0]->setText(UploadText(2214));
    bSending = true;
}

void TfrmSendContents::TCPClientWork(qint64 count)
{
    // An empty file would divide by zero. For 32768 of 100000 bytes the share is 32.768, shown as
    // 33.
    if (MaxValue > 0)
        ProgressBar->setValue(int(std::nearbyint(double(count) / MaxValue * 100.0)));
    PrevWorkCount = int(count);
    // TSendFile reports once per chunk, so Timer1Timer can derive the speed from the number of
    // calls.
    ++SendCount;
}

void TfrmSendContents::TCPClientWorkEnd()
{
    // An empty file brings no Work signal, so the bar is filled here in every case.
    ProgressBar->setValue(100);
    Timer1->stop();
}

// Runs once a second during a transfer and turns the chunks reported since the last tick into
// speed and remaining time. The last chunk of a file counts as a full one even when it is shorter.
void TfrmSendContents::Timer1Timer()
{
    if (TCPClient->state() != QAbstractSocket::ConnectedState)
        return;
    const double b = double(TSendFile::ChunkSize) * SendCount;
    SendCount = 0;
    // Nothing drained in the last second: the earlier texts stay, and the division below is
    // avoided.
    if (b <= 0)
        return;
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    Panels[1]->setText(UploadText(2215) + QStringLiteral(": ") + locale.toString(b / 1000.0, 'f', 2)
                       + QStringLiteral(" KB/s"));
    // With 3276800 bytes left and ten chunks, 327680 bytes, in the last second, r is 10 and shows
    // as 00:00:10. The modulo keeps the hours below 24.
    const auto r = int64_t(std::nearbyint(double(MaxValue - PrevWorkCount) / b)) % 86400;
    Panels[2]->setText(UploadText(2216) + QStringLiteral(": ")
                       + QStringLiteral("%1:%2:%3")
                             .arg(r / 3600, 2, 10, QLatin1Char('0'))
                             .arg(r % 3600 / 60, 2, 10, QLatin1Char('0'))
                             .arg(r % 60, 2, 10, QLatin1Char('0')));
}

void TfrmSendContents::Handle_WM_SENDFILE_DONE()
{
    Panels[1]->clear();
    Panels[2]->clear();
    ProgressBar->hide();
    Timer1->stop();
    EnableContents(true);
    btnClose->setText(LangText("Common", 4));
    btnCloseTag = 0;
    // The ID and password stay locked, since the session goes on and another file can follow.
    EnableEdit(btnLogin, true);
    Panels[0]->setText(UploadText(2212));
    bSending = false;
    PostBox(Msg(162), IconInformation);
}

void TfrmSendContents::btnCloseClick()
{
    // The transfer continues while the question is open; answering No leaves it untouched.
    if (btnCloseTag == 1) {
        if (ShowBox(Msg(170), IconQuestion, true) != QMessageBox::Yes)
            return;
        ProgressBar->setValue(100);
        Timer1->stop();
        bSending = false;
    }
    // Comes before close(), because closeEvent ignores the request while bSending is true.
    Disconnect();
    close();
}

void TfrmSendContents::SpeedButton3Click()
{
    QString error;
    if (!RunOsk(&error))
        ShowBox(error, IconError);
}

// Serves both the ID and the password field. A failed start stays silent here, unlike in
// SpeedButton3Click, so that moving between fields never opens a message box.
void TfrmSendContents::edtUserIDEnter()
{
    if (!IsProcessRunning(OskProgram))
        RunOsk();
}

bool TfrmSendContents::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason why = static_cast<QFocusEvent *>(event)->reason();
        // Only a click or the Tab key counts as entering a field. Focus that returns for another
        // reason, such as the window becoming active again, does not start the keyboard.
        if (why == Qt::MouseFocusReason || why == Qt::TabFocusReason || why == Qt::BacktabFocusReason)
            edtUserIDEnter();
    }
    return TModalForm::eventFilter(watched, event);
}

void TfrmSendContents::closeEvent(QCloseEvent *e)
{
    // During a transfer the window cannot be closed directly; the user has to cancel through
    // btnClose, which asks first.
    if (bSending) {
        e->ignore();
        return;
    }
    FormClose();
    TModalForm::closeEvent(e);
}

void TfrmSendContents::FormClose()
{
    // A second close event must not disconnect and store the settings again.
    if (closed_)
        return;
    closed_ = true;
    KillProcess(OskProgram);
    Disconnect();
    Info.SaveID = chkSaveID->isChecked();
    // Unticking the box also forgets an ID stored earlier.
    Info.SavedID = Info.SaveID ? edtUserID->text() : QString();
    CategoryIDs.clear();
}
