/*
 * Runs the board from its first show to its close in a fresh home, and checks the window, the page
 * bitmap, the floating ring, the saved settings, the message box and the messages exchanged with a
 * sibling window. A board test first calls PrepareHome, which resets the settings and writes any
 * Config.ini text, and then StartBoard, so the board comes up with that configuration. Most
 * results are read back from globals such as Info, NoteList and frmFloatMain, which is why the
 * forms have to be destroyed between boards. The two printer tests at the end need no board.
 */
#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>
#include <string>

#include "foundation/messages_ids.h"
#include "foundation/printer_helpers.h"
#include "foundation/texts.h"
#include "platform/ini_file.h"
#include "tests/canvas/canvas_fixture.h"
#include "toolwindows/window_utils.h"

namespace {

using namespace canvastest;

// Has no SetUp because the tests differ in the Config.ini text that must exist before the board is
// created; each one prepares its home and starts its board itself.
class BoardStart : public ::testing::Test {
protected:
    void TearDown() override { DestroyForms(); }
};

// fromRgb drops the alpha of the pixel and gives an opaque colour, so comparisons with a QColor
// built from three components test the colour alone.
QColor Pixel(const QImage &img, int x, int y) { return QColor::fromRgb(img.pixel(x, y)); }

TEST_F(BoardStart, FirstStartShowsABlackboardGreenPageAndTheFloatingRing)
{
    // Empty text means no Config.ini is written, so everything checked below comes from the
    // defaults.
    PrepareHome({});
    TfrmCanvas *c = StartBoard();
    EXPECT_FALSE(c->FirstShow);
    EXPECT_EQ(c->windowTitle(), "Scrivo");
    EXPECT_EQ(c->geometry(), TfrmCanvas::BoardScreenRect());
    ASSERT_EQ(c->MemBMP.size(), c->size());
    EXPECT_EQ(c->MemBMP.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(Pixel(c->MemBMP, c->width() / 2, c->height() / 2), QColor(30, 91, 73));
    EXPECT_EQ(c->BackBmp.size(), c->MemBMP.size());
    // What the paint box shows is the board bitmap.
    const QImage shown = c->pb->grab().toImage();
    EXPECT_EQ(Pixel(shown, shown.width() / 2, shown.height() / 2), QColor(30, 91, 73));

    EXPECT_EQ(c->ToolPosition(), fpFloating);
    // Asserted rather than expected, since the lines below dereference the ring.
    ASSERT_TRUE(frmFloatMain);
    EXPECT_TRUE(frmFloatMain->isVisible());
    EXPECT_TRUE(IsTopmost(frmFloatMain));
    EXPECT_EQ(frmFloatMain->pos(), QPoint(Screen().width() - 239, 27));
    EXPECT_FALSE(frmSplash);  // closed and freed before the board shows
    EXPECT_FALSE(frmFloatColor->isVisible());

    // One untitled document with one plain page.
    EXPECT_EQ(c->CurrNote(), 1);
    ASSERT_EQ(NoteList.size(), 1);
    EXPECT_TRUE(NoteList[0].startsWith("w_"));
    // The untitled page already has its own file in WorkDir, while the document still counts as
    // having none.
    EXPECT_TRUE(QFile::exists(WorkDir + NoteList[0]));
    EXPECT_EQ(DocState.HasFile, 0);
    EXPECT_FALSE(DocState.Modified);
    EXPECT_EQ(c->EventKind(), ekFree);

    // Start-up state of the menus and buttons.
    EXPECT_FALSE(c->mnuLanguage->isVisible());
    EXPECT_FALSE(frmFloatMain->mnuLanguage->isVisible());
    EXPECT_TRUE(c->mnuSendFile->isVisible());
    EXPECT_EQ(c->mnuNew->text(), "New lecture");
    EXPECT_EQ(c->btnWidth->Hint(), "Pen Thickness");
    EXPECT_TRUE(c->btnUndo->isHidden());
    // The undo button is hidden at the start, and the record button stands at its x. The side bar
    // is vertical, so its twins are compared by y.
    EXPECT_EQ(c->btnRec->x(), c->btnUndo->x());
    EXPECT_EQ(c->btnStop->x(), c->btnRedo->x());
    EXPECT_EQ(c->btnRecLR->y(), c->btnUndoLR->y());
    EXPECT_TRUE(frmFloatColor->btnPenWidth1->Down());  // pen width 1 = configured width 1
    EXPECT_EQ(c->trNum, -1);
    EXPECT_EQ(c->VTouchIndex[9], -1);
    EXPECT_EQ(EraserSizeInUse, 30);
    // The screen recorder is bound when it is in the program's library folder, else left unbound.
    if (QFile::exists(QStringLiteral(SCRIVO_BIN_DIR "/../lib/scrivo/libFramepress.so"))) {
        EXPECT_NE(EncoderLibrary.Get(), nullptr);
        EXPECT_TRUE(StartEnc && EndEnc && PauseEnc && ResumeEnc);
    } else {
        EXPECT_EQ(EncoderLibrary.Get(), nullptr);
        EXPECT_EQ(StartEnc, nullptr);
    }
    // The built-in update server is in use.
    EXPECT_EQ(UpdateServerURL, DefaultUpdateServer());
}

TEST_F(BoardStart, StoredPositionsAndLayouts)
{
    struct Case {
        const char *ini;
        TToolPosition expected;
        QPoint ring;  // (-1, -1): the ring is not shown
    };
    const int w = Screen().width(), h = Screen().height();
    // Partly on the screen's right and bottom edge: pulled in to the edge.
    const std::string partly = "[Position]\r\nFloatingX=" + std::to_string(w - 100)
        + "\r\nFloatingY=" + std::to_string(h - 50) + "\r\n";
    // The fifth row keeps a pointer into partly, so that string must be declared outside the table
    // and stay alive and unchanged through the loop.
    const Case cases[] = {
        {"[Position]\r\nFloatingX=-5000\r\nFloatingY=100\r\n", fpFloating, {w - 239, 27}},
        {"[Position]\r\nFloatingX=10\r\nFloatingY=-5000\r\n", fpFloating, {w - 239, 27}},
        {"[Position]\r\nFloatingX=-50\r\nFloatingY=40\r\n", fpFloating, {-50, 40}},
        {"[Position]\r\nFloatingX=5000\r\nFloatingY=5000\r\n", fpFloating, {w - 239, 27}},  // off the desktop
        {partly.c_str(), fpFloating, {w - 185, h - 185}},
        {"[Option]\r\nRememberToolPos=0\r\nToolPos=0\r\n", fpFloating, {w - 239, 27}},
        {"[Option]\r\nRememberToolPos=0\r\nToolPos=1\r\n", fpBottom, {-1, -1}},
        {"[Option]\r\nRememberToolPos=0\r\nToolPos=9\r\n", fpNone, {-1, -1}},
        {"[Option]\r\nRememberToolPos=1\r\nToolPos=0\r\n", fpFloating, {w - 239, 27}},
        {"[Option]\r\nToolPos=3\r\n", fpLeft, {-1, -1}},
    };
    // On a screen 1920 wide, the partly visible row asks for x = 1820 and gets 1735, while x =
    // 5000 lies off the desktop and falls back to 1681, the first-start place.
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.ini);
        PrepareHome(cs.ini);
        TfrmCanvas *c = StartBoard();
        EXPECT_EQ(c->ToolPosition(), cs.expected);
        // Only x = -1 marks a hidden ring. A test for any negative x would be wrong, because the
        // row with x = -50 expects a visible ring partly off the left edge.
        if (cs.ring.x() == -1) {
            EXPECT_FALSE(frmFloatMain->isVisible());
        } else {
            EXPECT_TRUE(frmFloatMain->isVisible());
            EXPECT_EQ(frmFloatMain->pos(), cs.ring);
        }
        if (cs.expected == fpBottom) {
            EXPECT_TRUE(c->pnlTopBottom->isVisible());
            // QRect::bottom() is top + height - 1, so a panel touching the screen's lower edge
            // ends at h - 1.
            EXPECT_EQ(c->pnlTopBottom->geometry().bottom(), h - 1);
            EXPECT_FALSE(c->mnuBottom->isEnabled());
            EXPECT_TRUE(c->mnuTop->isEnabled());
        }
        if (cs.expected == fpLeft) {
            EXPECT_TRUE(c->pnlLeftRight->isVisible());
            EXPECT_EQ(c->pnlLeftRight->geometry(), QRect(0, 0, 49, h));
        }
        // The next row needs a new board under new settings, so this one goes now; TearDown would
        // come only after the last row.
        DestroyForms();
    }
}

