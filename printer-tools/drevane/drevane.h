#pragma once
// Drevane: removes the virtual printer from CUPS. On CUPS a printer driver
// lives in its queue, so the queues whose printer name is exactly the virtual
// printer's are removed; every other queue, and the scheduler, stay as they
// are.
#include <QLabel>
#include <QProgressBar>
#include <QStringList>
#include <QTimer>
#include <QWidget>

// Service states as QueryServiceState reports them.
enum : int { ServiceUnknown = 0, ServiceStopped = 1, ServiceRunning = 4 };

// The scheduler's state (service "cups") or a queue's (any other name):
// running (accepting work), stopped, or unknown when nobody answers. Only
// the local machine is asked: machine must be empty.
int QueryServiceState(const QString &machine, const QString &service);
inline bool IsServiceRunning(const QString &machine, const QString &service)
{
    return QueryServiceState(machine, service) == ServiceRunning;
}
inline bool IsServiceStopped(const QString &machine, const QString &service)
{
    return QueryServiceState(machine, service) == ServiceStopped;
}

class TfrmDrevane : public QWidget {
public:
    explicit TfrmDrevane(QStringList args, QWidget *parent = nullptr);

    // What was removed, or why nothing was; the exit code (0 when a queue
    // was removed).
    QString Report() const { return report_; }
    int ExitCode() const { return exitCode_; }

    QLabel *lbl1;
    QProgressBar *pb1;
    QTimer *tmr1;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void tmr1Timer();
    void Finish(const QString &report, int code);
    void Step(int position, const QString &label = {});

    QStringList args_;
    bool shown_ = false;
    QString report_;
    int exitCode_ = 1;
};
