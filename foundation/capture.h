#pragma once
// The capture object of a window: camera and microphone recording and preview.
// Only its owner window is kept so far.
#include "platform/messages.h"

class TVideoCap {
public:
    explicit TVideoCap(HWND owner) : Owner(owner) {}
    HWND Owner = 0;
};
