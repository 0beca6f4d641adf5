// fuzz-sources: foundation/record_streams.cpp foundation/record_fields.cpp foundation/event43.cpp platform/trace.cpp
// fuzz-pkgs: Qt6Core
// Loads arbitrary bytes into every record stream, navigates with steps taken
// from the data, turns each record into model objects and back, and reads the
// bytes as a slot's six record files.
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/event43.h"
#include "foundation/old_records.h"
#include "foundation/record_streams.h"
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

// Encoding a decoded record is stable: a second decode and encode gives the same bytes.
template <class R>
void CheckStable(const R &r)
{
    const std::vector<uint8_t> once = Encoded(r);
    Check(Encoded(recio::DecodeRecord<R>(once.data())) == once);
}

// Record -> model object -> record -> object gives the same bytes from the second step on.
template <class R, class ToObject>
void CheckModelTrip(const R &r, ToObject toObject)
{
    CheckStable(r);
    const auto second = ToRecord(toObject(r));
    Check(Encoded(ToRecord(toObject(second))) == Encoded(second));
}

template <class Storage, class Visit>
void Exercise(const uint8_t *data, size_t size, Visit visit)
{
    Storage s;
    s.LoadFromBuffer(data, size);
    Cursor c{data, size};
    for (int step = 0; step < 48 && c.at < size; ++step) {
        switch (c.Byte() % 6) {
        case 0: s.GoFirst(); break;
        case 1: s.GoNext(); break;
        case 2: s.GoPrev(); break;
        case 3: s.GoLast(); break;
        case 4: s.SetCurrRec(c.Int()); break;
        case 5:
            s.EventClear();
            s.LoadFromBuffer(data, size);
            break;
        }
        Check(s.GetPosition() >= 0);
        Check(s.CurrRec() >= 1);
        visit(s);
    }
    s.GoFirst();
    const int n = s.RecCount();
    Check(int64_t(n) * s.RecSize() <= int64_t(size));
    for (int i = 0; i < n; ++i) {
        visit(s);
        s.GoNext();
    }
    Check(n == 0 || s.CurrRec() == n);
}

// A fresh private folder per input, on tmpfs when there is one (renames over
// files on disk are flushed and slow); removed again after the input.
std::string MakeFolder()
{
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
        ? std::filesystem::path("/dev/shm")
        : std::filesystem::temp_directory_path();
    std::string templ = (base / "record_fuzz_XXXXXX").string();
    Check(mkdtemp(templ.data()) != nullptr);
    return templ;
}

// Byte `at` of every whole record of `size` bytes in data.
std::vector<uint8_t> SlotBytes(const std::vector<uint8_t> &data, size_t size, size_t at)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i + size <= data.size(); i += size)
        out.push_back(data[i + at]);
    return out;
}

// The same bytes as all six files of slot 1, read into the lists and written
// back. The stored slot bytes of masters and snapshots come back unchanged,
// whatever they are, and looking objects up by them stays in bounds.
void ExerciseSlotFiles(const uint8_t *data, size_t size)
{
    const std::string folder = MakeFolder();
    TEMStorage raw;
    raw.LoadFromBuffer(data, size);
    for (int k = 0; k < RecordKindCount; ++k)
        Check(raw.SaveRecToFile(folder + "/" + RecordFileName(TRecordKind(k), 1)));
    ClearSlotLists();
    const bool masters432 = size % 2 == 1;
    ReadSlotFiles(folder, 1, masters432);
    const std::vector<uint8_t> input(data, data + size);
    std::vector<uint8_t> masterSlots, snapshotSlots;
    for (const TEventMaster *m : EMList[1]) {
        Check(m->Kind < EventKindCount && m->NoteName.size() <= 21);
        masterSlots.push_back(m->TouchIndex);
    }
    for (const TModifyEvent *m : ModifyEventList[1])
        snapshotSlots.push_back(m->TouchIndex);
    Check(masterSlots == SlotBytes(input, masters432 ? TEMInfo432::RecordSize : TEMInfo::RecordSize, 17));
    Check(snapshotSlots == SlotBytes(input, TModifyEventInfo::RecordSize, 41));
    for (TEventMaster *m : EMList[1]) {
        FindEventDetail(m);
        AddToSelection(640, 480, m);
    }
    TPoint topLeft, bottomRight;
    GetSelectionBounds(640, 480, topLeft, bottomRight);
    for (const TModifyEvent *m : ModifyEventList[1])
        FindModifiedDetail(m);
    for (const TEventDetailSub *sub : EDSubList[1])
        FindErasedDetail(sub);
    Check(WriteSlotFiles(folder, 1));
    if (!EMList[1].IsEmpty()) {
        TEMStorage em;
        TModifyEventStorage me;
        Check(em.LoadRecFromFile(folder + "/" + RecordFileName(TRecordKind::EM, 1)));
        Check(me.LoadRecFromFile(folder + "/" + RecordFileName(TRecordKind::ModifyEvent, 1)));
        Check(SlotBytes(em.Bytes(), TEMInfo::RecordSize, 17) == masterSlots);
        Check(SlotBytes(me.Bytes(), TModifyEventInfo::RecordSize, 41) == snapshotSlots);
    }
    ClearSlotLists();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Exercise<TEMStorage>(data, size,
                         [](TEMStorage &s) { CheckModelTrip(s.EMInfo, [](const auto &r) { return ToMaster(r); }); });
    Exercise<TEMStorage432>(data, size, [](TEMStorage432 &s) {
        CheckStable(s.EMInfo);
        const TEventMaster m = ToMaster(s.EMInfo);
        Check(m.NoteName.size() <= 17);
        CheckModelTrip(ToRecord(m), [](const auto &r) { return ToMaster(r); });
    });
    Exercise<TEDStorage>(data, size,
                         [](TEDStorage &s) { CheckModelTrip(s.EDInfo, [](const auto &r) { return ToDetail(r); }); });
    Exercise<TFreePenStorage>(data, size, [](TFreePenStorage &s) {
        CheckModelTrip(s.FreePenInfo, [](const auto &r) { return ToFreePenPoints(r); });
    });
    Exercise<TModifyEventStorage>(data, size, [](TModifyEventStorage &s) {
        CheckModelTrip(s.ModifyEventInfo, [](const auto &r) { return ToModifyEvent(r); });
    });
    Exercise<TErasePointsStorage>(data, size, [](TErasePointsStorage &s) {
        CheckModelTrip(s.ErasePointsInfo, [](const auto &r) { return ToErasePoints(r); });
    });
    Exercise<TEDSubStorage>(data, size, [](TEDSubStorage &s) {
        CheckModelTrip(s.EDSubInfo, [](const auto &r) { return ToDetailSub(r); });
    });
    Exercise<TDrawStorage>(data, size, [](TDrawStorage &s) { CheckStable(s.DrawInfo); });
    Exercise<TPtsStorage>(data, size, [](TPtsStorage &s) {
        CheckStable(s.PtsInfo);
        uint8_t ext[10];
        DoubleToExtended(s.PtsInfo.Press, ext);
        const double back = ExtendedToDouble(ext);
        Check(back == s.PtsInfo.Press || (back != back && s.PtsInfo.Press != s.PtsInfo.Press));
    });
    if (size <= 1024)
        ExerciseSlotFiles(data, size);
    return 0;
}
