/*
 * Puts a recorder between the tool windows and the board by pointing the global Board at it for
 * the length of a test. A click runs from the button through the recorder into the board, so a
 * test can look at both as soon as the click returns. The recorder borrows the board and must not
 * be used after it, which is why Board is set back before the forms are destroyed. Modal dialogs
 * opened by a click are closed by a timer that fires inside the dialog's own event loop.
 */
#pragma once
// A started board whose tool windows talk to it through a recorder: every
// command a ring or strip sends is kept as text ("LoadNote 3") and passed on
// to the board, so both the call and the board's new state can be checked.
#include <QFileDialog>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "tests/canvas/canvas_fixture.h"
#include "toolwindows/board_access.h"
#include "toolwindows/note_list.h"
#include "toolwindows/import_msg.h"

namespace ringtest {

// Questions about the board's state are passed on silently; commands are noted first and then
// passed on. A new command in TBoardAccess needs the same pattern here, or the expected lists will
// miss it.
class TBoardRecorder : public TBoardAccess {
public:
    explicit TBoardRecorder(TfrmCanvas *c) : c_(c) {}
    // Grows until a test clears it, so clear it just before the click to be checked.
    QStringList Calls;

    HWND Handle() const override { return c_->Handle(); }
    bool FirstShowPending() const override { return c_->FirstShowPending(); }
    TRecState RecState() const override { return c_->RecState(); }
    TToolPosition ToolPosition() const override { return c_->ToolPosition(); }
    int CurrNote() const override { return c_->CurrNote(); }
    TEventKind EventKind() const override { return c_->EventKind(); }
    uint32_t PenColor() const override { return c_->PenColor(); }
    TPenTransparency PenTrans() const override { return c_->PenTrans(); }

