// Every picture the splash, the floating rings, the drop-down strips and the
// docked bars' drop arrows and width buttons ask for is shipped.
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include "platform/resources.h"

namespace {

// name, name + "_down" and name + "_over" for each of names.
QStringList WithStates(const QStringList &names, bool down, bool over)
{
    QStringList out;
    for (const QString &n : names) {
        out << n;
        if (down)
            out << n + QStringLiteral("_down");
        if (over)
            out << n + QStringLiteral("_over");
    }
    return out;
}

TEST(RingPictures, EveryRingStripAndArrowPictureExists)
{
    QStringList names = {"splash",         "floatmenu_bg",   "subfloat_bg",   "topbottom_bg",
                         "f_next_disable", "f_prev_disable", "f_s_trans_dis", "f_s_MoveAll_dis",
                         "f_s_pause",      "f_s_pause_Down", "MoveAll_dis",   "GraphNote"};
    // The main ring's nine buttons: idle and pressed.
    names += WithStates({"f_color", "f_mode", "f_figure", "f_note", "f_next", "f_zoom", "f_rec", "f_eraser", "f_prev"},
                        true, false);
    // The sub-rings' buttons: normal and pressed.
    names += WithStates(
        {"f_s_black",      "f_s_maroon",      "f_s_green",       "f_s_olive",      "f_s_navy",      "f_s_purple",
         "f_s_teal",       "f_s_gray",        "f_s_silver",      "f_s_red",        "f_s_lime",      "f_s_yellow",
         "f_s_blue",       "f_s_fuchsia",     "f_s_aqua",        "f_s_white",      "f_s_penwidth1", "f_s_penwidth2",
         "f_s_penwidth3",  "f_s_penwidth4",   "f_s_inteligent",  "f_s_window",     "f_s_select",    "f_s_MoveAll",
         "f_s_trans",      "f_s_pen",         "f_s_brushpen",    "f_s_line",       "f_s_rectangle", "f_s_fillrectangle",
         "f_s_ellipse",    "f_s_fillellipse", "f_s_barrow",      "f_s_earrow",     "f_s_eraserall", "f_s_eraserselect",
         "f_s_eraserarea", "f_s_rec",         "f_s_stop",        "f_s_viewvideo",  "f_s_zoomin",    "f_s_zoomout",
         "f_s_zoomrect",   "f_s_zoom100",     "f_s_zoom200",     "f_s_zoom300",    "f_s_zoom400",   "f_s_note",
         "f_s_blackboard", "f_s_musicnote",   "f_s_englishnote", "f_s_manuscript", "f_s_graphnote", "f_s_Office",
         "f_s_clipart",    "f_s_loadImage",   "f_s_notelist"},
        true, false);
    // The strips: normal, pressed and hover (the colours hover with the normal picture).
    names += WithStates({"AddNote",       "BlackBoard", "MusicNote",   "EnglishNote",      "ManuScript", "Office",
                         "Clipart",       "LoadImage",  "FREEPEN",     "BRUSHPEN",         "LINE",       "RECTANGLE",
                         "FillRectangle", "ELLIPSE",    "FillEllipse", "BARROW",           "EARROW",     "ERASERALL",
                         "ERASER_SELECT", "ERASERAREA", "ERASER10",    "ERASER20",         "ERASER30",   "ZoomIn",
                         "ZoomOut",       "ZoomRect",   "Zoom100",     "Zoom200",          "Zoom300",    "Zoom400",
                         "Select",        "MoveAll",    "WinMode",     "WINMODEInteligent"},
                        true, true);
    names += WithStates({"BLACK", "Maroon", "Green", "Olive", "Navy", "Purple", "Teal", "Gray", "Silver", "Red", "Lime",
                         "Yellow", "Blue", "Fuchsia", "Aqua", "White"},
                        true, false);
    // The docked bars' drop arrows and width buttons, strips of kind 24 and of the users' widths.
    names += WithStates({"b", "t", "r", "l", "p1", "p2", "p3", "p4", "p5", "p6", "p7", "p8", "p9", "p10"}, true, true);
    for (const QString &n : names)
        EXPECT_TRUE(scrivo::res::HasPicture(n)) << n.toStdString();
}

}  // namespace
