// clang-format off
// fuzz-sources: player/modules/types41.cpp foundation/record_streams.cpp foundation/record_fields.cpp foundation/event43.cpp platform/trace.cpp
// fuzz-pkgs: Qt6Core
// clang-format on
// Loads arbitrary bytes into every record stream of the two earlier lesson
// formats, navigates with steps taken from the data, checks that every held
// record encodes stably, and reads the bytes as a lesson's record files
// (with the users' files for format 4.1.18) into the player's lists.
#include <unistd.h>

#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/legacy_records.h"
#include "player/modules/types41.h"
#include "tests/fuzz/fuzz_cursor.h"

namespace {

void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

template <class R>
std::vector<uint8_t> Encoded(const R &r)
{
    std::vector<uint8_t> b(size_t(R::RecordSize), 0xA5);
    recio::EncodeRecord(r, b.data());
    return b;
}

// A decoded record encodes to bytes that decode and encode to themselves.
template <class R>
void CheckStable(const R &r)
{
    const std::vector<uint8_t> once = Encoded(r);
    Check(Encoded(recio::DecodeRecord<R>(once.data())) == once);
}

// An extended press survives the trip through its 10 bytes (NaN stays NaN).
void CheckPress(double press)
{
    uint8_t ext[10];
    DoubleToExtended(press, ext);
    const double back = ExtendedToDouble(ext);
    Check(back == press || (back != back && press != press));
}

// The records of the short streams end before BGName: nothing is read there.
template <class R>
void CheckShort(const R &r, int shortSize)
{
    Check(r.BGName.empty());
    const std::vector<uint8_t> b = Encoded(r);
    Check(std::all_of(b.begin() + shortSize, b.end(), [](uint8_t v) { return v == 0; }));
}

template <class Storage, class Visit>
void Exercise(const uint8_t *data, size_t size, Visit visit)
{
    Storage s;
    s.LoadFromBuffer(data, size);
    Cursor c{data, size};
    for (int step = 0; step < 48 && c.at < size; ++step) {
        switch (c.Byte() % 5) {
        case 0: s.GoFirst(); break;
        case 1: s.GoNext(); break;
        case 2: s.GoPrev(); break;
        case 3: s.GoLast(); break;
        case 4: s.SetCurrRec(c.Int()); break;
        }
        Check(s.GetPosition() >= 0);
        visit(s);
    }
    s.GoFirst();
    const int n = s.RecCount();
    Check(int64_t(n) * s.RecSize() <= int64_t(size));
    Check(int64_t(size) - int64_t(n) * s.RecSize() < s.RecSize());
    for (int i = 0; i < n; ++i) {
        visit(s);
        s.GoNext();
    }
    Check(n == 0 || s.CurrRec() == n);
}

std::string MakeFolder()
{
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
        ? std::filesystem::path("/dev/shm")
        : std::filesystem::temp_directory_path();
    std::string templ = (base / "legacy_fuzz_XXXXXX").string();
    Check(mkdtemp(templ.data()) != nullptr);
    return templ;
}

void Write(const std::string &path, const uint8_t *data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(data), std::streamsize(size));
    Check(bool(out));
}

// The same bytes as every record file of a lesson (and, when the first byte
// is odd, of the second user), read with both layouts: every list holds size
// div record size objects, the player's marks start false, and the short
// layout never fills a user's lists.
void ExerciseLoader(const uint8_t *data, size_t size)
{
    const std::string folder = MakeFolder();
    const char *bases[] = {"MainEvt", "RecDetail", "RecHeader", "Pts", "RecPts"};
    const bool second = size > 0 && (data[0] & 1) != 0;
    for (const char *b : bases) {
        Write(folder + "/" + b + ".evt", data, size);
        if (second)
            Write(folder + "/" + b + "_User2.evt", data, size);
    }
    const QString dir = QString::fromStdString(folder) + "/";
    for (const auto layout : {player::TRecordLayout41::v41181, player::TRecordLayout41::v411710}) {
        const bool full = layout == player::TRecordLayout41::v41181;
        player::TUsers41 users;
        QString error;
        Check(player::LoadRecordFiles41(dir, layout, users, error));
        for (size_t u = 0; u < users.size(); ++u) {
            const player::TUserLists41 &l = users[u];
            const bool read = u == 0 || (full && u == 2 && second);
            auto count = [&](size_t recordSize) { return read ? size / recordSize : 0; };
            Check(l.DrawObjList.size() == count(full ? 723 : 467));
            Check(l.RecDetailList.size() == count(full ? 729 : 473));
            Check(l.RecHeaderList.size() == count(17));
            Check(l.PointsList.size() == count(51));
            Check(l.RecPointsList.size() == count(56));
            for (const player::TRecDetailObj &d : l.RecDetailList)
                Check(!d.Drawed && !d.DefaultNote && d.ImageName.size() <= 255 && d.BGName.size() <= 255);
            for (const player::TRecPoints &p : l.RecPointsList)
                Check(!p.Drawed);
            for (const player::TDrawObj &o : l.DrawObjList)
                Check(!o.DefaultNote && (full || o.BGName.empty()));
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Exercise<TRecHeaderStorage>(data, size, [](TRecHeaderStorage &s) { CheckStable(s.RecHeaderInfo); });
    Exercise<TRecDetailStorage>(data, size, [](TRecDetailStorage &s) { CheckStable(s.RecDetailInfo); });
    Exercise<TRecPtsStorage>(data, size, [](TRecPtsStorage &s) {
        CheckStable(s.RecPtsInfo);
        CheckPress(s.RecPtsInfo.Press);
    });
    Exercise<TDrawStorage411710>(data, size, [](TDrawStorage411710 &s) {
        CheckStable(s.DrawInfo);
        CheckShort(s.DrawInfo, DrawInfoShortRecordSize);
    });
    Exercise<TRecDetailStorage411710>(data, size, [](TRecDetailStorage411710 &s) {
        CheckStable(s.RecDetailInfo);
        CheckShort(s.RecDetailInfo, TRecDetailInfo::ShortRecordSize);
    });
    if (size <= 2048)
        ExerciseLoader(data, size);
    return 0;
}
