/*
 * Looks up, switches and configures the user's CUPS destinations by printer name. Lookups end in
 * FindPrinterQueue, which works on copies made by QueueOf, and FindDest maps the hit back to the
 * raw CUPS entry. Changes are made in a freshly fetched destination list, which goes back whole to
 * cupsSetDests2 and is then freed. SwitchToVirtualPrinter must run before RestoreDefaultPrinter,
 * and the two share the remembered name and its flag.
 */
#include "foundation/printer_helpers.h"

#include <cups/cups.h>

QString PreviousDefaultPrinter;
// Kept apart from the name because an empty name is a valid memory: there was no default, and
// restoring it clears the choice.
bool PreviousDefaultRemembered = false;

namespace {

TPrinterQueue QueueOf(const cups_dest_t &d)
{
    TPrinterQueue q;
    q.Queue = QString::fromUtf8(d.name ? d.name : "");
    // cupsGetOption gives null when the option is absent; fromUtf8 turns that into an empty
    // string, so PrinterName falls back to the queue name.
    q.Description = QString::fromUtf8(cupsGetOption("printer-info", d.num_options, d.options));
    q.IsDefault = d.is_default != 0;
    return q;
}

// Entry of dests (instances left out) whose printer name is name; -1 when none.
int FindDest(cups_dest_t *dests, int n, const QString &name)
{
    // Skipping instances shifts positions, so both vectors grow together. With entries A, A/draft,
    // B the index holds 0 and 2, and a hit on queue 1 returns entry 2.
    std::vector<TPrinterQueue> queues;
    std::vector<int> index;  // queue entry -> dests entry
    for (int i = 0; i < n; ++i)
        if (!dests[i].instance) {
            queues.push_back(QueueOf(dests[i]));
            index.push_back(i);
        }
    const int k = FindPrinterQueue(queues, name);
    return k < 0 ? -1 : index[size_t(k)];
}

}  // namespace

std::vector<TPrinterQueue> ListPrinterQueues()
{
    std::vector<TPrinterQueue> out;
    cups_dest_t *dests = nullptr;
    const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    for (int i = 0; i < n; ++i)
        if (!dests[i].instance)  // lpoptions instances are not printers of their own
            out.push_back(QueueOf(dests[i]));
    // QueueOf has copied the strings into QStrings, so the result outlives the CUPS list.
    cupsFreeDests(n, dests);
    return out;
}

int FindPrinterQueue(const std::vector<TPrinterQueue> &queues, const QString &name)
{
    if (name.isEmpty())
        return -1;
    // A printer name anywhere in the list beats a queue name earlier in it. If queue "Lab" is
    // described as "Office" and the next queue as "Lab", asking for "Lab" gives 1, not 0. Among
    // duplicates the first wins.
    for (size_t i = 0; i < queues.size(); ++i)
        if (queues[i].PrinterName() == name)
            return static_cast<int>(i);
    for (size_t i = 0; i < queues.size(); ++i)
        if (queues[i].Queue == name)
            return static_cast<int>(i);
    return -1;
}

QString GetDefaultPrinterName()
{
    for (const TPrinterQueue &q : ListPrinterQueues())
        if (q.IsDefault)
            return q.PrinterName().left(255);
    return {};
}

void SetDefaultPrinter(const QString &printerName)
{
    cups_dest_t *dests = nullptr;
    const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    // For an empty name this stays -1, which equals no index, so the loop below clears the flag on
    // each entry.
    int target = -1;
    if (!printerName.isEmpty()) {
        target = FindDest(dests, n, printerName);
        if (target < 0) {
            cupsFreeDests(n, dests);
            return;
        }
    }
    if (n > 0) {
        for (int i = 0; i < n; ++i)
            dests[i].is_default = (i == target);
        cupsSetDests2(CUPS_HTTP_DEFAULT, n, dests);
    }
    cupsFreeDests(n, dests);
}

QString GetCurrentPrinterName()
{
    // Initialised on the first call only; an empty result is kept as well.
    static const QString first = GetDefaultPrinterName();
    return first;
}

void SwitchToVirtualPrinter()
{
    // One snapshot serves both the installed check and the search for the current default.
    const std::vector<TPrinterQueue> queues = ListPrinterQueues();
    if (FindPrinterQueue(queues, VirtualPrinterName) < 0)
        return;  // no virtual printer installed: nothing changes
    QString current;
    for (const TPrinterQueue &q : queues)
        if (q.IsDefault)
            current = q.PrinterName();
    // Leaving here keeps a second call from overwriting the remembered printer with the virtual
    // one.
    if (current == VirtualPrinterName)
        return;
    (void)GetCurrentPrinterName();  // the print dialog keeps starting on the user's printer
    PreviousDefaultPrinter = current;
    PreviousDefaultRemembered = true;
    SetDefaultPrinter(VirtualPrinterName);
}

void RestoreDefaultPrinter()
{
    if (!PreviousDefaultRemembered)
        return;
    // Cleared first, so a repeated call does nothing until the next switch.
    PreviousDefaultRemembered = false;
    SetDefaultPrinter(PreviousDefaultPrinter);
}

bool SetPrinterPage(const QString &printerName, bool Portrait)
{
    cups_dest_t *dests = nullptr;
    const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    const int k = FindDest(dests, n, printerName);
    if (k < 0) {
        cupsFreeDests(n, dests);
        return false;
    }
    // A reference into dests, so the edits reach cupsSetDests2 below. cupsAddOption may move the
    // option array, hence both the count and the pointer are updated. In IPP, orientation 3 is
    // portrait and 4 is landscape.
    cups_dest_t &d = dests[k];
    // The user's own options of that queue, as lpoptions keeps them.
    d.num_options = cupsAddOption("orientation-requested", Portrait ? "3" : "4", d.num_options, &d.options);
    // An option already present gets its value replaced, so repeated calls do not lengthen the
    // list.
    d.num_options = cupsAddOption("media", "A4", d.num_options, &d.options);
    d.num_options = cupsAddOption("print-quality", "4", d.num_options, &d.options);
    const bool ok = cupsSetDests2(CUPS_HTTP_DEFAULT, n, dests) == 0;
    cupsFreeDests(n, dests);
    return ok;
}
