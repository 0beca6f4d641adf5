#pragma once
// Record files of the recording model: bare arrays of fixed-size little-endian
// records (no header; count = size div record size), one file per kind and
// slot, and the memory streams that write and read them.
// Standard C++ apart from the trace line (QtCore): also built into the fuzz target.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/event43.h"
#include "foundation/record_fields.h"

// ---------------------------------------------------------------- records
// Each record lists its fields once (see record_fields.h); the lists drive
// encoding, decoding and the copies to and from the model objects.

// Event master: TEMInfo, and TEMInfo432 of the builds 4.3.x.0 to 4.3.x.22,
// which differ only in the capacity of the page name.
template <int NameCap>
struct TEventMasterRecord {
    static constexpr int NameCapacity = NameCap;
    static constexpr int RecordSize = 18 + NameCap + 1;
    float MediaPos = 0;
    TEventKind Kind = ekNone;
    uint16_t StrData = 0;
    uint16_t EventID = 0;
    float Scale = 0;
    uint16_t VScroll = 0;
    uint16_t HScroll = 0;
    uint8_t TouchIndex = 0;
    std::string NoteName;

    template <class V, class... S>
    static constexpr void Fields(V &v, S &...r)
    {
        v(0, r.MediaPos...);
        v(4, r.Kind...);
        v(5, r.StrData...);
        v(7, r.EventID...);
        v(9, r.Scale...);
        v(13, r.VScroll...);
        v(15, r.HScroll...);
        v(17, r.TouchIndex...);
        v(18, recio::ShortString<NameCap>(r.NoteName)...);
    }
    bool operator==(const TEventMasterRecord &) const = default;
};
using TEMInfo = TEventMasterRecord<21>;
using TEMInfo432 = TEventMasterRecord<17>;
static_assert(TEMInfo::RecordSize == 40 && recio::FieldsFill<TEMInfo>());
static_assert(TEMInfo432::RecordSize == 36 && recio::FieldsFill<TEMInfo432>());

struct TEDInfo {
    static constexpr int RecordSize = 75;
    uint16_t EventID = 0;
    TMyPoint osP, oeP, msP, meP;
    TMyRect OriginRF, BoundRF;
    uint32_t PenColor = 0;
    int16_t PenWidth = 0;
    float Angle = 0;
    bool Deleted = false;
    uint8_t Transparent = 0;
    uint16_t NoteWidth = 0;
    uint16_t NoteHeight = 0;
    bool isTablet = false;

    template <class V, class... S>
    static constexpr void Fields(V &v, S &...r)
    {
        v(0, r.EventID...);
        v(2, r.osP...);
        v(10, r.oeP...);
        v(18, r.msP...);
        v(26, r.meP...);
        v(34, r.OriginRF...);
        v(46, r.BoundRF...);
        v(58, r.PenColor...);
        v(62, r.PenWidth...);
        v(64, r.Angle...);
        v(68, r.Deleted...);
        v(69, r.Transparent...);
        v(70, r.NoteWidth...);
        v(72, r.NoteHeight...);
        v(74, r.isTablet...);
    }
    bool operator==(const TEDInfo &) const = default;
};
static_assert(recio::FieldsFill<TEDInfo>());

struct TFreePenInfo {
    static constexpr int RecordSize = 27;
    uint16_t EventID = 0;
    float MediaPos = 0;
    TMouseBtn MouseAction = mobNone;
    float Press = 0;
    TMyPoint oP, mP;

    template <class V, class... S>
    static constexpr void Fields(V &v, S &...r)
    {
        v(0, r.EventID...);
        v(2, r.MediaPos...);
        v(6, r.MouseAction...);
        v(7, r.Press...);
        v(11, r.oP...);
        v(19, r.mP...);
    }
    bool operator==(const TFreePenInfo &) const = default;
};
static_assert(recio::FieldsFill<TFreePenInfo>());

// Field order on disk differs from TModifyEvent: MediaPos comes first.
struct TModifyEventInfo {
    static constexpr int RecordSize = 42;
    float MediaPos = 0;
    uint16_t DetailID = 0;
    TEventKind Kind = ekNone;
    TMyRect BoundRF;
    TMyPoint msP, meP;
    uint16_t StrData = 0;
    float Angle = 0;
    uint8_t TouchIndex = 0;

