/*
 * Converts the two stored field types that are not plain scalars: length-prefixed strings and
 * 10-byte extended floats. TFieldCodec calls these functions for such fields, and the float pair
 * calls back into it for the little-endian mantissa at offset 0 and the sign and exponent word at
 * offset 8.
 */
#include "foundation/record_fields.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

std::string recio::GetShortString(const uint8_t *p, int capacity)
{
    // A length byte of 200 in a field of capacity 21 yields 21 characters, so the read stays
    // inside the field.
    const size_t len = std::min<size_t>(p[0], size_t(capacity));
    return std::string(reinterpret_cast<const char *>(p + 1), len);
}

void recio::PutShortString(uint8_t *p, int capacity, const std::string &s)
{
    const size_t len = std::min(s.size(), size_t(capacity));
    p[0] = uint8_t(len);
    std::memset(p + 1, 0, size_t(capacity));
    if (len)
        std::memcpy(p + 1, s.data(), len);
}

double ExtendedToDouble(const uint8_t *p)
{
    uint64_t mant = 0;
    uint16_t signExp = 0;
    recio::TFieldCodec::Get(p, mant);
    recio::TFieldCodec::Get(p + 8, signExp);
    const bool negative = (signExp & 0x8000) != 0;
    const int exp = signExp & 0x7FFF;
    double v;
    // 1.0 is stored as mantissa 2^63 with exponent 16383, and ldexp scales that by 2^-63.
    if (exp == 0x7FFF) {
        v = (mant & 0x7FFFFFFFFFFFFFFFull) == 0 ? std::numeric_limits<double>::infinity()
                                                : std::numeric_limits<double>::quiet_NaN();
    } else if (mant == 0) {
        v = 0;
    } else {
        // The integer bit is explicit; a zero exponent field scales like 1.
        v = std::ldexp(static_cast<double>(mant), (exp == 0 ? 1 : exp) - 16383 - 63);
    }
    return negative ? -v : v;
}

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
            // The smallest double has frac 1: lz is 63, the mantissa becomes 2^63 and the exponent
            // 15309, which is 2^-1074 after removing the bias 16383.
            const int lz = std::countl_zero(frac);
            mant = frac << lz;
            exp = 15372 - lz;
        }
    } else {
        mant = 0x8000000000000000ull | (frac << 11);
        exp = expD - 1023 + 16383;
    }
    recio::TFieldCodec::Put(p, mant);
    recio::TFieldCodec::Put(p + 8, uint16_t(sign | exp));
}
