/*
 * Fills the global event lists with a fixed recording and lets the board save it as an archive.
 * SaveLesson empties the board, paints the page and inserted pictures into WorkDir, then drives a
 * TBuilder that creates masters, details, pen points and edit records for slot 0. The builder
 * stamps its current page name on the masters it makes, so a Visit has to come before the objects
 * of that page. Objects are altered in place and then copied by Snapshot, which makes the order of
 * those steps part of the recorded result.
 */
#include "tests/canvas/html5_fixture.h"

#include <QFileInfo>
#include <QImage>
#include <QThread>

#include "canvas/canvas.h"
#include "foundation/archive_headers.h"
#include "platform/codepage.h"
#include "tests/canvas/canvas_fixture.h"

namespace html5test {

namespace {

struct TBuilder {
    int W = 0, H = 0;
    std::string Page;

    TEventDetail *Add(TEventKind kind, float t, TMyRect r, uint32_t colour, int width, uint8_t transparent = 255)
    {
        TEventDetail *d = canvastest::AddDetail(NewEventMaster(0, kind, t, Page, 1, 0, 0), r, colour, width);
        d->Transparent = transparent;
        d->NoteWidth = uint16_t(W);
        d->NoteHeight = uint16_t(H);
        return d;
    }

    // Nine points from a to b, 50 ms apart from t.
    TEventDetail *Stroke(float t, TMyPoint a, TMyPoint b, uint32_t colour, int width, uint8_t transparent = 255)
    {
        const TMyRect r{std::min(a.X, b.X), std::min(a.Y, b.Y), uint16_t(std::abs(b.X - a.X)),
                        uint16_t(std::abs(b.Y - a.Y))};
        TEventDetail *d = Add(ekFree, t, r, colour, width, transparent);
        // Integer steps: the red stroke from x 100 to 300 advances 25 pixels per point, and its
        // last point, i = 8, lies exactly on b, 0.4 s after t.
        for (int i = 0; i < 9; ++i) {
            const TMouseBtn action = i == 0 ? mobDown : i == 8 ? mobUp : mobMove;
            canvastest::AddPenPoint(0, d->EventID, action, a.X + (b.X - a.X) * i / 8, a.Y + (b.Y - a.Y) * i / 8)
                ->MediaPos = t + 0.05f * float(i);
        }
        return d;
    }

    void Visit(float t, TEventKind kind, const QString &note)
    {
        // Page changes before the master is made, so the visit's own event already carries the new
        // page's name.
        Page = scrivo::cp::ToAnsi(note);
        NewEventMaster(0, kind, t, Page, 1, 0, 0);
    }

    void Snapshot(float t, const std::vector<std::pair<TEventDetail *, TEventKind>> &objects)
    {
        // The marker and its records share the time t, which ties them together. The records copy
        // each object's geometry as it stands at this call.
        NewEventMaster(0, ekDel, t, Page, 1, 0, 0);
        for (const auto &[d, kind] : objects) {
            auto me = std::make_unique<TModifyEvent>();
            me->DetailID = d->EventID;
            me->MediaPos = t;
            me->Kind = kind;
            me->BoundRF = d->BoundRF;
            me->msP = d->msP;
            me->meP = d->meP;
            me->StrData = kind == ekImage ? 0 : NoStrData;
            ModifyEventList[0].Add(std::move(me));
        }
    }
};

void PaintPage(const QString &path, QColor colour, QSize size)
{
    QImage page(size, QImage::Format_RGB32);
    page.fill(colour);
    page.save(path, "BMP");
}

}  // namespace

bool SaveLesson(TfrmCanvas *Board, const QString &Path, TLesson &Out, const TLessonOptions &Options)
{
    Board->PrepareNew({});
    QThread::msleep(3);  // page names are made from the time
    Board->LoadNote(1);
    if (NoteList.size() < 2)
        return false;
    ClearSlotLists();
    const QString a = NoteList[0], b = NoteList[1];
    const QSize size(Board->width(), Board->height());
    PaintPage(WorkDir + a, PageAColour, size);
    PaintPage(WorkDir + b, PageBColour, size);
    QImage pic(64, 48, QImage::Format_RGB32);
    pic.fill(PictureColour);
    pic.save(WorkDir + Options.PictureName, "PNG");
    StrDataList = {Options.PictureName};
    ContentsHeader = TContentsHeader{};
    SetWideText(ContentsHeader.Title, Options.Title.toStdU16String(), ContentsHeader.Title.size() - 1);

    TBuilder s{.W = size.width(), .H = size.height(), .Page = {}};
    s.Visit(0.0f, ekStartRec, a);
    TEventDetail *red = s.Stroke(0.5f, {100, 100}, {300, 100}, 0x0000FF, 5);
    TEventDetail *blue = s.Stroke(1.0f, {100, 300}, {400, 300}, 0xFF0000, 9, 127);
    TEventDetail *rect = s.Add(ekRect, 1.5f, {600, 100, 200, 120}, 0x00A000, 3);
    TEventDetail *image = s.Add(ekImage, 2.0f, {900, 400, 64, 48}, 0, 1);
    // Index 0 refers to the one name in StrDataList, the inserted picture.
    EMList[0].Last()->StrData = 0;
    TEventDetail *eraser = s.Add(ekFreeEraser, 2.5f, {190, 50, 20, 100}, 0, 20);
    // The track runs down x = 200 with y at 60, 80, 100, 120 and 140, so its third point meets the
    // red stroke at y = 100.
    for (int i = 0; i < 5; ++i) {
        auto p = std::make_unique<TErasePoints>();
        p->EventID = eraser->EventID;
        p->MediaPos = 2.5f + 0.05f * float(i);
        p->MouseAction = i == 0 ? mobDown : i == 4 ? mobUp : mobMove;
        p->oP = {200, 60 + 20 * i};
        ErasePtsList[0].Add(std::move(p));
    }
    auto sub = std::make_unique<TEventDetailSub>();
    sub->EventID = red->EventID;
    sub->EraseID = eraser->EventID;
    sub->BoundRF = red->BoundRF;
    sub->Size = 20;
    EDSubList[0].Add(std::move(sub));
    // Moves the box and both end points from y 100 to 500. This must come before Snapshot, which
    // copies these fields.
    rect->BoundRF.Y = 500;
    rect->msP.Y += 400;
    rect->meP.Y += 400;
    s.Snapshot(3.0f, {{red, ekFree}, {blue, ekFree}, {rect, ekRect}, {image, ekImage}});
    s.Visit(3.5f, ekNoteChange, b);
    s.Stroke(4.0f, {100, 600}, {400, 600}, 0x00C000, 5);
    s.Visit(5.0f, ekNoteChange, a);
    NewEventMaster(0, ekEndRec, 5.5f, s.Page, 1, 0, 0);

    Out.Archive = Path;
    // The expected member names end in .jpg although the pages were painted above as BMP data.
    Out.PageA = QFileInfo(a).completeBaseName() + QStringLiteral(".jpg");
    Out.PageB = QFileInfo(b).completeBaseName() + QStringLiteral(".jpg");
    Out.Picture = Options.PictureName;
    return Board->SaveDoc(Path, 1);
}

}  // namespace html5test
