#pragma once
// Private to platform/media: the state behind TMediaPipeline, shared by the
// builder (media_build.cpp) and the life cycle (media_pipeline.cpp).
#include <gst/gst.h>

#include <QImage>
#include <QString>
#include <array>
#include <atomic>
#include <mutex>

#include "platform/media/media_pipeline.h"

namespace scrivo::media {

// Moves a video encoder's stamps back to the stream's own zero: the wmv
// encoder stamps its output about 1,000 hours late, and the muxer writes
// stamps as they come, which leaves a file whose video the demuxer drops.
struct TStampRebase {
    GstClockTime InStart = GST_CLOCK_TIME_NONE;  // first stamp into the encoder
    GstClockTimeDiff Offset = 0;                 // encoder out - in
    bool OffsetKnown = false;
    GstClockTime SegmentInStart = 0;
};

struct TMediaPipeline::TImpl {
    TPipelineSetup Setup;
    GstElement *Pipe = nullptr;
    bool Started = false;
    bool IsPaused = false;
    TStampRebase Rebase;

    mutable std::mutex Lock;  // guards the fields below
    QImage Frame;
    quint64 Frames = 0;
    std::array<double, 2> Level{0, 0};
    QString Error;
    std::atomic<bool> Failed{false};

    static void Post(HWND window, UINT msg, WPARAM w, LPARAM l);
};

// Builds the pipeline of d.Setup into d.Pipe; false with a message.
bool BuildPipeline(TMediaPipeline::TImpl &d, QString *error);

}
