/*
 * Converts the two old record types to and from packed byte buffers with fixed offsets. Encode and
 * Decode of a type are mirror images: each field is written and read at the same literal offset,
 * so a change in one needs the same change in the other. Press alone goes through the pair of
 * extended float converters. SaveRec encodes into a local buffer of RecordSize bytes and hands
 * that to AppendRec.
 */
#include "foundation/old_records.h"

#include <bit>
#include <cmath>
#include <limits>

using namespace recio;

// The value is mant * 2^(exp - 16383 - 63), because mant is taken as a whole number whose top bit
// weighs 2^63. For 1.0 the bytes hold mant 2^63 and exponent 16383, so ldexp(2^63, -63) gives 1.
// Bits beyond a double's 53 are rounded away, and a magnitude too large for a double becomes
// infinity.
double ExtendedToDouble(const uint8_t *p)
{
    const uint64_t mant = Get64(p, 0);
    const uint16_t signExp = Get16(p, 8);
    const bool negative = (signExp & 0x8000) != 0;
    const int exp = signExp & 0x7FFF;
    double v;
    if (exp == 0x7FFF) {
        // The integer bit is masked out, so infinity is recognised whether or not that bit is set.
        v = (mant & 0x7FFFFFFFFFFFFFFFull) == 0 ? std::numeric_limits<double>::infinity()
                                                : std::numeric_limits<double>::quiet_NaN();
    } else if (mant == 0) {
        v = 0;
    } else {
        // The integer bit is explicit; a zero exponent field scales like 1.
        v = std::ldexp(static_cast<double>(mant), (exp == 0 ? 1 : exp) - 16383 - 63);
    }
    // The sign is applied last, which also keeps negative zero and negative infinity.
    return negative ? -v : v;
}

// Every finite double fits exactly, since 53 significant bits go into a 64-bit mantissa;
// ExtendedToDouble then returns the same value. p needs room for 10 bytes: mantissa first, then
// sign and exponent.
void DoubleToExtended(double v, uint8_t *p)
{
    const uint64_t bits = std::bit_cast<uint64_t>(v);
    const uint16_t sign = (bits >> 63) ? 0x8000 : 0;
    const int expD = int((bits >> 52) & 0x7FF);
    const uint64_t frac = bits & 0xFFFFFFFFFFFFFull;
    uint64_t mant = 0;
    int exp = 0;
    if (expD == 0x7FF) {
        exp = 0x7FFF;
        mant = frac == 0 ? 0x8000000000000000ull : 0xC000000000000000ull | (frac << 11);
    } else if (expD == 0) {
        if (frac != 0) {  // subnormal double: normalise
            const int lz = std::countl_zero(frac);
            mant = frac << lz;
            // A subnormal is frac * 2^-1074, so after the shift the biased exponent is 16383 + 63
            // - 1074 - lz = 15372 - lz. The smallest one, frac 1, has lz 63 and gets exponent
            // 15309.
            exp = 15372 - lz;
        }
    } else {
        // The implicit leading 1 of a double becomes the explicit bit 63, and the 52 fraction bits
        // move up by 11 to sit right below it.
        mant = 0x8000000000000000ull | (frac << 11);
        exp = expD - 1023 + 16383;
    }
    Put64(p, 0, mant);
    Put16(p, 8, uint16_t(sign | exp));
}

static TRectF GetRectF(const uint8_t *p, size_t off)
{
    return {GetF32(p, off), GetF32(p, off + 4), GetF32(p, off + 8), GetF32(p, off + 12)};
}

static void PutRectF(uint8_t *p, size_t off, const TRectF &r)
{
    PutF32(p, off, r.X);
    PutF32(p, off + 4, r.Y);
    PutF32(p, off + 8, r.Width);
    PutF32(p, off + 12, r.Height);
}

// out must hold RecordSize bytes. Fields follow each other without padding, so many sit at
// unaligned offsets, such as the double at 11.
void TDrawInfo::Encode(uint8_t *out) const
{
    Put8(out, 0, Kind);
    Put8(out, 1, SubKind);
    Put8(out, 2, RecEvent);
    PutI32(out, 3, SubEventID);
    PutI32(out, 7, EventID);
    PutF64(out, 11, MediaPos);
    Put32(out, 19, NoteBColor);
    PutI32(out, 23, NoteIndex);
    PutI32(out, 27, NoteWidth);
    PutI32(out, 31, NoteHeight);
    Put8(out, 35, MouseAction);
    PutBool(out, 36, isTablet);
    PutMyPoint(out, 37, osP);
    PutMyPoint(out, 45, oeP);
    PutMyPoint(out, 53, msP);
    PutMyPoint(out, 61, meP);
    PutMyPoint(out, 69, tmpsP);
    PutMyPoint(out, 77, tmpeP);
    PutRectF(out, 85, OriginRF);
    PutRectF(out, 101, BoundRF);
    // A point takes 8 bytes, so oRPts fills 117 to 148 and mRPts 149 to 180, right up to PenColor.
    for (size_t i = 0; i < 4; ++i) {
        PutMyPoint(out, 117 + 8 * i, oRPts[i]);
        PutMyPoint(out, 149 + 8 * i, mRPts[i]);
    }
    Put32(out, 181, PenColor);
    PutI32(out, 185, PenWidth);
    PutBool(out, 189, Trans);
    PutF32(out, 190, PrevAngle);
    PutF32(out, 194, Angle);
    PutShortString(out, 198, NameCapacity, ImageName);
    PutBool(out, 454, Deleted);
    PutF32(out, 455, BGScale);
    PutI32(out, 459, VScroll);
    PutI32(out, 463, HScroll);
    PutShortString(out, 467, NameCapacity, BGName);
}

