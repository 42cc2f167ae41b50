#pragma once
// The "+count" animation over one seat: plays ":/gif/images/class_reward_add<count>.pnga" once,
// centred in its parent, then closes and deletes itself.
#include <QByteArray>
#include <QLabel>
#include <QList>

class PreviewRewardPlayer : public QLabel
{
    Q_OBJECT
public:
    explicit PreviewRewardPlayer(QWidget *parent);

    // Counts without a file (other than 1 to 5) show nothing; the player then deletes itself.
    void play(int count);
    bool loadFile(const QString &path);
    int frameCount() const { return frames_.size(); }

signals:
    void signal_finished();

private slots:
    void onPlayFinished();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    QList<QByteArray> frames_;
    int frameInterval_ = 16;
    int timerId_ = 0;
    int frameIndex_ = 0;
};
