#pragma once
// The paper templates of new pages, drawn by the program itself at the page's
// size (no picture files are shipped). Each template keeps its file name as
// its identity: "BlackBoard.gif", "MusicNote.gif", "EnglishNote.gif",
// "ManuScript_j.gif", "ManuScript_k.gif", "GraphNote.gif".
#include <QImage>
#include <QString>

namespace scrivo::paper {

// The template of page kind 2..6; the manuscript paper depends on the
// interface language (1041 gives "ManuScript_j.gif"). Empty for kind 1 (the
// plain page) and for kinds out of range.
QString TemplateFileName(int Kind, int LanguageId);

// Draws the named template over the whole of Page. False (Page untouched)
// for a name that is not a template.
bool DrawTemplate(const QString &FileName, QImage &Page);

}  // namespace scrivo::paper
