#pragma once
// Which playback module a contents file needs: the version text of its
// header member "VCN.dat" (528-byte form, or the 851-byte form when the short
// one's text is empty) read as "a.b.c.d". Pure functions over bytes; safe on
// any input.
#include <QString>

#include <cstdint>
#include <optional>
#include <string>

// The version byte of a version text (see TContentsVersion): parts are read
// as decimal integers only where a rule needs them, rules tested in order, a
// later match replacing an earlier one:
//   a = 4, b = 1, c = 18, d >= 1   -> 1
//   a = 4, b >= 2                  -> 1
//   a = 4, b >= 3                  -> 3
//   a = 4, b = 1, c = 17, d 10..11 -> 2
// A missing full stop leaves its part empty and the rest for the next part.
// nullopt, with error set, when a part a rule needs is not a decimal number.
std::optional<uint8_t> ContentsVersionOfText(const std::string &version, QString &error);

// The version byte of a header member's bytes. nullopt, with error set, when
// the bytes are too short or the version text is not a number where needed.
std::optional<uint8_t> ContentsVersionOfHeader(const uint8_t *data, size_t size, QString &error);
