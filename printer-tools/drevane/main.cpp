// Drevane: removes the virtual printer's queues from CUPS.
#include <QApplication>
#include <cstdio>

#include "printer-tools/drevane/drevane.h"

// Shows the form with the arguments less the program name, runs the event loop, then prints the
// form's report and returns its exit code.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStringList args = QApplication::arguments();
    args.removeFirst();
    TfrmDrevane form(args);
    form.show();
    QApplication::exec();
    std::fprintf(stdout, "%s\n", form.Report().toLocal8Bit().constData());
    return form.ExitCode();
}
