// The virtual printer as a new user gets it: the README's setup script
// installs it into a scheduler (a private one here), the real program runs,
// and a PDF printed from another program becomes pages of the board.
#include <QColor>
#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tests/canvas/canvas_fixture.h"
#include "tests/canvas/rectangle_lesson.h"
#include "tests/canvas/x_input.h"
#include "tests/common/private_cups.h"
#include "tests/common/test_env.h"

namespace {

using testenv::WaitFor;

bool Near(QRgb p, QColor c, int tol = 40)
{
    const QColor q = QColor::fromRgb(p);
    return std::abs(q.red() - c.red()) <= tol && std::abs(q.green() - c.green()) <= tol
        && std::abs(q.blue() - c.blue()) <= tol;
}

// Where the window titled title stands on the screen; (-1, -1) when it is not mapped.
QPoint WindowPlace(const QString &title)
{
    QProcess search;
    search.start("xdotool", {"search", "--onlyvisible", "--name", "^" + title + "$"});
    search.waitForFinished(5000);
    const QString id = QString::fromUtf8(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts).value(0);
    if (id.isEmpty())
        return {-1, -1};
    QProcess geometry;
    geometry.start("xdotool", {"getwindowgeometry", "--shell", id});
    geometry.waitForFinished(5000);
    int x = -1, y = -1;
    for (const QString &line : QString::fromUtf8(geometry.readAllStandardOutput()).split('\n')) {
        if (line.startsWith("X="))
            x = line.mid(2).toInt();
        if (line.startsWith("Y="))
            y = line.mid(2).toInt();
    }
    return {x, y};
}

TEST(VPrinterProgram, TheReadmeSetupThenAPrintedPdfBecomesBoardPages)
{
    canvastest::PrepareHome({});
    QTemporaryDir tools;
    TPrivateCups::TOptions o;
    o.SetEnv = {{"SCRIVO_VPRINTER_RUNTIME_DIR", qEnvironmentVariable("XDG_RUNTIME_DIR")},
                {"SCRIVO_VPRINTER_DATA_HOME", qEnvironmentVariable("XDG_DATA_HOME")},
                {"SCRIVO_VPRINTER_TOOLS", tools.path()}};
    TPrivateCups cups(o);
    ASSERT_TRUE(cups.Running()) << cups.Error().toStdString();

    // The README's setup, pointed at the private scheduler.
    QProcess setup;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("SCRIVO_PRINTER_BACKENDS", cups.Dir() + "/bin/backend");
    env.insert("SCRIVO_PRINTER_TOOLS", tools.path());
    setup.setProcessEnvironment(env);
    setup.setProcessChannelMode(QProcess::MergedChannels);
    setup.start(SCRIVO_SOURCE_DIR "/scripts/setup-printer", {SCRIVO_BIN_DIR});
    ASSERT_TRUE(setup.waitForFinished(60000));
    ASSERT_EQ(setup.exitCode(), 0) << setup.readAll().toStdString();

    rectlesson::TProgram program;
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(WaitFor([&] { return program.Traced().contains("pages: page 1 of 1"); }))
        << program.Traced().toStdString();

    // Another program prints three pages: red, green, blue.
    QTemporaryDir docs;
    const QString pdf = docs.filePath("three.pdf");
    {
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(72);
        QPainter p(&writer);
        const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
        for (int i = 0; i < 3; ++i) {
            if (i)
                writer.newPage();
            p.fillRect(QRect(0, 0, 595, 842), colours[i]);
        }
    }
    QString out;
    ASSERT_EQ(cups.Client("lp", {"-d", "Scrivo_Virtual_Printer", pdf}, &out), 0) << out.toStdString();

    // The import window shows the first page, then Import.
    QPoint at;
    ASSERT_TRUE(WaitFor(
        [&] {
            at = WindowPlace("Import Document");
            return at.x() >= 0 && Near(xinput::ScreenShot().pixel(at + QPoint(132, 130)), Qt::red);
        },
        60000))
        << cups.Log().right(2000).toStdString() << program.Traced().toStdString();
    xinput::TXInput mouse;
    ASSERT_TRUE(mouse.Open());
    mouse.Click(at + QPoint(278, 304));

    // The window goes and the board shows the first printed page.
    EXPECT_TRUE(WaitFor([] { return WindowPlace("Import Document").x() < 0; }, 30000));
    EXPECT_TRUE(WaitFor([] {
        const QImage shot = xinput::ScreenShot();
        return Near(shot.pixel(shot.width() / 2, shot.height() / 2), Qt::red);
    }));
}

}  // namespace
