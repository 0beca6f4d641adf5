#pragma once
// The update check both programs run. With isGetList it refreshes the server
// list file from UpdateServer and sends the profile's list-ready message to
// its owner; otherwise it refreshes the list, fetches the version file of
// UpdateServer and, when the version differs from the program's, sets
// UpdateAvailable and (with isRun) asks the user; on Yes it sends the
// profile's accepted message to its owner.
//
// It runs on the main thread as a chain of asynchronous transfers (the
// profile's requests for each file, the last one a GET into the file). A file
// counts only when it was fetched over https with checked certificates (or
// plain http from a loopback host), with a 2xx status, no redirect, no stall
// longer than ReadTimeoutMs, its announced Content-Length in full and at most
// MaxFileBytes; it then replaces its target in TempDir by a rename, and a
// failed one leaves the old file. One check runs at a time. Once resumed the
// object deletes itself when done.
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/messages.h"

class QNetworkAccessManager;
class QNetworkReply;

// What tells one program's check from the other's.
struct TUpdateProfile {
    QString VersionFileName;  // INI: [Update] NewVersion
    QString ServerFileName;   // INI: a section per language with Count, Server%d, Alias%d
    // Section of the server list to read, asked when the list is written.
    std::function<QString()> ServerSection;
    // The server list file ("url;alias" lines); asked when it is written.
    std::function<QString()> ServerListPath;
    // Where a fetched version file is kept as well (empty: nowhere).
    std::function<QString()> KeptVersionFile;
    UINT ServerListReadyMessage = 0;
    UINT UpdateAcceptedMessage = 0;
    // Each file is first fetched once with its answer discarded.
    bool DiscardedGetFirst = false;
};

class TUpdateCheck : public QObject {
    Q_OBJECT
public:
    static constexpr int ReadTimeoutMs = 3000;
    static constexpr qint64 MaxFileBytes = 64 * 1024;
    static constexpr int MaxServers = 1000;  // "Count" is capped here

    TUpdateCheck(TUpdateProfile profile, HWND Owner, bool CreateSuspended, QObject *parent = nullptr);
    ~TUpdateCheck() override;

    int flag = 0;  // the next download: 0 the version file, 1 the server list
    HWND FOwner = 0;
    bool isGetList = false;
    bool isRun = false;    // ask the user when a newer version is found
    QString UpdateServer;  // base address ending in "/"

    // Starts the check (main thread). Nothing when another check runs: this
    // object is then discarded.
    void Resume();
    // A check has been resumed and has not ended yet.
    static bool CheckRunning();

protected:
    // The question to the user; true for Yes.
    virtual bool AskForUpdate() = 0;
    // Runs just before the accepted message goes out.
    virtual void UpdateAccepted() {}
    const TUpdateProfile &Profile() const { return profile_; }

private:
    void CheckForUpdate();
    void UpdateServerList(std::function<void()> next);
    void WriteServerList() const;
    // Fetches the file named by flag into TempDir; done(true) once it is there.
    void DownloadInfFile(std::function<void(bool)> done);
    // A request whose body is not kept; done(true) when it counted.
    void Probe(bool head, const QString &url, std::function<void(bool)> done);
    // Writes the body to each target (by a rename) when the transfer counts.
    void Get(const QString &url, const QStringList &targets, std::function<void(bool)> done);
    void CheckVersion();
    // Ends the check; the object goes with the next event loop turn.
    void End();

    TUpdateProfile profile_;
    QNetworkAccessManager *IdHTTP = nullptr;
    bool running_ = false;
};
