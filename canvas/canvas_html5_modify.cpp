// HTML5 replay: modifications and page visits, which redraw objects on the
// scratch layer at their geometry of the moment and copy it in one step.
#include <algorithm>
#include <random>
#include <set>

#include "canvas/canvas.h"
#include "canvas/canvas_html5.h"
#include "platform/rounding.h"

namespace h5 = scrivo::html5;
using scrivo::RoundHalfEven;

namespace {

std::minstd_rand &Random()
{
    // Seeded from the system at first use and kept from then on, unless SeedHtml5Random sets a
    // known seed.
    static std::minstd_rand engine{std::random_device{}()};
    return engine;
}

// The same five kinds that Walk hands to MakeHtml5_Modify. The two lists must stay in step, or a
// page visit would overlook the snapshots of a new kind.
bool IsModifyKind(TEventKind k) { return k == ekMove || k == ekResize || k == ekRotate || k == ekDelAll || k == ekDel; }

// Where a point of an object drawn in the frame From (rectangle, angle) lies
// when the object has the frame To: un-turned about From's centre, scaled
// from From to To, turned about To's centre.
struct TFrame {
    // The rectangle before turning; Angle turns it about its centre.
    TMyRect R;
    float Angle = 0;
};

TPoint Centre(const TMyRect &r) { return {r.X + r.Width / 2, r.Y + r.Height / 2}; }

// With both angles 0, From at (10, 10) sized 100 by 50 and To at (200, 0) sized 50 by 100, the
// point (60, 35) becomes 50 * 50 / 100 + 200 = 225 and 25 * 100 / 50 + 0 = 50. The centre of From
// thus lands on the centre of To.
TPoint Transform(TMyPoint p, const TFrame &From, const TFrame &To)
{
    TPoint q{p.X, p.Y};
    if (From.Angle != 0)
        q = RotatePoint(q, Centre(From.R), -From.Angle);
    // A frame without width or height, such as that of an upright line, counts as 1 to avoid a
    // division by zero.
    const int fw = std::max<int>(From.R.Width, 1), fh = std::max<int>(From.R.Height, 1);
    // Multiplying before dividing keeps the fraction for the rounding below, and 64 bits keep the
    // product from overflowing.
    const int64_t dx = int64_t(q.X - From.R.X) * To.R.Width, dy = int64_t(q.Y - From.R.Y) * To.R.Height;
    const TPoint s{RoundHalfEven(double(dx) / fw + To.R.X), RoundHalfEven(double(dy) / fh + To.R.Y)};
    return RotatePoint(s, Centre(To.R), To.Angle);
}

const TEventMaster *MasterOf(int slot, uint16_t id)
{
    const auto &list = EMList[size_t(slot)];
    // Tries the id as a list index first and checks that the master found there really has it.
    // Otherwise the whole list is searched, and null means the slot has no such event.
    if (id < list.Count() && list.At(id)->EventID == id)
        return list.At(id);
    for (const TEventMaster *M : list)
        if (M->EventID == id)
            return M;
    return nullptr;
}

QString PenStyle(const TEventDetail &ED)
{
    return QStringLiteral("setCanvas(mdContext, -1, %1, \"round\",\"round\",\"%2\",\"#%3\");")
        .arg(TfrmCanvas::GetTransparent(ED))
        .arg(ED.PenWidth)
        .arg(TfrmCanvas::ColorToHex(ED.PenColor));
}

// The points of a stroke (slot's FreePtsList) or an eraser track, each moved by Map.
template <class Map>
void StrokeLines(int slot, uint16_t id, const TEventDetail &ED, Map map, QStringList &out)
{
    // The points become plain statements inside one function, without timers, so the stroke
    // appears whole. Each pen-down sets the pen again; a pen-up adds nothing.
    for (const TFreePenPoints *p : FreePtsList[size_t(slot)]) {
        if (p->EventID != id)
            continue;
        const TPoint q = map(p->oP);
        if (p->MouseAction == mobDown)
            out << PenStyle(ED) << QStringLiteral("dp(%1, %2);").arg(q.X).arg(q.Y);
        else if (p->MouseAction == mobMove)
            out << QStringLiteral("mp(mdContext, %1, %2, Xs, Ys);").arg(q.X).arg(q.Y);
    }
}

template <class Map>
void EraserLines(int slot, uint16_t id, int size, Map map, QStringList &out)
{
    // The press sets prevEraserPos before the first doEraser of the track, so a track does not
    // continue from the end of the one before.
    for (const TErasePoints *p : ErasePtsList[size_t(slot)]) {
        if (p->EventID != id)
            continue;
        const TPoint q = map(p->oP);
        if (p->MouseAction == mobDown)
            out << QStringLiteral("prevEraserPos[0] = %1;").arg(q.X)
                << QStringLiteral("prevEraserPos[1] = %1;").arg(q.Y);
        else if (p->MouseAction == mobMove)
            out << QStringLiteral("doEraser(mdContext, -1, %1, %2, %3);").arg(q.X).arg(q.Y).arg(size);
    }
}

QString Shape(const QString &type, const QString &angle, int fill, const TEventDetail &ED, const QString &box,
              const QString &arrays)
{
    return QStringLiteral("drawShape(mdContext, -1, \"%1\", %2, %3, %4, %5, \"#%6\", %7, %8);")
        .arg(type, angle, TfrmCanvas::GetTransparent(ED))
        .arg(fill)
        .arg(ED.PenWidth)
        .arg(TfrmCanvas::ColorToHex(ED.PenColor), box, arrays);
}

QString Box(const TMyRect &r) { return QStringLiteral("%1, %2, %3, %4").arg(r.X).arg(r.Y).arg(r.Width).arg(r.Height); }

// An object of kind Kind with rectangle R, end points S/E and angle text A.
void ObjectLines(TEventKind Kind, const TEventDetail &ED, const TMyRect &R, TMyPoint S, TMyPoint E, const QString &A,
                 uint16_t StrData, QStringList &out)
{
    const bool fill = Kind == ekFillRect || Kind == ekFillEllipse;
    // A turned line or arrow turns about the centre of its rectangle.
    const QString lineBox = A == QLatin1String("0") ? QStringLiteral("0, 0, 0, 0") : Box(R);
    switch (Kind) {
    case ekImage:
        // Pictures go to bgContext, not to the scratch layer like the other kinds. The three texts
        // are filled in by one arg call, so percent codes in the address are not read as markers.
        out << QStringLiteral("drawImage(bgContext, -1, %1, %2, %3)")
                    .arg(A, Box(R), h5::RelativeUrl(h5::StrDataName(StrData)))
                + QLatin1Char(';');
        break;
    case ekLine:
        // Several lines and arrows can land in one function body; var allows the same array names
        // to be declared again there.
        out << QStringLiteral("var xArr = new Array(%1, %2);").arg(S.X).arg(E.X)
            << QStringLiteral("var yArr = new Array(%1, %2);").arg(S.Y).arg(E.Y)
            << Shape(QStringLiteral("line"), A, 0, ED, lineBox, QStringLiteral("xArr, yArr"));
        break;
    case ekRect:
    case ekFillRect: out << Shape(QStringLiteral("rect"), A, fill, ED, Box(R), QStringLiteral("0, 0")); break;
    case ekEllipse:
    case ekFillEllipse: out << Shape(QStringLiteral("ellipse"), A, fill, ED, Box(R), QStringLiteral("0, 0")); break;
    case ekEArrow:
    case ekBArrow:
        out << h5::ArrowArrays(Kind, S, E)
            << Shape(QStringLiteral("arrow"), A, 0, ED, lineBox, QStringLiteral("xArr, yArr"));
        break;
    default: break;
    }
}

// A snapshot record: the object at the record's geometry, then the eraser
// tracks made up to Until that cut it, moved along with it.
void RecordLines(const TModifyEvent &ME, const TEventDetail &ED, float Until, QStringList &out)
{
    // Points, cuts and eraser masters are all looked up in the slot that the record names.
    const int slot = ME.TouchIndex;
    const TFrame to{ME.BoundRF, ME.Angle};
    if (ME.Kind == ekFree || ME.Kind == ekBrush)
        StrokeLines(
            slot, ED.EventID, ED,
            [&](TMyPoint p) {
                // Stroke points are kept as first drawn, so they are mapped from the original
                // rectangle at angle 0.
                return Transform(p, {ED.OriginRF, 0}, to);
            },
            out);
    else
        ObjectLines(ME.Kind, ED, ME.BoundRF, ME.msP, ME.meP, h5::Fixed2(ME.Angle), ME.StrData, out);
    for (const TEventDetailSub *S : EDSubList[size_t(slot)]) {
        // A cut counts if it names this object and its eraser is found in the slot. With Until at
        // 12 s, a track begun at 9 s is drawn and one begun at 15 s is not.
        const TEventMaster *eraser = S->EventID == ED.EventID ? MasterOf(slot, S->EraseID) : nullptr;
        if (!eraser || !(eraser->MediaPos <= Until))
            continue;
        EraserLines(
            slot, S->EraseID, S->Size,
            [&](TMyPoint p) {
                // Each cut brings the frame it was made in, which may differ from the original
                // rectangle when the object had been moved before it was erased.
                return Transform(p, {S->BoundRF, S->Angle}, to);
            },
            out);
    }
}

// A master of slot 0 at its recorded geometry.
void MasterLines(const TEventMaster &M, const TEventDetail &ED, QStringList &out)
{
    // The identity map lets recorded geometry use the same stroke and eraser writers as a
    // snapshot. Kinds with nothing to draw, such as page events, end in the default case of
    // ObjectLines.
    const auto same = [](TMyPoint p) { return TPoint{p.X, p.Y}; };
    if (M.Kind == ekFree || M.Kind == ekBrush)
        StrokeLines(0, M.EventID, ED, same, out);
    else if (M.Kind == ekFreeEraser)
        EraserLines(0, M.EventID, ED.PenWidth, same, out);
    else
        ObjectLines(M.Kind, ED, ED.OriginRF, ED.osP, ED.oeP, QStringLiteral("0"), M.StrData, out);
}

// The records stored with a modification at Pos, each object once (its last record).
std::vector<const TModifyEvent *> SnapshotAt(float Pos)
{
    std::vector<const TModifyEvent *> out;
    for (const TModifyEvent *ME : ModifyEventList[0]) {
        // Positions are compared exactly, so a record must carry the very MediaPos of its event.
        // Records without a detail are dropped here, which is why callers dereference
        // FindModifiedDetail unchecked.
        if (ME->MediaPos != Pos || !FindModifiedDetail(ME))
            continue;
        // A later record replaces the earlier one and moves to the end: records A, B, A leave B
        // and then the second A, so the drawing order follows the last records.
        std::erase_if(out, [ME](const TModifyEvent *o) {
            return o->TouchIndex == ME->TouchIndex && o->DetailID == ME->DetailID;
        });
        out.push_back(ME);
    }
    return out;
}

void SnapshotLines(float Pos, QStringList &out)
{
    for (const TModifyEvent *ME : SnapshotAt(Pos))
        RecordLines(*ME, *FindModifiedDetail(ME), Pos, out);
}

int PageFunctionNumber(int t, const QStringList &ChangeNoteFuncNames)
{
    const auto used = [&](int n) { return ChangeNoteFuncNames.contains(QStringLiteral("changeNote_%1").arg(n)); };
    // The first visit at 1.5 s gets changeNote_1500. Time 0 or a number already taken falls
    // through to a random one.
    if (t > 0 && !used(t))
        return t;
    std::uniform_int_distribution<int> pick(0, 65534);
    for (int i = 0; i < 200; ++i)
        if (const int n = pick(Random()); !used(n))
            return n;
    // Lies just above the random range. The list of used names is finite, so counting up from here
    // must reach a free number.
    int n = 65535;
    while (used(n))
        ++n;
    return n;
}

}  // namespace

