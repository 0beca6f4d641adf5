// HTML5 replay: the driver that walks slot 0 and writes the visit scripts and
// the two pages, the time bases, the escaping of outside names and the page lists.
#include <QFile>
#include <QSaveFile>
#include <QUrl>
#include <cmath>
#include <set>

#include "canvas/canvas.h"
#include "canvas/canvas_html5.h"
#include "foundation/archive_headers.h"
#include "platform/codepage.h"
#include "platform/rounding.h"
#include "platform/trace.h"

namespace scrivo::html5 {

// The product is taken in double, which holds it exactly, before the cut: 0.1875 gives 187.5 and
// so 187, where PageTime gives 188. NaN fails the comparison and ends as 0.
int EventTime(float MediaPos) { return MediaPos > 0 ? TruncClamp(double(MediaPos) * 1000.0) : 0; }

int PageTime(float MediaPos) { return RoundHalfEven(double(MediaPos) * 1000.0); }

QString HtmlText(const QString &s) { return s.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&#39;")); }

QString JsString(const QString &s)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if (u == '"' || u == '\\')
            out += QLatin1Char('\\') + c;
        else if (u < 0x20 || u == 0x7F || u == '<' || u == '>' || u == 0x2028 || u == 0x2029)
            out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out + QLatin1Char('"');
}

QString RelativeUrl(const QString &name)
{
    // A slash in the name is encoded too, so the name stays one segment. The encoded text is plain
    // ASCII, which makes fromLatin1 lossless. An empty name gives just "./".
    return JsString(QStringLiteral("./") + QString::fromLatin1(QUrl::toPercentEncoding(name)));
}

QString NotePicture(const TEventMaster &EM) { return cp::FromAnsi(EM.NoteName) + QStringLiteral(".jpg"); }

QString StrDataName(uint16_t Index) { return Index < StrDataList.size() ? StrDataList[Index] : QString(); }

// NaN and infinities become 0.00, because their usual text is not a number to JavaScript.
QString Fixed2(double v) { return QString::number(std::isfinite(v) ? v : 0.0, 'f', 2); }

void AddSyncLine(QStringList &JSRoot, int t)
{
    // The count is read but not changed here; Walk and MakeHtml5_Free advance it. Counts 0, 10 and
    // 20 pass, 1 to 9 do not.
    if (t > 1000 && TfrmCanvas::Html5EventCount % 10 == 0)
        JSRoot << QStringLiteral("setTimeout(function(){ syncMedia(%1); }, calcTime(%1 - bt));").arg(t);
}

QString TimerLine(const QString &Name, int t)
{
    // Name is call text with its parentheses, such as free_1500(). The browser evaluates it in the
    // global scope, so the function has to stand at the top level of the script.
    return QStringLiteral("setTimeout(\"%1\", calcTime(%2 - bt));").arg(Name).arg(t);
}

bool IsPageEvent(const TEventMaster &EM) { return EM.Kind == ekNoteChange || EM.Kind == ekStartRec; }

std::vector<TVisitFile> VisitFiles()
{
    std::vector<TVisitFile> out;
    std::set<QString> used;
    const auto &list = EMList[0];
    for (int i = 0; i < list.Count(); ++i) {
        const TEventMaster *EM = list.At(i);
        // The negated comparison drops NaN along with negative positions.
        if (!IsPageEvent(*EM) || !(EM->MediaPos >= 0))
            continue;
        const QString base = QString::number(PageTime(EM->MediaPos));
        QString name = base + QStringLiteral(".js");
        // Visits that round to the same millisecond get a suffix: three at 1.5 s become 1500.js,
        // 1500_1.js and 1500_2.js.
        for (int k = 1; used.count(name); ++k)
            name = base + QStringLiteral("_%1.js").arg(k);
        used.insert(name);
        out.push_back({.Index = i, .MediaPos = EM->MediaPos, .FileName = name});
    }
    return out;
}

QString LeadingFileName(const std::vector<TVisitFile> &visits)
{
    std::set<QString> used;
    for (const TVisitFile &v : visits)
        used.insert(v.FileName);
    // A visit at time 0 already owns 0.js; the leading events then go to 0_1.js, so neither file
    // overwrites the other.
    QString name = QStringLiteral("0.js");
    for (int k = 1; used.count(name); ++k)
        name = QStringLiteral("0_%1.js").arg(k);
    return name;
}

bool WriteLines(const QString &Path, const QStringList &Lines, QString &Error)
{
    QByteArray bytes;
    for (const QString &l : Lines)
        bytes += l.toUtf8() + "\r\n";
    // The target is replaced at commit, so a failed open, write or commit leaves an earlier file
    // of that name as it was.
    QSaveFile f(Path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        Error = QStringLiteral("The file %1 cannot be written.").arg(Path);
        return false;
    }
    return true;
}

}  // namespace scrivo::html5

