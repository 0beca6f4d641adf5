#pragma once
// Note thumbnails of the two earlier formats: for every note the main
// user's main events in their stored final state, drawn onto the note's
// page image with the contents' logo and saved in CacheDir (BMP data under
// the note's own file name). Threads: see notelist_runner.h; the worker
// draws from copies made when it is created.
#include <QPoint>
#include <QRectF>

#include <unordered_map>
#include <vector>

#include "player/modules/notelist_runner.h"
#include "player/modules/types41.h"

class QPainter;

namespace player {

class TDrawNoteList41 final : public TNoteListRunner {
public:
    // Copies the main user's main events and pen points and the header's
    // logo (main thread).
    TDrawNoteList41(const TUserLists41 &main, bool isListUpdate, QObject *parent = nullptr);
    ~TDrawNoteList41() override;

    // A recorded point or rectangle of a noteW x noteH space on a W x H
    // thumbnail; a space of no size leaves it unscaled.
    static QPoint ScaleThumbPoint(int W, int H, TMyPoint p, int noteW, int noteH);
    static QRectF ScaleThumbRect(int W, int H, const TRectF &r, int noteW, int noteH);

protected:
    bool DrawNote(int i) override;

private:
    void DrawThumbObject(QPainter &GP, int W, int H, const TDrawObj &E) const;
    void DrawThumbImage(QPainter &GP, int W, int H, const TDrawObj &E) const;
    void DrawThumbStroke(QPainter &GP, int W, int H, const TDrawObj &E) const;

    std::vector<TDrawObj> draws_;
    // Pen points (x, y) by ParentNum, in list order.
    std::unordered_map<int32_t, std::vector<TMyPoint>> points_;
    QString logoFile_;
    int logoPos_ = 0, logoTrans_ = 0;
};

}  // namespace player
