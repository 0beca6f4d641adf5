#pragma once
// The screen recorder's entry points, the only names the library exports.
// One recording per process; all four are called from the same thread.
#include <cstdint>

#define FRAMEPRESS_EXPORT __attribute__((visibility("default")))

extern "C" {
// Records the whole screen and the default sound input into an ASF file at
// path (the file system's own bytes). Quality: low 16 bits, 0 high, 1 medium,
// 2 standard. 1 once the recording runs; 0 on any failure, which leaves
// nothing running and a recording already running untouched.
FRAMEPRESS_EXPORT int32_t StartEnc(const char *path, int32_t quality);
// Pauses and resumes without a gap in the file: 0, or a negative code.
FRAMEPRESS_EXPORT int32_t PauseEnc();
FRAMEPRESS_EXPORT int32_t ResumeEnc();
// Finishes the file (also from a pause) and leaves the library idle.
FRAMEPRESS_EXPORT int32_t EndEnc();
}
