// Framepress: records the whole screen and the default sound input into an
// ASF file (WMV2 video, WMA2 sound). Four C entry points, one recording per
// process, called from one thread.
//
//   ximagesrc -> videoconvert -> videorate -> avenc_wmv2 ----> asfmux -> filesink
//   pulsesrc -> audioconvert -> audioresample -> avenc_wmav2 -^
//
// The file starts when both sources deliver (a sound server can take seconds
// to start a stream) and ends where EndEnc was called: a gate before each
// encoder drops what lies outside, and the stamps leaving the encoders are
// rebased to that start.
#include <gst/gst.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "recorder/framepress.h"

namespace {

// What a quality (low 16 bits of the argument) records.
struct TQuality {
    int Fps;
    int VideoBitrate;  // bits per second
    int AudioBitrate;
};
constexpr TQuality Qualities[] = {
    {15, 2000000, 128000},  // 0 high
    {10, 1000000, 64000},   // 1 medium
    {5, 500000, 48000},     // 2 standard
};

constexpr GstClockTime StartWait = 10 * GST_SECOND;
constexpr GstClockTime EndWait = 20 * GST_SECOND;

// Error codes of PauseEnc and ResumeEnc.
constexpr int32_t ErrNotRecording = -1;
constexpr int32_t ErrStateChange = -2;

enum TStream { sVideo, sAudio };

// Where the file starts and ends, in the pipeline's running time.
struct TGate {
    std::mutex Lock;
    std::condition_variable Started;
    bool Seen[2] = {false, false};
    GstClockTime Start = GST_CLOCK_TIME_NONE;
    GstClockTime Stop = GST_CLOCK_TIME_NONE;

    // Whether a raw buffer stamped pts belongs in the file.
    bool Pass(TStream s, GstClockTime pts)
    {
        std::lock_guard<std::mutex> hold(Lock);
        if (!GST_CLOCK_TIME_IS_VALID(pts))
            return false;
        if (!GST_CLOCK_TIME_IS_VALID(Start)) {
            Seen[s] = true;
            if (!Seen[sVideo] || !Seen[sAudio])
                return false;
            Start = pts;
            Started.notify_all();
        }
        return pts >= Start && (!GST_CLOCK_TIME_IS_VALID(Stop) || pts < Stop);
    }
    GstClockTime StartTime()
    {
        std::lock_guard<std::mutex> hold(Lock);
        return GST_CLOCK_TIME_IS_VALID(Start) ? Start : 0;
    }
};

struct TRecording {
    GstElement *Pipeline = nullptr;
    TGate Gate;
    bool Paused = false;
};

TRecording *Current = nullptr;
std::mutex Lock;  // the entry points and the unload hook

struct TGateProbe {
    TGate *Gate;
    TStream Stream;
};

// Raw buffers ahead of an encoder are stamped in running time (the segment
// of a live source starts at 0).
GstPadProbeReturn GateProbe(GstPad *, GstPadProbeInfo *info, gpointer data)
{
    auto *g = static_cast<TGateProbe *>(data);
    GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    return g->Gate->Pass(g->Stream, GST_BUFFER_PTS(buffer)) ? GST_PAD_PROBE_OK : GST_PAD_PROBE_DROP;
}

// Encoders stamp their output far ahead (the video encoder by 1000 hours)
// under a matching segment, and the muxer writes stamps as they come: each
// stamp leaves as running time from the file's start, under a segment from 0.
struct TRebase {
    TGate *Gate = nullptr;
    GstSegment Segment{};
    bool HaveSegment = false;

