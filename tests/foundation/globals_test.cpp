// The process-wide names are views into the lifetime groups, and one call
// sets the groups back to their start.
#include <gtest/gtest.h>

#include "foundation/types.h"

namespace {

TEST(Globals, ResetsEmptyTheDocumentOrEverything)
{
    Info.PenColor = 5;
    WorkDir = "/w/";
    NoteList << "w_1.bmp";
    DocState.Modified = true;
    NewEventMaster(3, ekFree, 0, "w_1.bmp", 1, 0, 0);
    CopyList.Add(std::make_unique<TEventMaster>());
    TouchDrawing[2] = true;
    EraserSizeInUse = 30;
    VideoCap = std::make_unique<TVideoCap>(HWND(7));
    ProgramClosing = true;
    EXPECT_EQ(&EMList, &ModelGlobals.EMList);
    EXPECT_EQ(&Info, &SettingsGlobals.Info);

    ResetDocumentState();
    EXPECT_TRUE(EMList[3].IsEmpty());
    EXPECT_TRUE(CopyList.IsEmpty());
    EXPECT_TRUE(NoteList.isEmpty());
    EXPECT_FALSE(DocState.Modified);
    EXPECT_FALSE(IsAnyTouchDrawing());
    EXPECT_EQ(EraserSizeInUse, 0);
    // Settings, recording and program state live on.
    EXPECT_EQ(Info.PenColor, 5);
    EXPECT_EQ(WorkDir, "/w/");
    EXPECT_NE(VideoCap, nullptr);
    EXPECT_TRUE(ProgramClosing);

    ResetAllGlobals();
    EXPECT_EQ(Info.PenColor, 0);
    EXPECT_TRUE(WorkDir.isEmpty());
    EXPECT_EQ(VideoCap, nullptr);
    EXPECT_FALSE(ProgramClosing);
    EXPECT_FALSE(EncoderLibrary.Valid());
}

}  // namespace