QStringList h5::ArrowArrays(TEventKind Kind, TMyPoint S, TMyPoint E)
{
    TPoint p1, p2, p3, p4;
    // The order of the points is fixed: S, E, the two head points at E, then for ekBArrow the two
    // at S. Both arrays must list them in that order, as x and y are paired by position.
    TfrmCanvas::CalcArrow({S.X, S.Y}, {E.X, E.Y}, p1, p2, true);
    QString xs = QStringLiteral("%1, %2, %3, %4").arg(S.X).arg(E.X).arg(p1.X).arg(p2.X);
    QString ys = QStringLiteral("%1, %2, %3, %4").arg(S.Y).arg(E.Y).arg(p1.Y).arg(p2.Y);
    if (Kind == ekBArrow) {
        TfrmCanvas::CalcArrow({S.X, S.Y}, {E.X, E.Y}, p3, p4, false);
        xs += QStringLiteral(", %1, %2").arg(p3.X).arg(p4.X);
        ys += QStringLiteral(", %1, %2").arg(p3.Y).arg(p4.Y);
    }
    return {QStringLiteral("var xArr = new Array(%1);").arg(xs), QStringLiteral("var yArr = new Array(%1);").arg(ys)};
}

// With a fixed seed, the random page function numbers repeat from run to run on the same standard
// library.
void TfrmCanvas::SeedHtml5Random(uint32_t Seed) { Random().seed(Seed); }