    GstClockTime Rebase(GstClockTime t) const
    {
        if (!GST_CLOCK_TIME_IS_VALID(t))
            return t;
        guint64 running = t;
        if (HaveSegment && gst_segment_to_running_time_full(&Segment, GST_FORMAT_TIME, t, &running) <= 0)
            running = 0;  // before the segment's start
        const GstClockTime start = Gate->StartTime();
        return running > start ? running - start : 0;
    }
};

GstPadProbeReturn RebaseProbe(GstPad *, GstPadProbeInfo *info, gpointer data)
{
    auto *r = static_cast<TRebase *>(data);
    if (info->type & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
        GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
        if (GST_EVENT_TYPE(event) != GST_EVENT_SEGMENT)
            return GST_PAD_PROBE_OK;
        const GstSegment *segment = nullptr;
        gst_event_parse_segment(event, &segment);
        if (segment->format != GST_FORMAT_TIME)
            return GST_PAD_PROBE_OK;
        gst_segment_copy_into(segment, &r->Segment);
        r->HaveSegment = true;
        GstSegment fresh;
        gst_segment_init(&fresh, GST_FORMAT_TIME);
        GstEvent *replaced = gst_event_new_segment(&fresh);
        gst_event_set_seqnum(replaced, gst_event_get_seqnum(event));
        gst_event_unref(event);
        GST_PAD_PROBE_INFO_DATA(info) = replaced;
        return GST_PAD_PROBE_OK;
    }
    if (info->type & GST_PAD_PROBE_TYPE_BUFFER) {
        GstBuffer *buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
        GST_BUFFER_PTS(buffer) = r->Rebase(GST_BUFFER_PTS(buffer));
        GST_BUFFER_DTS(buffer) = r->Rebase(GST_BUFFER_DTS(buffer));
        GST_PAD_PROBE_INFO_DATA(info) = buffer;
    }
    return GST_PAD_PROBE_OK;
}

void AddProbes(GstElement *encoder, TGate *gate, TStream stream)
{
    GstPad *in = gst_element_get_static_pad(encoder, "sink");
    gst_pad_add_probe(in, GST_PAD_PROBE_TYPE_BUFFER, GateProbe, new TGateProbe{gate, stream},
                      [](gpointer p) { delete static_cast<TGateProbe *>(p); });
    gst_object_unref(in);
    GstPad *out = gst_element_get_static_pad(encoder, "src");
    gst_pad_add_probe(out,
                      static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                      RebaseProbe, new TRebase{gate}, [](gpointer p) { delete static_cast<TRebase *>(p); });
    gst_object_unref(out);
}

GstElement *Make(GstElement *bin, const char *factory, const char *name = nullptr)
{
    GstElement *e = gst_element_factory_make(factory, name);
    if (e)
        gst_bin_add(GST_BIN(bin), e);
    return e;
}

// Only errors and the end matter: everything else is dropped at once, so
// nothing piles up on a bus that nobody watches while recording.
GstBusSyncReply KeepErrorsAndEos(GstBus *, GstMessage *message, gpointer)
{
    const GstMessageType t = GST_MESSAGE_TYPE(message);
    return t == GST_MESSAGE_ERROR || t == GST_MESSAGE_EOS ? GST_BUS_PASS : GST_BUS_DROP;
}

GstElement *BuildPipeline(const char *path, const TQuality &q, TGate *gate)
{
    GstElement *p = gst_pipeline_new("framepress");
    GstElement *screen = Make(p, "ximagesrc", "screen");
    GstElement *screenCaps = Make(p, "capsfilter");
    GstElement *vconvert = Make(p, "videoconvert");
    GstElement *vrate = Make(p, "videorate");
    GstElement *vcaps = Make(p, "capsfilter");
    GstElement *venc = Make(p, "avenc_wmv2");
    GstElement *vqueue = Make(p, "queue");
    GstElement *mic = Make(p, "pulsesrc", "mic");
    GstElement *aconvert = Make(p, "audioconvert");
    GstElement *aresample = Make(p, "audioresample");
    GstElement *acaps = Make(p, "capsfilter");
    GstElement *aenc = Make(p, "avenc_wmav2");
    GstElement *aqueue = Make(p, "queue");
    GstElement *mux = Make(p, "asfmux");
    GstElement *sink = Make(p, "filesink");
    for (GstElement *e : {screen, screenCaps, vconvert, vrate, vcaps, venc, vqueue, mic, aconvert, aresample, acaps,
                          aenc, aqueue, mux, sink})
        if (!e) {
            gst_object_unref(p);
            return nullptr;
        }

    g_object_set(screen, "use-damage", FALSE, "show-pointer", TRUE, nullptr);
    GstCaps *caps = gst_caps_new_simple("video/x-raw", "framerate", GST_TYPE_FRACTION, q.Fps, 1, nullptr);
    g_object_set(screenCaps, "caps", caps, nullptr);
    gst_caps_unref(caps);
    caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "I420", "framerate", GST_TYPE_FRACTION, q.Fps, 1,
                               nullptr);
    g_object_set(vcaps, "caps", caps, nullptr);
    gst_caps_unref(caps);
    g_object_set(venc, "bitrate", q.VideoBitrate, "gop-size", q.Fps * 2, nullptr);

