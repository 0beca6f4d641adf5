// Every button of the docked bars' drop-down strips (pages, colours, drawing
// tools, erasers, zoom, selection, desktop mode, pen width) pressed with the
// mouse on a started board: the command sent, the board's state, the strip closed.
#include <QDir>
#include <optional>

#include "tests/canvas/ring_fixture.h"
#include "tests/common/lesson_recording.h"
#include "toolwindows/menu.h"

namespace {

using namespace ringtest;

// One press and what it must cause. An empty optional means that value is not checked for the row,
// but calls and pagesAdded are compared every time, so the default 0 asserts that the press added
// no page.
struct TStripRow {
    int kind;
    int tag;
    std::string calls;
    std::optional<TEventKind> eventKind{};
    std::optional<uint32_t> color{};
    std::optional<int> width{};
    int pagesAdded = 0;
    std::optional<float> scale{};
};

class StripDispatch : public RingBoard {
protected:
    void SetUp() override
    {
        RingBoard::SetUp();
        CreateForm(frmMenu);
        c->SetToolPosition(fpTop);
    }
    // Skips null slots in Btns and returns the first match, or nullptr when the current kind has
    // no such Tag. Call it after SetMenuKind, which decides the buttons that Btns holds.
    TPngImageButton *Tagged(int tag) const
    {
        for (TPngImageButton *b : frmMenu->Btns)
            if (b && b->Tag == tag)
                return b;
        return nullptr;
    }
    // All rows share one board, so what a press leaves behind reaches the next row. The zoom and
    // the tool are therefore reset first, and page numbers are compared with values read just
    // before the press.
    void Run(const std::vector<TStripRow> &rows)
    {
        for (const TStripRow &r : rows) {
            SCOPED_TRACE(testing::Message() << "kind " << r.kind << " tag " << r.tag);
            // Brings the scale back to 1.0, the start the expected scales count from. Without it a
            // zoom in after an earlier one would start from 1.2.
            if (c->BGScale() != 1.0f)
                c->SetZoom(4);
            c->ChangePenKind(1);
            frmMenu->SetMenuKind(r.kind);
            frmMenu->show();
            const int pages = int(NoteList.size()), curr = c->CurrNote();
            // Cleared only after the resets above, so that calls holds the commands of the press
            // alone.
            spy->Calls.clear();
            TPngImageButton *b = Tagged(r.tag);
            // Ends Run at the first missing button; the remaining rows are skipped, but the
            // calling test goes on.
            ASSERT_TRUE(b);
            QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(20, 18));
            // The whole joined list is compared, so a second command sent by the same press fails
            // the row as well.
            EXPECT_EQ(spy->Calls.join(", ").toStdString(), r.calls);
            EXPECT_FALSE(frmMenu->isVisible());
            if (r.eventKind) {
                EXPECT_EQ(c->EventKind(), *r.eventKind);
            }
            if (r.color) {
                EXPECT_EQ(c->PenColor(), *r.color);
            }
            if (r.width) {
                EXPECT_EQ(CurrentPenWidth, *r.width);
            }
            EXPECT_EQ(int(NoteList.size()), pages + r.pagesAdded);
            EXPECT_EQ(c->CurrNote(), curr + r.pagesAdded);
            if (r.scale) {
                EXPECT_FLOAT_EQ(c->BGScale(), *r.scale);
            }
        }
    }
};

std::string Call(const char *what, int arg) { return std::string(what) + " " + std::to_string(arg); }

TEST_F(StripDispatch, PageStripAddsPagesAndOpensThePageWindows)
{
    // Created before Run because two of the presses open a file dialog; its count is read
    // afterwards.
    TFileDialogCloser dialogs;
    std::vector<TStripRow> rows;
    for (int t = 1; t <= 6; ++t)
        rows.push_back({.kind = 1, .tag = t, .calls = Call("LoadNote", t), .pagesAdded = 1});
    rows.push_back({.kind = 1, .tag = 7, .calls = "DocumentPrint"});
    rows.push_back({.kind = 1, .tag = 8, .calls = "OpenClipart"});
    rows.push_back({.kind = 1, .tag = 9, .calls = "LoadImage"});
    Run(rows);
    EXPECT_EQ(dialogs.Closed, 2);  // the document dialog and the picture dialog
}

