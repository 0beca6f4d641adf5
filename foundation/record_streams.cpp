#include "foundation/record_streams.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/trace.h"

namespace fs = std::filesystem;
using namespace recio;

// ---------------------------------------------------------------- field helpers

std::string recio::GetShortString(const uint8_t *p, size_t off, int capacity)
{
    const size_t len = std::min<size_t>(p[off], size_t(capacity));
    return std::string(reinterpret_cast<const char *>(p + off + 1), len);
}

void recio::PutShortString(uint8_t *p, size_t off, int capacity, const std::string &s)
{
    const size_t len = std::min(s.size(), size_t(capacity));
    p[off] = uint8_t(len);
    std::memset(p + off + 1, 0, size_t(capacity));
    if (len)
        std::memcpy(p + off + 1, s.data(), len);
}

TMyPoint recio::GetMyPoint(const uint8_t *p, size_t off) { return {GetI32(p, off), GetI32(p, off + 4)}; }

void recio::PutMyPoint(uint8_t *p, size_t off, const TMyPoint &v)
{
    PutI32(p, off, v.X);
    PutI32(p, off + 4, v.Y);
}

TMyRect recio::GetMyRect(const uint8_t *p, size_t off)
{
    return {GetI32(p, off), GetI32(p, off + 4), Get16(p, off + 8), Get16(p, off + 10)};
}

void recio::PutMyRect(uint8_t *p, size_t off, const TMyRect &v)
{
    PutI32(p, off, v.X);
    PutI32(p, off + 4, v.Y);
    Put16(p, off + 8, v.Width);
    Put16(p, off + 10, v.Height);
}

// ---------------------------------------------------------------- records

// Both event-master layouts share offsets 0..17 and differ in the name's capacity.
template <class R>
static void EncodeMaster(const R &r, uint8_t *out)
{
    PutF32(out, 0, r.MediaPos);
    Put8(out, 4, r.Kind);
    Put16(out, 5, r.StrData);
    Put16(out, 7, r.EventID);
    PutF32(out, 9, r.Scale);
    Put16(out, 13, r.VScroll);
    Put16(out, 15, r.HScroll);
    Put8(out, 17, r.TouchIndex);
    PutShortString(out, 18, R::NameCapacity, r.NoteName);
}

template <class R>
static R DecodeMaster(const uint8_t *in)
{
    R r;
    r.MediaPos = GetF32(in, 0);
    r.Kind = TEventKind(Get8(in, 4));
    r.StrData = Get16(in, 5);
    r.EventID = Get16(in, 7);
    r.Scale = GetF32(in, 9);
    r.VScroll = Get16(in, 13);
    r.HScroll = Get16(in, 15);
    r.TouchIndex = Get8(in, 17);
    r.NoteName = GetShortString(in, 18, R::NameCapacity);
    return r;
}

void TEMInfo::Encode(uint8_t *out) const { EncodeMaster(*this, out); }
TEMInfo TEMInfo::Decode(const uint8_t *in) { return DecodeMaster<TEMInfo>(in); }
void TEMInfo432::Encode(uint8_t *out) const { EncodeMaster(*this, out); }
TEMInfo432 TEMInfo432::Decode(const uint8_t *in) { return DecodeMaster<TEMInfo432>(in); }

void TEDInfo::Encode(uint8_t *out) const
{
    Put16(out, 0, EventID);
    PutMyPoint(out, 2, osP);
    PutMyPoint(out, 10, oeP);
    PutMyPoint(out, 18, msP);
    PutMyPoint(out, 26, meP);
    PutMyRect(out, 34, OriginRF);
    PutMyRect(out, 46, BoundRF);
    Put32(out, 58, PenColor);
    PutI16(out, 62, PenWidth);
    PutF32(out, 64, Angle);
    PutBool(out, 68, Deleted);
    Put8(out, 69, Transparent);
    Put16(out, 70, NoteWidth);
    Put16(out, 72, NoteHeight);
    PutBool(out, 74, isTablet);
}

