#pragma once
// A push button that plays a ".pnga" frame animation in a loop until it is stopped (the
// student's hands-up button, for one).
#include <QPixmap>
#include <QPushButton>
#include <QVector>

class QLabel;

class AnimationButton : public QPushButton
{
    Q_OBJECT
public:
    explicit AnimationButton(QWidget *parent = nullptr);

    // Reads the file, shows its first frame at once and shows the button; the frames then loop.
    void playPnga(const QString &file);
    // Hides the picture, stops the frames and forgets them.
    void stopPnga();

    QString filePath() const { return filePath_; }
    int frameCount() const { return frames_.size(); }
    int frameInterval() const { return intervalMs_; }
    bool isPlaying() const { return timerId_ != 0; }

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void showNextFrame();

    QLabel *pictureLabel_; // child
    QString filePath_;
    QVector<QPixmap> frames_;
    int intervalMs_ = 16;
    int timerId_ = 0;
    int frameIndex_ = 0;
};
