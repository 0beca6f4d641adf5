#pragma once
// Scope guards of the archive commands: the hourglass, and the flag that
// refuses a second save, open, new document or close meanwhile.
#include <QApplication>

struct TWaitCursor {
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;
};

struct TBusyFlag {
    explicit TBusyFlag(bool &flag) : flag_(flag) { flag_ = true; }
    ~TBusyFlag() { flag_ = false; }
    TBusyFlag(const TBusyFlag &) = delete;
    TBusyFlag &operator=(const TBusyFlag &) = delete;

private:
    bool &flag_;
};
