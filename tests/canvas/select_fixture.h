#pragma once
// A board with the select tool and objects placed straight into the
// recording model, driven by mouse events on the paint box.
#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "tests/canvas/canvas_fixture.h"

namespace selecttest {

using namespace canvastest;

inline const uint32_t Red = 0x0000FF;  // TColor red

class SelectBoard : public ShownBoard {
protected:
    void SetUp() override
    {
        ShownBoard::SetUp();
        c->SetEventKind(ekSelect);
    }

    // An object of the current page; its geometry in board pixels at 100 %.
    TEventDetail *Add(TEventKind kind, TMyRect r, int slot = 0, float angle = 0)
    {
        TEventMaster *em = NewEventMaster(slot, kind, 0, scrivo::cp::ToAnsi(NoteList[0]), 1, 0, 0);
        TEventDetail *d = AddDetail(em, r, Red, 4);
        d->Angle = angle;
        d->NoteWidth = uint16_t(c->BoardRect.width());
        d->NoteHeight = uint16_t(c->BoardRect.height());
        const float x = float(r.X), y = float(r.Y), x1 = float(r.X + r.Width), y1 = float(r.Y + r.Height);
        d->mRPts = {TPointF{x, y}, TPointF{x1, y}, TPointF{x1, y1}, TPointF{x, y1}};
        objs.push_back(em);
        return d;
    }
    // A free stroke through pts; withUp false leaves it without its release point.
    TEventDetail *Stroke(const std::vector<TPoint> &pts, int slot = 0, bool withUp = true)
    {
        int x0 = pts[0].X, y0 = pts[0].Y, x1 = x0, y1 = y0;
        for (const TPoint p : pts)
            x0 = std::min(x0, p.X), y0 = std::min(y0, p.Y), x1 = std::max(x1, p.X), y1 = std::max(y1, p.Y);
        TEventDetail *d = Add(ekFree, {x0, y0, uint16_t(std::max(1, x1 - x0)), uint16_t(std::max(1, y1 - y0))}, slot);
        for (size_t i = 0; i < pts.size(); ++i) {
            const TMouseBtn action = i == 0 ? mobDown : (i + 1 == pts.size() && withUp) ? mobUp : mobMove;
            AddPenPoint(slot, d->EventID, action, pts[i].X, pts[i].Y);
        }
        return d;
    }
    // The page drawn anew from the model; the board keeps what it showed.
    QImage Redrawn() { return canvastest::Redrawn(c); }
    static TEventMaster *MasterOf(const TEventDetail *d, int slot = 0)
    {
        for (TEventMaster *m : EMList[size_t(slot)])
            if (m->EventID == d->EventID)
                return m;
        return nullptr;
    }
    std::vector<TMyPoint> PointsOf(const TEventDetail *d, int slot = 0) const
    {
        std::vector<TMyPoint> out;
        for (const TFreePenPoints *p : FreePtsList[size_t(slot)])
            if (p->EventID == d->EventID)
                out.push_back(p->mP);
        return out;
    }

    void Mouse(QEvent::Type type, QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        const bool release = type == QEvent::MouseButtonRelease;
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = release || !pressed_ ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
        QMouseEvent e(type, p, c->pb->mapToGlobal(p), button,
                      type == QEvent::MouseButtonPress ? Qt::MouseButtons(Qt::LeftButton) : held, mods);
        QApplication::sendEvent(c->pb, &e);
    }
    void Press(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        Mouse(QEvent::MouseButtonPress, p, mods);
        pressed_ = true;
    }
    void MoveTo(QPoint p) { Mouse(QEvent::MouseMove, p); }
    void Release(QPoint p)
    {
        pressed_ = false;
        Mouse(QEvent::MouseButtonRelease, p);
    }
    // Press, a few moves on the way, release.
    void Drag(QPoint from, QPoint to)
    {
        Press(from);
        for (int i = 1; i <= 4; ++i)
            MoveTo(from + (to - from) * i / 4);
        Release(to);
    }
    int Markers() const
    {
        int n = 0;
        for (const TEventMaster *m : EMList[0])
            n += m->Kind == ekDel;
        return n;
    }

    std::vector<TEventMaster *> objs;  // the masters Add made, in order
    bool pressed_ = false;
};

}  // namespace selecttest
