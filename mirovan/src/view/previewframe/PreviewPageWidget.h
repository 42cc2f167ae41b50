#pragma once
// The arrow buttons with which the small-class seat containers page their seats: frameless
// translucent tool windows placed in screen coordinates over the edge of the seats.
// PreviewPageWidget32 is the 17-pixel bar of the 32-seat container with its own pictures.
#include <QPixmap>
#include <QWidget>

class QPushButton;

class PreviewPageWidget : public QWidget
{
    Q_OBJECT
public:
    explicit PreviewPageWidget(QWidget *parent);

    virtual void initButton(bool left);
    // False when the picture does not load; the previous picture and size stay.
    virtual bool setImage(const QString &path);
    QPushButton *button() const { return button_; }

signals:
    void signal_pageClick();

public slots:
    void onPageBtnClick() { emit signal_pageClick(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void makeButton(const QString &style);

    QPixmap pixmap_;
    QPushButton *button_ = nullptr;
};

class PreviewPageWidget32 : public PreviewPageWidget
{
    Q_OBJECT
public:
    explicit PreviewPageWidget32(QWidget *parent);

    void initButton(bool left) override;
    bool setImage(const QString &path) override;
};
