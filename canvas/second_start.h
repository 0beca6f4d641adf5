#pragma once
// A second start of the program: hands its first argument to the running
// board and ends.
#include <QString>
#include <optional>

// The path to hand over: the argument made absolute, exactly as given
// otherwise. nullopt with error set when it cannot be carried whole: a name
// that is not valid UTF-8, or more than 255 UTF-16 characters once absolute.
// No argument gives an empty path.
std::optional<QString> PathToHandOver(const char *arg, QString &error);

// Sends the path to the running board and brings it to the front. Returns
// the exit code: 0 when handed over or when no board is up yet; 1 when the
// argument cannot be carried, after saying so on stderr and, when a display
// is there, in a message box.
int HandOverToRunningBoard(const char *arg);

// Says a start-up failure on stderr and, when a display is there, in a box.
void ReportStartFailure(const QString &text);
