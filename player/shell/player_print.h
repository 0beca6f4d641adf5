#pragma once
// Printing notes of the open contents: the print dialog with the player's
// texts, then one print job of the chosen notes from their cached images.
#include "foundation/print_dialog.h"

// The print dialog's texts from the player's language file.
TPrintTexts PlayerPrintTexts();