TEST_F(BoardStart, CloseWritesTheRingPositionAndEveryKey)
{
    const QString home = PrepareHome("[Position]\r\nFloatingX=-5000\r\n[Option]\r\nGestureMode=1\r\n");
    TfrmCanvas *c = StartBoard();
    // The stored 1 checks the ring's item but not the canvas's, so the value written at the close
    // shows which of the two is saved.
    EXPECT_TRUE(frmFloatMain->mnuGesture->isChecked());
    EXPECT_FALSE(c->mnuGesture->isChecked());
    frmFloatMain->move(300, 200);  // dragged by the user
    QApplication::processEvents();
    // The setting follows the move at once, before the close writes it to the file.
    EXPECT_EQ(Info.FloatingX, 300);
    EXPECT_TRUE(c->close());

    TIniFile ini(home + "/Documents/Scrivo/Config.ini");
    EXPECT_EQ(ini.ReadInteger("Position", "FloatingX", 0), 300);
    EXPECT_EQ(ini.ReadInteger("Position", "FloatingY", 0), 200);
    // The default "?" can't be mistaken for a stored value, so a key the close failed to write
    // makes the check fail.
    EXPECT_EQ(ini.ReadString("Option", "GestureMode", "?"), "0");  // the canvas's own item
    EXPECT_EQ(ini.ReadString("Option", "ToolPos", "?"), "5");
    EXPECT_EQ(ini.ReadSection("UpdateServer"), QStringList({"UseDefaultServer", "ServerIndex"}));
    // Closing releases the bitmap but not the form, so c can still be read until TearDown destroys
    // it.
    EXPECT_TRUE(c->MemBMP.isNull());
    EXPECT_TRUE(NoteList.isEmpty());
}

