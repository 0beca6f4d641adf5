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

    // New page of kind Tag (1..6) after the current one.
    void btnNoteClick(TPngImageButton *Sender);
    void btnOfficeClick(TPngImageButton *Sender);     // document import
    void btnClipartClick(TPngImageButton *Sender);    // clip-art browser
    void btnLoadImageClick(TPngImageButton *Sender);  // picture files
    void btnNoteListClick(TPngImageButton *Sender);   // the page list
};

extern TfrmFloatNote *frmFloatNote;
