// The floating main ring on a started board: its buttons open the sub-rings
// around it and re-apply the remembered choice, nothing reacts while a stroke
// is drawn, the page buttons act on any button's release, the centre drags
// the ring or opens the menu, a ring stored off the desktop comes back, and
// the ring's close after an accepted update closes the board.
#include <QDir>
#include <QMessageBox>
#include <QTemporaryDir>

#include "tests/canvas/ring_fixture.h"
#include "tests/common/lesson_recording.h"

namespace {

using namespace ringtest;

// The seven sub-rings in the order of the main ring's buttons below.
std::vector<QWidget *> SubRings()
{
    // The list is read from the globals on each call, because every board makes its rings anew and
    // a kept list would point at destroyed windows.
    return {frmFloatColor, frmFloatPen, frmFloatFigure, frmFloatNote, frmFloatEraser, frmFloatRec, frmFloatZoom};
}
// These values index SubRings(), so the two orders have to change together: rEraser is 4 and
// SubRings()[4] is frmFloatEraser.
enum { rColor, rPen, rFigure, rNote, rEraser, rRec, rZoom };

// Gives each test a started board whose main ring stands at a known place, with helpers that look
// at all the sub-rings at once.
class FloatingRing : public RingBoard {
protected:
    void SetUp() override
    {
        RingBoard::SetUp();
        ASSERT_EQ(c->ToolPosition(), fpFloating);
        ASSERT_TRUE(frmFloatMain->isVisible());
        // From (400, 300) a sub-ring opens at (357, 257), as the tests expect it 43 pixels up and
        // left of the main ring. The events are run so that the move has been handled before a
        // test reads positions.
        frmFloatMain->move(400, 300);
        QApplication::processEvents();
    }
    // Keeps the order of SubRings(), so comparing the result with a list of one ring proves both
    // that this ring is open and that the other six are closed.
    static std::vector<QWidget *> VisibleSubRings()
    {
        std::vector<QWidget *> out;
        for (QWidget *r : SubRings())
            if (r->isVisible())
                out.push_back(r);
        return out;
    }
    static void HideSubRings()
    {
        for (QWidget *r : SubRings())
            r->hide();
    }
};

TEST_F(FloatingRing, ButtonsOpenTheirSubRingAroundTheRingAndReapplyTheChoice)
{
    const auto musicPage = [](TfrmCanvas *b) { b->LoadNote(3); };
    // An empty before prepares nothing, empty calls means that the click must not reach the board,
    // and an empty kind skips that check. The rows share one board, and the page loaded by
    // musicPage stays for the rows after it, so the row expecting "SetSelect 2" has to come before
    // it.
    const struct {
        const char *button;
        int ring;
        int tag;  // the remembered choice; -1 leaves it
        std::function<void(TfrmCanvas *)> before;
        const char *calls;
        std::optional<TEventKind> kind;
        int tagAfter;
    } cases[] = {
        {"btnColor", rColor, -1, {}, "", {}, 0},
        {"btnPenMode", rPen, 2, {}, "SetSelect 2", ekMoveAll, 2},
        {"btnPenMode", rPen, 2, musicPage, "SetSelect 1", ekSelect, 1},  // move all not offered there
        {"btnFigure", rFigure, 4, {}, "ChangePenKind 4", ekRect, 4},
        {"btnNote", rNote, -1, {}, "", {}, 0},
        {"btnEraser", rEraser, 3, {}, "ChangeEraser 3", ekAreaEraser, 3},
        {"btnRec", rRec, -1, {}, "", {}, 0},
        {"btnZoom", rZoom, 3, {}, "SetZoom 3", ekZoomRect, 3},
        {"btnZoom", rZoom, 0, {}, "", ekFree, 0},  // after a zoom step it only opens
    };
    LanguageID = 1033;
    for (const auto &k : cases) {
        SCOPED_TRACE(testing::Message() << k.button << " " << k.calls);
        HideSubRings();
        // Every row starts from the same tool. The last row depends on it: its click makes no
        // call, so the ekFree it expects is what this line has set.
        c->ChangePenKind(1);
        if (k.before)
            k.before(c);
        TPngImageButton *b = Button(frmFloatMain, k.button);
        if (k.tag >= 0)
            b->Tag = k.tag;
        // Pressed in before every click, so that the check in the note row can tell that opening
        // the note ring lets it up again.
        frmFloatNote->btnNoteList->SetDown(true);
        // Drops the calls made while preparing, such as the ChangePenKind above, so that only
        // those of the click are compared.
        spy->Calls.clear();
        Click(b);
        EXPECT_EQ(spy->Calls.join(", ").toStdString(), k.calls);
        QWidget *ring = SubRings()[size_t(k.ring)];
        EXPECT_EQ(VisibleSubRings(), std::vector<QWidget *>{ring});
        EXPECT_EQ(ring->pos(), frmFloatMain->pos() - QPoint(43, 43));
        if (k.kind) {
            EXPECT_EQ(c->EventKind(), *k.kind);
        }
        // The click may also correct the remembered choice: on the music page the tag goes in as 2
        // and comes out as 1, the choice really applied.
        if (k.tag >= 0) {
            EXPECT_EQ(b->Tag, k.tagAfter);
        }
        if (k.ring == rNote) {
            EXPECT_FALSE(frmFloatNote->btnNoteList->Down());
        }
        // Choice 2 survives only where move all is offered, so the button's state has to agree
        // with the tag: enabled in the first pen row, disabled in the second.
        if (k.ring == rPen) {
            EXPECT_EQ(frmFloatPen->btnMoveAll->isEnabled(), k.tagAfter == 2);
        }
    }
}

TEST_F(FloatingRing, NothingReactsWhileAStrokeIsDrawn)
{
    c->LoadNote(1);
    c->LoadNote(1);
    // Two pages added to the first make three, so page 2 has a neighbour on either side and an
    // unwanted step in either direction would show in CurrNote().
    c->SetCurrNote(2);  // both page buttons enabled
    // One entry set by hand is enough to count as a stroke under way; no touch has to be sent.
    TouchDrawing[3] = true;
    for (TPngImageButton *b : frmFloatMain->Buttons()) {
        SCOPED_TRACE(b->objectName().toStdString());
        Click(b);
        // The right button is tried as well, since the page buttons answer to any mouse button and
        // a left click alone would not prove them blocked.
        QTest::mouseClick(b, Qt::RightButton);
    }
    EXPECT_TRUE(spy->Calls.isEmpty()) << spy->Calls.join(", ").toStdString();
    EXPECT_TRUE(VisibleSubRings().empty());
    EXPECT_EQ(c->CurrNote(), 2);
    // The menu still opens on a right press.
    QTest::mousePress(frmFloatMain->imgMain, Qt::RightButton);
    // Checked between press and release: unlike a held left press, the right press opens the menu
    // without a delay.
    EXPECT_TRUE(frmFloatMain->mnuMenu->isVisible());
    frmFloatMain->mnuMenu->close();
    QTest::mouseRelease(frmFloatMain->imgMain, Qt::RightButton);
}

TEST_F(FloatingRing, PageButtonsStepOnTheReleaseOfAnyMouseButton)
{
    c->LoadNote(1);
    c->LoadNote(1);
    c->SetCurrNote(2);
    // The steps form a chain, each from being the to before it: 2 to 3, back to 2, then to 1. The
    // last one ends on the first page, where btnPrev has to be disabled.
    const struct {
        TPngImageButton *button;
        Qt::MouseButton mouse;
        int from, to;
    } steps[] = {{frmFloatMain->btnNext, Qt::RightButton, 2, 3},
                 {frmFloatMain->btnPrev, Qt::LeftButton, 3, 2},
                 {frmFloatMain->btnPrev, Qt::MiddleButton, 2, 1}};
    for (const auto &s : steps) {
        spy->Calls.clear();
        QTest::mousePress(s.button, s.mouse);
        EXPECT_EQ(c->CurrNote(), s.from);  // nothing before the release
        QTest::mouseRelease(s.button, s.mouse);
        EXPECT_EQ(c->CurrNote(), s.to);
        // Exactly one call for a press and release together, so a page is not stepped twice by one
        // click.
        EXPECT_EQ(spy->Calls.size(), 1);
    }
    EXPECT_FALSE(frmFloatMain->btnPrev->isEnabled());
    EXPECT_TRUE(VisibleSubRings().empty());
}

TEST_F(FloatingRing, CentreDragMovesTheRingAndItsSubRings)
{
    QLabel *centre = frmFloatMain->imgMain;
    // Only the colour ring is shown, yet the loop below expects all seven at the new place: hidden
    // sub-rings follow the main ring too.
    frmFloatColor->show();
    const QPoint start = frmFloatMain->pos();
    QTest::mousePress(centre, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(centre, QPoint(30, 10));  // only X changes: no drag
    EXPECT_EQ(frmFloatMain->pos(), start);
    QTest::mouseMove(centre, QPoint(30, 35));
    // The ring moves by the distance from the press point: (30, 35) less (10, 10) is (20, 25),
    // which takes it from (400, 300) to (420, 325).
    EXPECT_EQ(frmFloatMain->pos(), start + QPoint(20, 25));
    // The ring has moved along under the pointer, so within the label the pointer is back at the
    // point where it was pressed.
    QTest::mouseRelease(centre, Qt::LeftButton, {}, QPoint(10, 10));
    // Longer than the 300 ms after which a still press opens the menu, so a timer left running by
    // the drag would have fired by now.
    QTest::qWait(350);
    EXPECT_FALSE(frmFloatMain->mnuMenu->isVisible());  // a drag opens no menu
    for (QWidget *r : SubRings())
        EXPECT_EQ(r->pos(), frmFloatMain->pos() - QPoint(43, 43)) << r->objectName().toStdString();
    EXPECT_EQ(QPoint(Info.FloatingX, Info.FloatingY), frmFloatMain->pos());

    // While the board still places its windows, the position is not stored.
    c->FirstShow = true;
    frmFloatMain->move(100, 120);
    // The move has to be handled while FirstShow is still true; with the flag cleared first, the
    // new position could be stored after all.
    QApplication::processEvents();
    c->FirstShow = false;
    EXPECT_EQ(QPoint(Info.FloatingX, Info.FloatingY), start + QPoint(20, 25));
    // The sub-rings follow even when nothing is stored: (100, 120) less 43 each way is (57, 77).
    EXPECT_EQ(frmFloatZoom->pos(), QPoint(57, 77));
}

TEST_F(FloatingRing, AStillPressOpensTheMenuAfterAWhile)
{
    QLabel *centre = frmFloatMain->imgMain;
    QMenu *menu = frmFloatMain->mnuMenu;
    // Released early: nothing.
    QTest::mousePress(centre, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::qWait(100);
    QTest::mouseRelease(centre, Qt::LeftButton, {}, QPoint(10, 10));
    // Together with the 100 ms before the release this passes the 300 ms mark, so the release must
    // have called the menu off.
    QTest::qWait(400);
    EXPECT_FALSE(menu->isVisible());
    // Held, with a move along one axis only: the menu after 300 ms, the ring in place.
    const QPoint start = frmFloatMain->pos();
    QTest::mousePress(centre, Qt::LeftButton, {}, QPoint(10, 10));
    // Only Y changes here, the counterpart of the X-only move in the drag test; a move along one
    // axis neither drags the ring nor stops the wait for the menu.
    QTest::mouseMove(centre, QPoint(10, 40));
    EXPECT_FALSE(menu->isVisible());
    ASSERT_TRUE(testenv::WaitFor([&] { return menu->isVisible(); }, 2000, 10));
    EXPECT_EQ(frmFloatMain->pos(), start);
    menu->close();
    QTest::mouseRelease(centre, Qt::LeftButton, {}, QPoint(10, 40));
}

TEST_F(FloatingRing, APressBesideTheColourButtonsBringsTheMainRingForward)
{
    frmFloatColor->show();
    // The colour ring is made the active window first, otherwise the main ring might be active
    // already and the check below would prove nothing.
    frmFloatColor->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frmFloatColor));
    QTest::mouseClick(frmFloatColor->Image1, Qt::LeftButton, {}, QPoint(136, 100));
    EXPECT_TRUE(testenv::WaitFor([] { return QApplication::activeWindow() == frmFloatMain; }, 2000, 10));
    EXPECT_TRUE(spy->Calls.isEmpty());
}

// Each case on a board of its own, since most of them close it.
TEST(FloatingRingClose, AfterAnAcceptedUpdateTheRingClosesTheBoard)
{
    // In the rows with no question the answer is unused. The flag is used up only when the board
    // really closes: after Cancel it stays set and the ring is still shown, after No or with
    // nothing to save it is cleared.
    const struct {
        bool flag;
        bool modified;
        lessontest::Button answer;
        bool boardOpen;
        bool flagAfter;
        int questions;
    } cases[] = {
        {false, true, lessontest::Button::Cancel, true, false, 0},  // the ring only hides
        {true, true, lessontest::Button::Cancel, true, true, 1},
        {true, true, lessontest::Button::No, false, false, 1},
        {true, false, lessontest::Button::Cancel, false, false, 0},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(testing::Message() << k.flag << k.modified << int(k.answer));
        canvastest::PrepareHome({});
        TfrmCanvas *c = canvastest::StartBoard();
        ASSERT_TRUE(frmFloatMain->isVisible());
        {
            // Lives in an inner block so that it is gone before the forms are destroyed, and takes
            // in every box the close brings up.
            lessontest::TBoxAnswerer answers([&](const QString &) { return std::pair{k.answer, 0}; });
            UpdateClosing = k.flag;
            DocState.Modified = k.modified;
            frmFloatMain->close();
            QApplication::processEvents();
            EXPECT_EQ(frmFloatMain->isVisible(), k.flag && k.boardOpen);
            EXPECT_EQ(c->isVisible(), k.boardOpen);
            EXPECT_EQ(UpdateClosing, k.flagAfter);
            EXPECT_EQ(answers.Texts.size(), k.questions);
        }
        canvastest::DestroyForms();
    }
}

TEST(FloatingStartPlace, ARingOffTheDesktopComesBack)
{
    const QRect desktop(0, 0, 1280, 800);
    const QSize ring(185, 185);
    // A ring stays if any part of it is on the desktop: at x = -50 its 185 pixels still reach 135.
    // At x = -185 or x = 1280 nothing is left to see, and it goes to (1041, 27), where 1041 is the
    // width 1280 less 239.
    const struct {
        QPoint stored, placed;
    } cases[] = {{{400, 300}, {400, 300}},   {{-50, 100}, {-50, 100}},    {{1200, 700}, {1200, 700}},
                 {{3000, 2000}, {1041, 27}}, {{1280, 100}, {1041, 27}},   {{100, 800}, {1041, 27}},
                 {{-185, 0}, {1041, 27}},    {{-20000, 300}, {1041, 27}}, {{0, -186}, {1041, 27}}};
    for (const auto &k : cases)
        EXPECT_EQ(TfrmCanvas::FloatingStartPlace(k.stored, ring, desktop, 1280), k.placed)
            << k.stored.x() << "," << k.stored.y();
    // A second monitor on the right keeps a ring there.
    EXPECT_EQ(TfrmCanvas::FloatingStartPlace({2000, 100}, ring, QRect(0, 0, 3200, 1080), 1280), QPoint(2000, 100));
}

TEST(FloatingStart, ARingStoredOnAMonitorThatIsGoneStartsOnScreen)
{
    canvastest::PrepareHome("[Position]\r\nFloatingX=3000\r\nFloatingY=2000\r\n");
    canvastest::StartBoard();
    const QRect screen = canvastest::Screen();
    EXPECT_EQ(frmFloatMain->pos(), QPoint(screen.width() - 239, 27));
    EXPECT_TRUE(frmFloatMain->isVisible());
    // The corrected place is also written back to the settings in memory, replacing the stored
    // (3000, 2000).
    EXPECT_EQ(QPoint(Info.FloatingX, Info.FloatingY), frmFloatMain->pos());
    canvastest::DestroyForms();
}

}  // namespace

