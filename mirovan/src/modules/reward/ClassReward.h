#pragma once
// Reward controller of one class, built for the class mode of that class: checks a reward
// request, has the business service record it, sends the recorded award to the other clients
// as "award_new" and tells the local boards to play the animation. Main thread only.
#include <QElapsedTimer>
#include <QList>
#include <QPair>
#include <QObject>
#include <QString>
#include <functional>

class ClassReward : public QObject
{
    Q_OBJECT
public:
    enum ClassRewardErrorCode {
        RewardOk = 0,
        RewardTooFrequent = 1,
        RewardMaxReached = 2,
        RewardNotSupported = 3,
        RewardNetError = 4,
        RewardChannelDisconnected = 5,
        RewardUnknownUser = 6,
    };
    Q_ENUM(ClassRewardErrorCode)

    // classMode: the AppMode of the class (1 one-to-one, 2 one-to-many, 3 large class, 4 small
    // class, 1000 interactive lesson); rewards exist in modes 1, 2 and 4.
    explicit ClassReward(int classMode);
    int classMode() const { return m_mode; }

    // One user; 6 when the user has no user state, else as sendReward.
    int rewardUser(const QString &userId, int count);
    // A ClassRewardErrorCode; codes 1 to 4 are also emitted through onSendRewardFailed.
    int sendReward(const QList<QString> &targetIds, int count, bool rewardAll);
    // The class's reward count of all users; false when nothing was asked.
    bool getRewardFromServer();
    // One user's count; the answer reaches the user states through the business service.
    void requestUserReward(const QString &userId);
    // Picks "0", "1" or "2" and writes it as "animation_id" into every element of the award's
    // "data" array; false, leaving both unchanged, when data is no award object.
    bool getAnimation(QString &animationId, QString &data);

    // Whether this client gave that user that class count in an award the room has not echoed
    // yet; a true answer uses the award up.
    bool takeGiven(const QString &userId, int count);

    // The class total the seats last showed (display only; the limit follows rewardCount).
    void setTotalCount(int count) { m_totalCount = count; }
    int totalCount() const { return m_totalCount; }
    int rewardCount() const { return m_rewardCount; }

    // The milliseconds clock of the repeat guard; tests replace it.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

signals:
    void onRewardFired(QList<QString> target_userIds, int count, QString animationId);
    void onRewardCountChanged(int count);
    void onSendRewardFailed(ClassReward::ClassRewardErrorCode ec);

private slots:
    void onGetClassReward(int rewardCount);
    void onSendClassRewardFailed();
    void onSendClassRewardSuccessed(QList<QString> target_ids, int count, bool rewardAll, QString data);

private:
    int check(const QList<QString> &targetIds, int count, bool rewardAll);
    bool callBusiness(const QList<QString> &targetIds, int count, bool rewardAll);
    qint64 now() const;
    // Keeps the (user, class count) pairs of a recorded award as given.
    void rememberGiven(const QString &data);

    int m_mode;
    int m_rewardLimit = 0;
    int m_rewardCount = 0;
    int m_totalCount = 0;
    qint64 m_lastRewardTime = 0;
    bool m_lastRewardTimeValid = false;
    std::function<qint64()> m_clock;
    QList<QPair<QString, int>> m_given;
};
