// HTML5 replay: the drawing events of slot 0 as timed script functions
// (pictures, free-pen and brush strokes, eraser tracks, figures).
#include "canvas/canvas.h"
#include "canvas/canvas_html5.h"

namespace h5 = scrivo::html5;

namespace {

// A function of one figure or picture: head, body lines, name and timer.
void AddShapeFunction(const QString &kind, int t, const QStringList &body, QStringList &FuncNames, QStringList &JSEvent,
                      QStringList &JSRoot)
{
    // The name carries its parentheses because the timer runs it as code: kind rect at 1.5 s gives
    // rect_1500(). The last line of body must close the function, since just the head is added
    // here.
    const QString name = QStringLiteral("%1_%2()").arg(kind).arg(t);
    FuncNames << name;
    JSEvent << QStringLiteral("function %1_%2() {").arg(kind).arg(t) << body;
    h5::AddSyncLine(JSRoot, t);
    JSRoot << h5::TimerLine(name, t);
}

QString ShapeCall(const QString &ctx, int NoteIndex, const QString &type, const QString &angle, int fill,
                  const TEventDetail &ED, const QString &box, const QString &arrays)
{
    // Each arg call fills the lowest markers left, so the values must follow the marker numbers.
    // box stands for four script arguments and arrays for two.
    return QStringLiteral("drawShape(%1, %2, \"%3\", %4, %5, %6, %7, \"#%8\", %9, %10);")
        .arg(ctx)
        .arg(NoteIndex)
        .arg(type, angle, TfrmCanvas::GetTransparent(ED))
        .arg(fill)
        .arg(ED.PenWidth)
        .arg(TfrmCanvas::ColorToHex(ED.PenColor), box, arrays);
}

}  // namespace

