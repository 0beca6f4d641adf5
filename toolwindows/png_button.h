#pragma once
// A picture button of the tool bars, rings and strips: normal, hover, pressed
// and disabled pictures, a Down state that shows the pressed picture while
// set, a Tag and a hint.
#include <QPixmap>
#include <QWidget>

class TPngImageButton : public QWidget {
    Q_OBJECT
public:
    explicit TPngImageButton(QWidget *parent = nullptr);
    // Where a named button sits in its parent.
    struct TPlace {
        QString Name;
        int Left = 0;
        int Top = 0;
        int Width = 0;
        int Height = 0;
        int Tag = 0;
    };
    static TPngImageButton *Make(QWidget *parent, const TPlace &place);

    int Tag = 0;

    bool Down() const { return down_; }
    void SetDown(bool d);
    QString Hint() const { return toolTip(); }
    void SetHint(const QString &h) { setToolTip(h); }

    // Pictures by resource name; an empty name leaves that picture as it was.
    void LoadPictures(const QString &normal, const QString &hover, const QString &pressed,
                      const QString &disabled = QString());
    void SetPictures(const QPixmap &normal, const QPixmap &hover, const QPixmap &pressed,
                     const QPixmap &disabled = QPixmap());
    const QPixmap &NormalPicture() const { return normal_; }
    const QPixmap &HoverPicture() const { return hover_; }
    const QPixmap &PressedPicture() const { return pressed_; }
    const QPixmap &DisabledPicture() const { return disabled_; }
    // The picture the button shows now.
    const QPixmap &CurrentPicture() const;

signals:
    void clicked(TPngImageButton *sender);
    // Any mouse button released over the button after a press on it.
    void mouseUp(TPngImageButton *sender, Qt::MouseButton button);

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void changeEvent(QEvent *) override;

private:
    QPixmap normal_, hover_, pressed_, disabled_;
    bool down_ = false;
    bool hovered_ = false;
    bool pressing_ = false;
};
