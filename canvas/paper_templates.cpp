/*
 * Turns a page kind into a template name and paints a named template into an image. DrawTemplate
 * picks one painter function by name, and each of these fills the whole page before drawing on it,
 * so no earlier pixel shows through. Line spacing, margins and square sizes follow the page size,
 * with lower limits for small pages, except in GraphNote, whose step is fixed.
 */
#include "canvas/paper_templates.h"

#include <QPainter>
#include <algorithm>

namespace scrivo::paper {

namespace {

const QColor Ink(40, 40, 40);

// Dark green slate in a wooden frame.
void BlackBoard(QPainter &p, int W, int H)
{
    // The frame is a sixtieth of the shorter side but at least 4 pixels: 1024 by 768 gives 768 /
    // 60 = 12.
    const int frame = std::max(4, std::min(W, H) / 60);
    p.fillRect(0, 0, W, H, QColor(120, 78, 40));
    p.fillRect(frame, frame, W - 2 * frame, H - 2 * frame, QColor(28, 72, 48));
}

// Five-line staves with room between them.
void MusicNote(QPainter &p, int W, int H)
{
    p.fillRect(0, 0, W, H, Qt::white);
    // With H = 768 the gap is 8, a stave is 32 high and a new one starts every 72 pixels.
    const int gap = std::max(6, H / 90), stave = 4 * gap, pitch = stave + 5 * gap, margin = W / 20;
    p.setPen(QPen(Ink, 1));
    // A stave is drawn only when it ends more than two gaps above the bottom, so none is cut off.
    // At H = 768 the tops run from 24 to 672, ten staves.
    for (int top = 3 * gap; top + stave < H - 2 * gap; top += pitch)
        for (int i = 0; i < 5; ++i)
            p.drawLine(margin, top + i * gap, W - margin, top + i * gap);
}

// Four-line handwriting rows: blue outer lines, a dashed red base line.
void EnglishNote(QPainter &p, int W, int H)
{
    p.fillRect(0, 0, W, H, Qt::white);
    const int gap = std::max(8, H / 60), row = 3 * gap, pitch = row + 2 * gap, margin = W / 20;
    // With H = 768 the gap is 12, a row is 36 high and the pitch 60, so tops run from 24 to 684,
    // twelve rows.
    for (int top = 2 * gap; top + row < H - gap; top += pitch) {
        p.setPen(QPen(QColor(70, 110, 200), 1));
        p.drawLine(margin, top, W - margin, top);
        p.drawLine(margin, top + row, W - margin, top + row);
        p.setPen(QPen(QColor(170, 190, 230), 1, Qt::DotLine));
        p.drawLine(margin, top + gap, W - margin, top + gap);
        p.setPen(QPen(QColor(210, 60, 60), 1, Qt::DashLine));
        p.drawLine(margin, top + 2 * gap, W - margin, top + 2 * gap);
    }
}

// Writing squares: columns of squares read top to bottom (Vertical, with a
// gap between columns), or rows of squares read left to right.
void ManuScript(QPainter &p, int W, int H, bool Vertical, const QColor &line)
{
    p.fillRect(0, 0, W, H, Qt::white);
    p.setPen(QPen(line, 1));
    const int cell = std::max(12, std::min(W, H) / 16), gap = cell / 4;
    // Both layouts share one calculation: lanes are counted across the reading direction and
    // squares along it, and only the final rectangle swaps the axes back.
    const int across = Vertical ? W : H, along = Vertical ? H : W;
    // Vertical on 1024 by 768: cell 48 and gap 12 give (1024 - 24) / 60 = 16 lanes of (768 - 24) /
    // 48 = 15 squares. At least one square is drawn however small the page is.
    const int lanes = std::max(1, (across - 2 * gap) / (cell + gap)), cells = std::max(1, (along - 2 * gap) / cell);
    // Centres the block. The last lane has no gap after it, hence the added gap: (1024 - 960 + 12)
    // / 2 = 38, and (768 - 720) / 2 = 24.
    const int start = (across - lanes * (cell + gap) + gap) / 2, first = (along - cells * cell) / 2;
    for (int l = 0; l < lanes; ++l) {
        const int a = start + l * (cell + gap);
        for (int c = 0; c < cells; ++c) {
            const int b = first + c * cell;
            // The outline's right and bottom edges lie at a + cell and b + cell, so neighbouring
            // squares in a lane share one line.
            p.drawRect(Vertical ? QRect(a, b, cell, cell) : QRect(b, a, cell, cell));
        }
    }
}

// Light blue squares of 20 pixels, every fifth line darker.
void GraphNote(QPainter &p, int W, int H)
{
    p.fillRect(0, 0, W, H, Qt::white);
    constexpr int step = 20;
    const QPen minor(QColor(190, 215, 240), 1), major(QColor(110, 160, 215), 1);
    // The index i counts lines, so the darker ones fall at 0, 100, 200 and so on, starting at the
    // page edge.
    for (int x = 0, i = 0; x < W; x += step, ++i) {
        p.setPen(i % 5 == 0 ? major : minor);
        p.drawLine(x, 0, x, H - 1);
    }
    for (int y = 0, i = 0; y < H; y += step, ++i) {
        p.setPen(i % 5 == 0 ? major : minor);
        p.drawLine(0, y, W - 1, y);
    }
}

}  // namespace

QString TemplateFileName(int Kind, int LanguageId)
{
    switch (Kind) {
    case 2: return QStringLiteral("BlackBoard.gif");
    case 3: return QStringLiteral("MusicNote.gif");
    case 4: return QStringLiteral("EnglishNote.gif");
    // Every language other than 1041 gets the "_k" paper.
    case 5: return LanguageId == 1041 ? QStringLiteral("ManuScript_j.gif") : QStringLiteral("ManuScript_k.gif");
    case 6: return QStringLiteral("GraphNote.gif");
    default: return {};
    }
}

bool DrawTemplate(const QString &FileName, QImage &Page)
{
    // Matching ignores case, so the names compared below must be written in lower case or they
    // would never match.
    const QString n = FileName.toLower();
    const int W = Page.width(), H = Page.height();
    // A painter cannot be opened on a null image, so this test has to come before it.
    if (Page.isNull())
        return false;
    QPainter p(&Page);
    if (n == QLatin1String("blackboard.gif"))
        BlackBoard(p, W, H);
    else if (n == QLatin1String("musicnote.gif"))
        MusicNote(p, W, H);
    else if (n == QLatin1String("englishnote.gif"))
        EnglishNote(p, W, H);
    else if (n == QLatin1String("manuscript_j.gif"))
        ManuScript(p, W, H, true, QColor(200, 80, 60));
    else if (n == QLatin1String("manuscript_k.gif"))
        ManuScript(p, W, H, false, QColor(60, 140, 90));
    else if (n == QLatin1String("graphnote.gif"))
        GraphNote(p, W, H);
    else
        return false;
    return true;
}

}  // namespace scrivo::paper
