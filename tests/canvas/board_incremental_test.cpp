// The board updated area by area through a random run of commands (figures
// and pen strokes drawn, objects moved, reordered and deleted, the free
// eraser, undo and redo) holds after every command exactly the bytes of a
// redraw of the page from the recording model.
#include <QScrollBar>
#include <gtest/gtest.h>

#include <random>

#include "tests/canvas/select_fixture.h"

namespace {

using namespace selecttest;

class IncrementalBoard : public SelectBoard {
protected:
    // Where two boards of one size differ, for the failure message.
    static std::string Difference(const QImage &a, const QImage &b)
    {
        QRect r;
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y)) {
                    r |= QRect(x, y, 1, 1);
                    ++n;
                }
        return std::to_string(n) + " pixels differ within (" + std::to_string(r.x()) + ", " + std::to_string(r.y())
            + ") " + std::to_string(r.width()) + " x " + std::to_string(r.height());
    }
    // A few objects placed straight into the model, drawn at once.
    void Scene()
    {
        std::mt19937 rng(11);
        std::uniform_int_distribution<int> x(40, 600), y(40, 450), d(-9, 9);
        for (int i = 0; i < 40; ++i) {
            TPoint p{x(rng), y(rng)};
            std::vector<TPoint> pts;
            for (int k = 0; k < 12; ++k) {
                pts.push_back(p);
                p = {p.X + 6 + d(rng), p.Y + d(rng)};
            }
            TEventDetail *s = Stroke(pts);
            s->PenWidth = int16_t(2 + i % 9);
            if (i % 5 == 0)
                s->Transparent = 127;
        }
        Add(ekRect, {250, 200, 160, 90}, 0, 30);
        Add(ekFillEllipse, {420, 120, 120, 80});
        c->UpdateCanvas(true, true);
    }
    QPoint At(std::mt19937 &rng) const
    {
        const int w = std::min(c->pb->width(), 700), h = std::min(c->pb->height(), 520);
        return {std::uniform_int_distribution<int>(30, w - 30)(rng),
                std::uniform_int_distribution<int>(30, h - 30)(rng)};
    }
    // One command chosen by rng; what it was.
    std::string Step(std::mt19937 &rng)
    {
        static const TEventKind figures[] = {ekFillRect, ekRect, ekEllipse, ekLine, ekFillEllipse, ekEArrow};
        const int what = std::uniform_int_distribution<int>(0, 9)(rng);
        const QPoint a = At(rng), b = At(rng);
        switch (what) {
        case 0:
        case 1: {
            const TEventKind k = figures[std::uniform_int_distribution<int>(0, 5)(rng)];
            c->SetEventKind(k);
            Drag(a, a + (b - a) / 3);
            return "figure " + std::to_string(int(k));
        }
        case 2:
            // The pen's live ink is BoardInk's concern: here the page is drawn
            // anew after it, and the stroke is one more object to update.
            c->SetEventKind(ekFree);
            Drag(a, b);
            c->UpdateCanvas(true, false);
            return "pen stroke";
        case 3:
            c->SetEventKind(ekSelect);
            Drag(a, b);
            c->ClearSelObjs();
            return "select drag";
        case 4: {
            c->ChangeEraser(std::uniform_int_distribution<int>(4, 6)(rng));
            const QPoint end = At(rng);
            Press(a);
            MoveTo(b);
            MoveTo(end);
            Release(end);
            return "free eraser";
        }
        case 5: c->btnUndoClick(); return "undo";
        case 6: c->btnRedoClick(); return "redo";
        default: {
            std::vector<TEventMaster *> shown;
            for (TEventMaster *m : EMList[0])
                if (IsDrawableKind(m->Kind) && FindEventDetail(m) && !FindEventDetail(m)->Deleted)
                    shown.push_back(m);
            if (shown.empty())
                return "nothing to select";
            c->SetEventKind(ekSelect);
            c->ClearSelObjs();
            AddToSelection(c->MemBMP.width(), c->MemBMP.height(),
                           shown[std::uniform_int_distribution<size_t>(0, shown.size() - 1)(rng)]);
            QAction *menu[] = {c->mnuBtF, c->mnuStB, c->mnuBF, c->mnuDelete};
            QAction *m = menu[what - 7 + std::uniform_int_distribution<int>(0, 1)(rng)];
            m->trigger();
            c->ClearSelObjs();
            return m->text().toStdString();
        }
        }
    }
};

TEST_F(IncrementalBoard, ARandomRunOfCommandsLeavesTheBytesOfARedraw)
{
    for (const int zoom : {4, 5}) {
        SCOPED_TRACE(zoom == 4 ? "100 %" : "200 %");
        c->PrepareNew({});
        c->SetEventKind(ekSelect);
        objs.clear();
        Scene();
        c->SetZoom(zoom);
        c->UpdateCanvas(true, true);
        std::mt19937 rng(zoom);
        for (int i = 0; i < 60; ++i) {
            const std::string step = Step(rng);
            const QImage redrawn = Redrawn();
            ASSERT_TRUE(c->MemBMP == redrawn)
                << "after step " << i << ": " << step << ": " << Difference(c->MemBMP, redrawn);
        }
        EXPECT_GT(EDSubList[0].Count(), 0);
        EXPECT_FALSE(UndoList.empty() && RedoList.empty());
    }
}

}  // namespace
