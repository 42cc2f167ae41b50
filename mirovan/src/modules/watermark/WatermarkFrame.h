#pragma once
// The class watermark over played video: the text painted faintly, moved to another place of the
// frame every given number of seconds so that it cannot be cropped away. Transparent to the mouse.
#include <QFrame>

class WatermarkFrame : public QFrame
{
    Q_OBJECT
public:
    explicit WatermarkFrame(QWidget *parent);

    void setWatermark(const QString &text, int seconds);
    QString text() const { return text_; }
    // Where the text is painted now, in the frame's coordinates.
    QPoint textOrigin() const { return origin_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void moveText();

    QString text_;
    int timerId_ = 0;
    int step_ = 0;
    QPoint origin_;
};
