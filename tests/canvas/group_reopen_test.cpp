// Objects opened from a project file: the frame around several of them
// encloses them, a turned one by its turned corners, as before the save.
#include <QTemporaryDir>
#include <functional>

#include "tests/canvas/select_fixture.h"

namespace {

using namespace selecttest;

using GroupReopen = SelectBoard;

bool NearColour(const QImage &img, QPoint p, const std::function<bool(QColor)> &is)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (img.rect().contains(p + QPoint(dx, dy)) && is(img.pixelColor(p + QPoint(dx, dy))))
                return true;
    return false;
}
// The frame's black line (over a white one).
bool IsBlack(QColor c) { return std::abs(c.red() - c.blue()) < 20 && c.red() < 128; }

// The group frame of the selection: (95, 95)-(555, 455) with its rotate handle
// at (330, 70) and its menu square 35 pixels right of it.
void ExpectFrameAroundBothObjects(TfrmCanvas *c)
{
    QApplication::processEvents();
    const QImage shown = c->pb->grab().toImage();
    for (const QPoint p : {QPoint(330, 95), QPoint(95, 300), QPoint(555, 300), QPoint(330, 455)})
        EXPECT_TRUE(NearColour(shown, p, IsBlack)) << "frame side at " << p.x() << "," << p.y();
    EXPECT_TRUE(c->HitTestTrackers(330, 70));
    EXPECT_EQ(c->trNum, 9);
    EXPECT_TRUE(c->HitTestTrackers(365, 70));
    EXPECT_EQ(c->trNum, 11);
    EXPECT_TRUE(c->HitTestTrackers(300, 300));
    EXPECT_EQ(c->trNum, 10);
}

TEST_F(GroupReopen, FrameOfObjectsOpenedFromAFileEnclosesThemAsBeforeTheSave)
{
    Add(ekFillRect, {100, 100, 100, 100});
    // 200 x 100 turned a quarter about (500, 350): it covers (450, 250)-(550, 450).
    TEventDetail *turned = Add(ekFillRect, {400, 300, 200, 100}, 0, 90);
    turned->mRPts = {TPointF{550, 250}, TPointF{550, 450}, TPointF{450, 450}, TPointF{450, 250}};
    c->mnuSelectAll->trigger();
    ASSERT_EQ(SelEMList.Count(), 2);
    c->mnuGroupClick();
    {
        SCOPED_TRACE("before the save");
        ExpectFrameAroundBothObjects(c);
    }

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("group.vpj");
    ASSERT_TRUE(c->SaveDoc(path, 0));
    c->PrepareNew({});
    ASSERT_TRUE(c->OpenProject(path));
    ASSERT_EQ(EDList[0].Count(), 2);
    EXPECT_EQ(EDList[0][1]->mRPts,
              (std::array<TPointF, 4>{TPointF{550, 250}, TPointF{550, 450}, TPointF{450, 450}, TPointF{450, 250}}));
    c->SetEventKind(ekSelect);
    c->mnuSelectAll->trigger();
    ASSERT_EQ(SelEMList.Count(), 2);
    SCOPED_TRACE("after the project was opened");
    ExpectFrameAroundBothObjects(c);
}

}  // namespace
