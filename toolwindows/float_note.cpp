/*
 * Builds the ring's ten picture buttons and turns each click into a call on the board. The
 * constructor creates the buttons through AddButton and then connects them: the six page buttons
 * share one handler that tells them apart by Tag, and the other four have a handler each. Every
 * handler tests Board first, so a click without a board does nothing. The ring keeps no choice of
 * its own between clicks.
 */
#include "toolwindows/float_note.h"

#include "toolwindows/board_access.h"

TfrmFloatNote *frmFloatNote = nullptr;

TfrmFloatNote::TfrmFloatNote() : TFloatRing(QStringLiteral("TfrmFloatNote"), 272, "subfloat_bg", false)
{
    // clang-format off
    btnNote = AddButton({.Name = "btnNote", .Tag = 1, .Left = 123, .Top = 12, .Picture = "f_s_note", .HintKey = 900});
    btnBlackBoard = AddButton({.Name = "btnBlackBoard", .Tag = 2, .Left = 152, .Top = 16, .Picture = "f_s_blackboard", .HintKey = 946});
    btnMusicNote = AddButton({.Name = "btnMusicNote", .Tag = 3, .Left = 179, .Top = 27, .Picture = "f_s_musicnote", .HintKey = 947});
    btnEnglishNote = AddButton({.Name = "btnEnglishNote", .Tag = 4, .Left = 202, .Top = 43, .Picture = "f_s_englishnote", .HintKey = 948});
    btnManuScript = AddButton({.Name = "btnManuScript", .Tag = 5, .Left = 219, .Top = 67, .Picture = "f_s_manuscript", .HintKey = 949});
    btnGlyphNote = AddButton({.Name = "btnGlyphNote", .Tag = 6, .Left = 230, .Top = 94, .Picture = "f_s_graphnote", .HintKey = 950});
    btnOffice = AddButton({.Name = "btnOffice", .Tag = 7, .Left = 235, .Top = 122, .Picture = "f_s_Office", .HintKey = 904});
    btnClipart = AddButton({.Name = "btnClipart", .Tag = 8, .Left = 231, .Top = 151, .Picture = "f_s_clipart", .HintKey = 903});
    btnLoadImage = AddButton({.Name = "btnLoadImage", .Tag = 9, .Left = 220, .Top = 178, .Picture = "f_s_loadImage", .HintKey = 957});
    btnNoteList = AddButton({.Name = "btnNoteList", .Tag = 9, .Left = 203, .Top = 201, .Picture = "f_s_notelist", .HintKey = 937});
    // clang-format on
    for (TPngImageButton *b : {btnNote, btnBlackBoard, btnMusicNote, btnEnglishNote, btnManuScript, btnGlyphNote})
        connect(b, &TPngImageButton::clicked, this, &TfrmFloatNote::btnNoteClick);
    // These four are left out of the shared loop above, since btnNoteClick would pass their tags 7
    // to 9 to LoadNote as page kinds.
    connect(btnOffice, &TPngImageButton::clicked, this, &TfrmFloatNote::btnOfficeClick);
    connect(btnClipart, &TPngImageButton::clicked, this, &TfrmFloatNote::btnClipartClick);
    connect(btnLoadImage, &TPngImageButton::clicked, this, &TfrmFloatNote::btnLoadImageClick);
    connect(btnNoteList, &TPngImageButton::clicked, this, &TfrmFloatNote::btnNoteListClick);
}

void TfrmFloatNote::btnNoteClick(TPngImageButton *Sender)
{
    // The Tag set in the constructor is the whole argument: btnMusicNote has Tag 3, so it calls
    // LoadNote(3). Renumbering a button there changes which page it makes.
    if (Board)
        Board->LoadNote(Sender->Tag);
}

void TfrmFloatNote::btnOfficeClick(TPngImageButton *)
{
    if (Board)
        Board->DocumentPrint();
}

void TfrmFloatNote::btnClipartClick(TPngImageButton *)
{
    if (Board)
        Board->OpenClipart();
}

void TfrmFloatNote::btnLoadImageClick(TPngImageButton *)
{
    if (Board)
        Board->LoadImage();
}

void TfrmFloatNote::btnNoteListClick(TPngImageButton *Sender)
{
    // The button itself is passed on here, while the other handlers pass its Tag or nothing.
    if (Board)
        Board->btnPaperListClick(Sender);
}
