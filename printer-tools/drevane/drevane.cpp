/*
 * Removes the virtual printer's CUPS queues by running the CUPS command line tools, with a small
 * progress window. Showing the window leads to FormShow, which asks for consent unless told not to
 * and starts the timer; tmr1Timer then does the whole removal in one go on the main thread. Each
 * way out passes through Finish, which keeps the report and exit code and closes the window.
 * Queues are found by printer name, so several may go in one run.
 */
#include "printer-tools/drevane/drevane.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QThread>

#include "foundation/printer_helpers.h"

namespace {

// Applies to the start and to the end separately, so one command can hold the window for about
// twice this long.
constexpr int CommandTimeoutMs = 15000;

// Runs a CUPS client with an argument list and awaits it; its exit code, or
// -1 when it did not start or end in time. Output and errors go to *out.
int Run(const QString &program, const QStringList &args, QString *out = nullptr)
{
    QProcess p;
    // Merging the channels brings a tool's error text into *out, where the removal report picks it
    // up.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted(CommandTimeoutMs) || !p.waitForFinished(CommandTimeoutMs)) {
        p.kill();
        // Gives the killed child a moment to end before p is destroyed.
        p.waitForFinished(1000);
        if (out)
            *out = QStringLiteral("%1 did not answer").arg(program);
        return -1;
    }
    if (out)
        *out = QString::fromLocal8Bit(p.readAll()).trimmed();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

void Repaint() { QCoreApplication::processEvents(); }

}  // namespace

// Only the local machine can be asked. The name "cups" means the scheduler itself and any other
// name is taken as a queue; a failed lpstat gives ServiceUnknown, not ServiceStopped.
int QueryServiceState(const QString &machine, const QString &service)
{
    if (!machine.isEmpty())
        return ServiceUnknown;
    QString out;
    if (service == QLatin1String("cups")) {
        if (Run(QStringLiteral("lpstat"), {QStringLiteral("-r")}, &out) != 0)
            return ServiceUnknown;
        if (out.contains(QLatin1String("not running")))
            return ServiceStopped;
        return out.contains(QLatin1String("is running")) ? ServiceRunning : ServiceUnknown;
    }
    if (Run(QStringLiteral("lpstat"), {QStringLiteral("-p"), service}, &out) != 0)
        return ServiceUnknown;
    return out.contains(QLatin1String("disabled")) ? ServiceStopped : ServiceRunning;
}

TfrmDrevane::TfrmDrevane(QStringList args, QWidget *parent)
    : QWidget(parent),
      lbl1(new QLabel(QStringLiteral("Stop Spooler"), this)),
      pb1(new QProgressBar(this)),
      tmr1(new QTimer(this)),
      args_(std::move(args))
{
    setWindowTitle(QStringLiteral("Uninstall Scrivo Virtual Printer"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setFixedSize(418, 89);
    lbl1->setGeometry(17, 24, 200, 13);
    pb1->setGeometry(16, 43, 385, 17);
    pb1->setMaximum(4);
    pb1->setValue(0);
    tmr1->setSingleShot(true);
    // The removal starts half a second after consent, which leaves the event loop time to draw the
    // window.
    tmr1->setInterval(500);
    connect(tmr1, &QTimer::timeout, this, [this] { tmr1Timer(); });
    if (const QScreen *s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
}

void TfrmDrevane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Show events can come again, for instance after hiding, but the question must be asked once.
    // The zero timer lets this event finish before a modal box opens.
    if (!shown_) {
        shown_ = true;
        QTimer::singleShot(0, this, [this] { FormShow(); });
    }
}

void TfrmDrevane::FormShow()
{
    // The switch counts only as the first argument.
    if (!args_.isEmpty() && args_.first() == QLatin1String("/noconfirm")) {
        tmr1->start();
        return;
    }
    const auto answer = QMessageBox::question(this, windowTitle(),
                                              QStringLiteral("Do you want to delete Scrivo Virtual Printer?"),
                                              QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::Yes)
        tmr1->start();
    else
        Finish(QStringLiteral("Nothing was removed: the removal was declined."), 1);
}

void TfrmDrevane::Step(int position, const QString &label)
{
    if (!label.isEmpty())
        lbl1->setText(label);
    pb1->setValue(position);
    // The removal blocks the event loop, so without this the bar and label would not be redrawn
    // until it ended.
    Repaint();
}

void TfrmDrevane::tmr1Timer()
{
    tmr1->stop();
    pb1->setMaximum(6);
    Step(1, QStringLiteral("Stop Spooler"));
    // The scheduler is needed to remove a queue: it is asked, never stopped.
    if (!IsServiceRunning({}, QStringLiteral("cups"))) {
        Finish(QStringLiteral("Nothing was removed: the print scheduler does not answer."), 1);
        return;
    }
    // The list is completed before anything is changed, so finding no match leaves the system
    // untouched.
    QStringList queues;
    for (const TPrinterQueue &q : ListPrinterQueues())
        if (q.PrinterName() == VirtualPrinterName)
            queues << q.Queue;
    if (queues.isEmpty()) {
        Finish(QStringLiteral("Nothing was removed: there is no printer named %1.").arg(VirtualPrinterName), 1);
        return;
    }
    // "Stopping the spooler" stops only the queues about to go.
    for (const QString &q : queues)
        if (IsServiceRunning({}, q))
            Run(QStringLiteral("cupsdisable"), {q});
    // These two steps have no work of their own and only move the bar.
    Step(2);
    Step(3);
    Step(4, QStringLiteral("Delete Scrivo Virtual Printer"));
    QStringList removed, failed;
    for (const QString &q : queues) {
        QString out;
        // A refused queue does not stop the loop; its name and the tool's message are kept for the
        // report.
        if (Run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), q}, &out) == 0) {
            removed << q;
        } else {
            failed << QStringLiteral("%1 (%2)").arg(q, out.isEmpty() ? QStringLiteral("not allowed") : out);
            Run(QStringLiteral("cupsenable"), {q});  // left as it was
        }
    }
    Step(5, QStringLiteral("Restart Spooler"));
    // The answer only adds a line to the report; the exit code does not depend on it.
    const bool answers = IsServiceRunning({}, QStringLiteral("cups"));
    Step(6);
    QString report;
    if (!removed.isEmpty())
        report = QStringLiteral("Removed the printer queue %1. On this system a printer driver lives in its queue, "
                                "so the queue was removed with it; other printers were left alone.")
                     .arg(removed.join(QStringLiteral(", ")));
    if (!failed.isEmpty())
        report += QStringLiteral("%1Could not remove %2: no right to remove printers.")
                      .arg(report.isEmpty() ? QString() : QStringLiteral("\n"), failed.join(QStringLiteral(", ")));
    if (!answers)
        report += QStringLiteral("\nThe print scheduler does not answer after the removal.");
    // One removed queue is enough for 0: with one removed and one refused, the report names both
    // and the code is still 0.
    Finish(report, removed.isEmpty() ? 1 : 0);
}

void TfrmDrevane::Finish(const QString &report, int code)
{
    // Stored before the message box and close(), so both are in place once the window has gone.
    // With /noconfirm no box appears and the report is only kept.
    report_ = report;
    exitCode_ = code;
    const bool quiet = !args_.isEmpty() && args_.first() == QLatin1String("/noconfirm");
    if (!quiet && !report.isEmpty())
        QMessageBox::information(this, windowTitle(), report);
    close();
}
