#pragma once
// X clients for the tests of the desktop pen: a plain window of another
// client that logs the clicks it gets, and an extra pointer (a master device
// of its own) moved and pressed through its test device.
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QTimer>
#include <memory>
#include <vector>

namespace xdevices {

// One event a TXWindowLog window got; x and y relative to the window.
struct TXEvent {
    enum TKind { Press, Release, Motion };
    TKind Kind = Press;
    unsigned long Time = 0;
    int X = 0;
    int Y = 0;
    unsigned Button = 0;  // 0 for motion
};

// A window of its own X connection at rect, filled with a colour or a
// picture, logging button presses, releases and moves with a button down.
// The connection is read by a timer of the calling thread's event loop and
// by every call below.
class TXWindowLog {
public:
    explicit TXWindowLog(QRect rect, QColor fill = Qt::darkCyan, bool overrideRedirect = true);
    TXWindowLog(QRect rect, const QImage &picture, bool overrideRedirect = true);
    ~TXWindowLog();
    TXWindowLog(const TXWindowLog &) = delete;
    TXWindowLog &operator=(const TXWindowLog &) = delete;

    bool Open() const;
    unsigned long Id() const;
    const std::vector<TXEvent> &Events();
    int Count(TXEvent::TKind kind);
    void Clear();
    // The window shows the core cursor font's glyph, named as cursor themes
    // name it (so a change of cursors by name reaches it).
    void SetNamedCursor(const char *name, unsigned glyph);
    void Raise();

private:
    void Create(QRect rect, bool overrideRedirect);
    void Pump();

    struct TDisplay;
    std::unique_ptr<TDisplay> x_;
    std::vector<TXEvent> events_;
    QTimer pump_;
};

// A master pointer named name ("scrivo-test-pen" makes its test device
// "scrivo-test-pen XTEST pointer", whose name gives the hook's marker), moved
// and pressed through that device. The master goes in the destructor.
class TTestMaster {
public:
    explicit TTestMaster(const QString &name);
    ~TTestMaster();
    TTestMaster(const TTestMaster &) = delete;
    TTestMaster &operator=(const TTestMaster &) = delete;

    bool Open() const;
    int DeviceId() const;  // the test device
    void MoveTo(QPoint p);
    void Button(unsigned button, bool down);
    void Click(QPoint p);
    // Down at from, steps moves on the straight line, up at to.
    void Drag(QPoint from, QPoint to, int steps);

private:
    struct TDisplay;
    std::unique_ptr<TDisplay> x_;
    QPoint pos_;
};

// The core pointer's current cursor picture (ARGB).
QImage CurrentCursor();

}  // namespace xdevices
