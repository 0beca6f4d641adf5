// Window handles and messages within one process.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "platform/form.h"
#include "platform/messages.h"

namespace {

// Runs pending Qt events, at most 20 ms at a time, until done() holds or ms has passed. done() is
// asked once more at the end, so a condition met during the last round still counts as success.
template <typename F>
bool SpinUntil(F done, int ms = 30000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// A form that records every message it handles as "msg:wParam".
struct Recorder {
    TForm form{QStringLiteral("TRecorder")};
    std::vector<QString> seen;
    // The handler captures this, so a Recorder has to stay at its address while its form can
    // receive messages. The result is what a SendMessage of this msg gives back to its caller.
    void Record(UINT msg, LRESULT result = 0)
    {
        form.OnMessage(msg, [this, result](TMessage &m) {
            // The number is stored relative to WM_USER: WM_USER + 4 with wParam 99 becomes "4:99".
            seen.push_back(QStringLiteral("%1:%2").arg(m.Msg - WM_USER).arg(m.WParam));
            m.Result = result;
        });
    }
};

}  // namespace

TEST(Messages, HandleLayoutCarriesProcessAndLocalId)
{
    // 4194304 is 2^22 and needs 23 bits, while 0xFFFFFF fills 24 bits. Both must come back
    // unchanged, so the two parts may not overlap within the handle.
    const HWND h = scrivo::msg::MakeHandle(4194304, 0xFFFFFF);
    EXPECT_EQ(scrivo::msg::HandleProcess(h), 4194304);
    EXPECT_EQ(scrivo::msg::HandleLocalId(h), 0xFFFFFFu);

    TForm a(QStringLiteral("TA")), b(QStringLiteral("TB"));
    EXPECT_NE(a.Handle(), b.Handle());
    EXPECT_EQ(scrivo::msg::HandleProcess(a.Handle()), QCoreApplication::applicationPid());
    EXPECT_EQ(TForm::FromHandle(b.Handle()), &b);
    EXPECT_EQ(GetClassName(a.Handle()), QStringLiteral("TA"));
    EXPECT_TRUE(IsWindow(a.Handle()));
    EXPECT_FALSE(IsWindow(0));
}

TEST(Messages, SendRunsAtOncePostsRunInOrder)
{
    Recorder r;
    // Messages 1 to 4 get the results 41 to 44, so the value returned by a send tells which
    // handler ran.
    for (UINT n = 1; n <= 4; ++n)
        r.Record(WM_USER + n, 40 + n);
    EXPECT_TRUE(PostMessage(r.form.Handle(), WM_USER + 1, 10, 0));
    EXPECT_TRUE(PostMessage(r.form.Handle(), WM_USER + 2, 20, 0));
    EXPECT_TRUE(PostMessage(r.form.Handle(), WM_USER + 3, 30, 0));
    // A send from the window's own thread calls the handler directly, while the three posts wait
    // for the event loop. That is why "4:99" comes first in the list below although it was issued
    // last.
    EXPECT_EQ(SendMessage(r.form.Handle(), WM_USER + 4, 99, 0), 44);
    ASSERT_TRUE(SpinUntil([&] { return r.seen.size() == 4; }));
    EXPECT_EQ(r.seen, (std::vector<QString>{"4:99", "1:10", "2:20", "3:30"}));

    // Unhandled messages go to the default handler: result 0, WM_CLOSE closes.
    EXPECT_EQ(SendMessage(r.form.Handle(), WM_USER + 50, 1, 1), 0);
    // The form is shown first, since a form that was never visible would pass the check after
    // WM_CLOSE without having been closed.
    r.form.show();
    SendMessage(r.form.Handle(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(r.form.isVisible());
}

TEST(Messages, CopyDataIsRefusedForPostAndPassedThroughForSend)
{
    Recorder r;
    const COPYDATASTRUCT *got = nullptr;
    r.form.OnMessage(WM_COPYDATA, [&](TMessage &m) {
        got = reinterpret_cast<const COPYDATASTRUCT *>(m.LParam);
        m.Result = 1;
    });
    const char text[] = "abc";
    COPYDATASTRUCT cds{7, 3, text};
    // A posted message is handled after the call returns, when a structure on the caller's stack
    // may be gone, so the post reports failure instead of queueing the pointer.
    EXPECT_FALSE(PostMessage(r.form.Handle(), WM_COPYDATA, 0, LPARAM(&cds)));
    EXPECT_EQ(SendMessage(r.form.Handle(), WM_COPYDATA, 0, LPARAM(&cds)), 1);
    // Within one thread the handler receives the caller's own structure, not a copy. The pointers
    // are compared, not the contents.
    EXPECT_EQ(got, &cds);
}

TEST(Messages, WorkerThreadPostsAndSends)
{
    Recorder r;
    int received = 0;
    WPARAM last = 0;
    bool ordered = true;
    r.form.OnMessage(WM_USER + 1, [&](TMessage &m) {
        // With last starting at 0 the first wParam must be 1, then 2 and so on. A lost, doubled or
        // swapped message turns ordered false, and it stays false.
        ordered = ordered && m.WParam == last + 1;
        last = m.WParam;
        ++received;
    });
    QByteArray seenBytes;
    quint64 seenKind = 0;
    r.form.OnMessage(WM_COPYDATA, [&](TMessage &m) {
        const auto *cds = reinterpret_cast<const COPYDATASTRUCT *>(m.LParam);
        seenKind = cds->dwData;
        // The bytes are copied inside the handler, because the structure need not outlive the
        // call.
        seenBytes = QByteArray(static_cast<const char *>(cds->lpData), cds->cbData);
        m.Result = 5;
    });
    r.Record(WM_USER + 2, 1234);

    std::atomic<bool> done{false};
    LRESULT sent = 0, copied = 0;
    // The handle is read before the worker starts, so the worker uses only a number and never
    // touches the form itself.
    const HWND h = r.form.Handle();
    std::thread worker([&] {
        for (WPARAM i = 1; i <= 500; ++i)
            PostMessage(h, WM_USER + 1, i, 0);
        // This blocks the worker until the main thread has handled the message, or for 30 seconds
        // at most.
        sent = SendMessage(h, WM_USER + 2, 0, 0, 30000);
        char buf[] = "worker bytes";
        // sizeof counts the closing zero byte: 12 characters plus 1 give the 13 bytes expected
        // below.
        COPYDATASTRUCT cds{3, sizeof buf, buf};
        copied = SendMessage(h, WM_COPYDATA, 0, LPARAM(&cds), 30000);
        done = true;
    });
    // The main thread has to run events before it joins. Joining first would leave the worker's
    // sends with nobody to answer them until they time out.
    SpinUntil([&] { return done.load(); });
    worker.join();
    // No events run after the join, so this relies on the 500 posts having been handled by the
    // time the later sends were answered. The plain variables are read only now because the join
    // makes the worker's writes visible here.
    EXPECT_EQ(received, 500);
    EXPECT_TRUE(ordered);
    EXPECT_EQ(sent, 1234);
    EXPECT_EQ(copied, 5);
    EXPECT_EQ(seenKind, 3u);
    EXPECT_EQ(seenBytes, QByteArray("worker bytes", 13));
}

TEST(Messages, WorkerSendGivesUpWhenMainThreadIsBusyAndHandlerGetsOwnCopy)
{
    Recorder r;
    QByteArray seen;
    r.form.OnMessage(WM_COPYDATA, [&](TMessage &m) {
        const auto *cds = reinterpret_cast<const COPYDATASTRUCT *>(m.LParam);
        seen = QByteArray(static_cast<const char *>(cds->lpData), cds->cbData);
        m.Result = 9;
    });
    // Starts at -1 so that the 0 expected below must have come from the send itself.
    LRESULT result = -1;
    const HWND h = r.form.Handle();
    std::thread worker([&] {
        std::vector<char> buf(100, 'x');  // gone once the send gives up
        COPYDATASTRUCT cds{1, quint32(buf.size()), buf.data()};
        result = SendMessage(h, WM_COPYDATA, 0, LPARAM(&cds), 50);
    });
    worker.join();  // the main thread runs no events meanwhile
    // The 50 ms ran out during the join, so the send returns 0 and not the handler's 9.
    EXPECT_EQ(result, 0);
    // Giving up does not withdraw the message: it is handled once events run again. The worker's
    // buffer is destroyed by then, so the 100 bytes must come from a copy that the message owns.
    ASSERT_TRUE(SpinUntil([&] { return !seen.isEmpty(); }));
    EXPECT_EQ(seen, QByteArray(100, 'x'));
}

TEST(Messages, DestroyedWindowsAreGoneForEveryThread)
{
    auto form = std::make_unique<TForm>(QStringLiteral("TGone"));
    bool ran = false;
    form->OnMessage(WM_USER + 1, [&](TMessage &) { ran = true; });
    // Kept as a plain number, so it can still be passed to the calls below after the form is gone.
    const HWND h = form->Handle();
    EXPECT_TRUE(PostMessage(h, WM_USER + 1, 0, 0));
    form.reset();  // the pending message goes with it
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(PostMessage(h, WM_USER + 1, 0, 0));
    EXPECT_EQ(SendMessage(h, WM_USER + 1, 0, 0), 0);
    EXPECT_EQ(TForm::FromHandle(h), nullptr);
    EXPECT_EQ(GetClassName(h), QString());

    // A worker keeps posting and sending while forms come and go.
    std::atomic<HWND> target{0};
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        // target is read separately for the post and the send, so the two may reach different
        // forms. Until the first form exists they go to handle 0.
        while (!stop) {
            PostMessage(target, WM_USER + 1, 0, 0);
            // The short limit of 5 ms keeps the worker going while the main thread is not running
            // events, including during the final join.
            SendMessage(target, WM_USER + 1, 0, 0, 5);
        }
    });
    for (int i = 0; i < 200; ++i) {
        // Each form dies at the end of its pass while target still holds its handle, so the worker
        // also hits windows that are being destroyed or are already gone. There is no result to
        // compare: the loop passes if nothing crashes or hangs.
        TForm f(QStringLiteral("TChurn"));
        f.OnMessage(WM_USER + 1, [](TMessage &m) { m.Result = 1; });
        target = f.Handle();
        QCoreApplication::processEvents();
    }
    stop = true;
    worker.join();
    QCoreApplication::processEvents();
}

TEST(Messages, FindWindowMatchesTopLevelClassAndTitleExactly)
{
    TForm board(QStringLiteral("TfrmBoardLocal"));
    board.setWindowTitle(QStringLiteral("Local Board"));
    TForm inner(QStringLiteral("TfrmInnerLocal"), &board);  // a child, not top-level
    // Qt::Tool makes this form a window of its own despite its parent, so it counts as top-level
    // where inner does not.
    TForm floating(QStringLiteral("TfrmInnerLocal"), &board, Qt::Tool);
    floating.setWindowTitle(QStringLiteral("Floating"));

    // A QString() argument sets no condition on that part. None of these forms has been shown, so
    // the search has to find hidden windows too.
    EXPECT_EQ(FindWindow(QStringLiteral("TfrmBoardLocal"), QString()), board.Handle());
    EXPECT_EQ(FindWindow(QString(), QStringLiteral("Local Board")), board.Handle());
    EXPECT_EQ(FindWindow(QStringLiteral("TfrmBoardLocal"), QStringLiteral("Local Board")), board.Handle());
    // inner has the same class name, so this also shows that child forms are passed over.
    EXPECT_EQ(FindWindow(QStringLiteral("TfrmInnerLocal"), QString()), floating.Handle());
    // Wrong letter case and a mere beginning of the title must both fail to match.
    EXPECT_EQ(FindWindow(QStringLiteral("tfrmboardlocal"), QString()), 0u);
    EXPECT_EQ(FindWindow(QStringLiteral("TfrmBoardLocal"), QStringLiteral("Local")), 0u);
    EXPECT_EQ(FindWindow(QStringLiteral("TfrmNoSuchClass"), QString()), 0u);
}

TEST(Messages, ApplicationHandleAndForeground)
{
    // Declared outside the block so that the handle can be tried again after its form is
    // destroyed.
    HWND h = 0;
    {
        TForm main(QStringLiteral("TMainLocal"));
        main.SetMainForm();
        h = main.Handle();
        EXPECT_EQ(ApplicationHandle(), h);
        EXPECT_FALSE(IsWindowVisible(h));
        // Bringing the form to the front also shows it, as it was still hidden one line earlier.
        EXPECT_TRUE(SetForegroundWindow(h));
        EXPECT_TRUE(main.isVisible());
        EXPECT_TRUE(IsWindowVisible(h));
    }
    // Destroying the main form must also clear the application handle, or callers would be given a
    // dead window.
    EXPECT_EQ(ApplicationHandle(), 0u);
    EXPECT_FALSE(SetForegroundWindow(h));
}
