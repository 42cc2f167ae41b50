#pragma once
// The full-screen reward animation with its sound over the main window, followed by the "+count"
// animation over each rewarded user's seat. Rewards that arrive while one plays wait in order.
// The class board owns one player per animation id and enables it before each reward.
#include <QFrame>
#include <QImage>
#include <QList>
#include <functional>

class PreviewFrame;
class QMediaPlayer;

class ClassRewardPlayer : public QFrame
{
    Q_OBJECT
public:
    // Finds the seat showing a user; null when the user has no visible seat.
    using SeatLocator = std::function<PreviewFrame *(const QString &userId)>;

    ClassRewardPlayer(const QString &pngaPath, QWidget *parent);

    void setPlayEnabled(bool enabled);
    bool isPlayEnabled() const { return playEnabled_; }
    // Queues the reward; fullScreen plays the big animation first, else only the seat animations.
    void playReward(const QList<QString> &targetIds, int count, bool fullScreen);
    // Plays the "+count" animations of the oldest queued reward and drops it from the queue.
    void palyRewardNumberMovies();
    void playAnimationMusic();
    bool loadPicFile();

    // The default finds floating seats, the main video and the seat strip of the current board.
    void setSeatLocator(SeatLocator locator) { seatLocator_ = std::move(locator); }
    static PreviewFrame *findSeatOfCurrentBoard(const QString &userId);

    int frameCount() const { return frames_.size(); }
    int frameInterval() const { return frameInterval_; }
    int queuedCount() const { return queue_.size(); }
    bool isAnimating() const { return timerId_ != 0; }

private slots:
    void onPlayFinished();
    void onPlayRewardNumberMovieFinished();

protected:
    void timerEvent(QTimerEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct RewardItem
    {
        QList<QString> targetIds;
        int count = 0;
        bool fullScreen = false;
    };
    void startAnimation();
    void playNext();
    bool parentMinimized() const;

    QString pngaPath_;
    QList<QByteArray> frames_;
    int frameInterval_ = 15;
    int timerId_ = 0;
    int frameIndex_ = 0;
    QList<RewardItem> queue_;
    QMediaPlayer *soundPlayer_ = nullptr;
    bool soundMissing_ = false;
    QImage frameImage_;
    bool playEnabled_ = false;
    SeatLocator seatLocator_;
};
