// Pictures on the board: image objects (an ekImage master and detail in slot
// 0, the file kept in WorkDir and listed in StrDataList), page backgrounds
// made from a picture, and the picture dialog.
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPainter>

#include "canvas/board_cache.h"
#include "canvas/canvas.h"
#include "foundation/geometry.h"
#include "foundation/texts.h"
#include "platform/codepage.h"
#include "platform/rounding.h"
#include "platform/trace.h"
#include "toolwindows/float_main.h"

using scrivo::RoundHalfEven;

namespace {

// Puts picture files on the board, either as movable image objects or as the background of the
// current page. LoadImage asks for files and the kind of use, and PlaceImages then handles them
// one by one. AddImageFile keeps a copy in WorkDir, lists its name in StrDataList and ties an
// event master to a detail that holds the rectangle; ChangeBackground instead overwrites the
// page's own bitmap file. Both work on page FCurrNote, which counts from 1, and both bring MemBMP
// up to date.
const char PictureFilter[] =
    "All (*.gif;*.png;*.jpg;*.jpeg;*.bmp;*.emf;*.wmf)|*.gif;*.png;*.jpg;*.jpeg;*.bmp;*.emf;*.wmf|GIF Image "
    "(*.gif)|*.gif|Portable Network Graphics (*.png)|*.png|JPEG Image File (*.jpg)|*.jpg|JPEG Image File "
    "(*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp|Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf";

// "Text|patterns|Text|patterns" as the file dialog's "Text (patterns);;...".
QString DialogFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Takes text and patterns in pairs; a text left without patterns is ignored. "Bitmaps
    // (*.bmp)|*.bmp" becomes "Bitmaps (*.bmp)": the bracket is cut from the text and rebuilt from
    // the patterns, with spaces for semicolons as Qt expects.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << parts[i].section(QLatin1Char('('), 0, 0).trimmed() + QStringLiteral(" (") + patterns
                + QStringLiteral(")");
    }
    return out.join(QStringLiteral(";;"));
}

// The size of an iw x ih picture on a FW x FH board: never enlarged, the
// width fitted first, then the height.
QSize PlacedSize(int iw, int ih, int FW, int FH)
{
    if (iw <= FW && ih <= FH)
        return {iw, ih};
    if (iw <= FW)
        return {RoundHalfEven(double(iw) * FH / ih), FH};
    // On a 1000 x 800 board a 2000 x 1000 picture becomes 1000 x 500. One of 2000 x 3000 would be
    // 1500 high, so the height is set to 800 and the width worked out again as 533.
    int w = FW, h = RoundHalfEven(double(ih) * FW / iw);
    if (h > FH) {
        h = FH;
        w = RoundHalfEven(double(iw) * FH / ih);
    }
    return {w, h};
}

// The name the picture is kept under in WorkDir: metafiles and bitmaps become
// PNG files. A name some image object already uses gets a number, so that a
// new picture never replaces an earlier one.
QString KeptName(const QFileInfo &source)
{
    const QString ext = source.suffix().toUpper();
    const bool convert = ext == QLatin1String("EMF") || ext == QLatin1String("WMF") || ext == QLatin1String("BMP");
    const QString base = source.completeBaseName();
    const QString suffix = convert ? QStringLiteral("png") : source.suffix();
    QString name = suffix.isEmpty() ? base : base + QLatin1Char('.') + suffix;
    // The comparison ignores case. If photo.png is listed, a new photo.bmp is kept as photo_1.png,
    // and the next one as photo_2.png.
    for (int n = 1; StrDataList.contains(name, Qt::CaseInsensitive); ++n)
        name = base + QStringLiteral("_%1").arg(n) + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
    return name;
}

bool KeepPicture(const QFileInfo &source, const QImage &img, const QString &name)
{
    const QString target = WorkDir + name;
    // A picture already in its place must be left alone: the remove below would delete the source
    // before it could be copied.
    if (QFileInfo(target).absoluteFilePath() == source.absoluteFilePath())
        return true;
    // A name that no longer ends in the source's suffix means a conversion, so the decoded image
    // is written as PNG. A file without a suffix also goes this way and needs its own test,
    // because every name ends with an empty string.
    if (!name.endsWith(source.suffix(), Qt::CaseInsensitive) || source.suffix().isEmpty())
        return img.save(target, "PNG");
    // QFile::copy refuses to overwrite, so an unlisted file of that name has to go first.
    QFile::remove(target);
    return QFile::copy(source.absoluteFilePath(), target);
}

}  // namespace

