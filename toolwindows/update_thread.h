#pragma once
// The update check. With isGetList it refreshes ServerList.dat from
// UpdateServer and sends WM_SERVERLIST_READY to its owner; otherwise it
// refreshes the list, fetches the version file of UpdateServer and, when the
// version differs from the program's, asks the user and on Yes sends
// WM_UPDATE_ACCEPTED to its owner.
//
// It runs on the main thread as a chain of asynchronous transfers (HEAD, then
// GET of each file). A file counts only when it was fetched over https with
// checked certificates (or plain http from a loopback host), with a 2xx
// status, no redirect, no stall longer than ReadTimeoutMs, its announced
// Content-Length in full and at most MaxFileBytes; it then replaces its
// target in TempDir by a rename, and a failed one leaves the old file.
// One check runs at a time. Once resumed the object deletes itself when done.
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/messages.h"

class QNetworkAccessManager;
class QNetworkReply;

// Section of the server-list file for an interface language id ("ENU" for
// any language without its own).
QString GetLangSection(int languageId);

class TUpdateThread : public QObject {
    Q_OBJECT
public:
    static constexpr int ReadTimeoutMs = 3000;
    static constexpr qint64 MaxFileBytes = 64 * 1024;
    static constexpr int MaxServers = 1000;  // "Count" is capped here

    TUpdateThread(HWND Owner, bool CreateSuspended, QObject *parent = nullptr);
    ~TUpdateThread() override;

    int flag = 0;  // the next download: 0 the version file, 1 the server list
    HWND FOwner = 0;
    bool isGetList = false;
    QString UpdateServer;  // base address ending in "/"

    // Starts the check (main thread). Nothing when another check runs: this
    // object is then discarded.
    void Resume();
    // A check has been resumed and has not ended yet.
    static bool CheckRunning();

private:
    void CheckForUpdate();
    void UpdateServerList(std::function<void()> next);
    // Fetches the file named by flag into TempDir; done(true) once it is there.
    void DownloadInfFile(std::function<void(bool)> done);
    void Head(const QString &url, std::function<void(bool)> done);
    // Writes the body to each target (by a rename) when the transfer counts.
    void Get(const QString &url, const QStringList &targets, std::function<void(bool)> done);
    void CheckVersion();
    void AskForUpdate();
    // Ends the check; the object goes with the next event loop turn.
    void End();

    QNetworkAccessManager *IdHTTP = nullptr;
    bool running_ = false;
};
