#pragma once
// Window messages of the player's main window (the numbers are the player's
// own and overlap the main program's). WM_PLAYER_CLOSED, which it sends to
// the board, is in foundation/messages_ids.h.
#include "platform/messages.h"

constexpr UINT WM_OPEN_PENDING_FILE = 0x0468;