bool TfrmCanvas::AddImageFile(int X, int Y, const QString &Filename)
{
    const QFileInfo source(Filename);
    const QImage img(Filename);
    bool placed = false;
    if (img.isNull() || WorkDir.isEmpty() || FCurrNote < 1 || FCurrNote > NoteList.size()) {
        scrivo::Trace("images", QStringLiteral("cannot place %1").arg(Filename));
    } else {
        const int FW = width(), FH = height();
        const QSize s = PlacedSize(img.width(), img.height(), FW, FH);
        int w = s.width(), h = s.height();
        // The size was worked out in window pixels, but the object lives in MemBMP's. With MemBMP
        // twice as wide as the window, a width of 300 becomes 600.
        if (FBGScale != 1.0f) {
            w = RoundHalfEven(double(w) * MemBMP.width() / FW);
            h = RoundHalfEven(double(h) * MemBMP.height() / FH);
        }
        // Only -1 for both coordinates asks for centring; PlaceImages passes this pair.
        if (X == -1 && Y == -1) {
            const QRect screen = BoardScreenRect();
            X = (screen.width() - w) / 2;
            Y = (screen.height() - h) / 2;
        }
        const QString name = KeptName(source);
        placed = KeepPicture(source, img, name);
        if (placed) {
            // Appended before the master is made, so that the last index is the one StrData has to
            // hold.
            StrDataList.append(name);
            TEventMaster *em = NewEventMaster(0, ekImage, MediaPos, scrivo::cp::ToAnsi(NoteList[FCurrNote - 1]),
                                              FBGScale, uint16_t(std::clamp(VScrollPos(), 0, 0xFFFF)),
                                              uint16_t(std::clamp(HScrollPos(), 0, 0xFFFF)));
            placed = em != nullptr;
            if (em) {
                em->StrData = uint16_t(StrDataList.size() - 1);
                auto ed = std::make_unique<TEventDetail>();
                ed->EventID = em->EventID;
                ed->OriginRF = ed->BoundRF = {X, Y, uint16_t(std::clamp(w, 0, 0xFFFF)),
                                              uint16_t(std::clamp(h, 0, 0xFFFF))};
                ed->Transparent = 255;
                ed->NoteWidth = uint16_t(std::clamp(MemBMP.width(), 0, 0xFFFF));
                ed->NoteHeight = uint16_t(std::clamp(MemBMP.height(), 0, 0xFFFF));
                EDList[0].Add(std::move(ed));
                // Drawn as a redraw draws it, so the page's cached rendering
                // matches the page drawn anew.
                DrawObject(*em, MemBMP, FCurrNote - 1);
                DocState.Modified = true;
                mnuSave->setEnabled(true);
                if (frmFloatMain)
                    frmFloatMain->mnuSave->setEnabled(true);
            }
        }
    }
    TouchDrawing[0] = false;
    return placed;
}

bool TfrmCanvas::ChangeBackground(const QString &Filename)
{
    QImage pic(Filename);
    // Checked before anything changes, as FCurrNote - 1 indexes NoteList below.
    if (pic.isNull() || FCurrNote < 1 || FCurrNote > NoteList.size()) {
        scrivo::Trace("images", QStringLiteral("cannot use %1 as background").arg(Filename));
        return false;
    }
    EndSlotStrokes();
    // The new page is composed at window size, so the board goes back to scale 1 first.
    if (FBGScale != 1.0f)
        SetZoom(4);
    const int W = width(), H = height();
    QImage page(W, H, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::white);
    {
        // The painter lives in its own block so that it has finished before the page is saved and
        // shared with MemBMP.
        QPainter p(&page);
        if (QFileInfo(Filename).suffix().toUpper() == QLatin1String("PNG")) {
            p.drawImage((W - pic.width()) / 2, (H - pic.height()) / 2, pic);  // larger: cropped on every side
        } else {
            int fw = 0, fh = 0;
            FitSizeKeepAspect(pic.width(), pic.height(), W, H, fw, fh);
            p.drawImage((W - fw) / 2, (H - fh) / 2,
                        pic.scaled(fw, fh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        }
    }
    // Written in BMP format whatever the page's name ends in. On failure the function leaves
    // before MemBMP is replaced, so the board keeps its old picture.
    if (!page.save(WorkDir + NoteList[FCurrNote - 1], "BMP"))
        return false;
    // The page's objects are drawn over the new page at once, so that the
    // cached rendering stays the page as a redraw gives it.
    MemBMP = page;
    BoardRect = MemBMP.rect();
    // The renderers and the cache key belong to the former bitmap and are reset before drawing.
    // DrawBS comes before MemBmpToCache, or the cached page would lack its objects.
    ResetSlotRenderers();
    Cache().PageKey.clear();
    DrawBS();
    MemBmpToCache(FCurrNote);
    RefreshRect(MemBMP.rect());
    return true;
}

void TfrmCanvas::LoadImage()
{
    SetFormFloat();
    const QStringList files = QFileDialog::getOpenFileNames(this, QString(), QString(),
                                                            DialogFilter(QString::fromLatin1(PictureFilter)));
    UnSetFormFloat();
    if (files.isEmpty())
        return;
    // Answer 6 makes the pictures backgrounds and 7 places them as objects; any other answer drops
    // the selection.
    const int answer = DisplayMsg(LangText("Messages", 152), 32, 3);
    if (answer == 6 || answer == 7)
        PlaceImages(files, answer == 6);
}

void TfrmCanvas::PlaceImages(const QStringList &Files, bool AsBackground)
{
    if (AsBackground) {
        for (const QString &f : Files) {
            LoadNote(1);
            ChangeBackground(f);
        }
        return;
    }
    // Remembered so that only new objects get selected. With 5 objects before and one of three
    // files unreadable, the count ends at 7, n is 2, and entries 5 and 6 are selected.
    const int before = EMList[0].Count();
    for (const QString &f : Files) {
        SetEventKind(ekImage);
        strClipArt = f;
        pbMouseDown(Qt::LeftButton, {.Buttons = Qt::LeftButton}, -1, -1);
        // The press is made by code and no release follows it, so the drawing state is cleared by
        // hand before the next file.
        TouchDrawing[0] = false;
        bMouseDrawing = false;
    }
    SetEventKind(ekSelect);
    const int n = std::min(int(Files.size()), EMList[0].Count() - before);
    for (int i = EMList[0].Count() - n; i < EMList[0].Count(); ++i) {
        AddToSelection(MemBMP.width(), MemBMP.height(), EMList[0][i]);
        UpdateCanvas(true, true);
    }
}