TEDInfo TEDInfo::Decode(const uint8_t *in)
{
    TEDInfo r;
    r.EventID = Get16(in, 0);
    r.osP = GetMyPoint(in, 2);
    r.oeP = GetMyPoint(in, 10);
    r.msP = GetMyPoint(in, 18);
    r.meP = GetMyPoint(in, 26);
    r.OriginRF = GetMyRect(in, 34);
    r.BoundRF = GetMyRect(in, 46);
    r.PenColor = Get32(in, 58);
    r.PenWidth = GetI16(in, 62);
    r.Angle = GetF32(in, 64);
    r.Deleted = GetBool(in, 68);
    r.Transparent = Get8(in, 69);
    r.NoteWidth = Get16(in, 70);
    r.NoteHeight = Get16(in, 72);
    r.isTablet = GetBool(in, 74);
    return r;
}

void TFreePenInfo::Encode(uint8_t *out) const
{
    Put16(out, 0, EventID);
    PutF32(out, 2, MediaPos);
    Put8(out, 6, MouseAction);
    PutF32(out, 7, Press);
    PutMyPoint(out, 11, oP);
    PutMyPoint(out, 19, mP);
}

TFreePenInfo TFreePenInfo::Decode(const uint8_t *in)
{
    TFreePenInfo r;
    r.EventID = Get16(in, 0);
    r.MediaPos = GetF32(in, 2);
    r.MouseAction = TMouseBtn(Get8(in, 6));
    r.Press = GetF32(in, 7);
    r.oP = GetMyPoint(in, 11);
    r.mP = GetMyPoint(in, 19);
    return r;
}

void TModifyEventInfo::Encode(uint8_t *out) const
{
    PutF32(out, 0, MediaPos);
    Put16(out, 4, DetailID);
    Put8(out, 6, Kind);
    PutMyRect(out, 7, BoundRF);
    PutMyPoint(out, 19, msP);
    PutMyPoint(out, 27, meP);
    Put16(out, 35, StrData);
    PutF32(out, 37, Angle);
    Put8(out, 41, TouchIndex);
}

TModifyEventInfo TModifyEventInfo::Decode(const uint8_t *in)
{
    TModifyEventInfo r;
    r.MediaPos = GetF32(in, 0);
    r.DetailID = Get16(in, 4);
    r.Kind = TEventKind(Get8(in, 6));
    r.BoundRF = GetMyRect(in, 7);
    r.msP = GetMyPoint(in, 19);
    r.meP = GetMyPoint(in, 27);
    r.StrData = Get16(in, 35);
    r.Angle = GetF32(in, 37);
    r.TouchIndex = Get8(in, 41);
    return r;
}

void TErasePointsInfo::Encode(uint8_t *out) const
{
    Put16(out, 0, EventID);
    Put8(out, 2, MouseAction);
    PutF32(out, 3, MediaPos);
    PutMyPoint(out, 7, oP);
}

TErasePointsInfo TErasePointsInfo::Decode(const uint8_t *in)
{
    TErasePointsInfo r;
    r.EventID = Get16(in, 0);
    r.MouseAction = TMouseBtn(Get8(in, 2));
    r.MediaPos = GetF32(in, 3);
    r.oP = GetMyPoint(in, 7);
    return r;
}

void TEDSubInfo::Encode(uint8_t *out) const
{
    Put16(out, 0, EventID);
    Put16(out, 2, EraseID);
    PutMyRect(out, 4, BoundRF);
    PutF32(out, 16, Angle);
    Put16(out, 20, Size);
}

TEDSubInfo TEDSubInfo::Decode(const uint8_t *in)
{
    TEDSubInfo r;
    r.EventID = Get16(in, 0);
    r.EraseID = Get16(in, 2);
    r.BoundRF = GetMyRect(in, 4);
    r.Angle = GetF32(in, 16);
    r.Size = Get16(in, 20);
    return r;
}

// ---------------------------------------------------------------- stream

TRecordStream::TRecordStream(int recSize) : recSize_(recSize > 0 ? recSize : 1) {}

int TRecordStream::RecCount() const { return int(int64_t(data_.size()) / recSize_); }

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
    if (pos_ >= recSize_)
        pos_ -= recSize_;
    ReadRec();
}

void TRecordStream::SetCurrRec(int RecNo)
{
    if (RecNo <= 0)
        return;
    pos_ = int64_t(RecNo - 1) * recSize_;
}

void TRecordStream::EventClear()
{
    data_.clear();
    data_.shrink_to_fit();
    pos_ = 0;
    EventID = 0;
    GroupID = 0;
    BackUpEventID = 0;
}