    // The sound server's clock starts late with its stream: both sources
    // stamp by the system clock instead.
    g_object_set(mic, "provide-clock", FALSE, nullptr);
    caps = gst_caps_new_simple("audio/x-raw", "rate", G_TYPE_INT, 44100, "channels", G_TYPE_INT, 2, nullptr);
    g_object_set(acaps, "caps", caps, nullptr);
    gst_caps_unref(caps);
    g_object_set(aenc, "bitrate", q.AudioBitrate, nullptr);

    // The muxer waits for both streams: while one lags, the other queues up
    // (encoded, so small). A source never blocks on a full queue, or a stalled
    // stream would keep the other source from taking its end.
    for (GstElement *queue : {vqueue, aqueue})
        g_object_set(queue, "max-size-buffers", 0u, "max-size-bytes", 0u, "max-size-time", 20 * GST_SECOND, "leaky",
                     2 /* downstream: the oldest go */, nullptr);
    g_object_set(sink, "location", path, "sync", FALSE, "async", FALSE, nullptr);

    AddProbes(venc, gate, sVideo);
    AddProbes(aenc, gate, sAudio);
    const bool linked = gst_element_link_many(screen, screenCaps, vconvert, vrate, vcaps, venc, vqueue, mux, nullptr)
        && gst_element_link_many(mic, aconvert, aresample, acaps, aenc, aqueue, mux, nullptr)
        && gst_element_link(mux, sink);
    if (!linked) {
        gst_object_unref(p);
        return nullptr;
    }
    GstClock *clock = gst_system_clock_obtain();
    gst_pipeline_use_clock(GST_PIPELINE(p), clock);
    gst_object_unref(clock);
    GstBus *bus = gst_element_get_bus(p);
    gst_bus_set_sync_handler(bus, KeepErrorsAndEos, nullptr, nullptr);
    gst_object_unref(bus);
    return p;
}

bool ErrorPosted(GstElement *p)
{
    GstBus *bus = gst_element_get_bus(p);
    GstMessage *m = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
    gst_object_unref(bus);
    if (!m)
        return false;
    gst_message_unref(m);
    return true;
}

void Dispose(TRecording *r)
{
    if (r->Pipeline) {
        gst_element_set_state(r->Pipeline, GST_STATE_NULL);
        gst_object_unref(r->Pipeline);
    }
    delete r;
}

// The running time now, or where a pause holds it.
GstClockTime RunningTime(TRecording *r)
{
    if (r->Paused)
        return gst_element_get_start_time(r->Pipeline);
    GstClock *clock = gst_element_get_clock(r->Pipeline);
    if (!clock)
        return GST_CLOCK_TIME_NONE;
    const GstClockTime now = gst_clock_get_time(clock);
    gst_object_unref(clock);
    const GstClockTime base = gst_element_get_base_time(r->Pipeline);
    return now > base ? now - base : 0;
}