    template <class V, class... S>
    static constexpr void Fields(V &v, S &...r)
    {
        v(0, r.MediaPos...);
        v(4, r.DetailID...);
        v(6, r.Kind...);
        v(7, r.BoundRF...);
        v(19, r.msP...);
        v(27, r.meP...);
        v(35, r.StrData...);
        v(37, r.Angle...);
        v(41, r.TouchIndex...);
    }
    bool operator==(const TModifyEventInfo &) const = default;
};
static_assert(recio::FieldsFill<TModifyEventInfo>());

struct TErasePointsInfo {
    static constexpr int RecordSize = 15;
    uint16_t EventID = 0;
    TMouseBtn MouseAction = mobNone;
    float MediaPos = 0;
    TMyPoint oP;

    template <class V, class... S>
    static constexpr void Fields(V &v, S &...r)
    {
        v(0, r.EventID...);
        v(2, r.MouseAction...);
        v(3, r.MediaPos...);
        v(7, r.oP...);
    }
    bool operator==(const TErasePointsInfo &) const = default;
};
static_assert(recio::FieldsFill<TErasePointsInfo>());

struct TEDSubInfo {
    static constexpr int RecordSize = 22;
    uint16_t EventID = 0;
    uint16_t EraseID = 0;
    TMyRect BoundRF;
    float Angle = 0;
    uint16_t Size = 0;

    template <class V, class... S>
    static constexpr void Fields(V &v, S &...r)
    {
        v(0, r.EventID...);
        v(2, r.EraseID...);
        v(4, r.BoundRF...);
        v(16, r.Angle...);
        v(20, r.Size...);
    }
    bool operator==(const TEDSubInfo &) const = default;
};
static_assert(recio::FieldsFill<TEDSubInfo>());

// ---------------------------------------------------------------- streams

// Largest record file a stream loads (bigger files are refused).
constexpr int64_t MaxRecordFileSize = int64_t(512) << 20;

// A memory stream of fixed-size records with one held (current) record.
// Reading the held record never moves the position; past the end of the data
// the missing bytes read as zero.
class TRecordStream {
public:
    explicit TRecordStream(int recSize);
    virtual ~TRecordStream() = default;
    TRecordStream(const TRecordStream &) = delete;
    TRecordStream &operator=(const TRecordStream &) = delete;

    int RecSize() const { return recSize_; }
    int RecCount() const;
    void GoFirst();
    // The last whole record (position 0 and a zero record when there is none).
    void GoLast();
    // Forward one record unless at the last; reads the held record either way.
    void GoNext();
    // Back one record unless at the first; reads the held record either way.
    void GoPrev();
    int CurrRec() const;
    // RecNo <= 0 is ignored; otherwise the position becomes (RecNo - 1) * size.
    // The held record is not read.
    void SetCurrRec(int RecNo);
    int64_t GetPosition() const { return pos_; }
    // Empties the stream and zeroes the counters.
    void EventClear();

    // Writes the whole stream to the file through a temporary file and a
    // rename. False when it could not be written (the old file then stays).
    bool SaveRecToFile(const std::string &FileName) const;
    // Replaces the content by the file's, then GoFirst. False (and the stream
    // unchanged) when the file is missing, unreadable or too big.
    bool LoadRecFromFile(const std::string &FileName);
    // Replaces the content by the given bytes, then GoFirst.
    void LoadFromBuffer(const uint8_t *data, size_t size);
    const std::vector<uint8_t> &Bytes() const { return data_; }

    int BackUpEventID = 0;
    int GroupID = 0;
    std::vector<std::string> DeletedList;

protected:
    void AppendRec(const uint8_t *rec);  // RecSize() bytes; position ends after it
    virtual void DecodeHeld(const uint8_t *rec) = 0;

private:
    void ReadRec();

    int EventID = 0;
    const int recSize_;
    std::vector<uint8_t> data_;
    int64_t pos_ = 0;
};

// The stream of one record type; each named stream class below gives the
// held record its own name. S below R's size stores the records of an older
// layout that ends before R's last fields: they read as zero.
template <class R, int S = R::RecordSize>
class TRecordStorage : public TRecordStream {
    static_assert(S > 0 && S <= R::RecordSize);

public:
    TRecordStorage() : TRecordStream(S) {}
    // Appends one record at the end of the stream (the position ends there).
    void SaveRec(const R &rec)
    {
        std::array<uint8_t, R::RecordSize> b{};
        recio::EncodeRecord(rec, b.data());
        AppendRec(b.data());
    }
    const R &Held() const { return held_; }

protected:
    void DecodeHeld(const uint8_t *rec) override
    {
        if constexpr (S == R::RecordSize) {
            held_ = recio::DecodeRecord<R>(rec);
        } else {
            std::array<uint8_t, R::RecordSize> b{};
            std::copy(rec, rec + S, b.begin());
            held_ = recio::DecodeRecord<R>(b.data());
        }
    }
    R held_;
};