void TRecordStream::AppendRec(const uint8_t *rec)
{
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
    if (!fs::is_regular_file(FileName, ec))
        return false;
    const auto size = fs::file_size(FileName, ec);
    if (ec || size > uint64_t(MaxRecordFileSize))
        return false;
    std::ifstream in(FileName, std::ios::binary);
    if (!in)
        return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (size && !in.read(reinterpret_cast<char *>(bytes.data()), std::streamsize(size)))
        return false;
    data_ = std::move(bytes);
    GoFirst();
    return true;
}

bool TRecordStream::SaveRecToFile(const std::string &FileName) const
{
    const std::string tmp = FileName + ".tmp";
    std::error_code ec;
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        if (!data_.empty())
            out.write(reinterpret_cast<const char *>(data_.data()), std::streamsize(data_.size()));
        out.flush();
        if (!out) {
            out.close();
            fs::remove(tmp, ec);
            return false;
        }
    }
    fs::rename(tmp, FileName, ec);
    if (ec) {
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

#define SCRIVO_SAVE_REC(Storage, Record)                  \
    void Storage::SaveRec(const Record &rec)              \
    {                                                     \
        std::array<uint8_t, Record::RecordSize> b{};      \
        rec.Encode(b.data());                             \
        AppendRec(b.data());                              \
    }
SCRIVO_SAVE_REC(TEMStorage, TEMInfo)
SCRIVO_SAVE_REC(TEMStorage432, TEMInfo432)
SCRIVO_SAVE_REC(TEDStorage, TEDInfo)
SCRIVO_SAVE_REC(TFreePenStorage, TFreePenInfo)
SCRIVO_SAVE_REC(TModifyEventStorage, TModifyEventInfo)
SCRIVO_SAVE_REC(TErasePointsStorage, TErasePointsInfo)
SCRIVO_SAVE_REC(TEDSubStorage, TEDSubInfo)
#undef SCRIVO_SAVE_REC

// ---------------------------------------------------------------- model

TEventKind SanitizeEventKind(uint8_t v) { return v < EventKindCount ? TEventKind(v) : ekNone; }
TMouseBtn SanitizeMouseBtn(uint8_t v) { return v <= mobUp ? TMouseBtn(v) : mobNone; }

TEMInfo ToRecord(const TEventMaster &EM)
{
    TEMInfo r;
    r.MediaPos = EM.MediaPos;
    r.Kind = EM.Kind;
    r.StrData = EM.StrData;
    r.EventID = EM.EventID;
    r.Scale = EM.Scale;
    r.VScroll = EM.VScroll;
    r.HScroll = EM.HScroll;
    r.TouchIndex = EM.TouchIndex;
    r.NoteName = EM.NoteName.substr(0, TEMInfo::NameCapacity);
    return r;
}

template <class R>
static TEventMaster MasterFrom(const R &r)
{
    TEventMaster m;
    m.MediaPos = r.MediaPos;
    m.Kind = SanitizeEventKind(r.Kind);
    m.StrData = r.StrData;
    m.EventID = r.EventID;
    m.Scale = r.Scale;
    m.VScroll = r.VScroll;
    m.HScroll = r.HScroll;
    m.TouchIndex = r.TouchIndex;
    m.NoteName = r.NoteName.substr(0, size_t(NoteNameCapacity));
    return m;
}

TEventMaster ToMaster(const TEMInfo &R) { return MasterFrom(R); }
TEventMaster ToMaster(const TEMInfo432 &R) { return MasterFrom(R); }

TEDInfo ToRecord(const TEventDetail &ED)
{
    TEDInfo r;
    r.EventID = ED.EventID;
    r.osP = ED.osP;
    r.oeP = ED.oeP;
    r.msP = ED.msP;
    r.meP = ED.meP;
    r.OriginRF = ED.OriginRF;
    r.BoundRF = ED.BoundRF;
    r.PenColor = ED.PenColor;
    r.PenWidth = ED.PenWidth;
    r.Angle = ED.Angle;
    r.Deleted = ED.Deleted;
    r.Transparent = ED.Transparent;
    r.NoteWidth = ED.NoteWidth;
    r.NoteHeight = ED.NoteHeight;
    r.isTablet = ED.isTablet;
    return r;
}

TEventDetail ToDetail(const TEDInfo &R)
{
    TEventDetail d;
    d.EventID = R.EventID;
    d.osP = R.osP;
    d.oeP = R.oeP;
    d.msP = R.msP;
    d.meP = R.meP;
    d.OriginRF = R.OriginRF;
    d.BoundRF = R.BoundRF;
    d.PenColor = R.PenColor;
    d.PenWidth = R.PenWidth;
    d.Angle = R.Angle;
    d.Deleted = R.Deleted;
    d.Transparent = R.Transparent;
    d.NoteWidth = R.NoteWidth;
    d.NoteHeight = R.NoteHeight;
    d.isTablet = R.isTablet;
    return d;
}

TFreePenInfo ToRecord(const TFreePenPoints &P)
{
    TFreePenInfo r;
    r.EventID = P.EventID;
    r.MediaPos = P.MediaPos;
    r.MouseAction = P.MouseAction;
    r.Press = P.Press;
    r.oP = P.oP;
    r.mP = P.mP;
    return r;
}

TFreePenPoints ToFreePenPoints(const TFreePenInfo &R)
{
    TFreePenPoints p;
    p.EventID = R.EventID;
    p.MediaPos = R.MediaPos;
    p.MouseAction = SanitizeMouseBtn(R.MouseAction);
    p.Press = R.Press;
    p.oP = R.oP;
    p.mP = R.mP;
    return p;
}

TModifyEventInfo ToRecord(const TModifyEvent &ME)
{
    TModifyEventInfo r;
    r.MediaPos = ME.MediaPos;
    r.DetailID = ME.DetailID;
    r.Kind = ME.Kind;
    r.BoundRF = ME.BoundRF;
    r.msP = ME.msP;
    r.meP = ME.meP;
    r.StrData = ME.StrData;
    r.Angle = ME.Angle;
    r.TouchIndex = ME.TouchIndex;
    return r;
}

TModifyEvent ToModifyEvent(const TModifyEventInfo &R)
{
    TModifyEvent m;
    m.DetailID = R.DetailID;
    m.MediaPos = R.MediaPos;
    m.Kind = SanitizeEventKind(R.Kind);
    m.BoundRF = R.BoundRF;
    m.msP = R.msP;
    m.meP = R.meP;
    m.StrData = R.StrData;
    m.Angle = R.Angle;
    m.TouchIndex = R.TouchIndex;
    return m;
}

TErasePointsInfo ToRecord(const TErasePoints &P)
{
    TErasePointsInfo r;
    r.EventID = P.EventID;
    r.MouseAction = P.MouseAction;
    r.MediaPos = P.MediaPos;
    r.oP = P.oP;
    return r;
}

TErasePoints ToErasePoints(const TErasePointsInfo &R)
{
    TErasePoints p;
    p.EventID = R.EventID;
    p.MouseAction = SanitizeMouseBtn(R.MouseAction);
    p.MediaPos = R.MediaPos;
    p.oP = R.oP;
    return p;
}

TEDSubInfo ToRecord(const TEventDetailSub &Sub)
{
    TEDSubInfo r;
    r.EventID = Sub.EventID;
    r.EraseID = Sub.EraseID;
    r.BoundRF = Sub.BoundRF;
    r.Angle = Sub.Angle;
    r.Size = Sub.Size;
    return r;
}

TEventDetailSub ToDetailSub(const TEDSubInfo &R)
{
    TEventDetailSub s;
    s.EventID = R.EventID;
    s.EraseID = R.EraseID;
    s.BoundRF = R.BoundRF;
    s.Angle = R.Angle;
    s.Size = R.Size;
    return s;
}

// ---------------------------------------------------------------- slot files

std::string RecordFileName(TRecordKind kind, int slot)
{
    static const char *const prefixes[RecordKindCount] = {"EM_", "ED_", "FreePts_",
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
    Storage s;
    for (const auto *obj : list)
        s.SaveRec(ToRecord(*obj));
    return s.SaveRecToFile(path);
}

bool WriteSlotRecordFile(TRecordKind kind, const std::string &folder, int slot)
{
    if (slot < 0 || slot >= SlotCount)
        return false;
    if (EMList[slot].IsEmpty())
        return true;
    const std::string path = JoinPath(folder, RecordFileName(kind, slot));
    switch (kind) {
    case TRecordKind::EM:
        return WriteList<TEMStorage>(EMList[slot], path);
    case TRecordKind::ED:
        return WriteList<TEDStorage>(EDList[slot], path);
    case TRecordKind::FreePts:
        return WriteList<TFreePenStorage>(FreePtsList[slot], path);
    case TRecordKind::ModifyEvent:
        return WriteList<TModifyEventStorage>(ModifyEventList[slot], path);
    case TRecordKind::ErasePts:
        return WriteList<TErasePointsStorage>(ErasePtsList[slot], path);
    case TRecordKind::EDSub:
        return WriteList<TEDSubStorage>(EDSubList[slot], path);
    }
    return false;
}

bool WriteSlotFiles(const std::string &folder, int slot)
{
    for (int k = 0; k < RecordKindCount; ++k)
        if (!WriteSlotRecordFile(TRecordKind(k), folder, slot))
            return false;
    return true;
}

namespace {

enum class TLoad { Missing, Loaded, Failed };

TLoad LoadStream(TRecordStream &s, const std::string &path)
{
    std::error_code ec;
    if (fs::symlink_status(path, ec).type() == fs::file_type::not_found)
        return TLoad::Missing;
    if (s.LoadRecFromFile(path))
        return TLoad::Loaded;
    scrivo::Trace(("record file not readable: " + path).c_str());
    return TLoad::Failed;
}

// Loads the file and makes one object per record, in file order: GoFirst,
// then RecCount times `add` and GoNext. `add` returns false to stop.
template <class Storage, class Add>
bool ReadRecords(const std::string &path, Add add)
{
    Storage s;
    switch (LoadStream(s, path)) {
    case TLoad::Missing:
        return true;
    case TLoad::Failed:
        return false;
    case TLoad::Loaded:
        break;
    }
    s.GoFirst();
    const int n = s.RecCount();
    for (int i = 0; i < n; ++i) {
        if (!add(s))
            return false;
        s.GoNext();
    }
    return true;
}

// Masters take the slot of their file and stop when the slot is full.
template <class Storage>
bool ReadMasters(const std::string &path, int slot)
{
    return ReadRecords<Storage>(path, [slot](Storage &s) {
        if (!SlotHasRoom(slot))
            return false;
        auto *m = new TEventMaster(ToMaster(s.EMInfo));
        m->TouchIndex = uint8_t(slot);
        EMList[slot].Add(m);
        return true;
    });
}

} // namespace

bool ReadSlotRecordFile(TRecordKind kind, const std::string &folder, int slot, bool masters432)
{
    if (slot < 0 || slot >= SlotCount)
        return false;
    const std::string path = JoinPath(folder, RecordFileName(kind, slot));
    switch (kind) {
    case TRecordKind::EM:
        return masters432 ? ReadMasters<TEMStorage432>(path, slot) : ReadMasters<TEMStorage>(path, slot);
    case TRecordKind::ED:
        return ReadRecords<TEDStorage>(path, [slot](TEDStorage &s) {
            if (EDList[slot].Count() >= MaxEventsPerSlot)
                return false;
            EDList[slot].Add(new TEventDetail(ToDetail(s.EDInfo)));
            return true;
        });
    case TRecordKind::FreePts:
        return ReadRecords<TFreePenStorage>(path, [slot](TFreePenStorage &s) {
            FreePtsList[slot].Add(new TFreePenPoints(ToFreePenPoints(s.FreePenInfo)));
            return true;
        });
    case TRecordKind::ModifyEvent:
        return ReadRecords<TModifyEventStorage>(path, [slot](TModifyEventStorage &s) {
            if (s.ModifyEventInfo.TouchIndex < SlotCount)
                ModifyEventList[slot].Add(new TModifyEvent(ToModifyEvent(s.ModifyEventInfo)));
            return true;
        });
    case TRecordKind::ErasePts:
        return ReadRecords<TErasePointsStorage>(path, [slot](TErasePointsStorage &s) {
            ErasePtsList[slot].Add(new TErasePoints(ToErasePoints(s.ErasePointsInfo)));
            return true;
        });
    case TRecordKind::EDSub:
        return ReadRecords<TEDSubStorage>(path, [slot](TEDSubStorage &s) {
            EDSubList[slot].Add(new TEventDetailSub(ToDetailSub(s.EDSubInfo)));
            return true;
        });
    }
    return false;
}

bool ReadSlotFiles(const std::string &folder, int slot, bool masters432)
{
    bool ok = true;
    for (int k = 0; k < RecordKindCount; ++k)
        ok = ReadSlotRecordFile(TRecordKind(k), folder, slot, masters432) && ok;
    return ok;
}