TModifyEvent *TfrmCanvas::FindFirstModifyEvent(const TEventMaster &EM)
{
    // Event ids are looked up per slot, so the slot has to match as well as the id. The first
    // record in list order wins, and null means the object was never modified.
    for (TModifyEvent *ME : ModifyEventList[0])
        if (ME->DetailID == EM.EventID && ME->TouchIndex == EM.TouchIndex)
            return ME;
    return nullptr;
}

void TfrmCanvas::MakeHtml5_Modify(const TEventMaster &EM, QStringList &FuncNames, QStringList &JSEvent,
                                  QStringList &JSRoot, int NoteIndex)
{
    const int t = h5::EventTime(EM.MediaPos);
    FuncNames << QStringLiteral("modify_%1()").arg(t);
    JSEvent << QStringLiteral("function modify_%1(noteIndex) {").arg(t)
            << QStringLiteral("context.clearRect(0, 0, canvas.width, canvas.height);");
    h5::AddSyncLine(JSRoot, t);
    JSRoot << QStringLiteral("setTimeout(\"modify_%1(%2)\", calcTime(%1 - bt));").arg(t).arg(NoteIndex);
    const auto records = SnapshotAt(EM.MediaPos);
    // Picture records draw straight onto bgContext, which the clearing of context does not touch.
    // The page picture is therefore put back first, or the old position would remain visible.
    if (std::any_of(records.begin(), records.end(), [](const TModifyEvent *ME) { return ME->Kind == ekImage; }))
        JSEvent << QStringLiteral("changeNote(bgContext, %1, %2);")
                       .arg(NoteIndex)
                       .arg(h5::RelativeUrl(h5::NotePicture(EM)));
    for (const TModifyEvent *ME : records) {
        RecordLines(*ME, *FindModifiedDetail(ME), EM.MediaPos, JSEvent);
        // Copying and clearing after each record confines an eraser track to its own object;
        // objects already copied to context are out of its reach.
        JSEvent << QStringLiteral("context.drawImage(mdCanvas, 0, 0);")
                << QStringLiteral("mdContext.clearRect(0, 0, canvas.width, canvas.height);");
    }
    JSEvent << QStringLiteral("}");
}