class TEMStorage : public TRecordStorage<TEMInfo> {
public:
    TEMInfo &EMInfo = held_;
};

class TEMStorage432 : public TRecordStorage<TEMInfo432> {
public:
    TEMInfo432 &EMInfo = held_;
};

class TEDStorage : public TRecordStorage<TEDInfo> {
public:
    TEDInfo &EDInfo = held_;
};

class TFreePenStorage : public TRecordStorage<TFreePenInfo> {
public:
    TFreePenInfo &FreePenInfo = held_;
};

class TModifyEventStorage : public TRecordStorage<TModifyEventInfo> {
public:
    TModifyEventInfo &ModifyEventInfo = held_;
};

class TErasePointsStorage : public TRecordStorage<TErasePointsInfo> {
public:
    TErasePointsInfo &ErasePointsInfo = held_;
};

class TEDSubStorage : public TRecordStorage<TEDSubInfo> {
public:
    TEDSubInfo &EDSubInfo = held_;
};

// ---------------------------------------------------------------- model

// Records from objects: every field copied; NoteName is cut to 21 bytes.
TEMInfo ToRecord(const TEventMaster &EM);
TEDInfo ToRecord(const TEventDetail &ED);
TFreePenInfo ToRecord(const TFreePenPoints &P);
TModifyEventInfo ToRecord(const TModifyEvent &ME);
TErasePointsInfo ToRecord(const TErasePoints &P);
TEDSubInfo ToRecord(const TEventDetailSub &Sub);

// Objects from records: every field copied, except that a kind beyond
// ekSmartFigure becomes ekNone and a pointer action beyond mobUp becomes
// mobNone, so no model value lies outside its enumeration. Every other field,
// TouchIndex and EventID included, is kept as stored: what uses one as an
// index checks its range there.
TEventMaster ToMaster(const TEMInfo &R);
TEventMaster ToMaster(const TEMInfo432 &R);
TEventDetail ToDetail(const TEDInfo &R);
TFreePenPoints ToFreePenPoints(const TFreePenInfo &R);
TModifyEvent ToModifyEvent(const TModifyEventInfo &R);
TErasePoints ToErasePoints(const TErasePointsInfo &R);
TEventDetailSub ToDetailSub(const TEDSubInfo &R);

TEventKind SanitizeEventKind(uint8_t v);
TMouseBtn SanitizeMouseBtn(uint8_t v);

// ---------------------------------------------------------------- slot files

enum class TRecordKind { EM, ED, FreePts, ModifyEvent, ErasePts, EDSub };
constexpr int RecordKindCount = 6;

// "EM_3.dat" and so on; the slot in decimal without padding.
std::string RecordFileName(TRecordKind kind, int slot);

// Writes the record file of one kind for a slot into folder (one record per
// object of the slot's list, in list order; an empty list gives an empty
// file). Nothing is written when the slot's EMList is empty. False on a write
// failure or a slot number outside 0..9.
bool WriteSlotRecordFile(TRecordKind kind, const std::string &folder, int slot);
// All six files of the slot, in the order EM, ED, FreePts, ModifyEvent,
// ErasePts, EDSub; stops at the first failure.
bool WriteSlotFiles(const std::string &folder, int slot);

// Appends the objects of one record file of the slot to the slot's list. A
// missing file is an empty list (true). With masters432 the "EM" file is read
// as 36-byte TEMInfo432 records.
// Every record becomes an object with its fields as stored (see ToMaster), so
// a project saved again writes the records it was given.
// Rules for hostile data:
//  - masters and details stop at MaxEventsPerSlot per slot (SlotHasRoom);
//    what fits is kept and the result is false;
//  - an unreadable or oversized file adds nothing and gives false;
//  - a slot number outside 0..9 gives false.
bool ReadSlotRecordFile(TRecordKind kind, const std::string &folder, int slot, bool masters432 = false);
// All six files of the slot; every file is tried; false when any failed.
bool ReadSlotFiles(const std::string &folder, int slot, bool masters432 = false);
