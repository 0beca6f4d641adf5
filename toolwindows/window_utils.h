#pragma once
// Window-level helpers of the tool windows.
class QWidget;

// Puts a top-level window into or out of the topmost layer; a shown window stays shown.
void SetTopmost(QWidget *w, bool topmost);
bool IsTopmost(const QWidget *w);