namespace h5 = scrivo::html5;

// Step count of the current visit, shared by the writers: Walk sets it to zero at the start and at
// each page event, and AddSyncLine reads it.
int32_t TfrmCanvas::Html5EventCount = 0;

namespace {

// The two page lists of both headers: one entry per page event of slot 0.
QStringList PageLists()
{
    QStringList times, pages;
    for (const h5::TVisitFile &v : h5::VisitFiles()) {
        // Times are listed 10 ms early, so 1.5 s gives 1490; a visit at exactly 0 stays 0 instead
        // of becoming -10.
        times << (v.MediaPos == 0 ? QStringLiteral("0") : QString::number(h5::PageTime(v.MediaPos) - 10));
        pages << h5::JsString(QStringLiteral("./") + v.FileName);
    }
    return {QStringLiteral("var noteChangeTime = new Array(%1);").arg(times.join(QStringLiteral(", "))),
            QStringLiteral("var noteChangePage = new Array(%1);")
                .arg(pages.isEmpty() ? QString() : QStringLiteral(" ") + pages.join(QStringLiteral(", ")))};
}

// The visit scripts in order of the masters, written as each visit closes.
class THtml5Run {
public:
    explicit THtml5Run(const QString &dir) : dir_(dir), visits_(h5::VisitFiles()) {}

    // JSRoot gathers the timer lines and JSEvent the functions of the open script; a page event
    // closes that script and starts the next. The walk stops at the first file that cannot be
    // written and leaves the earlier ones on disk.
    bool Walk(QString &Error)
    {
        JSRoot << QStringLiteral("setTimeout(function(){syncMedia( parseInt(jumpTime) + 664  );},1000);");
        TfrmCanvas::Html5EventCount = 0;
        QString file = h5::LeadingFileName(visits_);
        size_t visit = 0;
        const auto &list = EMList[0];
        for (int i = 0; i < list.Count(); ++i) {
            const TEventMaster &EM = *list.At(i);
            if (!(EM.MediaPos >= 0))
                continue;
            if (h5::IsPageEvent(EM)) {
                TfrmCanvas::Html5EventCount = 0;
                // While JSEvent is empty no script is written, and what JSRoot holds carries over
                // to the next one. A recording that begins with a page event therefore gets no
                // leading file.
                if (!JSEvent.isEmpty() && !Close(file, Error))
                    return false;
                // VisitFiles applies the same two tests in the same order, so one forward cursor
                // is enough to find the entry of this event.
                if (visit < visits_.size() && visits_[visit].Index == i)
                    file = visits_[visit++].FileName;
                TfrmCanvas::MakeHtml5_PrevNoteEvent(EM, FuncNames, JSEvent, JSRoot, ChangeNoteFuncNames, -1);
            } else {
                WriteEvent(EM);
            }
            ++TfrmCanvas::Html5EventCount;
        }
        // This also runs for an empty list, which yields a leading script with just the first sync
        // line.
        return Close(file, Error);
    }

    QStringList JSRoot, JSEvent, FuncNames, ChangeNoteFuncNames;

private:
    bool Close(const QString &file, QString &Error)
    {
        // Timers may precede the functions they call, because they fire after the script has run
        // to its end. FuncNames and ChangeNoteFuncNames are not cleared here: page function
        // numbers must stay unique over the whole run.
        JSRoot << JSEvent;
        const bool ok = h5::WriteLines(dir_ + file, JSRoot, Error);
        JSRoot.clear();
        JSEvent.clear();
        return ok;
    }

