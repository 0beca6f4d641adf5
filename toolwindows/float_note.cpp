#include "toolwindows/float_note.h"

TfrmFloatNote *frmFloatNote = nullptr;

TfrmFloatNote::TfrmFloatNote() : TFloatRing(QStringLiteral("TfrmFloatNote"), 272, "subfloat_bg", false)
{
    btnNote = AddButton("btnNote", 1, 123, 12, "f_s_note", "Hint", 900);
    btnBlackBoard = AddButton("btnBlackBoard", 2, 152, 16, "f_s_blackboard", "Hint", 946);
    btnMusicNote = AddButton("btnMusicNote", 3, 179, 27, "f_s_musicnote", "Hint", 947);
    btnEnglishNote = AddButton("btnEnglishNote", 4, 202, 43, "f_s_englishnote", "Hint", 948);
    btnManuScript = AddButton("btnManuScript", 5, 219, 67, "f_s_manuscript", "Hint", 949);
    btnGlyphNote = AddButton("btnGlyphNote", 6, 230, 94, "f_s_graphnote", "Hint", 950);
    btnOffice = AddButton("btnOffice", 7, 235, 122, "f_s_Office", "Hint", 904);
    btnClipart = AddButton("btnClipart", 8, 231, 151, "f_s_clipart", "Hint", 903);
    btnLoadImage = AddButton("btnLoadImage", 9, 220, 178, "f_s_loadImage", "Hint", 957);
    btnNoteList = AddButton("btnNoteList", 9, 203, 201, "f_s_notelist", "Hint", 937);
}
