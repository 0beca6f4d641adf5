#pragma once
// Field lists of the fixed-size records in record files, and the one encoder,
// decoder and copier they drive.
//
// A record type R states its fields once, in offset order:
//
//     static constexpr int RecordSize = 15;
//     template <class V, class... S>
//     static constexpr void Fields(V &v, S &...r)
//     {
//         v(0, r.EventID...);
//         v(2, r.MouseAction...);
//         ...
//     }
//
// Each call names a field's byte offset and that member of every object in
// the pack: with one object the list encodes or decodes a record; with two it
// copies the fields between a record and a model object that has members of
// the same names. FieldsFill<R>() checks at compile time that the fields
// follow each other without gaps and end at RecordSize.
//
// On disk every number is little-endian, written field by field (a struct is
// never copied as bytes). Short strings keep their length byte clamped to the
// capacity on both read and write. Plain standard C++ (built into the fuzz
// target too).
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "foundation/event43.h"

// The 10-byte x87 extended float of the oldest files, as a double: NaN and
// the infinities keep their kind, values beyond the double range become
// infinities, tiny ones zero.
double ExtendedToDouble(const uint8_t *p);
// Exact: every double is an extended value.
void DoubleToExtended(double v, uint8_t *p);

namespace recio {

// Short string of capacity N (N + 1 bytes): a length byte and the one-byte
// characters; the bytes after the length are written as zero.
template <int N, class S>
struct TShortString {
    static constexpr int Size = N + 1;
    S &Text;  // std::string, const or not
};
template <int N, class S>
constexpr TShortString<N, S> ShortString(S &text)
{
    return {text};
}

// A double stored as a 10-byte extended float.
template <class D>
struct TExtended {
    static constexpr int Size = 10;
    D &Value;
};
template <class D>
constexpr TExtended<D> Extended(D &value)
{
    return {value};
}

std::string GetShortString(const uint8_t *p, int capacity);
void PutShortString(uint8_t *p, int capacity, const std::string &s);

// Size and fields of a type stored as several fields: the records (through
// their own Fields) and the points and rectangles inside them.
template <class T>
struct TLayout;

template <class T>
requires requires { T::RecordSize; }
struct TLayout<T> {
    static constexpr int Size = T::RecordSize;
    template <class V, class... S>
    static constexpr void Fields(V &v, S &...r)
    {
        T::Fields(v, r...);
    }
};

template <>
struct TLayout<TMyPoint> {
    static constexpr int Size = 8;
    template <class V, class... S>
    static constexpr void Fields(V &v, S &...p)
    {
        v(0, p.X...);
        v(4, p.Y...);
    }
};

// Width and height are 16-bit.
template <>
struct TLayout<TMyRect> {
    static constexpr int Size = 12;
    template <class V, class... S>
    static constexpr void Fields(V &v, S &...r)
    {
        v(0, r.X...);
        v(4, r.Y...);
        v(8, r.Width...);
        v(10, r.Height...);
    }
};

// Four Singles, as in the older records.
template <>
struct TLayout<TRectF> {
    static constexpr int Size = 16;
    template <class V, class... S>
    static constexpr void Fields(V &v, S &...r)
    {
        v(0, r.X...);
        v(4, r.Y...);
        v(8, r.Width...);
        v(12, r.Height...);
    }
};

template <class T>
concept Scalar = std::is_arithmetic_v<T> || std::is_enum_v<T>;

template <class T>
struct TIsArray : std::false_type {};
template <class T, size_t N>
struct TIsArray<std::array<T, N>> : std::true_type {};

template <class T>
struct TIsShortString : std::false_type {};
template <int N, class S>
struct TIsShortString<TShortString<N, S>> : std::true_type {};

template <class T>
struct TIsExtended : std::false_type {};
template <class D>
struct TIsExtended<TExtended<D>> : std::true_type {};

// Bytes a field of type T takes on disk.
template <class T>
constexpr int FieldSize()
{
    if constexpr (Scalar<T>)
        return int(sizeof(T));
    else if constexpr (TIsArray<T>::value)
        return int(std::tuple_size_v<T>) * FieldSize<typename T::value_type>();
    else if constexpr (requires { T::Size; })
        return T::Size;
    else
        return TLayout<T>::Size;
}

template <size_t N>
using TUInt = std::conditional_t<N == 1, uint8_t,
                                 std::conditional_t<N == 2, uint16_t, std::conditional_t<N == 4, uint32_t, uint64_t>>>;

// Reads and writes one field of any stored type at p.
struct TFieldCodec {
    template <class T>
    static void Put(uint8_t *p, const T &v)
    {
        if constexpr (std::is_same_v<T, bool>) {
            p[0] = v ? 1 : 0;
        } else if constexpr (Scalar<T>) {
            const auto u = std::bit_cast<TUInt<sizeof(T)>>(v);
            for (size_t i = 0; i < sizeof(T); ++i)
                p[i] = uint8_t(u >> (8 * i));
        } else if constexpr (TIsArray<T>::value) {
            for (size_t i = 0; i < v.size(); ++i)
                Put(p + i * FieldSize<typename T::value_type>(), v[i]);
        } else if constexpr (TIsShortString<T>::value) {
            PutShortString(p, T::Size - 1, v.Text);
        } else if constexpr (TIsExtended<T>::value) {
            DoubleToExtended(v.Value, p);
        } else {
            auto put = [p](int off, const auto &field) { Put(p + off, field); };
            TLayout<T>::Fields(put, v);
        }
    }