void TfrmCanvas::MakeHtml5_PrevNoteEvent(const TEventMaster &EM, QStringList &FuncNames, QStringList &JSEvent,
                                         QStringList &JSRoot, QStringList &ChangeNoteFuncNames, int NoteIndex)
{
    const int t = h5::EventTime(EM.MediaPos);
    // n makes the function name unique and t sets the delay. They differ when t is 0 or taken, so
    // they must not be interchanged below.
    const int n = PageFunctionNumber(t, ChangeNoteFuncNames);
    FuncNames << QStringLiteral("noteChange_%1(time)").arg(n);
    ChangeNoteFuncNames << QStringLiteral("changeNote_%1").arg(n);
    JSEvent
        << QStringLiteral("function changeNote_%1(time) {").arg(n)
        << QStringLiteral("changeNote(bgContext, %1, %2);").arg(NoteIndex).arg(h5::RelativeUrl(h5::NotePicture(EM)));
    // The page as it was: the last snapshot of the page before the visit,
    // then what was drawn on the page after it.
    const auto &list = EMList[0];
    // The visit is found by address, so EM has to be the list's own element and not a copy; a copy
    // would leave end at the full count.
    int end = list.Count();
    for (int i = 0; i < list.Count(); ++i)
        if (list.At(i) == &EM)
            end = i;
    const auto onPage = [&](const TEventMaster *M) { return M->NoteName == EM.NoteName && M->MediaPos <= EM.MediaPos; };
    int snapshot = -1;
    // Finds the last modification on this page before the visit. With a stroke at 3, a move at 5,
    // a stroke at 7 and the visit at 9, snapshot is 5: its records are drawn, then master 7, while
    // master 3 is not drawn from its original geometry.
    for (int i = 0; i < end; ++i)
        if (IsModifyKind(list.At(i)->Kind) && onPage(list.At(i)))
            snapshot = i;
    if (snapshot >= 0)
        SnapshotLines(list.At(snapshot)->MediaPos, JSEvent);
    // With no modification snapshot is -1, so the loop starts at 0 and draws the page from its
    // masters alone. Events of other pages in between are passed over by onPage.
    for (int i = snapshot + 1; i < end; ++i) {
        const TEventMaster *M = list.At(i);
        if (const TEventDetail *ED = onPage(M) ? FindEventDetail(M) : nullptr)
            MasterLines(*M, *ED, JSEvent);
    }
    JSEvent << QStringLiteral("context.drawImage(mdCanvas, 0, 0);")
            << QStringLiteral("mdContext.clearRect(0, 0, canvas.width, canvas.height);") << QStringLiteral("}");
    if (t > 0) {
        h5::AddSyncLine(JSRoot, t);
        JSRoot << QStringLiteral("setTimeout(function(){ changeNote_%1(calcTime(%2 - bt)); }, calcTime(%2 - bt));")
                      .arg(n)
                      .arg(t);
    } else {
        // A visit at time 0 has no offset from bt and gets no sync line.
        JSRoot << QStringLiteral("setTimeout(function(){ changeNote_%1(calcTime(0)); }, calcTime(0));").arg(n);
    }
}
