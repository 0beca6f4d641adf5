#pragma once
// The page ring of the floating tool bar.
#include "toolwindows/float_ring.h"

class TfrmFloatNote : public TFloatRing {
    Q_OBJECT
public:
    TfrmFloatNote();

    TPngImageButton *btnNote = nullptr;
    TPngImageButton *btnBlackBoard = nullptr;
    TPngImageButton *btnMusicNote = nullptr;
    TPngImageButton *btnEnglishNote = nullptr;
    TPngImageButton *btnManuScript = nullptr;
    TPngImageButton *btnGlyphNote = nullptr;
    TPngImageButton *btnOffice = nullptr;
    TPngImageButton *btnClipart = nullptr;
    TPngImageButton *btnLoadImage = nullptr;
    TPngImageButton *btnNoteList = nullptr;
};

extern TfrmFloatNote *frmFloatNote;