QString TfrmCanvas::ColorToHex(uint32_t Color)
{
    // The lowest byte comes first, so 0x102030 gives 302010; the top byte is ignored. Callers put
    // the number sign in front.
    return QStringLiteral("%1%2%3")
        .arg(Color & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((Color >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((Color >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

QString TfrmCanvas::GetTransparent(const TEventDetail &ED)
{
    // Any value but 255 gives half strength, 0 and 254 alike.
    return ED.Transparent == 255 ? QStringLiteral("1") : QStringLiteral("0.5");
}

void TfrmCanvas::MakeHtml5_Image(const TEventMaster &EM, QStringList &FuncNames, QStringList &JSEvent,
                                 QStringList &JSRoot, int NoteIndex)
{
    // An event without a detail record writes nothing, neither function nor timer.
    const TEventDetail *ED = FindEventDetail(&EM);
    if (!ED)
        return;
    const TMyRect &r = ED->OriginRF;
    // The address has to be filled in last: a percent code in it, such as %20, would be taken for
    // a marker by a later arg call.
    const QString line = QStringLiteral("drawImage(bgContext, %1, 0, %2, %3, %4, %5, %6); }")
                             .arg(NoteIndex)
                             .arg(r.X)
                             .arg(r.Y)
                             .arg(r.Width)
                             .arg(r.Height)
                             .arg(h5::RelativeUrl(h5::StrDataName(EM.StrData)));
    AddShapeFunction(QStringLiteral("image"), h5::EventTime(EM.MediaPos), {line}, FuncNames, JSEvent, JSRoot);
}

void TfrmCanvas::MakeHtml5_Rect(const TEventMaster &EM, QStringList &FuncNames, QStringList &JSEvent,
                                QStringList &JSRoot, int NoteIndex)
{
    const TEventDetail *ED = FindEventDetail(&EM);
    if (!ED)
        return;
    const TMyRect &r = ED->OriginRF;
    const QString box = QStringLiteral("%1, %2, %3, %4").arg(r.X).arg(r.Y).arg(r.Width).arg(r.Height);
    // The kind chooses the type word, which is also the prefix of the function name, so rect_1500
    // and ellipse_1500 can exist side by side.
    const bool fill = EM.Kind == ekFillRect || EM.Kind == ekFillEllipse;
    const bool ellipse = EM.Kind == ekEllipse || EM.Kind == ekFillEllipse;
    const QString type = ellipse ? QStringLiteral("ellipse") : QStringLiteral("rect");
    const QString line = ShapeCall(QStringLiteral("context"), NoteIndex, type, QStringLiteral("0"), fill ? 1 : 0, *ED,
                                   box, QStringLiteral("0, 0"))
        + QStringLiteral(" }");
    AddShapeFunction(type, h5::EventTime(EM.MediaPos), {line}, FuncNames, JSEvent, JSRoot);
}

void TfrmCanvas::MakeHtml5_Ellipse(const TEventMaster &EM, QStringList &FuncNames, QStringList &JSEvent,
                                   QStringList &JSRoot, int NoteIndex)
{
    MakeHtml5_Rect(EM, FuncNames, JSEvent, JSRoot, NoteIndex);
}

void TfrmCanvas::MakeHtml5_Line(const TEventMaster &EM, QStringList &FuncNames, QStringList &JSEvent,
                                QStringList &JSRoot, int NoteIndex)
{
    const TEventDetail *ED = FindEventDetail(&EM);
    if (!ED)
        return;
    // The end points travel in the two arrays and the box is all zeros: a line from (5, 5) to (90,
    // 40) gives xArr 5, 90 and yArr 5, 40.
    const QStringList body{QStringLiteral("var xArr = new Array(%1, %2);").arg(ED->osP.X).arg(ED->oeP.X),
                           QStringLiteral("var yArr = new Array(%1, %2);").arg(ED->osP.Y).arg(ED->oeP.Y),
                           ShapeCall(QStringLiteral("context"), NoteIndex, QStringLiteral("line"), QStringLiteral("0"),
                                     0, *ED, QStringLiteral("0, 0, 0, 0"), QStringLiteral("xArr, yArr"))
                               + QStringLiteral(" }")};
    AddShapeFunction(QStringLiteral("line"), h5::EventTime(EM.MediaPos), body, FuncNames, JSEvent, JSRoot);
}

void TfrmCanvas::MakeHtml5_Arrow(const TEventMaster &EM, QStringList &FuncNames, QStringList &JSEvent,
                                 QStringList &JSRoot, int NoteIndex)
{
    const TEventDetail *ED = FindEventDetail(&EM);
    if (!ED)
        return;
    // The two array lines hold four points, or six for ekBArrow; the draw call added below also
    // closes the function.
    QStringList body = h5::ArrowArrays(EM.Kind, ED->osP, ED->oeP);
    body << ShapeCall(QStringLiteral("context"), NoteIndex, QStringLiteral("arrow"), QStringLiteral("0"), 0, *ED,
                      QStringLiteral("0, 0, 0, 0"), QStringLiteral("xArr, yArr"))
            + QStringLiteral(" }");
    AddShapeFunction(QStringLiteral("arrow"), h5::EventTime(EM.MediaPos), body, FuncNames, JSEvent, JSRoot);
}

void TfrmCanvas::MakeHtml5_Free(const TEventMaster &EM, QStringList &FuncNames, QStringList &JSEvent,
                                QStringList &JSRoot, int NoteIndex)
{
    // Unlike a figure, a stroke becomes one timed function for each point kept, so it grows at its
    // recorded pace.
    const TEventDetail *ED = FindEventDetail(&EM);
    if (!ED)
        return;
    // True while a stroke is open; moves and pen-ups met outside one are dropped.
    bool down = false;
    for (const TFreePenPoints *p : FreePtsList[0]) {
        if (p->EventID != EM.EventID)
            continue;
        const int t = h5::EventTime(p->MediaPos);
        const QString name = QStringLiteral("free_%1()").arg(t);
        if (p->MouseAction == mobDown) {
            down = true;
            JSEvent << QStringLiteral("function free_%1() {").arg(t)
                    << QStringLiteral("setCanvas(context, %1, %2, \"round\",\"round\",\"%3\",\"#%4\"); ")
                           .arg(NoteIndex)
                           .arg(GetTransparent(*ED))
                           .arg(ED->PenWidth + 1)
                           .arg(ColorToHex(ED->PenColor))
                    << QStringLiteral("dp(%1, %2);").arg(p->oP.X).arg(p->oP.Y)
                    << QStringLiteral("context.beginPath();}");
        } else if (p->MouseAction == mobMove && down) {
            // A move in the same millisecond as the last function is skipped, because a second
            // free_1500 would replace the first. This also protects the pen-down function, which
            // sets up the pen.
            if (!FuncNames.isEmpty() && FuncNames.constLast() == name)
                continue;
            JSEvent << QStringLiteral("function free_%1() {").arg(t)
                    << QStringLiteral("mp(context, %1, %2, Xs, Ys);}").arg(p->oP.X).arg(p->oP.Y);
        } else {
            if (p->MouseAction == mobUp && down && !JSEvent.isEmpty()) {
                // A pen-up gets no function of its own. The last line ends in the closing brace:
                // chop removes it, and UpPen follows with a new one. Clearing down keeps a second
                // pen-up from cutting into the same function again.
                JSEvent.last().chop(1);
                JSEvent << QStringLiteral("UpPen(context, 0, 0); }");
                down = false;
            }
            // Passes over the timer, the name and the step count below, which belong to points
            // that got a function.
            continue;
        }
        h5::AddSyncLine(JSRoot, t);
        JSRoot << h5::TimerLine(name, t);
        FuncNames << name;
        // Each timed point is a step, so a long stroke beyond the first second gets a sync line at
        // about every tenth point.
        ++Html5EventCount;
    }
}

void TfrmCanvas::MakeHtml5_FreeEraser(const TEventMaster &EM, QStringList &FuncNames, QStringList &JSEvent,
                                      QStringList &JSRoot, int NoteIndex)
{
    const TEventDetail *ED = FindEventDetail(&EM);
    if (!ED)
        return;
    for (const TErasePoints *p : ErasePtsList[0]) {
        if (p->EventID != EM.EventID)
            continue;
        const int t = h5::EventTime(p->MediaPos);
        if (p->MouseAction == mobDown) {
            // The press stores where the track begins and draws nothing; the moves that follow do
            // the erasing.
            JSEvent << QStringLiteral("function eraserDown_%1(x, y) {").arg(t)
                    << QStringLiteral("prevEraserPos[0] = x;") << QStringLiteral("prevEraserPos[1] = y;}");
            // TimerLine does not fit here because the start point is handed over as arguments. The
            // first marker occurs twice, and one arg call fills both places.
            JSRoot << QStringLiteral("setTimeout(\"eraserDown_%1(%2, %3)\", calcTime(%1 - bt));")
                          .arg(t)
                          .arg(p->oP.X)
                          .arg(p->oP.Y);
        } else if (p->MouseAction == mobMove) {
            // The press is not entered in FuncNames and has another prefix, so a move in the same
            // millisecond as the press is kept; a second move in that millisecond is dropped.
            const QString name = QStringLiteral("eraser_%1()").arg(t);
            if (!FuncNames.isEmpty() && FuncNames.constLast() == name)
                continue;
            JSEvent << QStringLiteral("function eraser_%1() {").arg(t)
                    << QStringLiteral("\tdoEraser(context, %1, %2, %3, %4); }")
                           .arg(NoteIndex)
                           .arg(p->oP.X)
                           .arg(p->oP.Y)
                           .arg(ED->PenWidth);
            // The step count stands still within a track; Walk adds one for the whole event.
            h5::AddSyncLine(JSRoot, t);
            JSRoot << h5::TimerLine(name, t);
            FuncNames << name;
        }
    }
}
