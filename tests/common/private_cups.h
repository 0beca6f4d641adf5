#pragma once
// A private CUPS scheduler for one test fixture: its own folder with the
// configuration, a local socket, spool, cache and logs; the system's filters
// and backends linked in beside the test's own backends. CUPS_SERVER (and
// CUPS_SERVERROOT, for the user's options) point at it while it lives; the
// destructor stops it and puts both back. Never share one between fixtures.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <utility>
#include <vector>

class TPrivateCups {
public:
    struct TOptions {
        QStringList Backends;                             // executables copied into the backend folder
        std::vector<std::pair<QString, QString>> SetEnv;  // variables passed to backends and filters
        bool PreserveJobFiles = true;
        bool RefuseDeletePrinter = false;  // the policy refuses removing queues to everyone
    };
    TPrivateCups();
    explicit TPrivateCups(const TOptions &options);
    ~TPrivateCups();
    TPrivateCups(const TPrivateCups &) = delete;
    TPrivateCups &operator=(const TPrivateCups &) = delete;

    // False when the scheduler did not come up; Error() says why.
    bool Running() const { return running_; }
    QString Error() const { return error_; }
    QString Dir() const { return dir_.path(); }
    QString Socket() const { return dir_.path() + QStringLiteral("/cups.sock"); }
    QString SpoolDir() const { return dir_.path() + QStringLiteral("/spool"); }
    // The scheduler's error log so far.
    QString Log() const;

    // Adds an enabled, accepting queue: raw when ppd is empty, else with that
    // PPD file. False (and Error()) when lpadmin refused it.
    bool AddQueue(const QString &name, const QString &description, const QString &deviceUri, const QString &ppd = {});
    // Runs a CUPS client program (lp, lpstat, lpoptions ...) against this scheduler.
    // Its exit code; output goes to *out when given.
    int Client(const QString &program, const QStringList &args, QString *out = nullptr) const;
    // Waits until the scheduler has no job that is not finished; false after timeoutMs.
    bool WaitJobsDone(int timeoutMs) const;

private:
    QTemporaryDir dir_;
    QProcess cupsd_;
    bool running_ = false;
    QString error_;
    QByteArray oldServer_, oldServerRoot_;
    bool hadServer_ = false, hadServerRoot_ = false;
};
