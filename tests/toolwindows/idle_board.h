/*
 * Implements the whole board interface with empty commands and fixed answers, so a tool window can
 * be tested without a real board. A test derives from the class and overrides just the calls it
 * wants to watch or steer; the others go on doing nothing. The class holds no state, so a value
 * that is set is not returned by its getter: after SetPenColor, PenColor still gives 0.
 */
#pragma once
// A board that does nothing: tests derive from it and override what they watch.
#include "toolwindows/board_access.h"

class TIdleBoard : public TBoardAccess {
public:
    HWND Handle() const override { return 0; }
    bool FirstShowPending() const override { return false; }
    TRecState RecState() const override { return rcNone; }
    TToolPosition ToolPosition() const override { return fpBottom; }
    int CurrNote() const override { return 1; }
    void ChangePenWidthRes() override {}
    TEventKind EventKind() const override { return TEventKind{}; }
    void SetEventKind(TEventKind) override {}
    uint32_t PenColor() const override { return 0; }
    void SetPenColor(uint32_t) override {}
    TPenTransparency PenTrans() const override { return TPenTransparency{}; }
    void SetPenTrans(TPenTransparency) override {}
    void ChangePenKind(int) override {}
    void ChangeEraser(int) override {}
    void SetSelect(int) override {}
    void btnFigureClick(QObject *) override {}
    void SetZoom(int) override {}
    void LoadNote(int) override {}
    void DocumentPrint() override {}
    void OpenClipart() override {}
    void LoadImage() override {}
    void btnPaperListClick(QObject *) override {}
    void SetWindowMode(int) override {}
    void btnPrevMouseUp(QObject *) override {}
    void btnNextMouseUp(QObject *) override {}
    void btnRecClick(QObject *) override {}
    void btnStopClick(QObject *) override {}
    void btnViewVideoClick(QObject *) override {}
    void SaveRunningRecording() override {}
    // Answers yes without asking, so closing is never held up by a question.
    bool AskSaveOnClose() override { return true; }
    void CloseBoard() override {}
    // Shows nothing and returns at once, so no test blocks on a modal box. A test that needs the
    // text or another answer overrides it.
    int DisplayMsg(const QString &, int, int) override { return 1; }
    TClassState ClassState() const override { return csNoteDraw; }
    void SetClassState(TClassState) override {}
    void DoCapture(bool) override {}
    bool AddImageFile(int, int, const QString &) override { return true; }
    void SetSelCaptured(bool) override {}
    int TopBottomBarHeight() const override { return 0; }
    void EnableOverlayCommands(bool) override {}
};
