/*
 * Pairs cursor names with cursor font glyphs in one fixed table that serves both halves of a
 * cursor swap. The replacing code walks the names by index, and the restore walks the same rows,
 * so a name added to the table is covered by both. A restore builds a new cursor for each row and
 * has the server swap it in by name. Nothing here records whether a replacement took place;
 * callers decide that.
 */
#include "platform/x11/x_cursor_table.h"

#include <X11/Xlib.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xfixes.h>
#include <dlfcn.h>
#include <iterator>

namespace scrivo::x11 {
namespace {

// Name is both what the theme is asked for and what the server matches; Glyph is only the
// fallback, so aliases can share one: "text" and "ibeam" both fall back to XC_xterm.
struct TCursorName {
    const char *Name;
    unsigned Glyph;
};

// Names of the cursor font and the usual aliases applications load by.
constexpr TCursorName CursorNames[] = {
    {"left_ptr", XC_left_ptr},
    {"default", XC_left_ptr},
    {"arrow", XC_left_ptr},
    {"top_left_arrow", XC_left_ptr},
    {"xterm", XC_xterm},
    {"ibeam", XC_xterm},
    {"text", XC_xterm},
    {"watch", XC_watch},
    {"wait", XC_watch},
    {"left_ptr_watch", XC_watch},
    {"progress", XC_watch},
    {"crosshair", XC_crosshair},
    {"cross", XC_cross},
    {"up_arrow", XC_sb_up_arrow},
    {"sb_up_arrow", XC_sb_up_arrow},
    {"bottom_right_corner", XC_bottom_right_corner},
    {"top_left_corner", XC_top_left_corner},
    {"size_fdiag", XC_bottom_right_corner},
    {"nwse-resize", XC_bottom_right_corner},
    {"bottom_left_corner", XC_bottom_left_corner},
    {"top_right_corner", XC_top_right_corner},
    {"size_bdiag", XC_bottom_left_corner},
    {"nesw-resize", XC_bottom_left_corner},
    {"sb_h_double_arrow", XC_sb_h_double_arrow},
    {"size_hor", XC_sb_h_double_arrow},
    {"ew-resize", XC_sb_h_double_arrow},
    {"col-resize", XC_sb_h_double_arrow},
    {"split_h", XC_sb_h_double_arrow},
    {"left_side", XC_left_side},
    {"right_side", XC_right_side},
    {"sb_v_double_arrow", XC_sb_v_double_arrow},
    {"size_ver", XC_sb_v_double_arrow},
    {"ns-resize", XC_sb_v_double_arrow},
    {"row-resize", XC_sb_v_double_arrow},
    {"split_v", XC_sb_v_double_arrow},
    {"top_side", XC_top_side},
    {"bottom_side", XC_bottom_side},
    {"fleur", XC_fleur},
    {"size_all", XC_fleur},
    {"move", XC_fleur},
    {"all-scroll", XC_fleur},
    {"X_cursor", XC_X_cursor},
    {"not-allowed", XC_X_cursor},
    {"forbidden", XC_X_cursor},
    {"circle", XC_circle},
    {"hand1", XC_hand1},
    {"hand2", XC_hand2},
    {"pointer", XC_hand2},
    {"pointing_hand", XC_hand2},
    {"openhand", XC_hand1},
    {"closedhand", XC_hand1},
    {"question_arrow", XC_question_arrow},
    {"help", XC_question_arrow},
    {"whats_this", XC_question_arrow},
};

using TThemeLoad = Cursor (*)(Display *, const char *);

// The cursor theme's loader, when the cursor library is installed; the build
// does not depend on it.
TThemeLoad ThemeLoader()
{
    // Looked up once per process, and a failed lookup is remembered too. The library is never
    // closed, because the returned pointer leads into it.
    static const TThemeLoad load = [] {
        void *lib = dlopen("libXcursor.so.1", RTLD_NOW | RTLD_LOCAL);
        return lib ? reinterpret_cast<TThemeLoad>(dlsym(lib, "XcursorLibraryLoadCursor")) : nullptr;
    }();
    return load;
}

// The theme's cursor of that name, else the cursor font's glyph.
Cursor OwnCursor(Display *dpy, const TCursorName &c)
{
    const TThemeLoad load = ThemeLoader();
    const Cursor themed = load ? load(dpy, c.Name) : None;
    return themed != None ? themed : XCreateFontCursor(dpy, c.Glyph);
}

}  // namespace

int CursorNameCount() { return int(std::size(CursorNames)); }

// An index outside 0 .. count - 1 yields an empty string, not null.
const char *CursorName(int i) { return i >= 0 && i < CursorNameCount() ? CursorNames[i].Name : ""; }

void RestoreNamedCursors(_XDisplay *dpy)
{
    for (const TCursorName &c : CursorNames) {
        const Cursor own = OwnCursor(dpy, c);
        // The replacement carries the name over, so the next change finds it.
        XFixesSetCursorName(dpy, own, c.Name);
        // Acts on every cursor of that name on the server, whichever client created it.
        XFixesChangeCursorByName(dpy, own, c.Name);
        XFreeCursor(dpy, own);
    }
    // Sends the requests without waiting for the server to handle them; a caller about to
    // disconnect syncs itself, as the guard does.
    XFlush(dpy);
}

}  // namespace scrivo::x11
