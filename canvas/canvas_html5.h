#pragma once
// Shared pieces of the HTML5 replay writer (canvas_html5*.cpp): the two time
// bases, the escaping of names that come from outside, the common timer lines,
// the names of the visit scripts and the script library text.
#include <QString>
#include <QStringList>
#include <vector>

#include "foundation/event43.h"

namespace scrivo::html5 {

// Whole milliseconds, truncated (0 for positions of 0 or less): function names and timers.
int EventTime(float MediaPos);
// Milliseconds rounded to nearest, halves to even: script file names and page lists.
int PageTime(float MediaPos);

// Text for HTML element content and attributes (& < > " ' escaped).
QString HtmlText(const QString &s);
// A double-quoted JavaScript string literal; quotes, backslashes, '<', '>',
// control and line-separator characters are escaped, so nothing in it can end
// a script block or open a processing instruction.
QString JsString(const QString &s);
// "./" and the UTF-8 name percent-encoded as a URL path segment, as a JS string literal.
QString RelativeUrl(const QString &name);
// The picture of a page: its NoteName (system code page) followed by ".jpg".
QString NotePicture(const TEventMaster &EM);
// Entry Index of StrDataList; empty when out of range.
QString StrDataName(uint16_t Index);

// "%f" of the system: fixed, two decimals, '.' whatever the locale.
QString Fixed2(double v);

// "setTimeout(function(){ syncMedia(t); }, calcTime(t - bt));" when t > 1000 and
// the visit's event count is a multiple of 10.
void AddSyncLine(QStringList &JSRoot, int t);
// "setTimeout("<name>", calcTime(t - bt));"
QString TimerLine(const QString &Name, int t);

// One page visit of slot 0: the page event at Index of EMList[0] and the
// script file that holds its functions. Two visits never share a file name.
struct TVisitFile {
    int Index = 0;
    float MediaPos = 0;
    QString FileName;  // "<page time>.js", or "<page time>_<k>.js" for a repeat
};
std::vector<TVisitFile> VisitFiles();
// The file for the events met before any page event.
QString LeadingFileName(const std::vector<TVisitFile> &visits);

bool IsPageEvent(const TEventMaster &EM);

// "var xArr = new Array(...);" and the Y line of an arrow from S to E: the
// shaft, the head at E and, for ekBArrow, the head at S.
QStringList ArrowArrays(TEventKind Kind, TMyPoint S, TMyPoint E);

// Script library and start-up statements: desktop page, iOS page.
QStringList ScriptLibrary(bool Ios);
// The part of the iOS page before its replay block (head, video, controls).
QStringList IosPageTop();

// Writes Lines, each ended by CR LF, as UTF-8 without BOM (temp file and rename).
bool WriteLines(const QString &Path, const QStringList &Lines, QString &Error);

}  // namespace scrivo::html5
