// A 10 s screen recording at the display's size (1280 x 800 under the test
// display), quality 0: CPU seconds spent per recorded second, and frames in
// the file per second. Needs an X display and a sound server.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <gst/gst.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>

namespace {

// User plus system time of the whole process, all threads included, so work done in threads of the
// recording library counts as well.
double CpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// Runs for each buffer that reaches the sink; n points to the frames counter of VideoFrames.
// GST_PAD_PROBE_OK lets the buffer pass on.
GstPadProbeReturn Count(GstPad *, GstPadProbeInfo *, gpointer n)
{
    ++*static_cast<int *>(n);
    return GST_PAD_PROBE_OK;
}

// Video frames in the file, through the ASF demuxer.
int VideoFrames(const std::string &file)
{
    gst_init(nullptr, nullptr);
    // The caps filter lets only the video stream through, and nothing is decoded: the buffers are
    // counted as they leave the demuxer.
    GstElement *pipe = gst_parse_launch(
        ("filesrc location=\"" + file + "\" ! asfdemux ! video/x-wmv ! fakesink name=v").c_str(), nullptr);
    int frames = 0;
    GstElement *sink = gst_bin_get_by_name(GST_BIN(pipe), "v");
    GstPad *pad = gst_element_get_static_pad(sink, "sink");
    // Attached before the pipeline plays, so the first buffer is counted too.
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, Count, &frames, nullptr);
    gst_object_unref(pad);
    gst_object_unref(sink);
    gst_element_set_state(pipe, GST_STATE_PLAYING);
    GstBus *bus = gst_element_get_bus(pipe);
    // Waits for the end of the file or an error, at most 60 seconds. After an error or a timeout
    // the result is the number of frames seen until then.
    if (GstMessage *m = gst_bus_timed_pop_filtered(bus, 60 * GST_SECOND,
                                                   GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)))
        gst_message_unref(m);
    gst_object_unref(bus);
    // Stops the streaming threads, so Count no longer touches the local counter when it is
    // returned. A pipeline must also be in the NULL state before its last reference goes.
    gst_element_set_state(pipe, GST_STATE_NULL);
    gst_object_unref(pipe);
    return frames;
}

void BM_RecordTenSeconds(benchmark::State &state)
{
    void *lib = dlopen(SCRIVO_BIN_DIR "/../lib/scrivo/libFramepress.so", RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        state.SkipWithError("libFramepress.so not found");
        return;
    }
    // dlsym gives an untyped address, so these signatures must agree with the library's exports;
    // the compiler cannot check them.
    auto start = reinterpret_cast<int32_t (*)(const char *, int32_t)>(dlsym(lib, "StartEnc"));
    auto end = reinterpret_cast<int32_t (*)()>(dlsym(lib, "EndEnc"));
    const std::string file = "/tmp/framepress-bench-" + std::to_string(getpid()) + ".wmv";
    double cpuPerSecond = 0, framesPerSecond = 0;
    for (auto _ : state) {
        if (start(file.c_str(), 0) != 1) {
            state.SkipWithError("the recording did not start");
            break;
        }
        // Read after the start, so setting up the recording is not counted, whereas finishing it
        // in end() is. This thread sleeps meanwhile and adds next to nothing.
        const double cpu0 = CpuSeconds();
        sleep(10);
        end();
        // Taken before VideoFrames runs, whose own work would otherwise be included. For example,
        // 3 CPU seconds give 0.3 per recorded second, and 150 frames give 15 per second.
        cpuPerSecond = (CpuSeconds() - cpu0) / 10.0;
        framesPerSecond = VideoFrames(file) / 10.0;
    }
    state.counters["cpu_s_per_recorded_s"] = cpuPerSecond;
    state.counters["frames_per_s"] = framesPerSecond;
    unlink(file.c_str());
    dlclose(lib);
}
BENCHMARK(BM_RecordTenSeconds)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