void SendEos(GstElement *pipeline, const char *source)
{
    GstElement *e = gst_bin_get_by_name(GST_BIN(pipeline), source);
    gst_element_send_event(e, gst_event_new_eos());
    gst_object_unref(e);
}

// Ends the file where it is called (also from a pause: the sources run again
// for the end, and the gate drops what they deliver meanwhile) and waits
// until the muxer has finished it.
void Finish(TRecording *r)
{
    {
        std::lock_guard<std::mutex> hold(r->Gate.Lock);
        r->Gate.Stop = RunningTime(r);
    }
    if (r->Paused)
        gst_element_set_state(r->Pipeline, GST_STATE_PLAYING);
    // The screen first: the sound source can be slow to take its end.
    SendEos(r->Pipeline, "screen");
    SendEos(r->Pipeline, "mic");
    GstBus *bus = gst_element_get_bus(r->Pipeline);
    GstMessage *m = gst_bus_timed_pop_filtered(bus, EndWait,
                                               static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    if (m)
        gst_message_unref(m);
    gst_object_unref(bus);
    Dispose(r);
}

// A library unloaded or a process ending mid-recording still finishes its file.
struct TUnloadGuard {
    ~TUnloadGuard()
    {
        std::lock_guard<std::mutex> hold(Lock);
        if (Current)
            Finish(Current);
        Current = nullptr;
    }
} UnloadGuard;

// Waits until both sources deliver into the file; false on an error or
// when that does not happen in time.
bool WaitUntilRecording(TRecording *r)
{
    GstState state = GST_STATE_NULL;
    const GstStateChangeReturn got = gst_element_get_state(r->Pipeline, &state, nullptr, StartWait);
    if (got == GST_STATE_CHANGE_FAILURE || state != GST_STATE_PLAYING)
        return false;
    std::unique_lock<std::mutex> hold(r->Gate.Lock);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::nanoseconds(StartWait);
    while (!GST_CLOCK_TIME_IS_VALID(r->Gate.Start)) {
        if (r->Gate.Started.wait_until(hold, deadline) == std::cv_status::timeout
            && !GST_CLOCK_TIME_IS_VALID(r->Gate.Start))
            return false;
    }
    hold.unlock();
    return !ErrorPosted(r->Pipeline);
}

// Pauses or resumes the live pipeline: the running time stands still while paused.
int32_t SetRunning(bool running)
{
    if (!Current)
        return ErrNotRecording;
    if (gst_element_set_state(Current->Pipeline, running ? GST_STATE_PLAYING : GST_STATE_PAUSED)
        == GST_STATE_CHANGE_FAILURE)
        return ErrStateChange;
    Current->Paused = !running;
    return 0;
}

}  // namespace

int32_t StartEnc(const char *path, int32_t quality)
{
    std::lock_guard<std::mutex> hold(Lock);
    const int index = quality & 0xFFFF;
    if (Current || !path || !*path || index > 2)
        return 0;
    if (!gst_init_check(nullptr, nullptr, nullptr))
        return 0;
    auto *r = new TRecording;
    r->Pipeline = BuildPipeline(path, Qualities[index], &r->Gate);
    if (!r->Pipeline || gst_element_set_state(r->Pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE
        || !WaitUntilRecording(r)) {
        Dispose(r);
        return 0;
    }
    Current = r;
    return 1;
}

int32_t PauseEnc()
{
    std::lock_guard<std::mutex> hold(Lock);
    return SetRunning(false);
}

int32_t ResumeEnc()
{
    std::lock_guard<std::mutex> hold(Lock);
    return SetRunning(true);
}

int32_t EndEnc()
{
    std::lock_guard<std::mutex> hold(Lock);
    if (!Current)
        return ErrNotRecording;
    Finish(Current);
    Current = nullptr;
    return 0;
}