TEST_F(StripDispatch, ColourToolAndEraserStripsSetTheTool)
{
    std::vector<TStripRow> rows;
    // Tags count from 1 and PenColorTable from 0, so Tag 13 expects entry 12.
    for (int t = 1; t <= 16; ++t)
        rows.push_back({.kind = 2, .tag = t, .calls = "SetPenColor", .color = PenColorTable[size_t(t - 1)]});
    // Relies on the nine drawing kinds having consecutive values from ekFree: Tag 1 gives ekFree +
    // 0 and Tag 9 gives ekFree + 8.
    for (int t = 1; t <= 9; ++t)
        rows.push_back(
            {.kind = 3, .tag = t, .calls = Call("ChangePenKind", t), .eventKind = TEventKind(ekFree + t - 1)});
    rows.push_back({.kind = 4, .tag = 1, .calls = "ChangeEraser 1"});
    rows.push_back({.kind = 4, .tag = 2, .calls = "ChangeEraser 2", .eventKind = ekSelEraser});
    rows.push_back({.kind = 4, .tag = 3, .calls = "ChangeEraser 3", .eventKind = ekAreaEraser});
    Run(rows);
}

TEST_F(StripDispatch, ZoomSelectionModeAndWidthStrips)
{
    const float scales[] = {1.2f, 1.0f, 1.0f, 1.0f, 2.0f, 3.0f, 4.0f};  // out stops at 100 %
    std::vector<TStripRow> rows;
    for (int t = 1; t <= 7; ++t)
        rows.push_back({.kind = 5, .tag = t, .calls = Call("SetZoom", t), .scale = scales[t - 1]});
    // The loop's row for Tag 3 checks only the scale; this second press checks the tool.
    rows.push_back({.kind = 5, .tag = 3, .calls = "SetZoom 3", .eventKind = ekZoomRect});
    rows.push_back({.kind = 6, .tag = 1, .calls = "SetSelect 1", .eventKind = ekSelect});
    rows.push_back({.kind = 6, .tag = 2, .calls = "SetSelect 2", .eventKind = ekMoveAll});
    rows.push_back({.kind = 7, .tag = 1, .calls = "SetWindowMode 1"});
    rows.push_back({.kind = 7, .tag = 2, .calls = "SetWindowMode 2"});
    // The recorded call carries no width, so the choice is checked through CurrentPenWidth, which
    // must equal the Tag.
    for (int t = 1; t <= 10; ++t)
        rows.push_back({.kind = 24, .tag = t, .calls = "ChangePenWidthRes", .width = t});
    Run(rows);
}

TEST_F(StripDispatch, EraseAllAsksOnlyAfterTheStripHasClosed)
{
    Info.ConfirmAllEraser = true;
    // Starts as true so that the test also fails if the question never comes and the callback
    // never runs.
    bool openAtQuestion = true;
    lessontest::TBoxAnswerer answers([&](const QString &) {
        openAtQuestion = frmMenu->isVisible();
        return std::pair{lessontest::Button::No, 0};
    });
    frmMenu->SetMenuKind(4);
    frmMenu->show();
    QTest::mouseClick(Tagged(1), Qt::LeftButton);
    EXPECT_EQ(answers.Texts.size(), 1);
    EXPECT_FALSE(openAtQuestion);
}

TEST_F(StripDispatch, UnknownKindsBuildNothingAndTheStripIsNoPopup)
{
    EXPECT_NE(frmMenu->windowType(), Qt::Popup);
    // Fills the strip first, so that the loop proves an unknown kind removes existing buttons.
    frmMenu->SetMenuKind(3);
    for (int kind : {0, 25, 99, -1}) {
        frmMenu->SetMenuKind(kind);
        EXPECT_EQ(frmMenu->BtnCount, 0) << kind;
        for (TPngImageButton *b : frmMenu->Btns)
            EXPECT_EQ(b, nullptr) << kind;
        // Looks at the child widgets too: buttons dropped from Btns but still waiting for deletion
        // would be found here.
        EXPECT_EQ(frmMenu->findChildren<TPngImageButton *>().size(), 0) << kind;
    }
}

TEST_F(StripDispatch, ClosesOnFocusLossExceptWithSeveralUsers)
{
    QWidget other;
    other.setGeometry(600, 300, 100, 100);
    other.show();
    for (TToolPosition pos : {fpTop, fpMulti}) {
        SCOPED_TRACE(int(pos));
        c->SetToolPosition(pos);
        frmMenu->SetMenuKind(2);
        frmMenu->show();
        frmMenu->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frmMenu));
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        // Gives the event loop time to deliver the focus change and any closing it causes before
        // visibility is read.
        QTest::qWait(50);
        EXPECT_EQ(frmMenu->isVisible(), pos == fpMulti);
        frmMenu->close();
    }
}

}  // namespace
