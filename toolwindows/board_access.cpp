/*
 * Defines the one shared board pointer, which starts out null.
 */
#include "toolwindows/board_access.h"

TBoardAccess *Board = nullptr;