    // Noted before it is carried out, so a command that sets off another stands ahead of it in the
    // list.
    void ChangePenWidthRes() override { Log("ChangePenWidthRes"), c_->ChangePenWidthRes(); }
    void SetEventKind(TEventKind k) override { Log("SetEventKind", k), c_->SetEventKind(k); }
    void SetPenColor(uint32_t col) override { Log("SetPenColor"), c_->SetPenColor(col); }
    void SetPenTrans(TPenTransparency t) override { Log("SetPenTrans", t), c_->SetPenTrans(t); }
    void ChangePenKind(int k) override { Log("ChangePenKind", k), c_->ChangePenKind(k); }
    void ChangeEraser(int k) override { Log("ChangeEraser", k), c_->ChangeEraser(k); }
    void SetSelect(int k) override { Log("SetSelect", k), c_->SetSelect(k); }
    void btnFigureClick(QObject *s) override { Log("btnFigureClick"), c_->btnFigureClick(s); }
    void SetZoom(int k) override { Log("SetZoom", k), c_->SetZoom(k); }
    void LoadNote(int k) override { Log("LoadNote", k), c_->LoadNote(k); }
    void DocumentPrint() override { Log("DocumentPrint"), c_->DocumentPrint(); }
    void OpenClipart() override { Log("OpenClipart"), c_->OpenClipart(); }
    void LoadImage() override { Log("LoadImage"), c_->LoadImage(); }
    void btnPaperListClick(QObject *s) override { Log("btnPaperListClick"), c_->btnPaperListClick(s); }
    void SetWindowMode(int m) override { Log("SetWindowMode", m), c_->SetWindowMode(m); }
    void btnPrevMouseUp(QObject *s) override { Log("btnPrevMouseUp"), c_->btnPrevMouseUp(s); }
    void btnNextMouseUp(QObject *s) override { Log("btnNextMouseUp"), c_->btnNextMouseUp(s); }
    void btnRecClick(QObject *s) override { Log("btnRecClick"), c_->btnRecClick(s); }
    void btnStopClick(QObject *s) override { Log("btnStopClick"), c_->btnStopClick(s); }
    void btnViewVideoClick(QObject *s) override { Log("btnViewVideoClick"), c_->btnViewVideoClick(s); }
    void SaveRunningRecording() override { Log("SaveRunningRecording"), c_->SaveRunningRecording(); }
    // Log returns nothing; the comma passes the board's own answer back to the caller.
    bool AskSaveOnClose() override { return Log("AskSaveOnClose"), c_->AskSaveOnClose(); }
    void CloseBoard() override { Log("CloseBoard"), c_->CloseBoard(); }
    int DisplayMsg(const QString &Msg, int DlgType, int ButtonType) override
    {
        return Log("DisplayMsg"), c_->DisplayMsg(Msg, DlgType, ButtonType);
    }
    TClassState ClassState() const override { return c_->ClassState(); }
    void SetClassState(TClassState s) override { Log("SetClassState", s), c_->SetClassState(s); }
    void DoCapture(bool d) override { Log("DoCapture", d), c_->DoCapture(d); }
    bool AddImageFile(int X, int Y, const QString &f) override
    {
        return Log("AddImageFile"), c_->AddImageFile(X, Y, f);
    }
    // Passed on without an entry, so it does not show up in the expected lists.
    void SetSelCaptured(bool v) override { c_->SetSelCaptured(v); }
    int TopBottomBarHeight() const override { return c_->TopBottomBarHeight(); }
    void EnableOverlayCommands(bool e) override { Log("EnableOverlayCommands", e), c_->EnableOverlayCommands(e); }

private:
    // Enums and flags arrive here as numbers: ptLight is written as "SetPenTrans 1", true as 1.
    void Log(const char *what, int arg) { Calls << QStringLiteral("%1 %2").arg(QLatin1String(what)).arg(arg); }
    void Log(const char *what) { Calls << QString::fromLatin1(what); }
    TfrmCanvas *c_;
};

// Rejects every file dialog that opens while it lives; counts them. The page
// list and the import help window before the document dialog are closed too
// (not counted).
class TFileDialogCloser {
public:
    TFileDialogCloser()
    {
        // The timer is a member, so it stops when the closer goes and cannot call into a dead
        // object.
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // topLevelWidgets() returns a list of its own, so closing windows does not disturb the
            // loop.
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *d = qobject_cast<QFileDialog *>(w); d && d->isVisible()) {
                    // Rejecting hides the dialog, so the next tick does not count it a second
                    // time.
                    ++Closed;
                    d->reject();
                }
                if (auto *n = qobject_cast<TfrmNoteList *>(w); n && n->isVisible())
                    n->close();
                if (auto *h = qobject_cast<TfrmImportMsg *>(w); h && h->isVisible())
                    h->EndModal(1);
            }
        });
        // Ten milliseconds keeps the waits short when a table opens several windows in a row.
        timer_.start(10);
    }
    int Closed = 0;

private:
    QTimer timer_;
};

// A board shown as the program shows it, the rings talking to it through Spy.
class RingBoard : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The home has to be ready before the board starts in it.
        canvastest::PrepareHome({});
        c = canvastest::StartBoard();
        // Without this, erasing everything could ask first and hold up the click.
        Info.ConfirmAllEraser = false;
        spy = std::make_unique<TBoardRecorder>(c);
        Board = spy.get();
    }
    void TearDown() override
    {
        // These flags are global and would carry a half-finished touch stroke into the next test.
        for (int i = 0; i < int(TouchDrawing.size()); ++i)
            TouchDrawing[size_t(i)] = false;
        // Windows may still reach for Board while they are destroyed, and the recorder goes away
        // with the fixture.
        Board = c;
        canvastest::DestroyForms();
    }
    // A real left click on a ring's or strip's button, its window shown first.
    static void Click(TPngImageButton *b)
    {
        b->window()->show();
        // Clicks the middle of the button, in the button's own coordinates.
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(b->width() / 2, b->height() / 2));
    }
    static TPngImageButton *Button(QWidget *ring, const char *name)
    {
        // Looks the button up by its object name, so the tables can name buttons as text; a wrong
        // name is reported with that text.
        auto *b = ring->findChild<TPngImageButton *>(QString::fromLatin1(name));
        EXPECT_TRUE(b) << name;
        return b;
    }

    TfrmCanvas *c = nullptr;
    std::unique_ptr<TBoardRecorder> spy;
};

}  // namespace ringtest
