// Zoom commands: the board bitmap's size, the scroll ranges and bars, and the
// zoom events recorded in slot 0.
#include <QApplication>
#include <QMessageBox>
#include <QScrollBar>
#include <QTimer>
#include <gtest/gtest.h>

#include "tests/canvas/canvas_fixture.h"

namespace {

using namespace canvastest;

class BoardZoom : public ::testing::Test {
protected:
    void SetUp() override
    {
        PrepareHome({});
        c = StartBoard();
    }
    void TearDown() override { DestroyForms(); }

    int ZoomEvents() const
    {
        int n = 0;
        for (int i = 0; i < EMList[0].Count(); ++i)
            n += EMList[0][i]->Kind == ekZoom;
        return n;
    }
    QSize BoardAt(double s) const { return {qRound(c->BoardRect.width() * s), qRound(c->BoardRect.height() * s)}; }
    // Runs a zoom command that shows a message box; returns the box's text.
    QString ZoomWithMessage(int kind)
    {
        QString text;
        // Lives only while this command runs: it never fires into a later one.
        QTimer closer;
        closer.setInterval(50);
        QObject::connect(&closer, &QTimer::timeout, [&text, &closer] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                text = box->text();
                box->close();
                closer.stop();
            }
        });
        closer.start();
        c->SetZoom(kind);
        return text;
    }

    TfrmCanvas *c = nullptr;
};

TEST_F(BoardZoom, TwoHundredPercentAndBackGiveBoardSizedBitmapsAndScrollRanges)
{
    const QSize board = Screen().size();  // the floating layout leaves the whole screen to the board
    ASSERT_EQ(c->BoardRect, QRect(QPoint(0, 0), board));
    c->SetEventKind(ekBrush);

    c->SetZoom(5);
    EXPECT_EQ(c->BGScale(), 2.0f);
    EXPECT_EQ(c->MemBMP.size(), board * 2);
    EXPECT_EQ(c->MemBMP.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(c->HorzScrollRange(), board.width() * 2 - 10);
    EXPECT_EQ(c->VertScrollRange(), board.height() * 2);
    EXPECT_EQ(c->ScrollBox1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(c->ScrollBox1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(c->EventKind(), ekBrush);  // the tool in force comes back
    ASSERT_EQ(ZoomEvents(), 1);

    // The window shows MemBMP shifted by the scroll positions.
    QApplication::processEvents();
    c->ScrollBox1->horizontalScrollBar()->setValue(300);
    c->ScrollBox1->verticalScrollBar()->setValue(200);
    EXPECT_EQ(c->HScrollPos(), 300);
    EXPECT_EQ(c->VScrollPos(), 200);
    c->MemBMP.setPixelColor(310, 205, Qt::red);
    const QImage shown = c->ScrollBox1->viewport()->grab().toImage();
    EXPECT_EQ(shown.pixelColor(10, 5), QColor(Qt::red));

    c->SetZoom(4);
    EXPECT_EQ(c->BGScale(), 1.0f);
    EXPECT_EQ(c->MemBMP.size(), board);
    EXPECT_EQ(c->HorzScrollRange(), board.width());
    EXPECT_EQ(c->VertScrollRange(), board.height());
    EXPECT_EQ(c->ScrollBox1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(c->ScrollBox1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QApplication::processEvents();
    EXPECT_EQ(c->HScrollPos(), 0);
    EXPECT_EQ(c->VScrollPos(), 0);

    ASSERT_EQ(ZoomEvents(), 2);
    const TEventMaster *back = EMList[0].Last();
    EXPECT_EQ(back->Kind, ekZoom);
    EXPECT_EQ(back->Scale, 1.0f);
    EXPECT_EQ(back->EventID, EMList[0].Count() - 1);
    EXPECT_EQ(back->StrData, NoStrData);
    EXPECT_EQ(QString::fromStdString(back->NoteName), NoteList[0].section('.', 0, 0).left(21));
    const TEventMaster *at2 = EMList[0][EMList[0].Count() - 2];
    EXPECT_EQ(at2->Scale, 2.0f);
    EXPECT_EQ(at2->HScroll, 0);  // recorded before the user scrolled
}

TEST_F(BoardZoom, ZoomStepsInAndOutLandOnOneHundredPercentWithTheMessage)
{
    // clang-format off
    const struct { int Kind; double Scale; bool Recorded; } steps[] = {
        {1, 1.2, true}, {1, 1.44, true}, {1, 1.728, true},
        {2, 1.3824, true}, {2, 1.10592, true}, {2, 1.0, true},
        {2, 1.0, false},  // zoom out at 100 % does nothing
    };
    // clang-format on
    int events = 0;
    for (const auto &s : steps) {
        SCOPED_TRACE(testing::Message() << "kind " << s.Kind << " to " << s.Scale);
        const QString msg = s.Kind == 2 && s.Scale == 1.0 && s.Recorded ? ZoomWithMessage(s.Kind) : QString();
        if (msg.isEmpty())
            c->SetZoom(s.Kind);
        else
            EXPECT_EQ(msg, "Minimum scale, can not scale down anymore.");
        EXPECT_NEAR(c->BGScale(), s.Scale, 1e-5);
        EXPECT_EQ(c->MemBMP.size(), BoardAt(c->BGScale()));
        events += s.Recorded;
        EXPECT_EQ(ZoomEvents(), events);
    }
    EXPECT_EQ(c->BGScale(), 1.0f);
    EXPECT_EQ(c->EventKind(), ekFree);
    EXPECT_TRUE(c->mnuPosition->isEnabled());
    EXPECT_TRUE(frmFloatMain->mnuMultiUser->isEnabled());
}

TEST_F(BoardZoom, FixedFactorsAreExactAndLockTheLayoutMenus)
{
    c->SetZoom(1);
    c->SetZoom(6);
    EXPECT_EQ(c->BGScale(), 3.0f);
    EXPECT_EQ(c->MemBMP.size(), BoardAt(3));
    EXPECT_FALSE(c->mnuPosition->isEnabled());
    EXPECT_FALSE(frmFloatMain->mnuMultiUser->isEnabled());
    c->SetZoom(3);
    EXPECT_EQ(c->EventKind(), ekZoomRect);  // the rectangle tool stays chosen
    EXPECT_EQ(c->btnZoom->Tag, 3);
    c->SetZoom(4);
    EXPECT_EQ(c->BGScale(), 1.0f);
    EXPECT_TRUE(c->mnuPosition->isEnabled());

    // A bitmap beyond what the board can hold is refused up front.
    EXPECT_TRUE(c->IsCorrectZoom(4.0f));
    EXPECT_FALSE(c->IsCorrectZoom(100.0f));
    EXPECT_FALSE(c->IsCorrectZoom(0.0f));
}

}  // namespace
