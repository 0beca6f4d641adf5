#pragma once
// The player's seek and volume slider: a value in a range with a draggable
// thumb, the played part of the track filled in a fixed colour and a
// selected (repeat) range, drawn from three optional pictures or from plain
// colours. Only mouse changes fire OnChangedValue.
#include <QColor>
#include <QImage>
#include <QWidget>
#include <functional>

enum TskbOrientation { skbHorizontal, skbVertical };

class TVostrelTracker : public QWidget {
    Q_OBJECT
public:
    // Left and top inclusive, right and bottom exclusive.
    struct TRectI {
        int Left = 0, Top = 0, Right = 0, Bottom = 0;
        bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
        QRect ToQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
        bool operator==(const TRectI &) const = default;
    };

    explicit TVostrelTracker(QWidget *parent = nullptr);

    int Minimum() const { return minimum_; }
    void SetMinimum(int v);  // ignored unless below Maximum; Value follows
    double Maximum() const { return maximum_; }
    void SetMaximum(double v);  // ignored unless above Minimum; Value follows
    int CurrSize() const { return currSize_; }
    void SetCurrSize(int v);
    double Value() const { return value_; }
    void SetValue(double v);  // ignored outside Minimum..Maximum
    TskbOrientation Orientation() const { return orientation_; }
    void SetOrientation(TskbOrientation o);

    void SetBackBitmap(const QImage &b);
    void SetTrackBitmmap(const QImage &b);
    void SetThumbBitmap(const QImage &b);
    QColor BackColor = QColor(192, 192, 192);
    bool BackBorder = false;
    QColor TrackColor = QColor(128, 128, 128);
    bool TrackBorder = true;
    QColor TumbColor = QColor(192, 192, 192);
    bool TumbBorder = false;  // not drawn
    int TumbWidth() const { return tumbWidth_; }
    void SetTumbWidth(int v);
    int TumbHeight() const { return tumbHeight_; }
    void SetTumbHeight(int v);  // ignored unless below the height
    int TrackHeight() const { return trackHeight_; }
    void SetTrackHeight(int v);  // ignored unless below the cross size
    bool ShowCaption = true;
    QColor CaptionColor = QColor(0, 0, 0);
    bool CaptionBold = false;

    double SelStart() const { return selStart_; }
    void SetSelStart(double v);  // these three are ignored unless SelEnable
    double SelEnd() const { return selEnd_; }
    void SetSelEnd(double v);
    QColor SelColor() const { return selColor_; }
    void SetSelColor(const QColor &c);
    bool SelEnable() const { return selEnable_; }
    void SetSelEnable(bool on);  // off clears the selection
    void SelClear();
    bool EnableCurrColor = false;  // not drawn
    bool DrawStream = false;       // fill the played part

    std::function<void(TVostrelTracker *, double)> OnChangedValue;
    std::function<void(QMouseEvent *)> OnMouseDown, OnMouseUp;

    // A mouse move forwarded by an owner.
    void UpdatePositionOwner(Qt::MouseButtons buttons, int x, int y);

    // Geometry as last computed (pixels).
    int TumbMin() const { return fTumbMin_; }
    int Tumbmax() const { return fTumbmax_; }
    int TumbPosition() const { return fTumbPosition_; }
    TRectI TrackRect() const { return fTrackRect_; }
    TRectI HitRect() const { return fHitRect_; }
    TRectI TumbRect() const { return fTumbRect_; }

    static QColor PlayedColor() { return QColor(216, 0, 255); }

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void ComputeTrack();      // thumb range, track and hit area
    void PlaceThumb();        // thumb centre from the value
    void ComputeThumbRect();  // thumb rectangle from the centre
    void ValueFromThumb();    // value from the thumb centre (mouse)
    void DragTo(int pos);
    int TrackX(double v) const;  // N(v / Maximum x track right), 0 for Maximum 0
    void PaintBackground(QPainter &p);
    void PaintTrack(QPainter &p);
    void PaintSelection(QPainter &p);
    void PaintThumb(QPainter &p);

    int minimum_ = 0;
    double maximum_ = 100.0;
    int currSize_ = 0;
    double value_ = 0.0;
    TskbOrientation orientation_ = skbHorizontal;
    QImage backBitmap_;
    QImage trackBitmap_;
    QImage thumbBitmap_;
    int tumbWidth_ = 20;
    int tumbHeight_ = 16;
    int trackHeight_ = 6;
    double selStart_ = -1.0;
    double selEnd_ = -1.0;
    QColor selColor_ = QColor(0, 255, 255);
    bool selEnable_ = false;

    int fTumbMin_ = 0;
    int fTumbmax_ = 0;
    int fTumbPosition_ = 0;
    TRectI fTrackRect_;
    TRectI fHitRect_;
    TRectI fTumbRect_;
    bool bDown_ = false;
};
