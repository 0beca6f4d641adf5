/*
 * Demuxes a file without decoding it and counts the buffers that arrive at one sink per stream. A
 * probe on each sink pad adds to a field of the result while the caller waits on the bus. The
 * probes go in before playback starts, so the first buffers count too.
 */
#include "tests/common/asf_frames.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <utility>

namespace testenv {
namespace {
GstPadProbeReturn CountBuffer(GstPad *, GstPadProbeInfo *, gpointer n)
{
    ++*static_cast<int *>(n);
    return GST_PAD_PROBE_OK;
}
}  // namespace

TDemuxCount CountAsfFrames(const QString &file)
{
    TDemuxCount c;
    gst_init(nullptr, nullptr);
    GError *err = nullptr;
    // Each queue gives its branch a thread of its own, so a sink waiting in preroll does not keep
    // the demuxer from feeding the other.
    GstElement *pipe = gst_parse_launch("filesrc name=f ! asfdemux name=d "
                                        "d. ! video/x-wmv ! queue ! fakesink name=v sync=false "
                                        "d. ! audio/x-wma ! queue ! fakesink name=a sync=false",
                                        &err);
    // gst_parse_launch can return a pipeline together with an error, so both are checked.
    EXPECT_TRUE(pipe && !err);
    g_clear_error(&err);
    if (!pipe)
        return c;
    GstElement *src = gst_bin_get_by_name(GST_BIN(pipe), "f");
    g_object_set(src, "location", file.toUtf8().constData(), nullptr);
    gst_object_unref(src);
    for (auto [name, counter] : {std::pair{"v", &c.VideoFrames}, std::pair{"a", &c.AudioBuffers}}) {
        GstElement *sink = gst_bin_get_by_name(GST_BIN(pipe), name);
        GstPad *pad = gst_element_get_static_pad(sink, "sink");
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, CountBuffer, counter, nullptr);
        gst_object_unref(pad);
        gst_object_unref(sink);
    }
    gst_element_set_state(pipe, GST_STATE_PLAYING);
    GstBus *bus = gst_element_get_bus(pipe);
    GstMessage *msg = gst_bus_timed_pop_filtered(bus, 20 * GST_SECOND,
                                                 GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    EXPECT_TRUE(msg && GST_MESSAGE_TYPE(msg) == GST_MESSAGE_EOS) << file.toStdString();
    if (msg)
        gst_message_unref(msg);
    gst_object_unref(bus);
    // NULL stops the streaming threads, so no probe writes to c after this.
    gst_element_set_state(pipe, GST_STATE_NULL);
    gst_object_unref(pipe);
    return c;
}
}  // namespace testenv
