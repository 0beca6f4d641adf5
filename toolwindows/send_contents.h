#pragma once
// The contents upload dialog and its connection to the upload server.
//
// TSendFile reads the server's packets from the socket as they come (a
// 515-byte accumulator; silence is no error) and answers them: the category
// request after the login, the file after "ready". The file is streamed from
// disk in 32768-byte chunks as the socket drains, never loaded whole, and its
// progress is reported chunk by chunk. Everything runs on the main thread
// without blocking waits. Packets asked for while the file goes out wait
// until it is written, so the stream is never interleaved.
//
// The password goes only into the login packet: it is never kept, traced or
// shown, and the buffers that held it are cleared once it is sent. Only the
// ID is remembered (Info.SavedID), and only when "Save ID" is ticked.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/modal_form.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTcpSocket;
class QTimer;

class TSendFile : public QObject {
    Q_OBJECT
public:
    static constexpr int ChunkSize = 32768;
    static constexpr qint64 MaxFileSize = 0x7fffffff;  // sizes go as 32-bit signed

    // Serves the connected socket (not owned) until it disconnects.
    TSendFile(QTcpSocket *socket, QObject *parent);
    ~TSendFile() override;

    // Writes one zero-filled packet; while the file goes out it waits in line.
    void SendPacket(uint8_t command, int32_t value, const QString &text);
    // Sends the upload request for the file at path; the server's "ready"
    // opens that path.
    void RequestUpload(const QString &path, const QString &text);
    // A request is pending, the file is going out or its receipt is awaited:
    // a connection ending now cuts a transfer off.
    bool Busy() const { return failed_ || requestPending_ || file_.isOpen() || awaitingDone_; }

signals:
    void LoginAccepted(const QString &displayName);
    void LoginRefused();
    void CategoriesReset();
    void CategoryItem(const QString &id, const QString &name);
    void WorkBegin(qint64 maximum);
    void Work(qint64 count);
    void WorkEnd();
    void UploadDone();

private:
    void ReadPackets();
    void Dispatch(uint8_t command, const QString &text);
    void StartFile();
    void FillSocket();
    void Drained(qint64 bytes);
    void FinishFile();
    // Writes the packet now, even while the file goes out.
    void WritePacket(uint8_t command, int32_t value, const QString &text);
    // Writes the bytes and clears them.
    void WriteRaw(QByteArray &bytes);
    // Ends the connection after a failure (traced).
    void Fail(const QString &why);

    QTcpSocket *socket_ = nullptr;
    QByteArray received_;
    QList<QByteArray> waiting_;  // packets held back while the file goes out
    bool requestPending_ = false;
    QString requestPath_;
    QFile file_;
    qint64 fileSize_ = 0;
    qint64 queued_ = 0;   // file bytes handed to the socket
    qint64 drained_ = 0;  // file bytes written to the network
    qint64 skip_ = 0;     // bytes before the file still to drain
    qint64 nextReport_ = 0;
    bool workEnded_ = false;
    bool awaitingDone_ = false;
    bool failed_ = false;
};

class TfrmSendContents : public TModalForm {
    Q_OBJECT
public:
    // Time allowed for a connect before it counts as failed.
    static int ConnectTimeoutMs;

    TfrmSendContents();
    ~TfrmSendContents() override;

    QGroupBox *gbLoginInfo = nullptr;
    QLabel *lblUserID = nullptr;
    QLineEdit *edtUserID = nullptr;
    QLabel *lblPassword = nullptr;
    QLineEdit *edtPW = nullptr;
    QCheckBox *chkSaveID = nullptr;
    QPushButton *btnLogin = nullptr;
    int btnLoginTag = 0;  // 1: log out
    QGroupBox *gbContentsInfo = nullptr;
    QLabel *lblFileName = nullptr;
    QLineEdit *edtFileName = nullptr;
    QPushButton *btnFile = nullptr;
    QLabel *lblCategory = nullptr;
    QComboBox *cbCategory = nullptr;
    QLabel *lblTitle = nullptr;
    QLineEdit *edtTitle = nullptr;
    QLabel *lblDesc = nullptr;
    QLineEdit *edtDesc = nullptr;
    QPushButton *btnTrans = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QPushButton *btnClose = nullptr;
    int btnCloseTag = 0;  // 1: cancel the transfer
    QPushButton *SpeedButton3 = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QLabel *Panels[3] = {nullptr, nullptr, nullptr};
    QTimer *Timer1 = nullptr;
    QTcpSocket *TCPClient = nullptr;

    int MaxValue = 0;
    int PrevWorkCount = 0;
    int SendCount = 0;
    bool bSending = false;
    QStringList CategoryIDs;

    void btnLoginClick();
    void btnTransClick();
    void btnFileClick();
    void btnCloseClick();
    void SpeedButton3Click();
    void Timer1Timer();

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void FormClose();
    void edtUserIDEnter();
    void TCPClientConnected();
    void TCPClientDisconnected();
    void TCPClientError();
    void TCPClientWorkBegin(qint64 maximum);
    void TCPClientWork(qint64 count);
    void TCPClientWorkEnd();
    void Handle_WM_SENDFILE_DONE();
    void Handle_WM_LOGIN_FAILURE();
    void LoginAccepted(const QString &displayName);
    void ConnectTimedOut();

    void ShowNotConnected();
    void ShowConnected(bool loginEditsEnabled);
    void EnableContents(bool enable);
    void EnableEdit(QWidget *w, bool enable);
    void Disconnect();
    // A message box with plain text; posted ones open after the current event.
    int ShowBox(const QString &text, int icon, bool yesNo = false);
    void PostBox(const QString &text, int icon);

    TSendFile *sendFile_ = nullptr;
    QTimer *connectTimer_ = nullptr;
    bool connecting_ = false;
    bool userDisconnect_ = false;
    bool closed_ = false;
};