// Enum bytes are cast without a range check, so a value beyond the named enumerators survives
// decoding and code that switches on it must expect that.
TDrawInfo TDrawInfo::Decode(const uint8_t *in)
{
    TDrawInfo r;
    r.Kind = TDrawTool(Get8(in, 0));
    r.SubKind = TDrawTool(Get8(in, 1));
    r.RecEvent = TRecEvent(Get8(in, 2));
    r.SubEventID = GetI32(in, 3);
    r.EventID = GetI32(in, 7);
    r.MediaPos = GetF64(in, 11);
    r.NoteBColor = Get32(in, 19);
    r.NoteIndex = GetI32(in, 23);
    r.NoteWidth = GetI32(in, 27);
    r.NoteHeight = GetI32(in, 31);
    r.MouseAction = TMouseAction(Get8(in, 35));
    r.isTablet = GetBool(in, 36);
    r.osP = GetMyPoint(in, 37);
    r.oeP = GetMyPoint(in, 45);
    r.msP = GetMyPoint(in, 53);
    r.meP = GetMyPoint(in, 61);
    r.tmpsP = GetMyPoint(in, 69);
    r.tmpeP = GetMyPoint(in, 77);
    r.OriginRF = GetRectF(in, 85);
    r.BoundRF = GetRectF(in, 101);
    for (size_t i = 0; i < 4; ++i) {
        r.oRPts[i] = GetMyPoint(in, 117 + 8 * i);
        r.mRPts[i] = GetMyPoint(in, 149 + 8 * i);
    }
    r.PenColor = Get32(in, 181);
    r.PenWidth = GetI32(in, 185);
    r.Trans = GetBool(in, 189);
    r.PrevAngle = GetF32(in, 190);
    r.Angle = GetF32(in, 194);
    r.ImageName = GetShortString(in, 198, NameCapacity);
    r.Deleted = GetBool(in, 454);
    r.BGScale = GetF32(in, 455);
    r.VScroll = GetI32(in, 459);
    r.HScroll = GetI32(in, 463);
    r.BGName = GetShortString(in, 467, NameCapacity);
    return r;
}

void TPtsInfo::Encode(uint8_t *out) const
{
    PutI32(out, 0, ParentNum);
    PutF64(out, 4, MediaPos);
    Put8(out, 12, MouseAction);
    // The extended float takes 10 bytes, 13 to 22, which is why PenWidth starts at 23.
    DoubleToExtended(Press, out + 13);
    PutF32(out, 23, PenWidth);
    PutI32(out, 27, oPX);
    PutI32(out, 31, oPY);
    PutI32(out, 35, mPX);
    PutI32(out, 39, mPY);
    PutI32(out, 43, tmpPX);
    PutI32(out, 47, tmpPY);
}

TPtsInfo TPtsInfo::Decode(const uint8_t *in)
{
    TPtsInfo r;
    r.ParentNum = GetI32(in, 0);
    r.MediaPos = GetF64(in, 4);
    r.MouseAction = TMouseAction(Get8(in, 12));
    r.Press = ExtendedToDouble(in + 13);
    r.PenWidth = GetF32(in, 23);
    r.oPX = GetI32(in, 27);
    r.oPY = GetI32(in, 31);
    r.mPX = GetI32(in, 35);
    r.mPY = GetI32(in, 39);
    r.tmpPX = GetI32(in, 43);
    r.tmpPY = GetI32(in, 47);
    return r;
}

void TDrawStorage::SaveRec(const TDrawInfo &rec)
{
    // The buffer starts zeroed, so bytes that Encode might leave alone have a defined value.
    std::array<uint8_t, TDrawInfo::RecordSize> b{};
    rec.Encode(b.data());
    AppendRec(b.data());
}

void TPtsStorage::SaveRec(const TPtsInfo &rec)
{
    std::array<uint8_t, TPtsInfo::RecordSize> b{};
    rec.Encode(b.data());
    AppendRec(b.data());
}
