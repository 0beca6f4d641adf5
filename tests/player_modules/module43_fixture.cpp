/*
 * Prepares and drives offscreen playback for tests, and measures the pictures it leaves. The
 * player keeps its bitmaps, view rectangle and work folder in globals, so these helpers write them
 * before drawing starts. Contents and bitmaps have to be in place before PlayTouch, which rewinds
 * one touch, moves the host clock and hands due events to the drawing code. The pixel counters
 * then read finished images and change nothing.
 */
#include "tests/player_modules/module43_fixture.h"

#include <algorithm>
#include <cmath>

#include "player/modules/view_math.h"

namespace m43test {

void ResetBitmaps(THost &host, QSize page, QSize view)
{
    player::NoteBmp = Blank(page);
    player::ViewBmp = Blank(view);
    player::BaseBmp = player::NoteBmp.copy();
    player::CopyBmp = player::ViewBmp.copy();
    host.Screen = player::ViewBmp.copy();
    host.Changed = {};
    const QRect r = player::CenteredViewRect(page, view);
    // The far edges are left plus width and top plus height, because QRect::right() is one less:
    // 100 pixels starting at 10 are stored as 10 to 110, not 109.
    player::ViewRect = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    player::ViewW = r.width();
    player::ViewH = r.height();
    player::ZoomFactor = 1;
}

QImage Blank(QSize size, QColor c)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(c);
    return img;
}

int CountDiffering(const QImage &img, QColor c, int tolerance)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor p = img.pixelColor(x, y);
            if (std::abs(p.red() - c.red()) > tolerance || std::abs(p.green() - c.green()) > tolerance
                || std::abs(p.blue() - c.blue()) > tolerance)
                ++n;
        }
    return n;
}

int InkNotNear(const QImage &a, const QImage &b, int radius, const QRect &area)
{
    const auto inked = [](const QImage &img, int x, int y) {
        const QColor p = img.pixelColor(x, y);
        return p.red() < 200 || p.green() < 200 || p.blue() < 200;
    };
    // A null area means the whole of a; an area that misses a gives an empty rectangle, so the
    // count is 0.
    const QRect r = area.isNull() ? a.rect() : area.intersected(a.rect());
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            if (!inked(a, x, y))
                continue;
            bool near = false;
            for (int dy = -radius; dy <= radius && !near; ++dy)
                for (int dx = -radius; dx <= radius && !near; ++dx)
                    near = b.rect().contains(x + dx, y + dy) && inked(b, x + dx, y + dy);
            n += near ? 0 : 1;
        }
    return n;
}

TLoaded::TLoaded() { player::WorkDir = Path(); }

bool TLoaded::Load()
{
    QString error;
    player::WorkDir = Path();
    if (!Write())
        return false;
    // The old contents are freed before reading, so a test can change Sample and load again.
    M.FreeContents43();
    M.ReadTouchFiles43();
    return M.ReadNoteLists43(error);
}

void PlayTouch(player::TModule43 &m, THost &host, int t, double end)
{
    const size_t s = size_t(t);
    m.PlayIndex43[s] = 0;
    m.EDCursor43[s] = m.FreePtsCursor43[s] = m.ErasePtsCursor43[s] = 0;
    for (player::TFreePenPoints &p : m.Touches43[s].FreePtsList43)
        p.Drawed = false;
    for (player::TErasePoints &p : m.Touches43[s].ErasePtsList43)
        p.Drawed = false;
    player::ResetLiveStrokes43();
    const auto &events = m.Touches43[s].EMList43;
    for (host.Now = -1; host.Now <= end; host.Now += 0.01) {
        // At most four calls run per tick, so with six events due at once, two wait for the next
        // tick. DrawEvent43 itself moves PlayIndex43; if it leaves it alone, the same event is
        // tried again 10 ms later.
        for (int guard = 0; guard < 4 && m.PlayIndex43[s] < int(events.size()); ++guard) {
            const player::TEventMaster &EM = events[size_t(m.PlayIndex43[s])];
            if (EM.MediaPos > host.Now)
                break;
            const int before = m.PlayIndex43[s];
            player::DrawEvent43(m, EM);
            if (m.PlayIndex43[s] == before)
                break;
        }
    }
}

}  // namespace m43test
