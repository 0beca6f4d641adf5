#pragma once
// Record files of the recording model: bare arrays of fixed-size little-endian
// records (no header; count = size div record size), one file per kind and
// slot, and the memory streams that write and read them.
// Plain standard C++ only: the streams are also built into the fuzz target.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/event43.h"

// Little-endian field access at a byte offset of a record buffer.
namespace recio {
inline uint8_t Get8(const uint8_t *p, size_t off) { return p[off]; }
inline uint16_t Get16(const uint8_t *p, size_t off) { return uint16_t(p[off] | p[off + 1] << 8); }
inline uint32_t Get32(const uint8_t *p, size_t off)
{
    return uint32_t(p[off]) | uint32_t(p[off + 1]) << 8 | uint32_t(p[off + 2]) << 16 |
           uint32_t(p[off + 3]) << 24;
}
inline uint64_t Get64(const uint8_t *p, size_t off)
{
    return uint64_t(Get32(p, off)) | uint64_t(Get32(p, off + 4)) << 32;
}
inline int32_t GetI32(const uint8_t *p, size_t off) { return std::bit_cast<int32_t>(Get32(p, off)); }
inline int16_t GetI16(const uint8_t *p, size_t off) { return std::bit_cast<int16_t>(Get16(p, off)); }
inline float GetF32(const uint8_t *p, size_t off) { return std::bit_cast<float>(Get32(p, off)); }
inline double GetF64(const uint8_t *p, size_t off) { return std::bit_cast<double>(Get64(p, off)); }
inline bool GetBool(const uint8_t *p, size_t off) { return p[off] != 0; }

inline void Put8(uint8_t *p, size_t off, uint8_t v) { p[off] = v; }
inline void Put16(uint8_t *p, size_t off, uint16_t v)
{
    p[off] = uint8_t(v);
    p[off + 1] = uint8_t(v >> 8);
}
inline void Put32(uint8_t *p, size_t off, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[off + size_t(i)] = uint8_t(v >> (8 * i));
}
inline void Put64(uint8_t *p, size_t off, uint64_t v)
{
    Put32(p, off, uint32_t(v));
    Put32(p, off + 4, uint32_t(v >> 32));
}
inline void PutI32(uint8_t *p, size_t off, int32_t v) { Put32(p, off, std::bit_cast<uint32_t>(v)); }
inline void PutI16(uint8_t *p, size_t off, int16_t v) { Put16(p, off, std::bit_cast<uint16_t>(v)); }
inline void PutF32(uint8_t *p, size_t off, float v) { Put32(p, off, std::bit_cast<uint32_t>(v)); }
inline void PutF64(uint8_t *p, size_t off, double v) { Put64(p, off, std::bit_cast<uint64_t>(v)); }
inline void PutBool(uint8_t *p, size_t off, bool v) { p[off] = v ? 1 : 0; }

// Short string of `capacity` characters: a length byte (clamped to the
// capacity on both read and write) and the one-byte characters; the bytes
// after the length are written as zero.
std::string GetShortString(const uint8_t *p, size_t off, int capacity);
void PutShortString(uint8_t *p, size_t off, int capacity, const std::string &s);

TMyPoint GetMyPoint(const uint8_t *p, size_t off);
void PutMyPoint(uint8_t *p, size_t off, const TMyPoint &v);
TMyRect GetMyRect(const uint8_t *p, size_t off);
void PutMyRect(uint8_t *p, size_t off, const TMyRect &v);
} // namespace recio

// ---------------------------------------------------------------- records

struct TEMInfo {
    static constexpr int RecordSize = 40;
    static constexpr int NameCapacity = 21;
    float MediaPos = 0;
    TEventKind Kind = ekNone;
    uint16_t StrData = 0;
    uint16_t EventID = 0;
    float Scale = 0;
    uint16_t VScroll = 0;
    uint16_t HScroll = 0;
    uint8_t TouchIndex = 0;
    std::string NoteName;

    void Encode(uint8_t *out) const;  // writes RecordSize bytes
    static TEMInfo Decode(const uint8_t *in);
    bool operator==(const TEMInfo &) const = default;
};

// Event master of the builds 4.3.x.0 to 4.3.x.22: a 17-character page name.
struct TEMInfo432 {
    static constexpr int RecordSize = 36;
    static constexpr int NameCapacity = 17;
    float MediaPos = 0;
    TEventKind Kind = ekNone;
    uint16_t StrData = 0;
    uint16_t EventID = 0;
    float Scale = 0;
    uint16_t VScroll = 0;
    uint16_t HScroll = 0;
    uint8_t TouchIndex = 0;
    std::string NoteName;

    void Encode(uint8_t *out) const;
    static TEMInfo432 Decode(const uint8_t *in);
    bool operator==(const TEMInfo432 &) const = default;
};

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

    void Encode(uint8_t *out) const;
    static TEDInfo Decode(const uint8_t *in);
    bool operator==(const TEDInfo &) const = default;
};

