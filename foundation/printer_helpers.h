#pragma once
// Default-printer switching on CUPS. A queue name has no blanks; the printer
// name shown to the user (and used here) is the queue's description, or the
// queue name when it has none.
#include <QString>
#include <QStringList>
#include <vector>

// The virtual printer made the default while the board runs.
inline const QString VirtualPrinterName = QStringLiteral("Scrivo Virtual Printer");

// The default printer found when the board was first shown, when that was not
// the virtual printer; empty otherwise.
extern QString PreviousDefaultPrinter;
extern bool PreviousDefaultRemembered;

struct TPrinterQueue {
    QString Queue;        // CUPS queue name
    QString Description;  // printer-info; may be empty
    bool IsDefault = false;
    QString PrinterName() const { return Description.isEmpty() ? Queue : Description; }
};

// The queues CUPS knows for this user (empty without a CUPS server).
std::vector<TPrinterQueue> ListPrinterQueues();
// Index of the queue whose printer name (description, else queue name) is name; -1 when none.
int FindPrinterQueue(const std::vector<TPrinterQueue> &queues, const QString &name);

// The printer name of the user's default destination; empty when there is none.
QString GetDefaultPrinterName();
// Makes the printer of that name the user's default destination; a printer
// that does not exist changes nothing and reports nothing. An empty name
// clears the user's own default choice.
void SetDefaultPrinter(const QString &printerName);
// The printer that print dialogs start on: the default found the first time
// this is asked (so it stays the user's own printer after the switch above).
QString GetCurrentPrinterName();

// First show: makes the virtual printer the default and remembers the old one.
void SwitchToVirtualPrinter();
// Close: puts back the default remembered by SwitchToVirtualPrinter.
void RestoreDefaultPrinter();

// Sets the printer's own settings for this user: portrait or landscape, A4
// paper, medium quality. True when done.
bool SetPrinterPage(const QString &printerName, bool Portrait);
