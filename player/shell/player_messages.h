#pragma once
// Window messages of the player's main window (the numbers are the player's
// own and overlap the main program's). WM_PLAYER_CLOSED, which it sends to
// the board, is in foundation/messages_ids.h.
#include "foundation/messages_ids.h"  // WM_MEDIA_TICK
#include "platform/messages.h"

constexpr UINT WM_OPEN_PENDING_FILE = 0x0468;

// The playback clock: timer ticks (touch timers add the touch index; the
// legacy formats' tick is WM_MEDIA_TICK of messages_ids.h) and the end of
// the media.
constexpr UINT WM_MEDIA_ENDED = 0x0466;
constexpr UINT WM_TOUCH_TICK = 0x04C8;

// The update check's notices: the user agreed to update; the server list has
// been handled.
constexpr UINT WM_PLAYER_UPDATE_ACCEPTED = 0x0469;
constexpr UINT WM_PLAYER_SERVERLIST_READY = 0x046C;
