// Quorrel: hands the printed TIFF file (first argument) to the board's import window.
#include <QCoreApplication>
#include <QFile>

#include "printer-tools/notify.h"

int main(int argc, char **argv)
{
    const QCoreApplication app(argc, argv);
    const QString path = argc > 1 ? QFile::decodeName(argv[1]) : QString();
    NotifyWindow(QStringLiteral("TfrmTiffImport"), cdPrintedFile, path);
    return 0;
}