TEST_F(BoardStart, MessageBoxPutsTheFloatingRingBelowItWhileOpen)
{
    PrepareHome({});
    TfrmCanvas *c = StartBoard();
    ASSERT_TRUE(IsTopmost(frmFloatMain));
    // Both flags start at the opposite of what is expected, so the test fails if the timer's
    // checks never run.
    bool ringTopmostDuring = true;
    QString caption;
    bool boxTopmost = false;
    // DisplayMsg blocks until the box is closed, so the checks made while it is open must be
    // queued beforehand and run from the box's own event loop.
    QTimer::singleShot(100, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        ringTopmostDuring = IsTopmost(frmFloatMain);
        caption = box->windowTitle();
        boxTopmost = IsTopmost(box);
        box->button(QMessageBox::No)->click();
    });
    // Clicking No in the timer is what ends this call, and it comes back as 7.
    EXPECT_EQ(c->DisplayMsg("Delete?", 32, 4), 7);
    EXPECT_FALSE(ringTopmostDuring);
    EXPECT_EQ(caption, "Scrivo");
    EXPECT_TRUE(boxTopmost);
    EXPECT_TRUE(IsTopmost(frmFloatMain));
    EXPECT_TRUE(frmFloatMain->isVisible());

    QTimer::singleShot(100, [] { QApplication::activeModalWidget()->close(); });
    EXPECT_EQ(c->DisplayMsg("Info", 64, 0), 1);  // closing an OK box is OK
}

