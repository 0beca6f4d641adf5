// Vantlo: tells the board that a print job to the virtual printer has begun.
#include <QCoreApplication>
#include <QDir>

#include "platform/paths.h"
#include "printer-tools/notify.h"

int main(int argc, char **argv)
{
    const QCoreApplication app(argc, argv);
    NotifyWindow(QStringLiteral("TfrmCanvas"), cdPrintStarted,
                 QDir::cleanPath(scrivo::paths::VirtualPrinterImportDir()));
    return 0;
}
