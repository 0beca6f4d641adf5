/*
 * Moves the recording model between the per-slot object lists and their record files. On writing,
 * ToRecord copies each object into a record, a storage stream collects the bytes in memory, and
 * SaveRecToFile puts them on disk. On reading, the file is loaded whole, the stream steps through
 * its records, and ObjectFrom turns each into a new object with its enumerations checked. The
 * lists are shared globals and reading appends to them, so what they already hold stays in front.
 */
#include "foundation/record_streams.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/trace.h"

namespace fs = std::filesystem;

// ---------------------------------------------------------------- stream

TRecordStream::TRecordStream(int recSize) : recSize_(recSize > 0 ? recSize : 1) {}

// Counts whole records only: 100 bytes of 40-byte records give 2, and the 20 left over are
// ignored.
int TRecordStream::RecCount() const { return int(int64_t(data_.size()) / recSize_); }

// Counted from 1. After an append the position is the end of the data, so this is then RecCount()
// + 1.
int TRecordStream::CurrRec() const { return int(pos_ / recSize_ + 1); }

void TRecordStream::ReadRec()
{
    // Every record of the family fits the small buffer; larger ones use the heap.
    std::array<uint8_t, 1024> small{};
    std::vector<uint8_t> large;
    uint8_t *buf = small.data();
    if (size_t(recSize_) > small.size()) {
        large.assign(size_t(recSize_), 0);
        buf = large.data();
    }
    const int64_t size = int64_t(data_.size());
    // The buffer starts zeroed and only the bytes that exist are copied. With 100 bytes, position
    // 80 and 40-byte records, 20 bytes are copied and 20 stay zero; a position past the end
    // decodes an all-zero record.
    if (pos_ < size) {
        const int64_t n = std::min<int64_t>(recSize_, size - pos_);
        std::memcpy(buf, data_.data() + pos_, size_t(n));
    }
    DecodeHeld(buf);
}

void TRecordStream::GoFirst()
{
    pos_ = 0;
    ReadRec();
}

void TRecordStream::GoLast()
{
    const int n = RecCount();
    // A partial record at the end is passed over: 100 bytes of 40-byte records give position 40.
    pos_ = n > 0 ? int64_t(n - 1) * recSize_ : 0;
    ReadRec();
}

void TRecordStream::GoNext()
{
    if (CurrRec() < RecCount())
        pos_ += recSize_;
    ReadRec();
}

void TRecordStream::GoPrev()
{
    // After an append this steps from the end of the data back onto the record just added.
    if (pos_ >= recSize_)
        pos_ -= recSize_;
    ReadRec();
}

void TRecordStream::SetCurrRec(int RecNo)
{
    if (RecNo <= 0)
        return;
    // Widened before multiplying so that large numbers do not overflow int. There is no upper
    // limit; a later read past the end gives zeros.
    pos_ = int64_t(RecNo - 1) * recSize_;
}

void TRecordStream::EventClear()
{
    // clear() alone keeps the capacity, so the memory is given back by a separate request. The
    // held record and DeletedList are not touched.
    data_.clear();
    data_.shrink_to_fit();
    pos_ = 0;
    EventID = 0;
    GroupID = 0;
    BackUpEventID = 0;
}

void TRecordStream::AppendRec(const uint8_t *rec)
{
    // Goes to the end wherever the position was. The source must not lie inside data_, since a
    // vector cannot insert a range of its own elements.
    data_.insert(data_.end(), rec, rec + recSize_);
    pos_ = int64_t(data_.size());
}

void TRecordStream::LoadFromBuffer(const uint8_t *data, size_t size)
{
    if (data && size)
        data_.assign(data, data + size);
    else
        data_.clear();
    GoFirst();
}

bool TRecordStream::LoadRecFromFile(const std::string &FileName)
{
    std::error_code ec;
    // Directories and devices are refused here. The error_code forms report failures without
    // throwing.
    if (!fs::is_regular_file(FileName, ec))
        return false;
    const auto size = fs::file_size(FileName, ec);
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (ec || size > uint64_t(MaxRecordFileSize))
        return false;
    std::ifstream in(FileName, std::ios::binary);
    if (!in)
        return false;
    // Read into a local buffer and moved into data_ only when complete, which is what keeps the
    // old content after a failure.
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // A file that has become shorter since its size was taken sets the fail state and gives false;
    // an empty file skips the read and loads as zero records.
    if (size && !in.read(reinterpret_cast<char *>(bytes.data()), std::streamsize(size)))
        return false;
    data_ = std::move(bytes);
    GoFirst();
    return true;
}