    template <class T>
    static void Get(const uint8_t *p, T &v)
    {
        if constexpr (std::is_same_v<T, bool>) {
            v = p[0] != 0;
        } else if constexpr (Scalar<T>) {
            TUInt<sizeof(T)> u = 0;
            for (size_t i = 0; i < sizeof(T); ++i)
                u = TUInt<sizeof(T)>(u | TUInt<sizeof(T)>(p[i]) << (8 * i));
            v = std::bit_cast<T>(u);
        } else if constexpr (TIsArray<T>::value) {
            for (size_t i = 0; i < v.size(); ++i)
                Get(p + i * FieldSize<typename T::value_type>(), v[i]);
        } else if constexpr (TIsShortString<T>::value) {
            v.Text = GetShortString(p, T::Size - 1);
        } else if constexpr (TIsExtended<T>::value) {
            v.Value = ExtendedToDouble(p);
        } else {
            auto get = [p](int off, auto &&field) { Get(p + off, field); };
            TLayout<T>::Fields(get, v);
        }
    }

    // Field of one object to the same field of another; a short string is
    // cut to its capacity.
    template <class D, class S>
    static void Copy(D &dst, const S &src)
    {
        if constexpr (TIsShortString<D>::value)
            dst.Text = src.Text.substr(0, size_t(D::Size - 1));
        else if constexpr (TIsExtended<D>::value)
            dst.Value = src.Value;
        else
            dst = src;
    }
};

// Walks the fields and checks that each starts where the previous ended.
struct TLayoutCheck {
    int End = 0;
    bool Packed = true;
    template <class T>
    constexpr void operator()(int off, T &&)
    {
        Packed = Packed && off == End;
        End = off + FieldSize<std::remove_cvref_t<T>>();
    }
};

// Storage for a T that is never built: Fields only names its members, no
// value is read, and not every compiler we build with can make a record
// holding a std::string in a constant expression.
template <class T>
union TUnbuilt {
    constexpr TUnbuilt() : None() {}
    constexpr ~TUnbuilt() {}
    char None;
    T Object;
};

template <class T>
consteval bool FieldsFill()
{
    TUnbuilt<T> u;
    TLayoutCheck check;
    TLayout<T>::Fields(check, u.Object);
    return check.Packed && check.End == TLayout<T>::Size;
}

static_assert(FieldsFill<TMyPoint>() && FieldsFill<TMyRect>() && FieldsFill<TRectF>());

// Writes the record's RecordSize bytes at out.
template <class R>
void EncodeRecord(const R &r, uint8_t *out)
{
    TFieldCodec::Put(out, r);
}

// Reads a record from RecordSize bytes at in.
template <class R>
R DecodeRecord(const uint8_t *in)
{
    R r;
    TFieldCodec::Get(in, r);
    return r;
}

// Copies the fields R lists from src to dst (a record and a model object
// with members of the same names, either way round).
template <class R, class D, class S>
void CopyFields(D &dst, const S &src)
{
    auto copy = [](int, auto &&d, auto &&s) { TFieldCodec::Copy(d, s); };
    R::Fields(copy, dst, src);
}

}  // namespace recio
