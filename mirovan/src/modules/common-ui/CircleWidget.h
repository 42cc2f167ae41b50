#pragma once
// Paints one image scaled to the widget and, while rotation is on, turns it around the centre
// by 10 degrees every 50 ms (the gather mode's spinning music state).
#include <QImage>
#include <QWidget>
#include <memory>

class QTimer;

class CircleWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CircleWidget(QWidget *parent = nullptr);
    ~CircleWidget() override;

    // An empty path is ignored; a picture that does not load paints nothing.
    void setImage(const QString &path);
    // Switching off keeps the timer running: the angle goes on, only the painting ignores it.
    void setRotating(bool rotating);

    bool isRotating() const { return rotating_; }
    int angle() const { return angle_; }
    bool hasTimer() const { return timer_ != nullptr; }

protected:
    void paintEvent(QPaintEvent *event) override;

private slots:
    void onTimeout();

private:
    std::unique_ptr<QImage> image_;
    QTimer *timer_ = nullptr;
    bool rotating_ = false;
    int angle_ = 0;
};
