/*
 * Takes one GStreamer pipeline through its life: Start resets the shared state, has BuildPipeline
 * fill Pipe and waits for it to play, and Stop drains it with an end-of-stream before teardown.
 * Meanwhile OnBusMessage runs on the posting threads, where it stores levels and the first error
 * under Lock and posts window messages. The getters copy those values out under the same lock.
 * Started and IsPaused belong to the calling thread and decide which calls take effect.
 */
#include "platform/media/media_pipeline.h"

#include <QFile>
#include <cmath>

#include "platform/media/media_devices.h"
#include "platform/media/media_pipeline_impl.h"
#include "platform/trace.h"

namespace scrivo::media {
namespace {

constexpr GstClockTime StartWait = 5 * GST_SECOND;
constexpr GstClockTime EosWait = 10 * GST_SECOND;

// Every 20 dB is a factor of ten: 0 dB gives 1, -20 dB gives 0.1. Silence arrives as minus
// infinity and becomes 0; values above 0 dB are held at 1.
double DbToLinear(double db) { return std::isfinite(db) ? qBound(0.0, std::pow(10.0, db / 20.0), 1.0) : 0.0; }

// RMS per channel of a level message (first two channels).
std::array<double, 2> ReadLevels(const GstStructure *s)
{
    std::array<double, 2> out{0, 0};
    const GValue *v = gst_structure_get_value(s, "rms");
    // Without a usable "rms" field both channels stay at 0.
    if (!v || !G_VALUE_HOLDS_BOXED(v))
        return out;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    const auto *arr = static_cast<const GValueArray *>(g_value_get_boxed(v));
    // Further channels are ignored. A mono source fills only the left value, which is then copied
    // to the right.
    for (guint i = 0; arr && i < arr->n_values && i < 2; ++i)
        out[i] = DbToLinear(g_value_get_double(&arr->values[i]));
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (arr && arr->n_values == 1)
        out[1] = out[0];
    return out;
}

// The debug detail goes to the trace only; the caller gets the plain message. Parsing hands over
// ownership of both err and dbg, so they are freed here.
QString ErrorText(GstMessage *msg)
{
    GError *err = nullptr;
    gchar *dbg = nullptr;
    gst_message_parse_error(msg, &err, &dbg);
    QString text = err ? QString::fromUtf8(err->message) : QStringLiteral("media stream error");
    scrivo::Trace("media", QStringLiteral("error: %1 (%2)").arg(text, QString::fromUtf8(dbg ? dbg : "")));
    g_clear_error(&err);
    g_free(dbg);
    return text;
}

// Runs on whichever thread posts: copies levels and errors, posts, never waits.
GstBusSyncReply OnBusMessage(GstBus *, GstMessage *msg, gpointer data)
{
    auto *d = static_cast<TMediaPipeline::TImpl *>(data);
    switch (GST_MESSAGE_TYPE(msg)) {
    // Stop waits for this message on the bus queue, so it has to pass. Errors pass too, which ends
    // that wait early.
    case GST_MESSAGE_EOS: return GST_BUS_PASS;
    case GST_MESSAGE_ERROR: {
        const QString text = ErrorText(msg);
        {
            std::lock_guard<std::mutex> g(d->Lock);
            // One fault often makes other elements fail in turn; only the first text is kept, as
            // the likely cause.
            if (d->Error.isEmpty())
                d->Error = text;
        }
        // The exchange lets one thread post per run, even when several report errors at once. The
        // text is stored before this, so the window that gets the message can already read it with
        // StreamError.
        if (!d->Failed.exchange(true))
            TMediaPipeline::TImpl::Post(d->Setup.ErrorWindow, d->Setup.ErrorMessage, 0, 0);
        return GST_BUS_PASS;
    }
    case GST_MESSAGE_ELEMENT: {
        const GstStructure *s = gst_message_get_structure(msg);
        if (s && gst_structure_has_name(s, "level")) {
            const auto lv = ReadLevels(s);
            {
                std::lock_guard<std::mutex> g(d->Lock);
                d->Level = lv;
            }
            // Scales 0..1 to 0..32767, so a level of 0.1 is sent as 3277. The lock is already
            // released here.
            TMediaPipeline::TImpl::Post(d->Setup.LevelWindow, d->Setup.LevelMessage, WPARAM(std::lround(lv[0] * 32767)),
                                        LPARAM(std::lround(lv[1] * 32767)));
        }
        return GST_BUS_DROP;
    }
    default: return GST_BUS_DROP;
    }
}

}

// PostMessage only queues, so a streaming thread never waits for the window's thread.
void TMediaPipeline::TImpl::Post(HWND window, UINT msg, WPARAM w, LPARAM l)
{
    if (msg && window)
        PostMessage(window, msg, w, l);
}

TMediaPipeline::TMediaPipeline() : d_(std::make_unique<TImpl>()) {}

// The NULL state stops the streaming threads, which hold a raw pointer to d_, before d_ is freed.
// No end-of-stream is sent here, so call Stop first when a recording has to be complete.
TMediaPipeline::~TMediaPipeline()
{
    if (d_->Pipe) {
        gst_element_set_state(d_->Pipe, GST_STATE_NULL);
        gst_object_unref(d_->Pipe);
    }
}

// Leaves Setup, Error, Frame and Level alone, so Stop can still name the file and the getters
// still answer afterwards.
static void DropPipeline(TMediaPipeline::TImpl &d)
{
    if (!d.Pipe)
        return;
    gst_element_set_state(d.Pipe, GST_STATE_NULL);
    gst_object_unref(d.Pipe);
    d.Pipe = nullptr;
    d.Started = false;
    d.IsPaused = false;
}

bool TMediaPipeline::Start(const TPipelineSetup &setup, QString *error)
{
    // A recording still running is ended properly first, so its file is completed; its result is
    // not reported.
    if (d_->Started)
        Stop(nullptr);
    DropPipeline(*d_);
    if (!EnsureGst(error))
        return false;
    d_->Setup = setup;
    d_->Rebase = TStampRebase{};
    d_->Failed = false;
    {
        // Clears what the last run left before any streaming thread of the new one exists.
        std::lock_guard<std::mutex> g(d_->Lock);
        d_->Error.clear();
        d_->Frame = QImage();
        d_->Frames = 0;
        d_->Level = {0, 0};
    }
    QString why;
    bool ok = BuildPipeline(*d_, &why);
    if (ok) {
        GstBus *bus = gst_element_get_bus(d_->Pipe);
        // Installed before the pipeline is set to play, so errors during start-up are caught as
        // well.
        gst_bus_set_sync_handler(bus, OnBusMessage, d_.get(), nullptr);
        gst_object_unref(bus);
        // The state change usually finishes later, so the second call waits up to StartWait for
        // it. Only FAILURE counts against the start there; Failed adds the errors that came over
        // the bus.
        ok = gst_element_set_state(d_->Pipe, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE
            && gst_element_get_state(d_->Pipe, nullptr, nullptr, StartWait) != GST_STATE_CHANGE_FAILURE && !d_->Failed;
        if (!ok)
            why = StreamError().isEmpty() ? QStringLiteral("The media pipeline did not start") : StreamError();
    }
    if (!ok) {
        // The pipeline goes first, so that the file is closed when it is removed.
        DropPipeline(*d_);
        if (!setup.FileName.isEmpty())
            QFile::remove(setup.FileName);
        if (error)
            *error = why;
        scrivo::Trace("media", QStringLiteral("start failed: %1").arg(why));
        return false;
    }
    d_->Started = true;
    d_->IsPaused = false;
    scrivo::Trace("media", QStringLiteral("started %1").arg(setup.FileName));
    return true;
}

// IsPaused changes only once GStreamer has accepted the request, so a refused call leaves the
// state as it was.
bool TMediaPipeline::Pause()
{
    if (!d_->Started || d_->IsPaused)
        return false;
    if (gst_element_set_state(d_->Pipe, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE)
        return false;
    d_->IsPaused = true;
    return true;
}

bool TMediaPipeline::Resume()
{
    if (!d_->Started || !d_->IsPaused)
        return false;
    if (gst_element_set_state(d_->Pipe, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        return false;
    d_->IsPaused = false;
    return true;
}

bool TMediaPipeline::Stop(QString *error)
{
    // Nothing to end counts as success, so a second Stop does no harm.
    if (!d_->Started)
        return true;
    // A paused live pipeline passes no end-of-stream: let it play for that.
    if (d_->IsPaused)
        gst_element_set_state(d_->Pipe, GST_STATE_PLAYING);
    // A failed stream may never deliver its end, so the wait of up to EosWait is skipped.
    bool ok = !d_->Failed;
    if (ok) {
        gst_element_send_event(d_->Pipe, gst_event_new_eos());
        GstBus *bus = gst_element_get_bus(d_->Pipe);
        // Gives null when neither message comes within EosWait, which counts as a failure.
        GstMessage *msg = gst_bus_timed_pop_filtered(bus, EosWait, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        ok = msg && GST_MESSAGE_TYPE(msg) == GST_MESSAGE_EOS && !d_->Failed;
        if (msg)
            gst_message_unref(msg);
        gst_object_unref(bus);
    }
    QString why = StreamError();
    if (!ok && why.isEmpty())
        why = QStringLiteral("The media stream did not end");
    DropPipeline(*d_);
    if (!ok) {
        if (!d_->Setup.FileName.isEmpty())
            QFile::remove(d_->Setup.FileName);
        if (error)
            *error = why;
    }
    scrivo::Trace("media", QStringLiteral("stopped %1: %2").arg(d_->Setup.FileName, ok ? "ok" : why));
    return ok;
}

bool TMediaPipeline::Running() const { return d_->Started; }

bool TMediaPipeline::Paused() const { return d_->Started && d_->IsPaused; }

qint64 TMediaPipeline::RunningTime() const
{
    if (!d_->Started)
        return 0;
    // On pausing, GStreamer keeps the running time reached as the start time, and on resuming it
    // moves the base time to match. After 4 s of playing and a 10 s pause the count goes on from 4
    // s.
    if (d_->IsPaused)
        return qint64(gst_element_get_start_time(d_->Pipe));
    GstClock *clock = gst_element_get_clock(d_->Pipe);
    if (!clock)
        return 0;
    const GstClockTime now = gst_clock_get_time(clock);
    gst_object_unref(clock);
    const GstClockTime base = gst_element_get_base_time(d_->Pipe);
    // The times are unsigned, so a base time ahead of the clock would wrap to a huge value.
    return now > base ? qint64(now - base) : 0;
}

QImage TMediaPipeline::LatestFrame() const
{
    std::lock_guard<std::mutex> g(d_->Lock);
    return d_->Frame;
}

quint64 TMediaPipeline::FrameCount() const
{
    std::lock_guard<std::mutex> g(d_->Lock);
    return d_->Frames;
}

std::array<double, 2> TMediaPipeline::Levels() const
{
    std::lock_guard<std::mutex> g(d_->Lock);
    return d_->Level;
}

// Takes Lock, which is not recursive, so it must not be called with Lock held. The text stays
// readable after Stop, until the next Start.
QString TMediaPipeline::StreamError() const
{
    std::lock_guard<std::mutex> g(d_->Lock);
    return d_->Error;
}

}
