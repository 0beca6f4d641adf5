#pragma once
// Window-level helpers of the tool windows.
#include <vector>

class QAction;
class QMenu;
class QWidget;

// Puts a top-level window into or out of the topmost layer; a shown window stays shown.
void SetTopmost(QWidget *w, bool topmost);
bool IsTopmost(const QWidget *w);

// Adds the 26 language items (object name, locale id in data, caption as
// stored) to menu; all but the Dutch item form one radio group.
std::vector<QAction *> AddLanguageItems(QMenu *menu);
