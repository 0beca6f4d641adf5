// clang-format off
// fuzz-sources: foundation/bookmark_records.cpp foundation/record_streams.cpp foundation/record_fields.cpp foundation/event43.cpp platform/trace.cpp platform/codepage.cpp platform/handles.cpp
// fuzz-pkgs: Qt6Core
// clang-format on
// Loads arbitrary bytes as a bookmark stream, navigates with steps taken from
// the data, turns every record into a bookmark and back, and reads the bytes
// as a last-position text.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/bookmark_records.h"

namespace {

void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

std::vector<uint8_t> Encoded(const TVCNBookmark &r)
{
    std::vector<uint8_t> b(size_t(TVCNBookmark::RecordSize), 0xA5);
    recio::EncodeRecord(r, b.data());
    return b;
}

void CheckRecord(const TVCNBookmark &r)
{
    Check(r.Name.size() <= 255 && r.MediaPosStr.size() <= 255 && r.NoteName.size() <= 255);
    // Stored bytes come back unchanged through a bookmark, whatever they are.
    TVCNBookmark back = ToRecord(ToBookmark(r));
    Check(back.NoteIndex == 0 && back.Name == r.Name && back.NoteName == r.NoteName
          && back.MediaPosStr == r.MediaPosStr);
    Check(std::memcmp(&back.MediaPos, &r.MediaPos, sizeof(double)) == 0);
    back.NoteIndex = r.NoteIndex;
    const std::vector<uint8_t> once = Encoded(back);
    Check(Encoded(recio::DecodeRecord<TVCNBookmark>(once.data())) == once);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TBookmarkStorage s;
    s.LoadFromBuffer(data, size);
    for (size_t i = 0; i < size && i < 48; ++i) {
        switch (data[i] % 5) {
        case 0: s.GoFirst(); break;
        case 1: s.GoNext(); break;
        case 2: s.GoPrev(); break;
        case 3: s.GoLast(); break;
        case 4: s.SetCurrRec(int(int8_t(data[i]))); break;
        }
        Check(s.GetPosition() >= 0);
        CheckRecord(s.BookmarkInfo);
    }
    s.GoFirst();
    const int n = s.RecCount();
    Check(size_t(n) * 780 <= size && size - size_t(n) * 780 < 780);
    TBookmarkStorage out;
    for (int i = 0; i < n; ++i) {
        CheckRecord(s.BookmarkInfo);
        out.SaveRec(ToRecord(ToBookmark(s.BookmarkInfo)));
        s.GoNext();
    }
    Check(out.RecCount() == n);

    const double v = ParseViewTime(std::string(reinterpret_cast<const char *>(data), size));
    Check(std::isfinite(v));
    return 0;
}