bool TRecordStream::SaveRecToFile(const std::string &FileName) const
{
    // Placed beside the target so that the rename stays within one file system.
    const std::string tmp = FileName + ".tmp";
    std::error_code ec;
    {
        // The inner block closes the stream before the rename.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        if (!data_.empty())
            out.write(reinterpret_cast<const char *>(data_.data()), std::streamsize(data_.size()));
        // Brings write errors still hidden in the buffer to light before the old file is replaced.
        out.flush();
        if (!out) {
            out.close();
            fs::remove(tmp, ec);
            return false;
        }
    }
    fs::rename(tmp, FileName, ec);
    if (ec) {
        // Reusing ec is harmless, as the result is already decided.
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- model

TEventKind SanitizeEventKind(uint8_t v) { return v < EventKindCount ? TEventKind(v) : ekNone; }
TMouseBtn SanitizeMouseBtn(uint8_t v) { return v <= mobUp ? TMouseBtn(v) : mobNone; }

// A model object and its record share member names, so the record's field
// list copies either way.
template <class R, class M>
static R RecordFrom(const M &m)
{
    // Both directions use R's field list, so the model type needs members of the same names, but
    // their order may differ.
    R r;
    recio::CopyFields<R>(r, m);
    return r;
}

template <class M, class R>
static M ObjectFrom(const R &r)
{
    M m;
    recio::CopyFields<R>(m, r);
    // Compiled in only for types that have the member. The copy above may have brought in a value
    // outside the enumeration, so it is corrected before the object is handed out.
    if constexpr (requires { m.Kind; })
        m.Kind = SanitizeEventKind(m.Kind);
    if constexpr (requires { m.MouseAction; })
        m.MouseAction = SanitizeMouseBtn(m.MouseAction);
    return m;
}

TEMInfo ToRecord(const TEventMaster &EM) { return RecordFrom<TEMInfo>(EM); }
TEDInfo ToRecord(const TEventDetail &ED) { return RecordFrom<TEDInfo>(ED); }
TFreePenInfo ToRecord(const TFreePenPoints &P) { return RecordFrom<TFreePenInfo>(P); }
TModifyEventInfo ToRecord(const TModifyEvent &ME) { return RecordFrom<TModifyEventInfo>(ME); }
TErasePointsInfo ToRecord(const TErasePoints &P) { return RecordFrom<TErasePointsInfo>(P); }
TEDSubInfo ToRecord(const TEventDetailSub &Sub) { return RecordFrom<TEDSubInfo>(Sub); }

TEventMaster ToMaster(const TEMInfo &R) { return ObjectFrom<TEventMaster>(R); }
// Both layouts end in the same model type, and ToRecord makes only TEMInfo from it, so masters
// read as 36-byte records are saved as 40-byte ones.
TEventMaster ToMaster(const TEMInfo432 &R) { return ObjectFrom<TEventMaster>(R); }
TEventDetail ToDetail(const TEDInfo &R) { return ObjectFrom<TEventDetail>(R); }
TFreePenPoints ToFreePenPoints(const TFreePenInfo &R) { return ObjectFrom<TFreePenPoints>(R); }
TModifyEvent ToModifyEvent(const TModifyEventInfo &R) { return ObjectFrom<TModifyEvent>(R); }
TErasePoints ToErasePoints(const TErasePointsInfo &R) { return ObjectFrom<TErasePoints>(R); }
TEventDetailSub ToDetailSub(const TEDSubInfo &R) { return ObjectFrom<TEventDetailSub>(R); }

// ---------------------------------------------------------------- slot files

std::string RecordFileName(TRecordKind kind, int slot)
{
    // Indexed by the kind, so the order must follow TRecordKind: ErasePts is 4, which with slot 3
    // gives "ErasePts_3.dat".
    static const char *const prefixes[RecordKindCount] = {"EM_",          "ED_",       "FreePts_",
                                                          "ModifyEvent_", "ErasePts_", "EDSub_"};
    return std::string(prefixes[int(kind)]) + std::to_string(slot) + ".dat";
}

static std::string JoinPath(const std::string &folder, const std::string &name)
{
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

template <class Storage, class List>
static bool WriteList(const List &list, const std::string &path)
{
    // The whole list is encoded in memory before the disk is touched. The ToRecord overload must
    // yield the record type of Storage.
    Storage s;
    for (const auto *obj : list)
        s.SaveRec(ToRecord(*obj));
    return s.SaveRecToFile(path);
}

bool WriteSlotRecordFile(TRecordKind kind, const std::string &folder, int slot)
{
    // Must come before the lists are indexed by slot.
    if (slot < 0 || slot >= SlotCount)
        return false;
    // Counts as success even when the slot's other lists hold objects, and a file already in the
    // folder stays as it is.
    if (EMList[slot].IsEmpty())
        return true;
    const std::string path = JoinPath(folder, RecordFileName(kind, slot));
    switch (kind) {
    case TRecordKind::EM: return WriteList<TEMStorage>(EMList[slot], path);
    case TRecordKind::ED: return WriteList<TEDStorage>(EDList[slot], path);
    case TRecordKind::FreePts: return WriteList<TFreePenStorage>(FreePtsList[slot], path);
    case TRecordKind::ModifyEvent: return WriteList<TModifyEventStorage>(ModifyEventList[slot], path);
    case TRecordKind::ErasePts: return WriteList<TErasePointsStorage>(ErasePtsList[slot], path);
    case TRecordKind::EDSub: return WriteList<TEDSubStorage>(EDSubList[slot], path);
    }
    return false;
}

bool WriteSlotFiles(const std::string &folder, int slot)
{
    // Relies on the enumerators running from 0 to RecordKindCount - 1. Files written before a
    // failure remain.
    for (int k = 0; k < RecordKindCount; ++k)
        if (!WriteSlotRecordFile(TRecordKind(k), folder, slot))
            return false;
    return true;
}

namespace {

// Missing is kept apart from Failed because an absent file means an empty list, not an error.
enum class TLoad { Missing, Loaded, Failed };

TLoad LoadStream(TRecordStream &s, const std::string &path)
{
    std::error_code ec;
    // Does not follow links, so a link to nowhere is not Missing: it goes on to the load and ends
    // as Failed.
    if (fs::symlink_status(path, ec).type() == fs::file_type::not_found)
        return TLoad::Missing;
    if (s.LoadRecFromFile(path))
        return TLoad::Loaded;
    scrivo::Trace("records", QString::fromStdString("record file not readable: " + path));
    return TLoad::Failed;
}

// Loads the file and appends one object per record to the list, in file
// order: GoFirst, then RecCount times convert, Add and GoNext. Stops with
// false once the list holds `room` objects.
template <class Storage, class T, class Convert>
bool ReadInto(const std::string &path, TObjectList<T> &list, Convert convert, int room = INT_MAX)
{
    Storage s;
    switch (LoadStream(s, path)) {
    case TLoad::Missing: return true;
    case TLoad::Failed: return false;
    case TLoad::Loaded: break;
    }
    s.GoFirst();
    const int n = s.RecCount();
    for (int i = 0; i < n; ++i) {
        // Tested before each add and against the whole list, earlier objects included. With one
        // place left and two records in the file, the first is kept and the result is false; a
        // file that fits exactly gives true.
        if (list.Count() >= room)
            return false;
        // Held() refers to the stream's single record, which GoNext overwrites, so the object is
        // built first.
        list.Add(new T(convert(s.Held())));
        s.GoNext();
    }
    return true;
}

}  // namespace

bool ReadSlotRecordFile(TRecordKind kind, const std::string &folder, int slot, bool masters432)
{
    if (slot < 0 || slot >= SlotCount)
        return false;
    const std::string path = JoinPath(folder, RecordFileName(kind, slot));
    // ToMaster is overloaded and cannot be passed by name alone; the generic lambda picks the
    // overload from the record type.
    auto master = [](const auto &r) { return ToMaster(r); };
    switch (kind) {
    case TRecordKind::EM:
        return masters432 ? ReadInto<TEMStorage432>(path, EMList[slot], master, MaxEventsPerSlot)
                          : ReadInto<TEMStorage>(path, EMList[slot], master, MaxEventsPerSlot);
    case TRecordKind::ED: return ReadInto<TEDStorage>(path, EDList[slot], ToDetail, MaxEventsPerSlot);
    // This kind and the three below pass no room, so INT_MAX applies.
    case TRecordKind::FreePts: return ReadInto<TFreePenStorage>(path, FreePtsList[slot], ToFreePenPoints);
    case TRecordKind::ModifyEvent: return ReadInto<TModifyEventStorage>(path, ModifyEventList[slot], ToModifyEvent);
    case TRecordKind::ErasePts: return ReadInto<TErasePointsStorage>(path, ErasePtsList[slot], ToErasePoints);
    case TRecordKind::EDSub: return ReadInto<TEDSubStorage>(path, EDSubList[slot], ToDetailSub);
    }
    return false;
}

bool ReadSlotFiles(const std::string &folder, int slot, bool masters432)
{
    bool ok = true;
    // The call stands left of && so that it runs even after an earlier file has failed.
    for (int k = 0; k < RecordKindCount; ++k)
        ok = ReadSlotRecordFile(TRecordKind(k), folder, slot, masters432) && ok;
    return ok;
}
