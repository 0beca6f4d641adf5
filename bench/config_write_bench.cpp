// The settings write at close (WriteConfigValues) over a Config.ini of the
// usual size and over one grown to 5 MB by keys of other programs.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "canvas/canvas.h"

namespace {

// The text has to end with a line break, because BigFile appends a section header directly to it.
QByteArray UsualFile()
{
    return "[Position]\r\nFloatingX=1041\r\nFloatingY=27\r\nUseDual=0\r\n"
           "[Gallery]\r\nUser=/home/teacher/Pictures;/srv/clipart\r\n"
           "[Folder]\r\nDocFolder=/home/teacher/Documents/Scrivo/Scrivo Prj\r\n"
           "[Option]\r\nEraser=1\r\nRecord=1\r\nToolPos=5\r\nLanguage=0\r\n"
           "[Pen]\r\nColor=0\r\nWidth=3\r\n";
}

// Adds whole lines until the text has reached 5 * 1024 * 1024 = 5,242,880 bytes, so it overshoots
// by less than one line. The extra keys have a section of their own behind the usual ones.
QByteArray BigFile()
{
    QByteArray s = UsualFile() + "[History]\r\n";
    for (int i = 0; s.size() < 5 * 1024 * 1024; ++i)
        s += "Item" + QByteArray::number(i) + "=/home/teacher/Lessons/Board " + QByteArray::number(i) + ".vpj\r\n";
    return s;
}

// Each round changes one value, so every round really writes the file.
void WriteConfigOver(benchmark::State &state, const QByteArray &content)
{
    // The library may call a benchmark several times while it looks for an iteration count; each
    // call gets a fresh home and writes its fixture anew, so nothing grows from run to run.
    QTemporaryDir home;
    // Set before the settings folder and the file name are asked for, so that paths taken from the
    // environment lead into the temporary home.
    setenv("HOME", QFile::encodeName(home.path()).constData(), 1);
    setenv("XDG_DOCUMENTS_DIR", QFile::encodeName(home.filePath("Documents")).constData(), 1);
    QDir().mkpath(TfrmCanvas::SettingsFolder());
    QFile f(TfrmCanvas::ConfigFileName());
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size()) {
        state.SkipWithError("cannot write the Config.ini fixture");
        return;
    }
    f.close();
    TfrmCanvas::ReadConfig();
    int round = 0;
    for (auto _ : state) {
        // The fixture holds Language=0 and the first value written is 1, so even the first round
        // is a change.
        Info.Language = ++round;
        TfrmCanvas::WriteConfigValues(TConfigCanvasState{});
    }
    // The throughput is reckoned from the size of the fixture, not from the bytes that were
    // written.
    state.SetBytesProcessed(state.iterations() * content.size());
}

void BM_WriteConfigUsual(benchmark::State &state) { WriteConfigOver(state, UsualFile()); }
void BM_WriteConfig5MB(benchmark::State &state) { WriteConfigOver(state, BigFile()); }

BENCHMARK(BM_WriteConfigUsual)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteConfig5MB)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    // No widget is made here, only static functions of TfrmCanvas are called, so an application
    // without a GUI is enough.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
