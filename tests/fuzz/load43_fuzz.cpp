// clang-format off
// fuzz-sources: player/modules/load43.cpp player/modules/types43.cpp foundation/record_streams.cpp foundation/record_fields.cpp foundation/event43.cpp platform/trace.cpp platform/codepage.cpp platform/handles.cpp platform/ini_file.cpp platform/file_replace.cpp
// fuzz-pkgs: Qt6Core
// clang-format on
// Reads arbitrary bytes as the members of a 4.3 contents (record files of two
// touches, the picture and note lists, PlayRange.dat) the way the 4.3 module
// loads them, then walks the lists with the module's lookups.
#include <unistd.h>

#include <QString>
#include <QStringList>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "player/modules/load43.h"

namespace {

void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

// The members each input is cut into: a 16-bit length, then that many bytes.
const char *const Members[] = {"EM_0.dat",    "ED_0.dat",  "FreePts_0.dat", "ModifyEvent_0.dat", "ErasePts_0.dat",
                               "EDSub_0.dat", "EM_1.dat",  "ED_1.dat",      "FreePts_1.dat",     "ErasePts_1.dat",
                               "StrData.dat", "Notes.inx", "PlayRange.dat", "CacheNotes.inx"};

// One private folder for the whole run, on tmpfs when there is one; removed at exit.
std::string MakeFolder()
{
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
        ? std::filesystem::path("/dev/shm")
        : std::filesystem::temp_directory_path();
    static std::string templ = (base / "load43_fuzz_XXXXXX").string();
    Check(mkdtemp(templ.data()) != nullptr);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(templ, ignored);
    });
    return templ + "/";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string folder = MakeFolder();
    size_t at = 0;
    for (const char *name : Members) {
        const std::string path = folder + name;
        std::remove(path.c_str());
        if (at + 2 > size)
            continue;
        size_t len = size_t(data[at]) | size_t(data[at + 1]) << 8;
        at += 2;
        len = std::min(len, size - at);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(data + at), std::streamsize(len));
        at += len;
    }

    const QString dir = QString::fromStdString(folder);
    player::TTouches43 touches;
    player::ReadTouchFiles43(dir, touches);
    for (const player::TTouchLists43 &t : touches) {
        Check(t.EMList43.size() <= 65536 && t.FreePtsList43.size() <= 65536);
        for (const player::TEventMaster &m : t.EMList43) {
            const player::TEventDetail *d = player::FindEventDetail43(touches, m);
            Check(!d || d->EventID == m.EventID);
            Check(player::NoteNameOf43(m).size() <= 21);
        }
        for (const player::TModifyEvent &me : t.ModifyEventList43)
            Check(!player::FindModifiedDetail43(touches, me)
                  || player::FindModifiedDetail43(touches, me)->EventID == me.DetailID);
    }
    QStringList lines;
    if (player::LoadTextLines43(dir + "Notes.inx", lines))
        for (const QString &l : lines)
            Check(!l.contains(QLatin1Char('\n')));
    std::vector<player::TPlayRange> ranges;
    double total = -1;
    player::ReadPlayRanges43(dir, ranges, total);
    Check(ranges.size() <= size_t(player::kMaxPlayRanges));
    Check(!ranges.empty() || total == 0);
    return 0;
}