namespace {

// Sees the splash's paints during the board's first show.
class TSplashWatch : public QObject {
public:
    bool PaintedBeforeRings = false;
    QSize Picture;

protected:
    // Returns false in every case, so the watched events still reach their windows and the start
    // runs as usual.
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && frmSplash && (o == frmSplash || o == frmSplash->Image1)) {
            // The first ring's global is still null while no ring has been made. The |= keeps an
            // early paint noted even if later paints come after the rings.
            PaintedBeforeRings |= frmFloatColor == nullptr;
            Picture = frmSplash->Image1->pixmap().size();
        }
        return false;
    }
};

TEST(Splash, IsPaintedBeforeTheRingsAreMadeAndFreedAfterTheStart)
{
    canvastest::PrepareHome({});
    TSplashWatch watch;
    // Installed on the application, because the splash does not exist yet and is shown and freed
    // inside StartBoard().
    qApp->installEventFilter(&watch);
    canvastest::StartBoard();
    qApp->removeEventFilter(&watch);
    EXPECT_TRUE(watch.PaintedBeforeRings);
    EXPECT_EQ(watch.Picture, QSize(554, 270));
    EXPECT_EQ(frmSplash, nullptr);
    canvastest::DestroyForms();
}

TEST(FloatingRingClose, ARunningRecordingIsEndedAndKept)
{
    QTemporaryDir dir;
    TfrmCanvas *c = lessontest::StartRecordingBoard(dir.filePath("Contents"));
    lessontest::TBoxAnswerer answers([](const QString &) { return std::pair{lessontest::Button::No, 0}; });
    c->btnRecClick(nullptr);
    ASSERT_EQ(c->RecState(), rcRecording);
    // Waits until the recording has got somewhere, so that the close has something to end and
    // keep.
    ASSERT_TRUE(lessontest::WaitForPosition(0.5));
    UpdateClosing = true;
    frmFloatMain->close();
    QApplication::processEvents();
    EXPECT_FALSE(c->isVisible());
    EXPECT_EQ(c->RecState(), rcStop);
    // Exactly one lesson file remains, so ending the recording through the ring's close did not
    // discard it.
    EXPECT_EQ(QDir(Info.RecFolder).entryList({QStringLiteral("*.vcn")}, QDir::Files).size(), 1);
    canvastest::DestroyForms();
}

}  // namespace
