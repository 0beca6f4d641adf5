#pragma once
// An offscreen playback host for the 4.3 module (bitmaps in memory, a clock
// the test sets) and a temporary work folder with the sample contents of
// the fixture writer.
#include <QColor>
#include <QImage>
#include <QTemporaryDir>

#include "player/modules/draw43.h"
#include "player/modules/load43.h"
#include "player/modules/module43.h"
#include "player/modules/playback_state.h"
#include "tests/fixtures/contents43_fixtures.h"
#include "tests/fixtures/quiet_host.h"

namespace m43test {

// The "screen" is what the paint box showing the note would show.
class THost : public TQuietHost {
public:
    bool SaveBitmap32ToJpeg(const QImage &bmp, const QString &path) override
    {
        return bmp.convertToFormat(QImage::Format_RGB32).save(path, "JPG", 90);
    }
    QImage *NoteScreen() override { return ScreenShown ? &Screen : nullptr; }
    void ScreenChanged(const QRect &r) override { Changed = Changed.united(r); }

    QImage Screen;
    bool ScreenShown = true;
    QRect Changed;
};

// The shared bitmaps made afresh (white): a page of page size shown in a
// view of view size (the note fitted and centred); the screen shows the view.
void ResetBitmaps(THost &host, QSize page, QSize view);

QImage Blank(QSize size, QColor c = Qt::white);
// Number of pixels whose colour differs from c by more than tolerance on any channel.
int CountDiffering(const QImage &img, QColor c, int tolerance = 8);
// Pixels inked (not near white) in a but not within radius pixels of ink in b.
int InkNotNear(const QImage &a, const QImage &b, int radius, const QRect &area = {});

// The sample contents written to a fresh work folder, and a module on it.
struct TLoaded {
    QTemporaryDir Dir;
    fixtures::Contents43 Sample = fixtures::SampleContents43();
    THost Host;
    player::TModule43 M{Host};
    TLoaded();
    QString Path() const { return Dir.path() + "/"; }
    bool Write() { return fixtures::WriteContents43(Dir.path().toStdString(), Sample); }
    // Write, then the record files and both text lists.
    bool Load();
};

// Replays every event of touch t live, ticking the clock in 10 ms steps up to end.
void PlayTouch(player::TModule43 &m, THost &host, int t, double end);

}  // namespace m43test
