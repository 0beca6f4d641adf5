#pragma once
// The standard cursor names whose cursors the desktop pen replaces, and how
// their own shapes are put back. Shared by the program and its guard process;
// free of Qt so the guard stays a plain Xlib program.

struct _XDisplay;

namespace scrivo::x11 {

// Number of names in the table, and the name at index i.
int CursorNameCount();
const char *CursorName(int i);

// Every named cursor of the display gets its own shape back: the cursor
// theme's (when the cursor library is installed and the theme has the name),
// else the core cursor font's glyph for that name. Flushes.
void RestoreNamedCursors(_XDisplay *dpy);

}  // namespace scrivo::x11
