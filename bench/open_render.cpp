// Opens a project file with the real reader and renders every page offscreen
// at the board size the project was saved on, printing the open time and
// each page's render time, so the same strokes can be timed elsewhere.
// Usage: open_render PROJECT.vpj [FOLDER]   (FOLDER: also save page_N.png)
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

#include "canvas/canvas.h"
#include "foundation/archive_headers.h"
#include "platform/zip_archive.h"
#include "toolwindows/form_factory.h"

namespace {

// The board size stored in the project's header; 1920x1080 when there is none.
QSize SavedBoardSize(const QString &project)
{
    QTemporaryDir dir;
    QString error;
    if (!scrivo::zip::ExtractMember(project, QLatin1String(ProjectHeaderName), dir.path(), error))
        return {1920, 1080};
    QFile f(dir.path() + "/" + QLatin1String(ProjectHeaderName));
    const QByteArray b = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    const auto h = DecodeProjectHeader(reinterpret_cast<const uint8_t *>(b.constData()), size_t(b.size()));
    if (!h || h->BoardWidth <= 0 || h->BoardHeight <= 0)
        return {1920, 1080};
    return {h->BoardWidth, h->BoardHeight};
}

}  // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: open_render PROJECT.vpj [FOLDER]\n");
        return 2;
    }
    const QString project = QString::fromLocal8Bit(argv[1]);
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    TfrmCanvas *c = CreateForm(frmCanvas);
    c->resize(SavedBoardSize(project));
    c->PrepareNew(QString());
    QElapsedTimer t;
    t.start();
    if (!c->OpenProject(project)) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    std::printf("open: %.1f ms, %lld pages\n", double(t.nsecsElapsed()) / 1e6, static_cast<long long>(NoteList.size()));
    double total = 0;
    for (int i = 1; i <= int(NoteList.size()); ++i) {
        c->SetCurrNote(i);
        t.restart();
        c->DrawBS();
        const double ms = double(t.nsecsElapsed()) / 1e6;
        total += ms;
        std::printf("render page %d (%dx%d): %.1f ms\n", i, c->MemBMP.width(), c->MemBMP.height(), ms);
        if (!folder.isEmpty())
            c->MemBMP.save(QStringLiteral("%1/page_%2.png").arg(folder).arg(i));
    }
    std::printf("render all: %.1f ms\n", total);
    return 0;
}