struct TFreePenInfo {
    static constexpr int RecordSize = 27;
    uint16_t EventID = 0;
    float MediaPos = 0;
    TMouseBtn MouseAction = mobNone;
    float Press = 0;
    TMyPoint oP, mP;

    void Encode(uint8_t *out) const;
    static TFreePenInfo Decode(const uint8_t *in);
    bool operator==(const TFreePenInfo &) const = default;
};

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

    void Encode(uint8_t *out) const;
    static TModifyEventInfo Decode(const uint8_t *in);
    bool operator==(const TModifyEventInfo &) const = default;
};

struct TErasePointsInfo {
    static constexpr int RecordSize = 15;
    uint16_t EventID = 0;
    TMouseBtn MouseAction = mobNone;
    float MediaPos = 0;
    TMyPoint oP;

    void Encode(uint8_t *out) const;
    static TErasePointsInfo Decode(const uint8_t *in);
    bool operator==(const TErasePointsInfo &) const = default;
};

struct TEDSubInfo {
    static constexpr int RecordSize = 22;
    uint16_t EventID = 0;
    uint16_t EraseID = 0;
    TMyRect BoundRF;
    float Angle = 0;
    uint16_t Size = 0;

    void Encode(uint8_t *out) const;
    static TEDSubInfo Decode(const uint8_t *in);
    bool operator==(const TEDSubInfo &) const = default;
};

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

class TEMStorage : public TRecordStream {
public:
    TEMStorage() : TRecordStream(TEMInfo::RecordSize) {}
    void SaveRec(const TEMInfo &rec);
    TEMInfo EMInfo;

protected:
    void DecodeHeld(const uint8_t *rec) override { EMInfo = TEMInfo::Decode(rec); }
};

class TEMStorage432 : public TRecordStream {
public:
    TEMStorage432() : TRecordStream(TEMInfo432::RecordSize) {}
    void SaveRec(const TEMInfo432 &rec);
    TEMInfo432 EMInfo;

protected:
    void DecodeHeld(const uint8_t *rec) override { EMInfo = TEMInfo432::Decode(rec); }
};

class TEDStorage : public TRecordStream {
public:
    TEDStorage() : TRecordStream(TEDInfo::RecordSize) {}
    void SaveRec(const TEDInfo &rec);
    TEDInfo EDInfo;

protected:
    void DecodeHeld(const uint8_t *rec) override { EDInfo = TEDInfo::Decode(rec); }
};

class TFreePenStorage : public TRecordStream {
public:
    TFreePenStorage() : TRecordStream(TFreePenInfo::RecordSize) {}
    void SaveRec(const TFreePenInfo &rec);
    TFreePenInfo FreePenInfo;

protected:
    void DecodeHeld(const uint8_t *rec) override { FreePenInfo = TFreePenInfo::Decode(rec); }
};

class TModifyEventStorage : public TRecordStream {
public:
    TModifyEventStorage() : TRecordStream(TModifyEventInfo::RecordSize) {}
    void SaveRec(const TModifyEventInfo &rec);
    TModifyEventInfo ModifyEventInfo;

protected:
    void DecodeHeld(const uint8_t *rec) override { ModifyEventInfo = TModifyEventInfo::Decode(rec); }
};

class TErasePointsStorage : public TRecordStream {
public:
    TErasePointsStorage() : TRecordStream(TErasePointsInfo::RecordSize) {}
    void SaveRec(const TErasePointsInfo &rec);
    TErasePointsInfo ErasePointsInfo;

protected:
    void DecodeHeld(const uint8_t *rec) override { ErasePointsInfo = TErasePointsInfo::Decode(rec); }
};

class TEDSubStorage : public TRecordStream {
public:
    TEDSubStorage() : TRecordStream(TEDSubInfo::RecordSize) {}
    void SaveRec(const TEDSubInfo &rec);
    TEDSubInfo EDSubInfo;

protected:
    void DecodeHeld(const uint8_t *rec) override { EDSubInfo = TEDSubInfo::Decode(rec); }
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
// mobNone, so no model value lies outside its enumeration. TouchIndex is
// copied as stored; the slot readers below decide what the object gets.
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
// Rules for hostile data:
//  - an event master gets TouchIndex := the slot whose file was read;
//  - a modification snapshot whose TouchIndex is outside 0..9 names no object
//    and is skipped;
//  - masters and details stop at MaxEventsPerSlot per slot (SlotHasRoom);
//    what fits is kept and the result is false;
//  - an unreadable or oversized file adds nothing and gives false;
//  - a slot number outside 0..9 gives false.
bool ReadSlotRecordFile(TRecordKind kind, const std::string &folder, int slot,
                        bool masters432 = false);
// All six files of the slot; every file is tried; false when any failed.
bool ReadSlotFiles(const std::string &folder, int slot, bool masters432 = false);