    void WriteEvent(const TEventMaster &EM)
    {
        using W = void (*)(const TEventMaster &, QStringList &, QStringList &, QStringList &, int);
        W w = nullptr;
        // A kind without a case adds no lines but still counts as a step in Walk.
        switch (EM.Kind) {
        case ekImage: w = &TfrmCanvas::MakeHtml5_Image; break;
        case ekFree:
        case ekBrush: w = &TfrmCanvas::MakeHtml5_Free; break;
        case ekLine: w = &TfrmCanvas::MakeHtml5_Line; break;
        case ekRect:
        case ekFillRect: w = &TfrmCanvas::MakeHtml5_Rect; break;
        case ekEllipse:
        case ekFillEllipse: w = &TfrmCanvas::MakeHtml5_Ellipse; break;
        case ekBArrow:
        case ekEArrow: w = &TfrmCanvas::MakeHtml5_Arrow; break;
        case ekMove:
        case ekResize:
        case ekRotate:
        case ekDelAll:
        case ekDel: w = &TfrmCanvas::MakeHtml5_Modify; break;
        case ekFreeEraser: w = &TfrmCanvas::MakeHtml5_FreeEraser; break;
        default: break;
        }
        if (w)
            w(EM, FuncNames, JSEvent, JSRoot, -1);
    }

    QString dir_;
    std::vector<h5::TVisitFile> visits_;
};

}  // namespace

bool TfrmCanvas::MakeHtml5(QString &Error)
{
    const QString title = QString::fromStdU16String(WideText(ContentsHeader.Title));
    return MakeHtml5(SaveDir, width(), height(), title, Error);
}

// Dir must end with a separator, because file names are appended to it directly. The two pages are
// written last, once the scripts they list are on disk.
bool TfrmCanvas::MakeHtml5(const QString &Dir, int Width, int Height, const QString &Title, QString &Error)
{
    QStringList html, htmlIos;
    MakeHtml5_Header(html, Width, Height, Title);
    MakeHtml5_Header_IOS(htmlIos);
    THtml5Run run(Dir);
    if (!run.Walk(Error))
        return false;
    // Both headers leave their script block open; it is closed here.
    for (QStringList *h : {&html, &htmlIos})
        *h << QString() << QStringLiteral("</script>");
    scrivo::Trace("html5", QStringLiteral("replay written, %1 page functions").arg(run.ChangeNoteFuncNames.size()));
    return h5::WriteLines(Dir + QStringLiteral("main.php"), html, Error)
        && h5::WriteLines(Dir + QStringLiteral("main_ios.html"), htmlIos, Error);
}

void TfrmCanvas::MakeHtml5_Header(QStringList &Html, int Width, int Height, const QString &Title)
{
    const QString canvasLine = QStringLiteral(
        "\t\t<canvas id=\"%1\" style=\"z-index: %2; position: absolute; left: 0px; top: 0px;\" width=\"%3px\" "
        "height=\"%4px\"> </canvas>");
    // The title fills a string that has a single marker, so a percent sign and digit inside it
    // cannot be taken for the marker of a later argument.
    Html << QStringLiteral("<html>") << QStringLiteral("<head>")
         << QStringLiteral("<meta name=\"viewport\" http-equiv=\"Content-Type\" content = \"text/html; "
                           "charset=utf-8\"/>")
         << QStringLiteral("<title>%1</title>").arg(h5::HtmlText(Title)) << QStringLiteral("</head>")
         << QStringLiteral("<body>")
         << QStringLiteral("\t<div id=\"canvasesdiv\" style=\"position: absolute; left: 0px; top: 0px; width: %1px; "
                           "height: %2px\">")
                .arg(Width)
                .arg(Height);
    // Counts up in the order of the names, which puts mdCanvas (2) above canvas (1) and bgCanvas
    // (0).
    int z = 0;
    for (const char *id : {"bgCanvas", "canvas", "mdCanvas"})
        Html << canvasLine.arg(QLatin1String(id)).arg(z++).arg(Width).arg(Height);
    Html << QStringLiteral("\t</div>") << QStringLiteral("</body>") << QStringLiteral("</html>")
         << QStringLiteral("<script language=\"javascript\">") << PageLists() << h5::ScriptLibrary(false);
}

void TfrmCanvas::MakeHtml5_Header_IOS(QStringList &Html)
{
    Html << h5::IosPageTop() << QStringLiteral("<script language=\"javascript\">") << PageLists()
         << h5::ScriptLibrary(true);
}
