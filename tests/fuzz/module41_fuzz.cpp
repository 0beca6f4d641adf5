// clang-format off
// fuzz-sources: player/modules/module41181_load.cpp player/modules/module41181_play.cpp player/modules/module41181_seek.cpp player/modules/draw41181.cpp player/modules/types41.cpp player/modules/notelist41.cpp player/modules/notelist_runner.cpp player/modules/draw43_common.cpp player/modules/draw43_live.cpp player/modules/draw43_whole.cpp player/modules/view_math.cpp player/modules/playback_module.cpp player/modules/playback_state.cpp player/modules/load43.cpp player/modules/types43.cpp foundation/smooth_pen.cpp foundation/spline.cpp foundation/stroke_raster.cpp foundation/colors.cpp foundation/record_streams.cpp foundation/record_fields.cpp foundation/event43.cpp platform/trace.cpp platform/codepage.cpp platform/handles.cpp platform/ini_file.cpp platform/file_replace.cpp platform/paths.cpp player/modules/module411710_load.cpp player/modules/module411710_play.cpp player/modules/module411710_seek.cpp player/modules/draw411710.cpp player/modules/module43.cpp player/modules/module43_load.cpp player/modules/module43_play.cpp player/modules/module43_seek.cpp player/modules/notelist43.cpp foundation/geometry.cpp
// fuzz-pkgs: Qt6Gui
// fuzz-flags: -DSCRIVO_VERSION="4.3.0.30"
// fuzz-runs: 5000
// clang-format on
// The first byte picks a format: 4.1.18 (even) or 4.1.17.10 (odd). The rest
// is cut into the members of its work folder (the record files, for 4.1.18
// also those of user 1, the note lists and a page image), loaded with the
// format's module, played for 200 steps on a clock that mostly advances and
// sometimes jumps back, and seeked twice. Nothing may be written outside the
// work and cache folders.
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "player/modules/module411710.h"
#include "player/modules/module41181.h"
#include "player/modules/playback_state.h"
#include "tests/fixtures/quiet_host.h"

namespace {

void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

// The members each input is cut into: a 16-bit length, then that many bytes.
const std::vector<const char *> Members41181 = {
    "MainEvt.evt",      "RecDetail.evt",     "RecHeader.evt",       "Pts.evt",
    "RecPts.evt",       "MainEvt_User1.evt", "RecDetail_User1.evt", "RecHeader_User1.evt",
    "RecPts_User1.evt", "Notes.inx",         "CacheNotes.inx",      "Note2.jpg"};
const std::vector<const char *> Members411710 = {"MainEvt.evt", "RecDetail.evt", "RecHeader.evt",  "Pts.evt",
                                                 "RecPts.evt",  "Notes.inx",     "CacheNotes.inx", "Note2.jpg"};

using namespace player;

// Pages and views of the canvas size, one pixel each side at least.
struct THost : TQuietHost {
    void ResizeMemBmp(int W, int H, uint32_t color) override
    {
        const QSize s(std::clamp(W, 1, 800), std::clamp(H, 1, 600));
        NoteBmp = QImage(s, QImage::Format_ARGB32_Premultiplied);
        NoteBmp.fill(QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF)));
        ViewBmp = NoteBmp.copy();
        Screen = NoteBmp.copy();
        ViewRect = {0, 0, s.width(), s.height()};
        ViewW = s.width();
        ViewH = s.height();
    }
    void ResizeCanvasBmp(bool) override { ViewBmp = NoteBmp.copy(); }
    void RecreateViewBitmap(bool) override
    {
        ViewBmp = QImage(NoteBmp.size(), QImage::Format_ARGB32_Premultiplied);
        ViewBmp.fill(Qt::white);
    }
    int CurrNote() const override { return Note; }
    void SetCurrNote(int v) override { Note = v; }
    void ClearNoteCache() override
    {
        QDir(CacheDir2).removeRecursively();
        QDir().mkpath(CacheDir2);
    }
    QImage *NoteScreen() override { return &Screen; }
    int MediaPlayState() const override { return 3; }

    int Note = 0;
    QImage Screen;
};

// One private folder for the whole run, on tmpfs when there is one; removed at exit.
std::string MakeFolder()
{
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
        ? std::filesystem::path("/dev/shm")
        : std::filesystem::temp_directory_path();
    static std::string templ = (base / "module41_fuzz_XXXXXX").string();
    Check(mkdtemp(templ.data()) != nullptr);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(templ, ignored);
    });
    return templ + "/";
}

QByteArray PageImage()
{
    QImage page(40, 30, QImage::Format_RGB32);
    page.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    Check(page.save(&buffer, "BMP"));
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string root = MakeFolder();
    static const QByteArray page = PageImage();
    const QString base = QString::fromStdString(root);
    player::WorkDir = base + "work/";
    player::CacheDir = base + "cache/";
    player::CacheDir2 = base + "cache2/";
    QDir(base).removeRecursively();
    for (const QString &d : {player::WorkDir, player::CacheDir, player::CacheDir2})
        Check(QDir().mkpath(d));
    const std::string work = player::WorkDir.toStdString();
    std::ofstream(work + "Note1.jpg", std::ios::binary).write(page.constData(), page.size());

    if (size == 0)
        return 0;
    const bool v41181 = data[0] % 2 == 0;
    size_t at = 1;
    for (const char *name : v41181 ? Members41181 : Members411710) {
        if (at + 2 > size)
            break;
        size_t len = size_t(data[at]) | size_t(data[at + 1]) << 8;
        at += 2;
        len = std::min(len, size - at);
        std::ofstream(work + name, std::ios::binary)
            .write(reinterpret_cast<const char *>(data + at), std::streamsize(len));
        at += len;
    }

    player::ContentsHeader = {};
    player::ContentsHeader.CanvasWidth = 200;
    player::ContentsHeader.CanvasHeight = 150;
    player::ContentsHeader.NoteColor = 0x00FFFFFF;
    player::ZoomFactor = 1;
    player::Paused = false;
    player::Simulating = false;
    player::NotesList.clear();
    player::CacheNotesList.clear();

    THost host;
    {
        std::unique_ptr<player::TPlaybackModule> owned;
        if (v41181)
            owned = std::make_unique<player::TModule41181>(host);
        else
            owned = std::make_unique<player::TModule411710>(host);
        player::TPlaybackModule &module = *owned;
        QString error;
        if (module.Load(player::WorkDir, error)) {
            // The rest of the input drives the clock: mostly forward, a byte
            // with both high bits set jumps back.
            auto next = [&]() -> uint8_t { return at < size ? data[at++] : uint8_t(7); };
            for (int i = 0; i < 200; ++i) {
                const uint8_t b = next();
                if ((b & 0xC0) == 0xC0)
                    host.Now = std::max(0.0, host.Now - (b & 0x3F) * 0.1);
                else
                    host.Now += (b & 0x3F) * 0.01;
                module.Step(0);
            }
            for (int i = 0; i < 2; ++i) {
                const double pos = next() * 0.1;
                host.Now = pos;
                player::Paused = true;
                module.Seek(i == 1, pos);
                player::Paused = false;
                module.Step(0);
            }
        }
        module.Release();
    }

    QDirIterator it(base, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        Check(f.startsWith(player::WorkDir) || f.startsWith(player::CacheDir) || f.startsWith(player::CacheDir2));
    }
    return 0;
}
