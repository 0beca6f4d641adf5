#pragma once
// The page ring of the floating tool bar.
#include "toolwindows/float_ring.h"

class TfrmFloatNote : public TFloatRing {
    Q_OBJECT
public:
    TfrmFloatNote();

    TPngImageButton *btnNote, *btnBlackBoard, *btnMusicNote, *btnEnglishNote, *btnManuScript, *btnGlyphNote,
        *btnOffice, *btnClipart, *btnLoadImage, *btnNoteList;
};

extern TfrmFloatNote *frmFloatNote;
