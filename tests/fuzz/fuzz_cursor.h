#pragma once
// Reads a fuzz input as a stream of commands: bytes and 32-bit integers,
// zero past the end.
#include <cstddef>
#include <cstdint>
#include <cstring>

struct Cursor {
    const uint8_t *data;
    size_t size;
    size_t at = 0;
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    int Int()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = v << 8 | Byte();
        int r;
        std::memcpy(&r, &v, sizeof r);
        return r;
    }
};
