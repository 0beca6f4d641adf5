// Test entry: one QApplication for the whole run. Widget tests use the X
// server started by scripts/test; without a display Qt draws offscreen.
#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

#include "tests/common/test_env.h"

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", std::getenv("DISPLAY") ? "xcb" : "offscreen", 1);
    testenv::isolateHome();
    int rc = 0;
    {
        QApplication app(argc, argv);
        rc = RUN_ALL_TESTS();
    }
    testenv::removeHomes();
    return rc;
}
