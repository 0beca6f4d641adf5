// Every choice of the seven floating sub-rings pressed with the mouse on a
// started board: the command the ring sends, the board's state afterwards and
// the main-ring Tag that remembers the choice.
#include <QDir>
#include <QTemporaryDir>
#include <functional>
#include <optional>

#include "tests/canvas/ring_fixture.h"
#include "tests/common/lesson_recording.h"

namespace {

using namespace ringtest;

// One click and what must follow it. Optional fields are compared only when a row sets them, while
// calls, pagesAdded and leavesBoard are checked for every row, so a row that leaves them out
// claims no command, no new page and a ring that stays open.
struct TRingRow {
    const char *button;
    // Several commands are joined with ", ", as in "SetZoom 1, btnFigureClick".
    std::string calls;                           // the commands the click sends, in order
    std::function<void(TfrmCanvas *)> before{};  // state to start from
    std::optional<TEventKind> kind{};
    std::optional<uint32_t> color{};
    std::optional<int> width{};
    std::optional<TPenTransparency> trans{};
    int pagesAdded = 0;  // pages and current page both move on by this
    std::optional<float> scale{};
    const char *tagButton = nullptr;  // the main-ring button whose Tag holds the choice
    int tag = 0;
    bool leavesBoard = false;  // the choice enters the desktop mode, which closes the sub-rings
};

// Runs a table of clicks on one ring. The rows share a single board, so pages and Tags carry over
// from row to row and the order of a table matters.
class RingDispatch : public RingBoard {
protected:
    void Run(QWidget *ring, const std::vector<TRingRow> &rows)
    {
        ASSERT_TRUE(ring);
        for (const TRingRow &r : rows) {
            SCOPED_TRACE(r.button);
            // Each row starts at 100 % with the free pen and normal transparency. These calls go
            // straight to the board, past the recorder.
            if (c->BGScale() != 1.0f)
                c->SetZoom(4);
            c->ChangePenKind(1);
            c->SetPenTrans(ptNormal);
            // Runs after the common start state, so a row can override it, for example with the
            // eraser.
            if (r.before)
                r.before(c);
            // Counted after the row's own preparation, so the differences below come from the
            // click alone.
            const int pages = int(NoteList.size()), curr = c->CurrNote();
            // Drops whatever the preparation may have sent through the recorder.
            spy->Calls.clear();
            Click(Button(ring, r.button));
            EXPECT_EQ(spy->Calls.join(", ").toStdString(), r.calls);
            if (r.kind) {
                EXPECT_EQ(c->EventKind(), *r.kind);
            }
            if (r.color) {
                EXPECT_EQ(c->PenColor(), *r.color);
            }
            if (r.width) {
                EXPECT_EQ(CurrentPenWidth, *r.width);
            }
            if (r.trans) {
                EXPECT_EQ(c->PenTrans(), *r.trans);
            }
            // Also checked for rows that add nothing: with pagesAdded at 0 neither the page count
            // nor the current page may move.
            EXPECT_EQ(int(NoteList.size()), pages + r.pagesAdded);
            EXPECT_EQ(c->CurrNote(), curr + r.pagesAdded);
            if (r.scale) {
                EXPECT_FLOAT_EQ(c->BGScale(), *r.scale);
            }
            if (r.tagButton) {
                // The Tag is read from the main ring, not from the ring that was clicked.
                EXPECT_EQ(Button(frmFloatMain, r.tagButton)->Tag, r.tag);
            }
            EXPECT_EQ(ring->isVisible(), !r.leavesBoard);  // a sub-ring stays open after a choice
        }
    }
};

TEST_F(RingDispatch, ColourRingSetsColoursAndWidths)
{
    // The names stand in the order of PenColorTable: the button at index i must set the colour at
    // index i.
    const char *const names[16] = {"btnBlack", "btnMaroon",  "btnGreen",  "btnOlive", "btnNavy", "btnPurple",
                                   "btnTeal",  "btnGray",    "btnSilver", "btnRed",   "btnLime", "btnYellow",
                                   "btnBlue",  "btnFuchsia", "btnAqua",   "btnWhite"};
    std::vector<TRingRow> rows;
    for (int i = 0; i < 16; ++i)
        rows.push_back({.button = names[i], .calls = "SetPenColor", .color = PenColorTable[size_t(i)]});
    // Four different widths, so that a button reading the wrong setting shows up in
    // CurrentPenWidth.
    Info.FPenWidth1 = 2, Info.FPenWidth2 = 4, Info.FPenWidth3 = 6, Info.FPenWidth4 = 9;
    const char *const widths[4] = {"btnPenWidth1", "btnPenWidth2", "btnPenWidth3", "btnPenWidth4"};
    const int configured[4] = {2, 4, 6, 9};
    for (int n = 0; n < 4; ++n)  // a width choice also leaves the eraser for the remembered drawing tool
        rows.push_back({.button = widths[n],
                        .calls = "ChangePenWidthRes, btnFigureClick",
                        .before = [](TfrmCanvas *b) { b->ChangeEraser(3); },
                        .kind = ekFree,
                        .width = configured[n]});
    Run(frmFloatColor, rows);
    // The last row chose the fourth width, so that button alone should look pressed of the two.
    EXPECT_TRUE(frmFloatColor->btnPenWidth4->Down());
    EXPECT_FALSE(frmFloatColor->btnPenWidth1->Down());
    // Of two equal widths the later button shows pressed.
    Info.FPenWidth2 = Info.FPenWidth3 = 5;
    // The widths are now 2, 5, 5 and 9. The second button is clicked, yet the pressed look follows
    // the value, and the third button has it too.
    Click(frmFloatColor->btnPenWidth2);
    EXPECT_EQ(CurrentPenWidth, 5);
    EXPECT_TRUE(frmFloatColor->btnPenWidth3->Down());
    EXPECT_FALSE(frmFloatColor->btnPenWidth2->Down());
    EXPECT_FALSE(frmFloatColor->btnPenWidth4->Down());
}

TEST_F(RingDispatch, FigureRingSetsTheToolAndTransparency)
{
    const struct {
        const char *name;
        TEventKind kind;
    } kinds[] = {{"btnFreePen", ekFree},           {"btnBrushPen", ekBrush},         {"btnLine", ekLine},
                 {"btnRectangle", ekRect},         {"btnFillRectangle", ekFillRect}, {"btnCircle", ekEllipse},
                 {"btnFillCircle", ekFillEllipse}, {"btnBArrow", ekBArrow},          {"btnEArrow", ekEArrow}};
    std::vector<TRingRow> rows;
    // The position in the table is at once the command's argument and the Tag: btnRectangle stands
    // fourth, so it sends "ChangePenKind 4" and leaves 4 in btnFigure.
    int t = 1;
    for (const auto &k : kinds) {
        rows.push_back({.button = k.name,
                        .calls = "ChangePenKind " + std::to_string(t),
                        .kind = k.kind,
                        .tagButton = "btnFigure",
                        .tag = t});
        ++t;
    }
    // From normal transparency the button switches to light, and the free pen stays chosen.
    rows.push_back({.button = "btnPenTrans", .calls = "SetPenTrans 1", .kind = ekFree, .trans = ptLight});
    rows.push_back({.button = "btnPenTrans",
                    .calls = "",  // the brush has no transparency
                    .before = [](TfrmCanvas *b) { b->ChangePenKind(2); },
                    .trans = ptNormal});
    Run(frmFloatFigure, rows);
}

TEST_F(RingDispatch, EraserRingRemembersAllButEraseAll)
{
    // Set beforehand so the first row can show that erasing everything leaves the remembered 3
    // alone. The second row then changes it to 2 and the third back to 3.
    frmFloatMain->btnEraser->Tag = 3;
    Run(frmFloatEraser,
        {{.button = "btnEraserAll", .calls = "ChangeEraser 1", .tagButton = "btnEraser", .tag = 3},
         {.button = "btnEraserSel", .calls = "ChangeEraser 2", .kind = ekSelEraser, .tagButton = "btnEraser", .tag = 2},
         {.button = "btnEraserArea",
          .calls = "ChangeEraser 3",
          .kind = ekAreaEraser,
          .tagButton = "btnEraser",
          .tag = 3}});
}

TEST_F(RingDispatch, ZoomRingZoomsAndRemembersOnlyTheRectangle)
{
    // Zooming out starts from 200 %, which makes 2.0 into 1.6, a fifth less. Zooming in starts
    // from 1.0 and gives 1.2, a fifth more.
    const auto at200 = [](TfrmCanvas *b) { b->SetZoom(5); };
    // The rectangle comes first and leaves 3 in the Tag, so the 0 expected after zooming in proves
    // that the memory was cleared.
    Run(frmFloatZoom,
        {{.button = "btnZoomRect",
          .calls = "SetZoom 3",
          .kind = ekZoomRect,
          .scale = 1.0f,
          .tagButton = "btnZoom",
          .tag = 3},
         {.button = "btnZoomIn",
          .calls = "SetZoom 1, btnFigureClick",
          .kind = ekFree,
          .scale = 1.2f,
          .tagButton = "btnZoom",
          .tag = 0},
         {.button = "btnZoomOut",
          .calls = "SetZoom 2, btnFigureClick",
          .before = at200,
          .scale = 1.6f,
          .tagButton = "btnZoom",
          .tag = 0},
         {.button = "btnZoom100", .calls = "SetZoom 4, btnFigureClick", .before = at200, .scale = 1.0f},
         {.button = "btnZoom200", .calls = "SetZoom 5, btnFigureClick", .scale = 2.0f},
         {.button = "btnZoom300", .calls = "SetZoom 6, btnFigureClick", .scale = 3.0f},
         {.button = "btnZoom400",
          .calls = "SetZoom 7, btnFigureClick",
          .scale = 4.0f,
          .tagButton = "btnZoom",
          .tag = 0}});
}

TEST_F(RingDispatch, PageRingAddsPagesAndOpensThePageWindows)
{
    // Has to exist before the rows run: a click that opens a modal dialog does not return until
    // the dialog is closed.
    TFileDialogCloser dialogs;
    Run(frmFloatNote,
        {{.button = "btnNote", .calls = "LoadNote 1", .pagesAdded = 1},
         {.button = "btnBlackBoard", .calls = "LoadNote 2", .pagesAdded = 1},
         {.button = "btnMusicNote", .calls = "LoadNote 3", .pagesAdded = 1},
         {.button = "btnEnglishNote", .calls = "LoadNote 4", .pagesAdded = 1},
         {.button = "btnManuScript", .calls = "LoadNote 5", .pagesAdded = 1},
         {.button = "btnGlyphNote", .calls = "LoadNote 6", .pagesAdded = 1},
         {.button = "btnOffice", .calls = "DocumentPrint"},
         {.button = "btnClipart", .calls = "OpenClipart"},
         {.button = "btnLoadImage", .calls = "LoadImage"},
         {.button = "btnNoteList", .calls = "btnPaperListClick"}});
    EXPECT_EQ(dialogs.Closed, 2);  // the document dialog of btnOffice, the picture dialog of btnLoadImage
    // Index 1 is the page added by btnNote and index 2 the one added by btnBlackBoard; the first
    // letter of the entry tells their kinds apart.
    EXPECT_TRUE(NoteList[1].startsWith('w'));
    EXPECT_TRUE(NoteList[2].startsWith('d'));
}

TEST_F(RingDispatch, ModeRingSelectsAndSwitchesTheDesktopMode)
{
    // Puts the main ring at a known place and lets the move settle, as the last check compares its
    // position with the stored one.
    frmFloatMain->move(300, 200);
    QApplication::processEvents();
    Run(frmFloatPen,
        {{.button = "btnSelect", .calls = "SetSelect 1", .kind = ekSelect, .tagButton = "btnPenMode", .tag = 1},
         {.button = "btnMoveAll", .calls = "SetSelect 2", .kind = ekMoveAll, .tagButton = "btnPenMode", .tag = 2},
         {.button = "btnSwapMode",
          .calls = "SetWindowMode 1",
          .before = [](TfrmCanvas *) { Info.FloatingX = Info.FloatingY = 0; },
          .leavesBoard = true},
         {.button = "btnSwapModeInteligent",
          .calls = "SetWindowMode 2",
          .before =
              [](TfrmCanvas *b) {
                  // The row before left the board in desktop mode with the sub-rings closed, so
                  // the drawing state and the ring are brought back first.
                  b->SetClassState(csNoteDraw);
                  frmFloatPen->show();
              },
          .leavesBoard = true}});
    EXPECT_EQ(c->ClassState(), csWinMode);
    // Both values were zeroed before the first switch, so a match means that switching stored the
    // ring's place.
    EXPECT_EQ(QPoint(Info.FloatingX, Info.FloatingY), frmFloatMain->pos());
}

// The recording ring on a board that records from the test tone.
TEST(RingRecording, RecordingRingStartsAndStopsARecording)
{
    QTemporaryDir dir;
    TfrmCanvas *c = lessontest::StartRecordingBoard(dir.filePath("Contents"));
    // Questions that come up on the way are answered with No at once, so none can block the
    // clicks.
    lessontest::TBoxAnswerer noPlayer([](const QString &) { return std::pair{lessontest::Button::No, 0}; });
    frmFloatRec->show();
    QTest::mouseClick(frmFloatRec->btnRec, Qt::LeftButton);
    EXPECT_EQ(c->RecState(), rcRecording);
    // Lets some sound in before the stop, measured in recording time.
    ASSERT_TRUE(lessontest::WaitForPosition(0.3));
    QTest::mouseClick(frmFloatRec->btnStop, Qt::LeftButton);
    EXPECT_EQ(c->RecState(), rcStop);
    // Exactly one archive must come out of one start and stop.
    EXPECT_EQ(QDir(Info.RecFolder).entryList({QStringLiteral("*.vcn")}, QDir::Files).size(), 1);
    canvastest::DestroyForms();
}

}  // namespace
