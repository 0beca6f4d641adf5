#pragma once
// A form that logs the hook's reports, and the waits the hook tests share.
#include <QPoint>
#include <gtest/gtest.h>
#include <vector>

#include "platform/form.h"
#include "platform/x11/desk_hook.h"
#include "tests/common/test_env.h"
#include "tests/common/x_devices.h"

struct THookReport {
    UINT Msg = 0;
    QPoint Pos;
    uint32_t Marker = 0;
};

class HookFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!scrivo::x11::Available())
            GTEST_SKIP() << "needs an X11 display with XInput 2.2 and XTest";
        // No cursor theme: restored cursors are the cursor font's glyphs, as
        // the test windows' own (programs started from here inherit this).
        qputenv("XCURSOR_PATH", "/nonexistent");
        for (UINT msg : {WM_HOOK_MOUSEDOWN, WM_HOOK_MOUSEMOVE, WM_HOOK_MOUSEUP}) {
            form.OnMessage(msg, [this](TMessage &m) {
                const auto *rec = reinterpret_cast<const TMouseHookRecord *>(m.LParam);
                reports.push_back({m.Msg, QPoint(rec->X, rec->Y), rec->ExtraInfo});
            });
        }
    }
    void TearDown() override
    {
        scrivo::x11::KillHook();
        scrivo::x11::SendMouseButton(false);
    }

    int Count(UINT msg) const
    {
        int n = 0;
        for (const THookReport &r : reports)
            n += r.Msg == msg ? 1 : 0;
        return n;
    }

    // Moves the master until the hook reports it: its device is grabbed then.
    bool Hooked(xdevices::TTestMaster &master, QPoint p)
    {
        int step = 0;
        const bool ok = testenv::WaitFor(
            [&] {
                master.MoveTo(p + QPoint(step++ % 2, 0));
                return Count(WM_HOOK_MOUSEMOVE) > 0;
            },
            10000);
        reports.clear();
        return ok;
    }

    TForm form{QStringLiteral("TDeskHookTest")};
    std::vector<THookReport> reports;
};
