// clang-format off
// fuzz-sources: player/modules/cache_notes43.cpp player/modules/load43.cpp player/modules/types43.cpp foundation/record_streams.cpp foundation/record_fields.cpp foundation/event43.cpp platform/paths.cpp platform/trace.cpp platform/codepage.cpp platform/handles.cpp platform/ini_file.cpp platform/file_replace.cpp
// fuzz-pkgs: Qt6Core
// clang-format on
// Reads arbitrary bytes as CacheNotes.inx the way the player does (the text
// member's lines, then the check against the cache folder, which holds
// "NoteA.jpg" and a folder "Sub") and checks what comes back.
#include <unistd.h>

#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "player/modules/cache_notes43.h"
#include "player/modules/load43.h"

namespace {

void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

std::string MakeFolder()
{
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
        ? std::filesystem::path("/dev/shm")
        : std::filesystem::temp_directory_path();
    static std::string templ = (base / "cache_notes43_fuzz_XXXXXX").string();
    Check(mkdtemp(templ.data()) != nullptr);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(templ, ignored);
    });
    const std::string dir = templ + "/";
    std::filesystem::create_directories(dir + "cache/Sub");
    std::ofstream(dir + "cache/NoteA.jpg") << "x";
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string folder = MakeFolder();
    const std::string path = folder + "CacheNotes.inx";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char *>(data), std::streamsize(size));
    QStringList lines;
    if (!player::LoadTextLines43(QString::fromStdString(path), lines))
        return 0;
    const QString cache = QString::fromStdString(folder + "cache/");
    const QStringList usable = player::UsableCacheNotes(lines, cache);
    Check(usable.isEmpty() || usable == lines);
    for (const QString &name : usable)
        Check(name == QStringLiteral("NoteA.jpg"));
    return 0;
}
