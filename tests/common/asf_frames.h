// Reads a Windows Media file back through GStreamer's own ASF demuxer and
// counts what reaches each stream's end: the check every recorded .wmv and
// .wma of the tests goes through.
#pragma once
#include <QString>

namespace testenv {
struct TDemuxCount {
    int VideoFrames = 0;
    int AudioBuffers = 0;
};

// Plays the file through asfdemux alone, as fast as it goes. A pipeline that
// fails or does not reach its end within 20 s fails the calling test.
TDemuxCount CountAsfFrames(const QString &file);
}  // namespace testenv