TEST_F(BoardStart, ButtonHintsFollowTheOptionChosen)
{
    PrepareHome({});
    TfrmCanvas *c = StartBoard();
    // PenColor of the configured index 0 made btnColor show black.
    EXPECT_EQ(c->btnColor->Tag, 1);
    EXPECT_EQ(c->btnColor->Hint(), LangText("Hint", 905));
    c->btnFigure->Tag = 10;
    c->btnFigureLR->Tag = 10;  // no entry for the side bar's twin
    // Marker texts tell a hint left alone from one rewritten: the refresh must skip a button whose
    // Tag has no entry, not blank it.
    c->btnFigureLR->SetHint("kept");
    c->btnEraser->Tag = 0;
    c->btnEraser->SetHint("kept too");
    c->RefreshButtonHints();
    EXPECT_EQ(c->btnFigure->Hint(), LangText("Hint", 977));
    EXPECT_EQ(c->btnFigureLR->Hint(), "kept");
    EXPECT_EQ(c->btnEraser->Hint(), "kept too");
}

TEST_F(BoardStart, SiblingPointerProgramLearnsTheBoardWindow)
{
    PrepareHome({});
    struct Msg {
        WPARAM w;
        LPARAM l;
    };
    std::vector<Msg> got;
    // Must exist before the board starts, because the board looks for this window and sends it the
    // first message during its start.
    TForm sibling(QStringLiteral("TSarno"));
    sibling.setWindowTitle(QStringLiteral("Sarno2"));
    sibling.OnMessage(WM_BOARD_WINDOW, [&](TMessage &m) { got.push_back({m.WParam, m.LParam}); });

    TfrmCanvas *c = StartBoard();
    const HWND board = c->Handle();
    EXPECT_EQ(c->DriverHandle, sibling.Handle());
    // One message is expected at the start, one in answer to the announcement and one at the
    // close, each carrying the board's handle. The counts are asserted because the next lines
    // index into got.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].w, board);
    EXPECT_EQ(got[0].l, 0);

    // The program announces itself: the board answers to the window it names.
    SendMessage(board, WM_BOARD_WINDOW, sibling.Handle(), 0);
    // Gives an answer that was queued rather than sent directly the chance to arrive before the
    // count.
    QApplication::processEvents();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].w, board);
    EXPECT_EQ(got[1].l, 0);

    c->close();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[2].w, board);
    EXPECT_EQ(got[2].l, 0);
    // Unloaded at the close.
    EXPECT_EQ(EncoderLibrary.Get(), nullptr);
    EXPECT_EQ(StartEnc, nullptr);
}

TEST(VirtualPrinter, AbsentQueueChangesNothing)
{
    // No queue described as the virtual printer exists here.
    PreviousDefaultPrinter.clear();
    // Cleared by hand because these tests have no fixture to reset the globals, and a value left
    // set would make the check below meaningless.
    PreviousDefaultRemembered = false;
    const QString before = GetDefaultPrinterName();
    SwitchToVirtualPrinter();
    EXPECT_FALSE(PreviousDefaultRemembered);
    EXPECT_EQ(GetDefaultPrinterName(), before);
    // With nothing remembered, restoring must leave the default printer as it is.
    RestoreDefaultPrinter();
    EXPECT_EQ(GetDefaultPrinterName(), before);
}

TEST(VirtualPrinter, QueuesAreFoundByTheirDescription)
{
    const std::vector<TPrinterQueue> queues = {{"office", "Office Laser", true},
                                               {"Scrivo_Virtual_Printer", "Scrivo Virtual Printer", false},
                                               {"plain", "", false}};
    // The result is the index in the list, or -1 when nothing matches.
    EXPECT_EQ(FindPrinterQueue(queues, "Scrivo Virtual Printer"), 1);
    EXPECT_EQ(FindPrinterQueue(queues, "Office Laser"), 0);
    EXPECT_EQ(FindPrinterQueue(queues, "plain"), 2);   // no description: the queue name
    EXPECT_EQ(FindPrinterQueue(queues, "office"), 0);  // the queue name still finds it
    // The whole name has to match; the beginning of one is not enough.
    EXPECT_EQ(FindPrinterQueue(queues, "Scrivo_Virtual"), -1);
    // An empty name finds nothing, even though the third queue's description is empty too.
    EXPECT_EQ(FindPrinterQueue(queues, ""), -1);
}

}  // namespace
